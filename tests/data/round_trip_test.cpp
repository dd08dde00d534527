// Export then import gives back every data file byte for byte: the generated demo data, and a test world
// with the values an editor could lose (empty and broken cells, a small map, odd hot spots and block sizes,
// solid values other than 0 and 1, a picture larger than the screen).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

#include "tests/data/data_fixture.h"
#include "tools/common/formats.h"
#include "tools/common/indexed_png.h"
#include "tools/data/export.h"
#include "tools/data/import.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

using namespace datatest;
using namespace testworld;

// Every file under `original` has a file of the same bytes under `copy`; returns how many were compared.
int expectSameFiles(const fs::path& original, const fs::path& copy) {
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(original)) {
    if (!entry.is_regular_file() || entry.path().filename() == formats::MadeListingFile) continue;
    const fs::path relative = fs::relative(entry.path(), original);
    EXPECT_TRUE(readBytes(entry.path()) == readBytes(copy / relative)) << relative;
    ++compared;
  }
  return compared;
}

void exportAndImport(const fs::path& data, const fs::path& exported, const fs::path& imported) {
  std::ostringstream messages;
  ASSERT_EQ(runExport(data, exported, messages), 0) << messages.str();
  importAll(exported, imported);
}

TEST(RoundTrip, TheGeneratedDataComesBackByteForByte) {
  const TempDir exported, imported;
  exportAndImport(QUILLMERE_DATA_DIR, exported.path(), imported.path());
  // The palette, the font, the two lists, the map, the picture, 24 cursors, 16 hero frames and the tiles.
  EXPECT_GT(expectSameFiles(QUILLMERE_DATA_DIR, imported.path()), 48);
}

// A test world with what an editor could drop, written in the data maker's layouts.
TempDir unusualWorld() {
  TestWorld world;
  TempDir written = world.write();
  const fs::path& dir = written.path();
  std::vector<int> cells(4 * 10 * 5, 0);
  const int perLayer = 10 * 5;
  cells[0] = 250;  // not a tile number on the ground
  cells[1] = -1;
  cells[2] = Rock;
  cells[perLayer + 3] = -5;       // an empty upper cell of its own value
  cells[2 * perLayer + 4] = 300;  // an upper cell no view may draw
  cells[3 * perLayer + 5] = 249;  // the last tile number
  cells[3 * perLayer + 6] = -32768;
  writeText(dir / "demo.map", mapText(10, 5, cells));

  std::vector<int> solids(TileFileCount, 0);
  solids[Wall] = 2;   // solid, with its own value
  solids[Bush] = -1;  // not solid, with its own value
  solids[100] = 1;    // a file no tile names
  writeText(dir / "solids.txt", formats::textValues(solids, 10));

  for (int id = 1; id <= 24; ++id) {
    const fs::path file = dir / ("mouse" + std::to_string(id) + ".mos");
    writeText(file, cursorText(values(file)));
  }
  std::vector<int> cursor(2 + kit::CursorWidth * kit::CursorHeight, kit::CursorTransparent);
  cursor[0] = 20;  // a hot spot beyond what the kit accepts, kept as written
  cursor[1] = 30;
  cursor[2 + 17] = 0;
  writeText(dir / "mouse2.mos", cursorText(cursor));

  std::vector<std::uint8_t> block(16 * 8);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::uint8_t(i);
  formats::writeSpriteFile(dir / "tiles" / "3.spr", 16, 8, block);

  const int width = 701, height = 483;  // odd, and larger than the screen both ways
  std::vector<std::uint8_t> picture(std::size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture[std::size_t(y) * width + x] = std::uint8_t(x * 7 + y * 3);
  }
  formats::writePcx(dir / "stat2.pcx", width, height, picture, palette());
  return written;
}

TEST(RoundTrip, ValuesAnEditorCouldLoseComeBackToo) {
  const TempDir data(unusualWorld()), exported, imported;
  exportAndImport(data.path(), exported.path(), imported.path());
  expectSameFiles(data.path(), imported.path());

  // What the editor shows: every layer visible and opaque, tile numbers as gids one above them, and the
  // cells no gid can hold kept in the layer.
  const auto map = nlohmann::json::parse(readText(exported.path() / "demo.tmj"));
  ASSERT_EQ(map["layers"].size(), 4u);
  for (const auto& layer : map["layers"]) {
    EXPECT_EQ(layer["visible"], true);
    EXPECT_EQ(layer["opacity"], 1);
  }
  EXPECT_EQ(map["layers"][0]["data"][2], Rock + 1);
  EXPECT_EQ(map["layers"][0]["properties"][0]["value"], "0,0=250 1,0=-1");
  EXPECT_EQ(map["layers"][3]["data"][5], 250);
  EXPECT_EQ(map["layers"][3]["properties"][0]["value"], "6,0=-32768");

  const IndexedImage cursor = readIndexedPng(exported.path() / "cursors" / "mouse2.png");
  EXPECT_EQ(cursor.notes.at("HotSpot"), "20 30");
  ASSERT_EQ(cursor.alpha.size(), 256u);
  EXPECT_EQ(cursor.alpha[kit::CursorTransparent], 0);
  EXPECT_EQ(cursor.alpha[0], 255);
}

// The map picture stacks the layers as the game does, roofs included: each cell shows its top layer
// where that layer's tile is opaque.
TEST(RoundTrip, TheMapPictureShowsTheLayersStacked) {
  TestWorld world;
  world.set(40, 40, 1, Bush);
  world.set(40, 40, 3, Roof);
  world.set(41, 40, 1, Bush);
  world.set(41, 40, 2, Canopy);
  world.set(95, 95, 0, Floor);
  const TempDir data(world.write()), exported;
  std::ostringstream messages;
  ASSERT_EQ(runExport(data.path(), exported.path(), messages), 0) << messages.str();
  const IndexedImage picture = readIndexedPng(exported.path() / "map.png");
  ASSERT_EQ(picture.width, 96 * 32);
  ASSERT_EQ(picture.height, 96 * 32);
  EXPECT_EQ(picture.at(40 * 32 + 5, 40 * 32 + 5), RoofColour);
  EXPECT_EQ(picture.at(41 * 32 + 5, 40 * 32 + 5), CanopyColour);  // the canopy's left half
  EXPECT_EQ(picture.at(41 * 32 + 25, 40 * 32 + 5), BushColour);   // the bush under its clear right half
  EXPECT_EQ(picture.at(39 * 32 + 5, 40 * 32 + 5), GroundColour);
  EXPECT_EQ(picture.at(95 * 32 + 31, 95 * 32 + 31), FloorColour);  // the last pixel of the last cell
}

}  // namespace
