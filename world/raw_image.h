// Sprite files: a RawImageFile's payload loaded into LoadBuffer, and the block copied into a sprite slot.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/kit.h"
#include "world/world_state.h"

namespace quillmere {

// marker byte, two ignored words (load segment and offset), then the payloadLength word.
inline constexpr int RawHeaderBytes = 7;
inline constexpr int PayloadLengthOffset = 5;

// Places exactly payloadLength bytes of the file at LoadBuffer's first byte; the rest of LoadBuffer keeps
// what earlier loads left there. A file shorter than its header or its payload, or a payload larger than
// LoadBuffer, is a RunError naming the file.
void loadRawImage(std::string_view fileName);
void loadRawImage(std::string_view fileName, kit::ByteView file);

// Copies the first 1030 bytes of LoadBuffer into slot (its last two bytes are never written). A block
// header there with width * height + 4 above 1030 is a RunError naming fileName; a width or height of 0
// or less is accepted (such a block draws nothing).
void copyLoadBufferTo(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot);

// loadRawImage, then copyLoadBufferTo.
void loadSprite(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot);

}  // namespace quillmere
