// The generated demo data directory, read the way the game reads it: every file present with its size
// or value count, and the world, hero, cursors, font and status page fit for what the game does with them.
#include <array>
#include <memory>
#include <set>
#include <string>

#include "demo_files.h"
#include "kit/kit.h"
#include "kit/kit_state.h"
#include "shell/shell.h"
#include "tests/kit/kit_fixture.h"
#include "view/view.h"
#include "world/cursor_file.h"
#include "world/map_file.h"
#include "world/palette_font.h"
#include "world/session.h"
#include "world/sprite_catalogue.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

using namespace demo_test;

// The data directory is checked on two levels: as plain files on disk, then through the game's own
// loaders, which fill the shared world() that the tests inspect. The fixtures build on each other:
// DemoWorld brings up the kit, a session and the graphics mode, and DemoView adds the sprites, the
// map and the starting view. The drawing tests hold each frame of drawView against a plain
// reference drawing made from the same state, so drawView has to run first.
constexpr int SpriteFileBytes = RawHeaderBytes + BlockHeaderBytes + TileSide * TileSide;

TEST(DemoFiles, EveryFileTheGameReadsHasItsSizeOrValueCount) {
  EXPECT_EQ(std::filesystem::file_size(DataDir / PaletteFileName), std::uintmax_t(kit::PaletteBytes));
  EXPECT_EQ(std::filesystem::file_size(DataDir / FontFileName), std::uintmax_t(kit::FontBytes));
  // File names count frames from 1, while the loaded HeroFrames count from 0.
  for (int frame = 1; frame <= HeroFrameCount; ++frame) {
    const auto file = DataDir / kit::hostRelative(heroFrameFileName(frame));
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(SpriteFileBytes)) << file;
  }
  // Tile files are taken as found, without a fixed count; a stray file of another size in the
  // folder would fail here.
  for (const auto& entry : std::filesystem::directory_iterator(DataDir / TileFolder)) {
    EXPECT_EQ(entry.file_size(), std::uintmax_t(SpriteFileBytes)) << entry.path();
  }
  struct TextFile {
    std::string name;
    std::size_t values;
  };
  // The map file starts with its two side lengths, then holds one value for each cell of each
  // layer.
  std::vector<TextFile> textFiles{{TileListFileName, TileCount},
                                  {SolidListFileName, TileFileCount},
                                  {MapFileName, 2 + MapLayers * MapSize * MapSize}};
  for (int id = 1; id <= CursorCount; ++id) textFiles.push_back({cursorFileName(id), CursorBytes});
  for (const TextFile& text : textFiles) {
    EXPECT_EQ(valuesOf(DataDir / text.name).size(), text.values) << text.name;
  }
  const auto lines = bytesOf(DataDir / MapFileName);
  // One line for the two side lengths, then one for each row of each layer.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1 + MapLayers * MapSize) << "one map row a line";
}

