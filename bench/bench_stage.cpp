// The benchmarks' stage: the kit on a quiet backend, the demo data loaded, a dense view to draw.
#include "bench_stage.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "kit/kit_state.h"
#include "shell/shell.h"
#include "view/view.h"
#include "world/map_file.h"
#include "world/palette_font.h"
#include "world/sprite_catalogue.h"
#include "world/world_state.h"

using namespace quillmere;

namespace bench {

namespace {

// Both offsets inside 1..31, so the grid covers the whole view window, and neither a multiple of 8.
constexpr int DenseOffsetX = 13;
constexpr int DenseOffsetY = 21;
constexpr int HeroBlockBytes = CellSize * CellSize;
constexpr int CollisionColumnBytes = 4 * CellSize * CellSize;

std::vector<int> tilesOfLayer[MapLayers];

void collectLayerTiles() {
  const auto& w = world();
  for (int layer = 0; layer < MapLayers; ++layer) {
    std::set<int> used;
    for (int row = 0; row < MapSize; ++row) {
      for (int column = 0; column < MapSize; ++column) {
        const int tile = w.MapGrid(column, row, layer);
        if (tile > 0 || (layer == 0 && tile == 0)) used.insert(tile);
      }
    }
    // A layer the demo leaves empty borrows every tile, so it is still drawn in full.
    if (used.empty()) {
      for (int tile = 1; tile < TileCount; ++tile) used.insert(tile);
    }
    tilesOfLayer[layer].assign(used.begin(), used.end());
  }
}

// Every cell of the view grid on layers 1..3 gets one of its layer's demo tiles. The roof cell over
// the hero stays empty: a roof there would hide the whole of layer 3.
void fillView() {
  auto& w = world();
  for (int layer = 1; layer < MapLayers; ++layer) {
    const auto& tiles = tilesOfLayer[layer];
    for (int j = 0; j < ViewRows; ++j) {
      for (int i = 0; i < ViewColumns; ++i) {
        w.MapGrid(w.viewColumn + i, w.viewRow + j, layer) =
            std::int16_t(tiles[(7 * i + 11 * j + layer) % tiles.size()]);
      }
    }
  }
  w.MapGrid(w.viewColumn + HeroGridColumn, w.viewRow + HeroGridRow, 3) = 0;
}

// The length of [from, from + CellSize) inside [low, high].
std::int64_t inside(int from, int low, int high) {
  return std::max(0, std::min(from + CellSize - 1, high) - std::max(from, low) + 1);
}

}  // namespace

std::filesystem::path dataDir() {
  const char* chosen = std::getenv("QUILLMERE_DATA");
  return chosen != nullptr ? std::filesystem::path(chosen) : std::filesystem::path(QUILLMERE_BENCH_DATA);
}

void setUpStage() {
  static kit::QuietBackend backend;
  static bool ready = false;
  if (ready) return;
  if (!std::filesystem::is_regular_file(dataDir() / MapFileName)) {
    throw kit::RunError(dataDir().string() +
                        ": no demo data here (build quillmere_data or set QUILLMERE_DATA)");
  }
  // Never destroyed: the world and the kit it owns are the main thread's, gone before any static.
  [[maybe_unused]] static Session& session = *new Session(backend, dataDir());
  kit::setMode640x480();
  auto& w = world();
  loadPalette();
  loadSpriteCatalogue();
  loadMap(MapFileName);
  collectLayerTiles();
  for (int layer = 1; layer < MapLayers; ++layer) w.LayerVisible[layer] = 1;
  w.menuButtons.walkSelected = 1;
  w.viewColumn = StartViewColumn;
  w.viewRow = StartViewRow;
  w.pixelOffsetX = DenseOffsetX;
  w.pixelOffsetY = DenseOffsetY;
  fillView();
  kit::startMouse();
  kit::showPointer();
  ready = true;
}

const std::vector<int>& layerTiles(int layer) { return tilesOfLayer[layer]; }

std::int64_t viewPutBytes() {
  const auto& w = world();
  std::int64_t bytes = HeroBlockBytes + CollisionColumnBytes;
  for (int layer = 0; layer < MapLayers; ++layer) {
    if (layer > 0 && w.LayerVisible[layer] != 1) continue;
    for (int j = 0; j < ViewRows; ++j) {
      for (int i = 0; i < ViewColumns; ++i) {
        if (layer > 0 && w.MapGrid(w.viewColumn + i, w.viewRow + j, layer) <= 0) continue;
        bytes += inside(CellSize * i + w.pixelOffsetX, ViewWindow.x1, ViewWindow.x2) *
                 inside(CellSize * j + w.pixelOffsetY, ViewWindow.y1, ViewWindow.y2);
      }
    }
  }
  return bytes;
}

std::span<const std::uint8_t> blockPixels(std::span<const std::uint8_t> block) {
  return block.subspan(4, CellSize * CellSize);
}

}  // namespace bench
