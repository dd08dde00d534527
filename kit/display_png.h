// The composed display as the bytes of an RGB PNG file, for the desktop's F12 picture and the replay's
// frames: one encoder, the same bytes for the same picture on every run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kit/kit_state.h"

namespace kit {

// The picture is 0xAARRGGBB words, as composeDisplay makes them; the alpha byte is dropped. Fast
// compression and no filter: a replay writes thousands of these. Throws std::runtime_error when libpng
// fails.
std::vector<std::uint8_t> displayPng(std::span<const std::uint32_t, PageBytes> picture);

}  // namespace kit
