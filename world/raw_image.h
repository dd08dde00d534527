// Sprite files: a RawImageFile's payload loaded into LoadBuffer, and the block copied into a sprite slot.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/kit.h"
#include "world/data_files.h"
#include "world/data_problem.h"
#include "world/world_state.h"

namespace quillmere {

// Places exactly payloadLength bytes of the file at LoadBuffer's first byte; the rest of LoadBuffer keeps
// what earlier loads left there. A file shorter than its header or its payload, or a payload larger than
// LoadBuffer, is an error naming the file: false, and nothing is placed.
bool loadRawImage(std::string_view fileName, kit::ByteView file, ProblemSink& sink);
void loadRawImage(std::string_view fileName);

// Copies the first 1030 bytes of LoadBuffer into slot (its last two bytes are never written). A block
// header there with width * height + 4 above 1030 is an error naming fileName: false, and nothing is
// copied. A width or height of 0 or less is accepted (such a block draws nothing).
bool copyLoadBufferTo(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot,
                      ProblemSink& sink);

// The file opened, loadRawImage, then copyLoadBufferTo; a collecting sink also hears what loads but does
// not show what the file seems to hold (no block header, an empty block, a block not 32 x 32).
bool loadSprite(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot, ProblemSink& sink);
void loadSprite(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot);

}  // namespace quillmere
