// Choosing the direction cursor from the pointer's position around the hero.
#include "view/cursor_zones.h"

#include "kit/kit.h"
#include "world/cursor_file.h"
#include "world/world_state.h"

namespace quillmere {

// Tests the table in order with strict bounds, so a pointer exactly on a zone's edge is outside
// it; showZoneCursor then changes the cursor only when the zone's id differs from CursorId.
const PointerZone* zoneAt(int x, int y) {
  for (const PointerZone& zone : PointerZones) {
    if (zone.left < x && x < zone.right && zone.top < y && y < zone.bottom) return &zone;
  }
  return nullptr;
}

const PointerZone* showZoneCursor(int x, int y) {
  auto& w = world();
  const PointerZone* zone = zoneAt(x, y);
  // 0 stands for the default arrow, as zone ids start at 1.
  const std::int16_t wanted = zone ? zone->cursorId : 0;
  if (w.CursorId != wanted) {
    if (zone) {
      loadCursor(wanted);
    } else {
      kit::useDefaultCursor();
    }
  }
  w.CursorId = wanted;
  return zone;
}

void updateDirectionCursor() {
  const MouseState& reading = world().mouseState;
  showZoneCursor(reading.mouseX, reading.mouseY);
}

}  // namespace quillmere
