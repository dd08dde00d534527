// Checks of the world art: the demo's own assets (numbering, solid flags, the sea that keeps the hero on
// the island, the start, the hero's margins, the houses and their roofs) and the errors of bad sources.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "tests/support/temp_dir.h"
#include "tools/common/flood_fill.h"
#include "tools/make-data/world_art.h"

using namespace quillmere;

namespace {

namespace fs = std::filesystem;

// The demo's art is built once from the assets folder and shared, read-only, by the DemoArt tests.
// They follow a map cell to its tile number, from there to its tile file, and judge that file's
// solid flag and pixels; walking is modelled by a flood fill from the start cell. The BadSources
// tests instead write small faulty source files into a temporary folder, run one builder or reader
// on them and compare the text of the exception.
const fs::path Assets = QUILLMERE_ASSETS_DIR;
// The hero stands 9 columns and 7 rows in from the view's corner: 24 + 9 = 33 and 24 + 7 = 31.
constexpr int StartColumn = 33, StartRow = 31;  // the hero's cell at the first view (24, 24)

const Palette& palette() {
  // Loaded at the first call, so a failure surfaces as an exception inside a test. A static whose
  // initialiser throws is tried again at the next call.
  static const Palette loaded = Palette::load(Assets / "palette.txt");
  return loaded;
}

const WorldArt& demoArt() {
  static const WorldArt art = makeWorldArt(palette(), Assets);
  return art;
}

int cellOf(const WorldArt& art, int column, int row, int layer) {
  // Layers follow one another, each row by row. The start cell on layer 1 is (1 * 96 + 31) * 96 +
  // 33 = 12225.
  return art.map.at(std::size_t((layer * MapSize + row) * MapSize + column));
}

const TileFile& fileOf(const WorldArt& art, int tile) {
  // A tile number is not a file number: the table translates it, and the file is then searched by
  // its number, since its place in the list need not match. The returned reference points into
  // art, which must outlive it.
  const int number = art.tileFileNumbers.at(std::size_t(tile));
  for (const TileFile& file : art.tileFiles) {
    if (file.fileNumber == number) return file;
  }
  throw std::runtime_error("no file " + std::to_string(number));
}

bool fullyOpaque(const SpriteImage& image) {
  for (const std::uint8_t pixel : image.pixels) {
    if (pixel == Palette::Transparent) return false;
  }
  return true;
}

// The cells reached from the start, stepping between side neighbours whose layer-1 tile `passable` allows.
std::vector<bool> reached(const WorldArt& art, const std::function<bool(const TileFile&)>& passable) {
  // Indexed row * MapSize + column, the same way the callers read it back.
  std::vector<bool> seen(std::size_t(MapSize * MapSize), false);
  floodFill(
      MapSize, MapSize, StartColumn, StartRow,
      [&](int c, int r) { return passable(fileOf(art, cellOf(art, c, r, 1))); }, seen);
  return seen;
}

bool notSolid(const TileFile& file) { return !file.solid; }

TEST(DemoArt, TileZeroIsBlankAndNotSolid) {
  const TileFile& blank = fileOf(demoArt(), 0);
  EXPECT_FALSE(blank.solid);
  // A default-made image serves as the model of a blank one. Other tests read tile 0 as "nothing
  // here", for example as no roof.
  EXPECT_EQ(blank.image.pixels, SpriteImage{}.pixels);
}

TEST(DemoArt, EveryTileNumberNamesOneExistingFile) {
  const WorldArt& art = demoArt();
  std::set<int> numbers;
  for (const TileFile& file : art.tileFiles) {
    EXPECT_GE(file.fileNumber, 0);
    EXPECT_LT(file.fileNumber, TileFileCount);
    // insert reports false in second when the number was in the set already, which catches two
    // files claiming one number.
    EXPECT_TRUE(numbers.insert(file.fileNumber).second) << "file " << file.fileNumber << " twice";
  }
  // Runs after the set is complete. Two tiles may share a file; what must not happen is a tile
  // whose file is absent.
  for (const std::int16_t number : art.tileFileNumbers)
    EXPECT_EQ(numbers.count(number), 1u) << "no file " << number;
}

// Every cell a tile number; the ground is drawn without a see-through colour, so it must cover its cell.
TEST(DemoArt, MapHoldsTileNumbersOverOpaqueGround) {
  const WorldArt& art = demoArt();
  // Fatal on purpose: the cell lookups below would throw on a map that is too short.
  ASSERT_EQ(art.map.size(), std::size_t(MapLayers * MapSize * MapSize));
  for (const std::int16_t value : art.map) {
    ASSERT_GE(value, 0);
    ASSERT_LT(value, TileCount);
  }
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      EXPECT_TRUE(fullyOpaque(fileOf(art, cellOf(art, column, row, 0)).image)) << column << ", " << row;
    }
  }
}

