// The 24 direction cursors: an outlined arrow of one, two or three chevrons (rings 1, 2, 3) pointing the
// way the hero would walk, its hot spot on the arrow's tip.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"
#include "tools/common/palette.h"
#include "world/data_files.h"

namespace quillmere {

struct Cursor {
  int hotX = 0;
  int hotY = 0;
  std::array<std::uint8_t, kit::CursorWidth * kit::CursorHeight> pixels{};
};

// Cursor id = 3 x direction + ring, directions clockwise from north-west (0 NW, 1 N, 2 NE, 3 E, 4 SE, 5 S,
// 6 SW, 7 W), ring 1..3; ids 1..24.
Cursor makeCursor(int id, const Palette& palette);

}  // namespace quillmere
