// The 24 pointer zones around the hero: eight directions by three rings, each with its cursor, and the
// step factors and hero facing that walking takes from it. One table serves the cursor and the walk.
#pragma once

#include <array>
#include <cstdint>

#include "world/data_files.h"

namespace quillmere {

// A pointer (x, y) lies in a zone when left < x < right and top < y < bottom.
struct PointerZone {
  std::int16_t cursorId;
  std::int16_t left, right, top, bottom;
  std::int16_t fx, fy;     // step factors: positive fx walks west, positive fy walks north
  std::int16_t frameBase;  // first hero frame of the facing: 0 south, 4 north, 8 east, 12 west
};

// In test order: the first zone that holds the pointer wins. The east zone of ring 2 reaches up to
// y 143, so it takes the strip x 407..464, y 143..152 from the north-east zone of ring 2 tested later.
inline constexpr std::array<PointerZone, 24> PointerZones{{
    {4, 290, 349, 152, 211, 0, +1, 4},     // north, 1
    {5, 232, 407, 94, 153, 0, +2, 4},      // north, 2
    {6, 174, 465, 36, 95, 0, +3, 4},       // north, 3
    {10, 348, 407, 210, 269, -1, 0, 8},    // east, 1
    {11, 406, 465, 142, 327, -2, 0, 8},    // east, 2
    {12, 464, 523, 94, 385, -3, 0, 8},     // east, 3
    {16, 290, 349, 268, 327, 0, -1, 0},    // south, 1
    {17, 232, 407, 326, 385, 0, -2, 0},    // south, 2
    {18, 174, 465, 384, 443, 0, -3, 0},    // south, 3
    {22, 232, 291, 210, 269, +1, 0, 12},   // west, 1
    {23, 174, 233, 152, 327, +2, 0, 12},   // west, 2
    {24, 116, 175, 94, 385, +3, 0, 12},    // west, 3
    {1, 232, 291, 152, 211, +1, +1, 12},   // north-west, 1
    {2, 174, 233, 94, 153, +2, +2, 12},    // north-west, 2
    {3, 116, 175, 36, 95, +3, +3, 12},     // north-west, 3
    {7, 348, 407, 152, 211, -1, +1, 8},    // north-east, 1
    {8, 406, 465, 94, 153, -2, +2, 8},     // north-east, 2
    {9, 464, 523, 36, 95, -3, +3, 8},      // north-east, 3
    {13, 348, 407, 268, 327, -1, -1, 8},   // south-east, 1
    {14, 406, 465, 326, 385, -2, -2, 8},   // south-east, 2
    {15, 464, 523, 384, 443, -3, -3, 8},   // south-east, 3
    {19, 232, 291, 268, 327, +1, -1, 12},  // south-west, 1
    {20, 174, 233, 326, 385, +2, -2, 12},  // south-west, 2
    {21, 116, 175, 384, 443, +3, -3, 12},  // south-west, 3
}};
static_assert(PointerZones.size() == CursorCount);

// The first zone holding (x, y), or nullptr outside all zones (the centre square over the hero included).
const PointerZone* zoneAt(int x, int y);

// Shows the cursor of the zone holding the pointer reading (x, y) (the kit's arrow outside all zones),
// reading its file only when CursorId says another cursor is set; returns that zone.
const PointerZone* showZoneCursor(int x, int y);

// Shows the cursor of the zone under the last pointer reading (mouseState), reading its file only when the
// zone's cursor is not the one CursorId says is set; outside all zones, the kit's arrow.
void updateDirectionCursor();

}  // namespace quillmere
