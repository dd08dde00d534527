// quillmere-make-data ASSETS_DIR OUT_DIR: makes the demo's complete data directory from the readable
// sources under ASSETS_DIR. The same sources give the same bytes on every run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/make-data/cursors.h"
#include "tools/make-data/font.h"
#include "tools/make-data/formats.h"
#include "tools/make-data/palette.h"
#include "tools/make-data/status_page.h"
#include "tools/make-data/world_art.h"
#include "world/world_state.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr int TileSide = 32;
static_assert(TileSide * TileSide == sizeof(SpriteImage::pixels));

void writeSprite(const fs::path& file, const SpriteImage& image) {
  formats::writeSpriteFile(file, TileSide, TileSide, image.pixels);
}

// The art must give the game only what it can load: every listed tile file made, every map cell a tile
// number 0..249. Anything else would surface as a run-time error in the game, far from its cause.
void checkWorldArt(const WorldArt& art) {
  std::vector<bool> made(TileFileCount, false);
  for (const TileFile& tile : art.tileFiles) {
    if (tile.fileNumber < 0 || tile.fileNumber >= TileFileCount || made[std::size_t(tile.fileNumber)]) {
      throw std::runtime_error("tile file number " + std::to_string(tile.fileNumber) +
                               " outside 0..313 or made twice");
    }
    made[std::size_t(tile.fileNumber)] = true;
  }
  for (int tile = 0; tile < TileCount; ++tile) {
    const int fileNumber = art.tileFileNumbers[std::size_t(tile)];
    if (fileNumber < 0 || fileNumber >= TileFileCount || !made[std::size_t(fileNumber)]) {
      throw std::runtime_error("tile " + std::to_string(tile) + " names tile file " +
                               std::to_string(fileNumber) + ", which is not made");
    }
  }
  if (art.map.size() != std::size_t(MapLayers * MapSize * MapSize)) {
    throw std::runtime_error("the map holds " + std::to_string(art.map.size()) + " cells, not 4 x 96 x 96");
  }
  // Empty cells of the upper layers hold tile 0 too: one rule for every cell.
  for (std::size_t cell = 0; cell < art.map.size(); ++cell) {
    const int tile = art.map[cell];
    if (tile < 0 || tile >= TileCount) {
      const int column = int(cell % MapSize), row = int(cell / MapSize % MapSize),
                layer = int(cell / MapSize / MapSize);
      throw std::runtime_error("map cell " + std::to_string(column) + ", " + std::to_string(row) +
                               " of layer " + std::to_string(layer) + " holds " + std::to_string(tile) +
                               ", not a tile number");
    }
  }
}

void writeWorld(const WorldArt& art, const fs::path& out) {
  for (const TileFile& tile : art.tileFiles) {
    writeSprite(out / "tiles" / (std::to_string(tile.fileNumber) + ".spr"), tile.image);
  }
  for (int frame = 0; frame < HeroFrameCount; ++frame) {
    writeSprite(out / "char" / ("wizard" + std::to_string(frame + 1) + ".spr"), art.hero[std::size_t(frame)]);
  }
  formats::writeFile(out / "demo.lis", formats::textValues(art.tileFileNumbers, 10));

  std::vector<int> solids(TileFileCount, 0);
  for (const TileFile& tile : art.tileFiles) solids[std::size_t(tile.fileNumber)] = tile.solid ? 1 : 0;
  formats::writeFile(out / "solids.txt", formats::textValues(solids, 10));

  const std::vector<int> size{MapSize, MapSize};
  formats::writeFile(out / "demo.map", formats::textValues(size, 2) + formats::textValues(art.map, MapSize));
}

void writeCursors(const Palette& palette, const fs::path& out) {
  for (int id = 1; id <= CursorCount; ++id) {
    const Cursor cursor = makeCursor(id, palette);
    const std::vector<int> hotSpot{cursor.hotX, cursor.hotY};
    const std::vector<int> pixels(cursor.pixels.begin(), cursor.pixels.end());
    formats::writeFile(out / ("mouse" + std::to_string(id) + ".mos"),
                       formats::textValues(hotSpot, 2) + formats::textValues(pixels, kit::CursorWidth));
  }
}

// The tile and hero directories are made afresh, so no file of an earlier run outlives its source.
void prepare(const fs::path& out) {
  fs::create_directories(out);
  for (const char* directory : {"tiles", "char"}) {
    fs::remove_all(out / directory);
    fs::create_directory(out / directory);
  }
}

}  // namespace

// The command line; main below only enters the namespace.
int runTool(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillmere-make-data ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  try {
    const fs::path assets = argv[1];
    const fs::path out = argv[2];
    const Palette palette = Palette::load(assets / "palette.txt");
    const WorldArt art = makeWorldArt(palette, assets);
    checkWorldArt(art);
    const Font font = loadFont(assets / "fonts" / "storybook.txt");
    const auto statusPage = drawStatusPage(assets / "status" / "page.txt", palette, font);

    prepare(out);
    formats::writeFile(out / "newpal2.pal", formats::paletteFile(palette.dac()));
    formats::writeFile(out / "highseas.fon",
                       formats::fontFile(font.glyphWidth, font.glyphHeight, font.glyphs));
    writeWorld(art, out);
    writeCursors(palette, out);
    formats::writePcx(out / "stat2.pcx", kit::ScreenWidth, kit::ScreenHeight, statusPage, palette.dac());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillmere-make-data: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace quillmere

int main(int argc, char** argv) { return quillmere::runTool(argc, argv); }