// Shore tiles are solid but partly clear, so the hero may step into their land. Counting every cell as
// open except solid water that is opaque all over, the island still ends well inside the bounds the
// view can reach; counting solid cells as closed, the start is open.
TEST(DemoArt, SeaKeepsTheHeroOnTheIsland) {
  const WorldArt& art = demoArt();
  // This rule opens at least all the cells notSolid would, so the flood spreads at least as far. A
  // solid shore tile with one clear pixel is open; solid water without a clear pixel is closed.
  const std::vector<bool> open =
      reached(art, [](const TileFile& file) { return !file.solid || !fullyOpaque(file.image); });
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      if (!open[std::size_t(row * MapSize + column)]) continue;
      EXPECT_TRUE(column >= 10 && column <= 86 && row >= 8 && row <= 88)
          << "the hero reaches " << column << ", " << row;
    }
  }
  // The flood above treats partly clear solid tiles as open, so it does not show that the start
  // itself is free; the strict flag does.
  EXPECT_FALSE(fileOf(art, cellOf(art, StartColumn, StartRow, 1)).solid);
  EXPECT_EQ(cellOf(art, StartColumn, StartRow, 3), 0) << "the roofs show at the start";
}

TEST(DemoArt, HeroFramesKeepTheirMargins) {
  for (int slot = 0; slot < HeroFrameCount; ++slot) {
    const SpriteImage& frame = demoArt().hero[std::size_t(slot)];
    int opaque = 0;
    for (int y = 0; y < TileSide; ++y) {
      for (int x = 0; x < TileSide; ++x) {
        if (art::at(frame, x, y) == Palette::Transparent) continue;
        ++opaque;
        // With a margin of 3 on a 32-pixel tile, x and y may run from 3 to 28.
        EXPECT_TRUE(x >= art::HeroMargin && x < TileSide - art::HeroMargin && y >= art::HeroMargin &&
                    y < TileSide - art::HeroMargin)
            << "slot " << slot << " pixel " << x << ", " << y;
      }
    }
    // An empty frame would pass the margin check without a single comparison, so a fair amount of
    // figure is demanded as well.
    EXPECT_GT(opaque, 150) << "slot " << slot;
  }
}

// Houses are the rectangles of floorboards. Each is roofed over every cell, walls included, so that the
// roofs vanish wherever the hero stands in it; and each can be walked into from the start.
TEST(DemoArt, EveryHouseIsRoofedAndEnterable) {
  // Tiles can be looked up by name only in a catalogue, and demoArt is not asked for one, so the
  // map is built again beside its own. If the two maps differed, the floorboard numbers found here
  // would not fit demoArt's cells, hence the fatal check.
  art::TileCatalogue tiles = art::readDrawnTiles(palette(), Assets);
  const std::vector<std::int16_t> map = art::makeMap(art::Painter(palette()), tiles, Assets);
  ASSERT_EQ(map, demoArt().map) << "two builds give the same map";
  const std::set<int> floors{tiles.number("floorboards 0"), tiles.number("floorboards 1")};
  // The strict rule is used here: a solid tile blocks even if partly clear, so a house counts as
  // entered only through open cells.
  const std::vector<bool> walkable = reached(demoArt(), notSolid);
  std::vector<bool> counted(std::size_t(MapSize * MapSize), false);
  int houses = 0;
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      const auto isFloor = [&](int c, int r) { return floors.count(cellOf(demoArt(), c, r, 0)) != 0; };
      // The scan goes row by row, so the first uncounted floor cell is the top left corner of a
      // new house; its other cells are marked below and skipped later.
      if (!isFloor(column, row) || counted[std::size_t(row * MapSize + column)]) continue;
      ++houses;
      bool entered = false;
      // The size is measured along the top row and the left column only. A house 5 wide and 4 high
      // from column 40, row 41 gives right = 44 and bottom = 44. The loops below then visit the
      // whole rectangle, so a missing corner or a hole fails there.
      int right = column, bottom = row;
      while (isFloor(right + 1, row)) ++right;
      while (isFloor(column, bottom + 1)) ++bottom;
      for (int r = row; r <= bottom; ++r) {
        for (int c = column; c <= right; ++c) {
          counted[std::size_t(r * MapSize + c)] = true;
          EXPECT_TRUE(isFloor(c, r)) << "house at " << column << ", " << row;
          EXPECT_NE(cellOf(demoArt(), c, r, 3), 0) << "no roof over " << c << ", " << r;
          // One reached cell is enough, because the flood began at the start and can only have
          // come in from there.
          entered = entered || walkable[std::size_t(r * MapSize + c)];
        }
      }
      EXPECT_TRUE(entered) << "the house at " << column << ", " << row << " cannot be entered";
    }
  }
  // Without a minimum the test would pass on a map that has no floorboards at all.
  EXPECT_GE(houses, 5);
}

