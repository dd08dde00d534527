// Moving the view one pixel at a time, vertically then horizontally, stopping at solid layer-1 tiles.
#include "view/view.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

enum class Axis { Vertical, Horizontal };

// Whether the hero's first frame of the facing shares an opaque pixel with a solid tile beside it.
bool heroHitsWall(Axis axis, int frameBase) {
  auto& w = world();
  for (const CollisionCell& cell : CollisionCells) {
    const int tile = cellTileNumber(w.viewColumn + cell.column, w.viewRow + cell.row, 1);
    if (w.SolidFlags[tile] <= 0) continue;
    const int x = (axis == Axis::Vertical ? cell.verticalX : cell.horizontalX) + w.pixelOffsetX;
    const int y = (axis == Axis::Vertical ? cell.verticalY : cell.horizontalY) + w.pixelOffsetY;
    if (kit::blockHitTest(0, HeroX, HeroY, x, y, w.HeroFrames[frameBase], w.TileBank[tile]) == 2) return true;
  }
  return false;
}

// An offset beyond 0..31 carries into the view origin. A carry that would take the origin past the
// map's edge is refused, and the step is then undone like a hit.
bool carry(std::int16_t& offset, std::int16_t& origin, int originLast) {
  if (offset > CellSize - 1) {
    if (origin == 0) return false;
    offset -= CellSize;
    origin -= 1;
  } else if (offset < 0) {
    if (origin == originLast) return false;
    offset += CellSize;
    origin += 1;
  }
  return true;
}

// |distance| + 1 pixel steps along one axis; the first step that hits is undone and ends the pass.
void runPass(Axis axis, int distance, int frameBase) {
  auto& w = world();
  std::int16_t& offset = axis == Axis::Vertical ? w.pixelOffsetY : w.pixelOffsetX;
  std::int16_t& origin = axis == Axis::Vertical ? w.viewRow : w.viewColumn;
  const int originLast = axis == Axis::Vertical ? ViewRowLast : ViewColumnLast;
  const int step = distance < 0 ? -1 : 1;
  for (int k = 0; step > 0 ? k <= distance : k >= distance; k += step) {
    offset += step;
    if (heroHitsWall(axis, frameBase) || !carry(offset, origin, originLast)) {
      offset -= step;
      return;
    }
  }
}

}  // namespace

void moveView(int dx, int dy, int frameBase) {
  if (dy != 0) runPass(Axis::Vertical, dy, frameBase);
  if (dx != 0) runPass(Axis::Horizontal, dx, frameBase);
  drawView(frameBase);
}

}  // namespace quillmere
