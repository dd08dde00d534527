// The generated demo data directory, read the way the game reads it: every file present with its size
// or value count, and the world, hero, cursors, font and status page fit for what the game does with them.
#include <array>
#include <memory>
#include <set>
#include <string>

#include "demo_files.h"
#include "kit/kit.h"
#include "kit/kit_state.h"
#include "tests/kit/kit_fixture.h"
#include "world/cursor_file.h"
#include "world/map_file.h"
#include "world/palette_font.h"
#include "world/session.h"
#include "world/sprite_catalogue.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

using namespace demo_test;

constexpr int SpriteFileBytes = RawHeaderBytes + BlockHeaderBytes + TileSide * TileSide;

TEST(DemoFiles, EveryFileTheGameReadsHasItsSizeOrValueCount) {
  EXPECT_EQ(std::filesystem::file_size(DataDir / PaletteFileName), std::uintmax_t(kit::PaletteBytes));
  EXPECT_EQ(std::filesystem::file_size(DataDir / FontFileName), std::uintmax_t(kit::FontBytes));
  for (int frame = 1; frame <= HeroFrameCount; ++frame) {
    const auto file = DataDir / kit::hostRelative(heroFrameFileName(frame));
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(SpriteFileBytes)) << file;
  }
  for (const auto& entry : std::filesystem::directory_iterator(DataDir / TileFolder)) {
    EXPECT_EQ(entry.file_size(), std::uintmax_t(SpriteFileBytes)) << entry.path();
  }
  struct TextFile {
    std::string name;
    std::size_t values;
  };
  std::vector<TextFile> textFiles{{TileListFileName, TileCount},
                                  {SolidListFileName, TileFileCount},
                                  {MapFileName, 2 + MapLayers * MapSize * MapSize}};
  for (int id = 1; id <= CursorCount; ++id) textFiles.push_back({cursorFileName(id), CursorBytes});
  for (const TextFile& text : textFiles) {
    EXPECT_EQ(valuesOf(DataDir / text.name).size(), text.values) << text.name;
  }
  const auto lines = bytesOf(DataDir / MapFileName);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1 + MapLayers * MapSize) << "one map row a line";
}

// The kit on a do-nothing backend in graphics mode, a fresh world, the demo directory as data root.
class DemoWorld : public kit_test::KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    session_ = std::make_unique<Session>(backend, DataDir);
    kit::setMode640x480();
  }
  void TearDown() override {
    session_.reset();
    KitTest::TearDown();
  }

private:
  std::unique_ptr<Session> session_;
};

TEST_F(DemoWorld, PaletteAndFontLoadAndTheFontDrawsEveryPrintableCharacter) {
  ASSERT_NO_THROW(loadPalette());
  ASSERT_NO_THROW(loadFont());
  const auto& palette = world().PaletteString;
  for (const std::uint8_t value : palette) EXPECT_LE(value, 63);
  EXPECT_EQ(palette[0] + palette[1] + palette[2], 0) << "colour 0 is black";
  const int red = palette[3 * 57], green = palette[3 * 57 + 1], blue = palette[3 * 57 + 2];
  EXPECT_TRUE(red >= 48 && red > green && green > blue) << "colour 57 is a warm gold";

  const auto& font = world().FontImage;
  ASSERT_EQ(font[0], 8);
  const int height = font[1];
  ASSERT_TRUE(height >= 14 && height <= 16);
  for (int code = 0; code < 256; ++code) {
    bool ink = false, inkBelow = false;
    for (int row = 0; row < 16; ++row) (row < height ? ink : inkBelow) |= font[2 + 16 * code + row] != 0;
    EXPECT_FALSE(inkBelow) << "glyph " << code << " has rows beyond its height";
    EXPECT_EQ(ink, code > 32 && code < 127) << "glyph " << code;
  }
}

TEST_F(DemoWorld, TheGameLoadsTheCatalogueAndTheMapHoldsOnlyTileNumbers) {
  ASSERT_NO_THROW(loadSpriteCatalogue());
  ASSERT_NO_THROW(loadMap(MapFileName));
  const auto solids = valuesOf(DataDir / SolidListFileName);
  ASSERT_EQ(solids.size(), std::size_t(TileFileCount));
  for (int number = 0; number < TileFileCount; ++number) {
    const int solid = solids[std::size_t(number)];
    EXPECT_TRUE(solid == 0 || solid == 1) << "tile file " << number;
    if (!std::filesystem::exists(kit::hostPath(tileFileName(number)))) {
      EXPECT_EQ(solid, 0) << number;
    }
  }
  for (int tile = 0; tile < TileCount; ++tile) {
    const int number = world().TileFileNumbers[tile];
    ASSERT_TRUE(number >= 0 && number < TileFileCount) << "tile " << tile;
    EXPECT_EQ(world().SolidFlags[tile], solids[std::size_t(number)]);
    const auto slot = world().TileBank[tile];
    EXPECT_TRUE(slot[0] == 31 && slot[1] == 0 && slot[2] == 31 && slot[3] == 0) << "tile " << tile;
  }
  const auto map = valuesOf(DataDir / MapFileName);
  ASSERT_GE(map.size(), 2u);
  EXPECT_EQ(map[0], MapSize);
  EXPECT_EQ(map[1], MapSize);
  for (int layer = 0; layer < MapLayers; ++layer) {
    for (int row = 0; row < MapSize; ++row) {
      for (int column = 0; column < MapSize; ++column) {
        const int tile = world().MapGrid(column, row, layer);
        ASSERT_TRUE(tile >= 0 && tile < TileCount) << column << ", " << row << ", layer " << layer;
      }
    }
  }
}