// --- Bad sources give a clear error naming the file and the place.

// A world layout of sea with `patch` written over it from column 40, row 40.
void writeLayout(const fs::path& dir, const std::vector<std::string>& patch) {
  fs::create_directories(dir / "map");
  std::ofstream out(dir / "map" / "world.txt", std::ios::binary);
  // The legend defines the characters the patches use. 'Z' is left out of it, which one case below
  // depends on.
  out << "# a test world\nlegend\n~ sand water\n. grass -\nH floor house\nS floor stonehouse\nD floor door\n"
         "t floor table\nT grass oak\nr grass rock\nB - bridge\nlayout\n";
  for (int row = 0; row < MapSize; ++row) {
    std::string line(MapSize, '~');
    // The patch replaces as many characters as it has, so a 9-character row covers columns 40 to
    // 48 and the line stays 96 long. The patch of 97 cannot: replace drops the 56 left after
    // column 40 and inserts 97, giving 137, which is the width error wanted.
    if (row >= 40 && row < 40 + int(patch.size()))
      line.replace(40, patch[std::size_t(row - 40)].size(), patch[std::size_t(row - 40)]);
    out << line << "\n";
  }
}

class BadSources : public ::testing::Test {
protected:
  std::string mapError(const std::vector<std::string>& patch) {
    writeLayout(dir_, patch);
    art::TileCatalogue tiles;
    // The legend names a table, so the catalogue is given one; a blank image will do, as only the
    // error text is looked at.
    tiles.add("table", SpriteImage{}, true);
    return errorOf([&] { art::makeMap(art::Painter(palette()), tiles, dir_); });
  }

  static std::string errorOf(const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception& error) {
      return error.what();
    }
    // An ordinary text instead of a failure: a bad source that is accepted shows up as "no error"
    // in the message of the failed comparison, and the hero test expects it for its good frames.
    return "no error";
  }

  // Must stay declared before dir_, which refers to the path inside it; members are initialised in
  // this order. Each test gets its own fixture and so its own folder, while the cases within a
  // test overwrite one file.
  const testworld::TempDir scratch_;
  const fs::path& dir_ = scratch_.path();
};

