// The desktop icons: the hero as the first view shows him, enlarged by whole factors to the usual icon
// sizes, clear where his frame is clear.
#pragma once

#include <array>
#include <filesystem>

#include "tools/common/indexed_png.h"
#include "tools/common/palette.h"
#include "tools/make-data/world_art.h"

namespace quillmere {

inline constexpr std::array<int, 4> IconSizes{32, 64, 128, 256};
inline constexpr const char* IconName = "quillmere";

// The frame at size x size: every frame pixel becomes a square of size / 32 pixels; colour 0 is clear.
IndexedImage heroIcon(const SpriteImage& frame, const Palette& palette, int size);

// Writes ICONS/NxN/apps/quillmere.png for every size, the layout of the hicolor icon theme.
void writeIcons(const std::filesystem::path& icons, const SpriteImage& frame, const Palette& palette);

}  // namespace quillmere