// The kit on a do-nothing backend in graphics mode, a fresh world, the demo directory as data root.
class DemoWorld : public kit_test::KitTest {
protected:
  void SetUp() override {
    // The base goes first because the session is given its backend. The mode is set last, once the
    // session exists.
    KitTest::SetUp();
    session_ = std::make_unique<Session>(backend, DataDir);
    kit::setMode640x480();
  }
  void TearDown() override {
    // Taken down in the reverse order, so the session is gone before the kit it was started on.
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
  // Palette values are VGA levels of 6 bits, so 63 is full brightness.
  for (const std::uint8_t value : palette) EXPECT_LE(value, 63);
  EXPECT_EQ(palette[0] + palette[1] + palette[2], 0) << "colour 0 is black";
  // Three bytes a colour, red first: colour 57 occupies bytes 171 to 173.
  const int red = palette[3 * 57], green = palette[3 * 57 + 1], blue = palette[3 * 57 + 2];
  EXPECT_TRUE(red >= 48 && red > green && green > blue) << "colour 57 is a warm gold";

  const auto& font = world().FontImage;
  ASSERT_EQ(font[0], 8);
  const int height = font[1];
  // The glyph slots are 16 rows tall whatever the height, so a greater height would run into the
  // next glyph.
  ASSERT_TRUE(height >= 14 && height <= 16);
  for (int code = 0; code < 256; ++code) {
    bool ink = false, inkBelow = false;
    // The font is two bytes, width and height, then 16 rows for each character: 'A' (65) starts at
    // 2 + 16 * 65 = 1042. The conditional names a variable, so each row is added to ink or to
    // inkBelow depending on whether it lies within the height.
    for (int row = 0; row < 16; ++row) (row < height ? ink : inkBelow) |= font[2 + 16 * code + row] != 0;
    EXPECT_FALSE(inkBelow) << "glyph " << code << " has rows beyond its height";
    // Codes 33 to 126 must show something. The space and all the others must be empty.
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
    // The list has an entry for each possible file number, also for those without a file, and such
    // a number must not be marked solid.
    if (!std::filesystem::exists(kit::hostPath(tileFileName(number)))) {
      EXPECT_EQ(solid, 0) << number;
    }
  }
  for (int tile = 0; tile < TileCount; ++tile) {
    const int number = world().TileFileNumbers[tile];
    ASSERT_TRUE(number >= 0 && number < TileFileCount) << "tile " << tile;
    // The list on disk goes by file number and the loaded flags by tile, so the comparison has to
    // pass through the tile's file number.
    EXPECT_EQ(world().SolidFlags[tile], solids[std::size_t(number)]);
    const auto slot = world().TileBank[tile];
    // The block header holds two 16-bit values, low byte first, each one less than the side: 31
    // for 32 pixels.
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
    // Fatal, since the pixel positions below assume rows of 32.
    ASSERT_TRUE(frame[0] == 31 && frame[2] == 31) << "frame " << slot + 1;
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The pixels follow the 4 header bytes, and 0 is clear. Pixel 3, 3, the first allowed, is
        // at 4 + 96 + 3 = 103.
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
  // The mouse is started before the first cursor is loaded, as the kit's own pointer image is
  // compared below.
  kit::startMouse();
  for (int id = 1; id <= 24; ++id) {
    SCOPED_TRACE("cursor " + std::to_string(id));
    ASSERT_NO_THROW(loadCursor(id));  // every value a byte
    const auto& image = world().CursorImage;
    const int hotX = image[0], hotY = image[1];
    // Fatal because the hot spot is the starting point for the rest; it must lie in the 16 x 24
    // image.
    ASSERT_TRUE(hotX <= 15 && hotY <= 23);
    EXPECT_EQ(kit::state().pointer.image, image) << "the kit took the image";
    // Places outside the image count as clear. So an arrow that touches the border fails the
    // outline check, and the walk back from the tip ends at the edge instead of reading past it.
    auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x > 15 || y > 23 ? kit::CursorTransparent
                                                : int(image[std::size_t(2 + 16 * y + x)]);
    };
    // The fill colour is not fixed in advance: whatever the tip is drawn in counts as fill for
    // this cursor.
    const int fill = at(hotX, hotY);
    ASSERT_NE(fill, kit::CursorTransparent) << "the tip is drawn";

    // Three ids share a direction. Id 8 gives (8 - 1) / 3 = 2, north-east, and below 7 % 3 + 1 = 2
    // chevrons.
    const auto [dx, dy] = Pointing[std::size_t((id - 1) / 3)];
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (at(x, y) != fill) continue;
        if (x != hotX || y != hotY) {
          // The product measures how far a pixel lies ahead of the tip along the arrow. Pointing
          // north (0, -1), a pixel two rows below gives 2 * -1 = -2; one level with the tip gives
          // 0 and fails, so the tip is the single foremost pixel.
          EXPECT_LT((x - hotX) * dx + (y - hotY) * dy, 0) << "beyond the tip: " << x << ", " << y;
        }
        // All eight neighbours of a fill pixel must be drawn, in fill or outline, corners
        // included.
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
    // Going backwards, outline pixels separate the chevrons and the first clear pixel ends the
    // walk. Fill, fill, outline, fill, outline, clear counts 2.
    for (int x = hotX, y = hotY; at(x, y) != kit::CursorTransparent; x -= dx, y -= dy) {
      // Must come before the flag is updated, or no pixel would count as the beginning of a run.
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
  // A value other than 0 goes in first, so a spot the picture fails to draw cannot pass for its
  // colour 0 in the slot check.
  fillPage(0, 255);
  ASSERT_EQ(kit::drawPcxFile(kit::ModeReplace, 0, 0, StatPictureFileName), 1);
  const auto& palette = world().PaletteString;
  std::set<int> undefined;
  for (int y = 0; y < kit::ScreenHeight; ++y) {
    for (int x = 0; x < kit::ScreenWidth; ++x) {
      const int c = pixel(0, x, y);
      // Colour 0 is meant to be black and is left out; any other colour with all three parts 0 is
      // taken as not defined.
      if (c != 0 && palette[3 * c] + palette[3 * c + 1] + palette[3 * c + 2] == 0) undefined.insert(c);
    }
  }
  // The text after the check is evaluated only when it fails, and then the set has a first
  // element.
  EXPECT_TRUE(undefined.empty()) << "pixels of a colour the palette leaves black, e.g. "
                                 << *undefined.begin();

  // The box the game clears behind a text, and one pixel around it, lie on the picture's colour-0 slot.
  const int height = world().FontImage[1], width = world().FontImage[0];
  for (const StatText& text : StatTexts) {
    // The box ends where the next character would begin: "ITEMS:" at 442 with 8-pixel letters
    // covers 442 to 489, so x2 = 490 is already the one-pixel border on the right.
    const int x2 = text.x + width * int(std::string_view(text.text).size()), y2 = text.y + height;
    for (int y = text.y - 1; y <= y2; ++y) {
      for (int x = text.x - 1; x <= x2; ++x)
        ASSERT_EQ(pixel(0, x, y), 0) << text.text << " at " << x << ", " << y;
    }
  }
  // Each click area is one lettered button, its outline on the area's edge.
  for (const auto [x1, x2] : {std::array{430, 532}, std::array{533, 631}}) {
    // The corner's colour is taken as the outline, and the rest of the edge has to match it.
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
    // Counting colours is enough to tell a drawn button from a flat rectangle or a bare frame.
    EXPECT_GE(inside.size(), 4u) << "a face, its bevel and lettering";
  }
}

// drawView's map one put at a time, in the order the layers stack: layer 0 opaque, layer 1, the hero,
// layers 2 and 3 keyed; each layer row by row and cell by cell, clipped to the window.
void drawMapOneByOne(int frameBase) {
  auto& w = world();
  // Offsets shift cells partly over the window's edge, and this clips them there.
  kit::setView(ViewWindow.x1, ViewWindow.y1, ViewWindow.x2, ViewWindow.y2);
  for (int layer = 0; layer < MapLayers; ++layer) {
    for (int j = 0; j < ViewRows; ++j) {
      for (int i = 0; i < ViewColumns; ++i) {
        // The extra layers are drawn only for tile numbers above 0 and while the layer is visible;
        // the ground is put down whatever its number.
        const int tile = w.MapGrid(w.viewColumn + i, w.viewRow + j, layer);
        const int x = CellSize * i + w.pixelOffsetX, y = CellSize * j + w.pixelOffsetY;
        if (layer == 0) {
          kit::putBlock(kit::ModeReplace, x, y, w.TileBank[tile]);
        } else if (tile > 0 && w.LayerVisible[layer] == 1) {
          kit::putSprite(kit::ModeReplace, 0, x, y, w.TileBank[tile]);
        }
      }
    }
    if (layer == 1) {
      // Each picture lasts two counts: animCounter 1 and 2 give the base frame, 3 and 4 the next.
      // Drawn after layer 1, the hero is covered by the later layers.
      kit::putSprite(kit::ModeReplace, 0, HeroX, HeroY, w.HeroFrames[frameBase + (w.animCounter - 1) / 2]);
    }
  }
}

// Both corners belong to the rectangle.
bool inside(const kit::Rect& r, int x, int y) { return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2; }

// A frame of drawView against the same frame with its map drawn one put at a time, both over a page
// holding a pattern: the same pixels inside the window (the pattern kept where no cell covers it), and
// outside it only the menu bar, the offsets text and the collision column drawn.
void expectFrameDrawnAsOneByOne(int frameBase) {
  auto& pages = kit::state().pages;
  // The frame is looked for on the page that is not being shown.
  const int page = world().shownPage == 1 ? 0 : 1;
  // Values run from 1 to 253, so the pattern holds no 0; i = 5 gives 7 % 253 + 1 = 8. Pixels left
  // alone can thus be told from ones cleared to 0.
  for (std::size_t i = 0; i < kit::PageBytes; ++i) pages[page][i] = std::uint8_t(i * 7 / 5 % 253 + 1);
  const auto before = pages[page];
  drawView(frameBase);
  const auto frame = pages[page];
  // The reference starts from the same pattern, so places no cell covers agree too. It runs after
  // drawView because that call settles whether the roofs are visible, which the reference reads.
  pages[page] = before;
  kit::setDrawPage(page);
  drawMapOneByOne(frameBase);
  // Undoes the window clipping set by the reference, so later drawing is not cut to it.
  kit::setView(WholeScreen.x1, WholeScreen.y1, WholeScreen.x2, WholeScreen.y2);
  const kit::Rect elsewhere[] = {{0, 0, 12 * 8 - 1, 15}, {0, 462, 199, 479}, {608, 0, 639, 127}};
  int wrong = 0;
  for (int y = 0; y < kit::ScreenHeight; ++y) {
    for (int x = 0; x < kit::ScreenWidth; ++x) {
      const std::size_t at = std::size_t(y) * kit::ScreenWidth + x;
      const bool drawnOutside = std::any_of(std::begin(elsewhere), std::end(elsewhere),
                                            [&](const kit::Rect& r) { return inside(r, x, y); });
      // Inside the window the two drawings must agree. Outside, a pixel may change only within the
      // three listed areas.
      const bool same =
          inside(ViewWindow, x, y) ? frame[at] == pages[page][at] : drawnOutside || frame[at] == before[at];
      // The count goes up only for a wrong pixel. The first three are described, which keeps a
      // badly wrong frame from flooding the output.
      if (!same && ++wrong <= 3) {
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(frame[at]) << ", one put at a time "
                      << int(pages[page][at]) << "; view " << world().viewColumn << ", " << world().viewRow
                      << " offsets " << world().pixelOffsetX << ", " << world().pixelOffsetY;
      }
    }
  }
  // Puts back what drawView drew, so the next step finds the page as the game would have left it.
  pages[page] = frame;
  ASSERT_EQ(wrong, 0);
}

class DemoView : public DemoWorld {
protected:
  void SetUp() override {
    DemoWorld::SetUp();
    loadSpriteCatalogue();
    loadMap(MapFileName);
    auto& w = world();
    // Layer 0 is left out: the reference draws the ground without asking for its flag.
    for (int layer = 1; layer < MapLayers; ++layer) w.LayerVisible[layer] = 1;
    w.menuButtons.walkSelected = 1;
    w.viewColumn = StartViewColumn;
    w.viewRow = StartViewRow;
  }
};

// The benchmark's view, every cell of every layer holding one of the tiles the demo puts on that
// layer, at every pair of offsets, with the roofs shown and hidden.
TEST_F(DemoView, EveryFrameIsDrawnAsItsPutsOneByOneWouldDrawItOnADenseView) {
  auto& w = world();
  // The ground keeps the demo's own tiles; only the layers above it are filled.
  for (int layer = 1; layer < MapLayers; ++layer) {
    std::set<int> used;
    for (int row = 0; row < MapSize; ++row) {
      for (int column = 0; column < MapSize; ++column) {
        if (w.MapGrid(column, row, layer) > 0) used.insert(w.MapGrid(column, row, layer));
      }
    }
    const std::vector<int> tiles(used.begin(), used.end());
    ASSERT_FALSE(tiles.empty()) << "layer " << layer;
    for (int j = 0; j < ViewRows; ++j) {
      for (int i = 0; i < ViewColumns; ++i) {
        // Varies the tile from cell to cell in a repeatable way: i = 2, j = 1 on layer 3 gives 14
        // + 11 + 3 = 28, entry 8 of a list of 10. The list holds no 0, so no cell stays empty.
        w.MapGrid(w.viewColumn + i, w.viewRow + j, layer) =
            std::int16_t(tiles[(7 * i + 11 * j + layer) % tiles.size()]);
      }
    }
  }
  // Both values are copied before the loop starts. The second is a roof tile, since the filling
  // above left no zero in the view's corner.
  for (const std::int16_t roofUnderHero : {std::int16_t{0}, w.MapGrid(w.viewColumn, w.viewRow, 3)}) {
    w.MapGrid(w.viewColumn + HeroGridColumn, w.viewRow + HeroGridRow, 3) = roofUnderHero;
    for (int offsetY = 0; offsetY < CellSize; ++offsetY) {
      for (int offsetX = 0; offsetX < CellSize; ++offsetX) {
        w.pixelOffsetX = std::int16_t(offsetX);
        w.pixelOffsetY = std::int16_t(offsetY);
        expectFrameDrawnAsOneByOne(StandingFrameBase);
      }
    }
    // A roof over the hero's cell hides the whole roof layer, and none shows it. So both ways of
    // drawing layer 3 are covered.
    EXPECT_EQ(w.LayerVisible[3], roofUnderHero == 0 ? 1 : 0);
  }
}

// Frames where walking takes the hero on the demo map: eight directions from the start, at the fastest
// step, stopped by whatever is solid on the way.
TEST_F(DemoView, EveryWalkedFrameIsDrawnAsItsPutsOneByOneWouldDrawIt) {
  struct Walk {
    int dx, dy, frameBase;
  };
  // The diagonals have no frames of their own and borrow those of a straight direction. The
  // position is not reset between rows, so each walk carries on where the one before it stopped.
  const Walk walks[] = {{-9, 0, 8}, {0, 9, 4},  {9, 0, 12}, {0, -9, 0},
                        {-9, 9, 8}, {9, 9, 12}, {9, -9, 0}, {-9, -9, 8}};
  std::set<std::pair<int, int>> places;
  for (const Walk& walk : walks) {
    for (int step = 0; step < 40; ++step) {
      moveView(std::int16_t(walk.dx), std::int16_t(walk.dy), std::int16_t(walk.frameBase));
      expectFrameDrawnAsOneByOne(walk.frameBase);
      const auto& w = world();
      // The view's place in map pixels. A larger offset moves the drawn cells right and down,
      // which is the same as the view going left and up, hence the minus.
      places.insert({CellSize * w.viewColumn - w.pixelOffsetX, CellSize * w.viewRow - w.pixelOffsetY});
    }
  }
  // One walk of 40 steps can add at most 40 places, so passing takes movement in more than one of
  // them.
  EXPECT_GT(places.size(), 40u) << "the walks went somewhere";
}

}  // namespace
