// The walk mode driver: the pointer confined around the hero, one step per pass toward its zone.
#include "walk/walk_mode.h"

#include "kit/kit.h"
#include "view/cursor_zones.h"
#include "view/view.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// While walking the pointer cannot leave this rectangle, so the menu bar is out of reach.
constexpr kit::Rect WalkRange{82, 34, 557, 445};

void walkOnePass() {
  auto& w = world();
  auto& mouse = w.mouseState;
  kit::readPointer(mouse.mouseX, mouse.mouseY, mouse.mouseButtons);
  // The step is made for this reading even when it already shows the button released.
  if (const PointerZone* zone = showZoneCursor(mouse.mouseX, mouse.mouseY)) {
    moveView(zone->fx * w.stepSize, zone->fy * w.stepSize, zone->frameBase);
  }
  kit::waitRetrace(1);
}

}  // namespace

void runWalkMode() {
  auto& mouse = world().mouseState;
  kit::setPointerRange(WalkRange.x1, WalkRange.y1, WalkRange.x2, WalkRange.y2);
  kit::placePointer(mouse.mouseX, mouse.mouseY);
  while (mouse.mouseButtons == LeftButtonAlone) walkOnePass();
  kit::useDefaultCursor();
  kit::setPointerRange(WholeScreen.x1, WholeScreen.y1, WholeScreen.x2, WholeScreen.y2);
  kit::placePointer(mouse.mouseX, mouse.mouseY);
}

}  // namespace quillmere
