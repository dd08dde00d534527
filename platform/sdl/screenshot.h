// Saving the displayed picture as a PNG file in the player's pictures folder, numbered, never
// overwriting an earlier one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "kit/kit_state.h"

namespace kit {

// The XDG pictures folder named in user-dirs.dirs, else ~/Pictures if it exists, else the home folder.
std::filesystem::path picturesFolder();

// Writes the picture (0xAARRGGBB, as composeDisplay makes it) to the first free quillmere-NNNN.png in
// the folder and returns its path. A failure leaves no partial file and throws std::runtime_error.
std::filesystem::path savePicture(const std::filesystem::path& folder,
                                  std::span<const std::uint32_t, PageBytes> picture);

}  // namespace kit