TEST_F(BadSources, MapLayoutsThatCannotBeBuilt) {
  const std::string land(9, '.');
  struct Case {
    std::vector<std::string> patch;
    std::string message;
  };
  // Rows and columns in the messages count from 0 over the whole layout. The patch starts at 40,
  // 40, so the 'H' in its second line and second place is row 41, column 41, and the lone '~' in
  // its third line and fifth place is row 42, column 44.
  const Case cases[] = {
      {{land, ".HHH.....", ".HHHH....", ".HDH.....", land}, "row 41, column 41: a house must be a rectangle"},
      {{land, ".HHH.....", ".HHH.....", ".HHH.....", land}, "exactly one door"},
      {{land, ".HHHHH...", ".HHHHH...", ".HDHDH...", land}, "exactly one door"},
      {{land, ".HHH.....", ".HDH.....", ".HHH.....", land}, "front row"},
      {{land, ".HHH.....", ".HtH.....", ".DHH.....", land}, "front row"},
      {{land, ".HSH.....", ".HHH.....", ".HDH.....", land}, "timber (house) or of stone"},
      {{land, ".HHH.....", ".HDH.....", land}, "at least 3 cells wide and 3 high"},
      {{land, ".HHH.....", ".tHH.....", ".HDH.....", land}, "furniture stands inside"},
      {{land, land, "....~....", land, land}, "row 42, column 44: water with no water at any of its corners"},
      {{land, land, "...Tr....", land}, "no room for an oak"},
      {{"~~B~~", "~~B~~", "~~B~~"}, "a bridge is two cells wide"},
      {{land, "...Z....."}, "character 'Z' is not in the legend"},
      {{std::string(MapSize + 1, '~')}, "a layout row must be 96 characters"},
  };
  for (const Case& c : cases) {
    const std::string error = mapError(c.patch);
    EXPECT_NE(error.find(c.message), std::string::npos)
        << "expected \"" << c.message << "\", got \"" << error << "\"";
    EXPECT_NE(error.find("world.txt:"), std::string::npos) << error;
  }
}

TEST_F(BadSources, DrawnSpritesThatCannotBeRead) {
  const std::string row(TileSide, '.');
  std::string rows;
  for (int y = 0; y < TileSide - 1; ++y) rows += row + "\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"colours\nx grass.2\nsprite a\n" + rows + row + "x\n", ":35: a sprite row must be 32 characters"},
      {"colours\nx grass.2\nsprite a\n" + rows + "y" + row.substr(1) + "\n",
       ":35: character 'y' is not in the legend"},
      {"colours\nx grass.99\n", ":2: colour grass has no shade 99"},
      {"colours\nx nothing\n", ":2: no colour named nothing"},
      {"colours\n. grass.2\n", "'.' always means clear"},
      {"sprite a\n" + rows, "fewer than 32 rows"},
      {"sprite a big\n" + rows + row + "\n", "expected: sprite NAME [solid]"},
      {"x grass.2\n", "expected: colours or sprite NAME"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "drawn.txt";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is read back.
    std::ofstream(file, std::ios::binary) << c.text;
    const std::string error = errorOf([&] { art::readDrawnSprites(file, palette()); });
    EXPECT_NE(error.find(c.message), std::string::npos)
        << "expected \"" << c.message << "\", got \"" << error << "\"";
  }
}

TEST_F(BadSources, HeroFramesOutOfBoundsOrMissing) {
  const std::string clear(TileSide, '.');
  const auto frame = [&](int number, int opaqueColumn) {
    std::string text = "sprite wizard" + std::to_string(number) + "\n";
    for (int y = 0; y < TileSide; ++y) {
      std::string row = clear;
      // One opaque pixel per frame is enough for makeHero, which makes the column the only thing a
      // case has to vary.
      if (y == 16) row[std::size_t(opaqueColumn)] = 'x';
      text += row + "\n";
    }
    return text;
  };
  fs::create_directories(dir_ / "hero");
  const auto heroError = [&](const std::string& text) {
    std::ofstream(dir_ / "hero" / "wizard.txt", std::ios::binary) << "colours\nx robe.3\n" << text;
    return errorOf([&] { art::makeHero(palette(), dir_); });
  };
  std::string frames;
  for (int number = 1; number <= HeroFrameCount; ++number) frames += frame(number, 16);
  // The complete set must pass first; otherwise the errors below could come from the frames
  // themselves and not from what each case changes.
  EXPECT_EQ(heroError(frames), "no error");
  EXPECT_NE(heroError(frames + frame(1, 16)).find("repeated frame wizard1"), std::string::npos);
  EXPECT_NE(heroError(frame(1, 16)).find("frame wizard2 is missing"), std::string::npos);
  // Columns 2 and 29 are the first ones outside the allowed 3 to 28. Only frame 1 is written, so
  // the margin has to be reported ahead of the missing frames.
  for (const int column : {2, TileSide - 3}) {
    EXPECT_NE(heroError(frame(1, column)).find("wizard1 has an opaque pixel within 3 of its edge"),
              std::string::npos)
        << column;
  }
}

}  // namespace
