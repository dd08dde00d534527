// One frame of the playing screen, composed on the hidden page and shown as a whole after a retrace.
#include <array>
#include <span>
#include <string>

#include "view/menu_bar.h"
#include "view/view.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// The collision cells are shown, one above the other, at x 608.
constexpr int CollisionColumnX = 608;
constexpr int MenuFrameColour = 1;
constexpr kit::Rect MenuFrame{0, 462, 199, 479};
constexpr int OffsetsColour = 7;

[[noreturn, gnu::cold, gnu::noinline]] void throwNotATile(int column, int row, int layer, int tile) {
  throw kit::RunError(std::string(MapFileName) + ": cell (" + std::to_string(column) + ", " +
                      std::to_string(row) + ") of layer " + std::to_string(layer) + " holds " +
                      std::to_string(tile) + ", outside the tile numbers 0.." +
                      std::to_string(TileCount - 1));
}

void setClip(const kit::Rect& r) { kit::setView(r.x1, r.y1, r.x2, r.y2); }

int advanceAnimation() {
  auto& w = world();
  w.animCounter += 1;
  if (w.animCounter == 9) w.animCounter = 1;
  return w.animCounter;
}

// Layer 3 (the roofs) vanishes while the cell under the hero holds any layer-3 tile.
void decideTopLayer() {
  auto& w = world();
  const bool underRoof = w.MapGrid(w.viewColumn + HeroGridColumn, w.viewRow + HeroGridRow, 3) != 0;
  w.LayerVisible[3] = underRoof ? 0 : 1;
}

// The puts of a frame's map, gathered in drawing order and then drawn as one batch, which composes
// the four layers of each cell at once. A fixed list: every cell of every layer, and the hero.
struct MapPuts {
  std::array<kit::Put, MapLayers * ViewRows * ViewColumns + 1> puts;
  std::size_t count = 0;
  void add(const kit::Put& put) { puts[count++] = put; }
};

void addHero(MapPuts& puts, const WorldState& w, int frameBase) {
  puts.add({HeroX, HeroY, w.HeroFrames[frameBase + (w.animCounter - 1) / 2], 0});
}

// One layer's cells, row by row: layer 0 opaque and every cell of it, the layers above keyed on 0 and
// only their cells that hold a tile.
void addLayer(MapPuts& puts, const WorldState& w, int layer) {
  const int key = layer == 0 ? kit::Opaque : 0;
  for (int j = 0; j < ViewRows; ++j) {
    const int row = w.viewRow + j;
    const int y = CellSize * j + w.pixelOffsetY;
    for (int i = 0; i < ViewColumns; ++i) {
      const int column = w.viewColumn + i;
      const int tile = w.MapGrid(column, row, layer);
      if (layer > 0 && tile <= 0) continue;
      if (tile >= TileCount || tile < 0) throwNotATile(column, row, layer, tile);
      puts.add({CellSize * i + w.pixelOffsetX, y, w.TileBank[tile], key});
    }
  }
}

// Layer 0, layer 1, the hero, layer 2, layer 3 (the hidden ones left out): row by row, cell by cell. The
// list is kept from frame to frame (one a thread, as the world is): nothing is allocated or destroyed a
// frame, so no call made here can reach an indirect call or wait on a destructor, which in the browser
// would have every call below instrumented for the waits or routed through the page's script for the
// exceptions.
void drawMap(int frameBase) {
  thread_local MapPuts puts;
  const auto& w = world();
  puts.count = 0;
  for (int layer = 0; layer < MapLayers; ++layer) {
    if (layer == 0 || w.LayerVisible[layer] == 1) addLayer(puts, w, layer);
    if (layer == 1) addHero(puts, w, frameBase);
  }
  kit::putBlocks(std::span(puts.puts.data(), puts.count));
}

void drawOffsetsText() {
  const auto& w = world();
  // The trailing blanks cover the digits of an earlier, longer text.
  const std::string text = std::to_string(w.pixelOffsetX) + "    " + std::to_string(w.pixelOffsetY) + "    ";
  kit::drawText(kit::ModeReplace, OffsetsColour, 0, text, 0, 0);
}

void drawCollisionColumn() {
  const auto& w = world();
  int y = 0;
  for (const CollisionCell& cell : CollisionCells) {
    kit::putBlock(kit::ModeReplace, CollisionColumnX, y,
                  cellTile(w.viewColumn + cell.column, w.viewRow + cell.row, 1));
    y += CellSize;
  }
}

}  // namespace

int cellTileNumber(int column, int row, int layer) {
  const int tile = world().MapGrid(column, row, layer);
  if (tile < 0 || tile >= TileCount) throwNotATile(column, row, layer, tile);
  return tile;
}

std::span<const std::uint8_t> cellTile(int column, int row, int layer) {
  return world().TileBank[cellTileNumber(column, row, layer)];
}

void drawView(int frameBase) {
  auto& w = world();
  kit::hidePointer();
  advanceAnimation();
  const int page = w.shownPage == 1 ? 0 : 1;
  kit::setDrawPage(page);
  setClip(ViewWindow);
  decideTopLayer();
  drawMap(frameBase);
  setClip(WholeScreen);
  kit::drawFrame(kit::ModeReplace, MenuFrameColour, MenuFrame.x1, MenuFrame.y1, MenuFrame.x2, MenuFrame.y2);
  drawMenuLabels();
  drawOffsetsText();
  drawCollisionColumn();
  kit::showPointer();
  kit::waitRetrace(1);
  kit::showPage(0, 0, page);
  w.shownPage = static_cast<std::int16_t>(page);
}

}  // namespace quillmere