TEST_F(DemoWorld, EveryHeroFrameKeepsItsFigureInsideAMarginOfThree) {
  ASSERT_NO_THROW(loadSpriteCatalogue());
  for (int slot = 0; slot < HeroFrameCount; ++slot) {
    const auto frame = world().HeroFrames[slot];
    ASSERT_TRUE(frame[0] == 31 && frame[2] == 31) << "frame " << slot + 1;
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        if (frame[std::size_t(4 + 32 * y + x)] == 0) continue;
        ++opaque;
        EXPECT_TRUE(x >= 3 && x <= 28 && y >= 3 && y <= 28)
            << "frame " << slot + 1 << " at " << x << ", " << y;
      }
    }
    EXPECT_GT(opaque, 0) << "frame " << slot + 1;
  }
}

// Cursor id = 3 x direction + ring; directions clockwise from north-west, north is up.
constexpr std::array<std::array<int, 2>, 8> Pointing{
    {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};

TEST_F(DemoWorld, EachCursorIsAnOutlinedArrowOfItsRingsChevronsWithItsHotSpotOnTheTip) {
  kit::startMouse();
  for (int id = 1; id <= 24; ++id) {
    SCOPED_TRACE("cursor " + std::to_string(id));
    ASSERT_NO_THROW(loadCursor(id));  // every value a byte
    const auto& image = world().CursorImage;
    const int hotX = image[0], hotY = image[1];
    ASSERT_TRUE(hotX <= 15 && hotY <= 23);
    EXPECT_EQ(kit::state().pointer.image, image) << "the kit took the image";
    auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x > 15 || y > 23 ? kit::CursorTransparent
                                                : int(image[std::size_t(2 + 16 * y + x)]);
    };
    const int fill = at(hotX, hotY);
    ASSERT_NE(fill, kit::CursorTransparent) << "the tip is drawn";

    const auto [dx, dy] = Pointing[std::size_t((id - 1) / 3)];
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (at(x, y) != fill) continue;
        if (x != hotX || y != hotY) {
          EXPECT_LT((x - hotX) * dx + (y - hotY) * dy, 0) << "beyond the tip: " << x << ", " << y;
        }
        for (int ny = y - 1; ny <= y + 1; ++ny) {
          for (int nx = x - 1; nx <= x + 1; ++nx) {
            EXPECT_NE(at(nx, ny), kit::CursorTransparent) << "not outlined: " << x << ", " << y;
          }
        }
      }
    }
    // Back from the tip along the arrow: one run of fill colour per chevron.
    int chevrons = 0;
    bool inChevron = false;
    for (int x = hotX, y = hotY; at(x, y) != kit::CursorTransparent; x -= dx, y -= dy) {
      if (at(x, y) == fill && !inChevron) ++chevrons;
      inChevron = at(x, y) == fill;
    }
    EXPECT_EQ(chevrons, (id - 1) % 3 + 1);
  }
}

struct StatText {
  const char* text;
  int x, y;
};
constexpr StatText StatTexts[] = {{"Quorvin the Forgetful", 20, 20},
                                  {"Str = 12", 442, 20},
                                  {"Dex = 14", 442, 50},
                                  {"Int = 21", 442, 80},
                                  {"ITEMS:", 442, 253},
                                  {"absolutely nothing!", 450, 280}};

TEST_F(DemoWorld, TheStatusPageDecodesInThePalettesColoursWithAFramedSlotUnderEveryText) {
  ASSERT_NO_THROW(loadPalette());
  ASSERT_NO_THROW(loadFont());
  fillPage(0, 255);
  ASSERT_EQ(kit::drawPcxFile(kit::ModeReplace, 0, 0, StatPictureFileName), 1);
  const auto& palette = world().PaletteString;
  std::set<int> undefined;
  for (int y = 0; y < kit::ScreenHeight; ++y) {
    for (int x = 0; x < kit::ScreenWidth; ++x) {
      const int c = pixel(0, x, y);
      if (c != 0 && palette[3 * c] + palette[3 * c + 1] + palette[3 * c + 2] == 0) undefined.insert(c);
    }
  }
  EXPECT_TRUE(undefined.empty()) << "pixels of a colour the palette leaves black, e.g. "
                                 << *undefined.begin();

  // The box the game clears behind a text, and one pixel around it, lie on the picture's colour-0 slot.
  const int height = world().FontImage[1], width = world().FontImage[0];
  for (const StatText& text : StatTexts) {
    const int x2 = text.x + width * int(std::string_view(text.text).size()), y2 = text.y + height;
    for (int y = text.y - 1; y <= y2; ++y) {
      for (int x = text.x - 1; x <= x2; ++x)
        ASSERT_EQ(pixel(0, x, y), 0) << text.text << " at " << x << ", " << y;
    }
  }
  // Each click area is one lettered button, its outline on the area's edge.
  for (const auto [x1, x2] : {std::array{430, 532}, std::array{533, 631}}) {
    const int y1 = 435, y2 = 467, outline = pixel(0, x1, y1);
    std::set<int> inside;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (x == x1 || x == x2 || y == y1 || y == y2) {
          EXPECT_EQ(pixel(0, x, y), outline) << x << ", " << y;
        } else {
          inside.insert(pixel(0, x, y));
        }
      }
    }
    EXPECT_GE(inside.size(), 4u) << "a face, its bevel and lettering";
  }
}

}  // namespace
