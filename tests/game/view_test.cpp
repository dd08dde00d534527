// The view engine on a world built in memory: frames, stacking, the roof rule, movement and collision.
#include <gtest/gtest.h>

#include <memory>

#include "kit/kit_state.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/test_world.h"
#include "view/cursor_zones.h"
#include "view/view.h"
#include "world/session.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

using namespace testworld;

// Fills a sprite slot with a 32 x 32 block whose pixels come from shade(x, y).
template <typename Shade>
void paintSlot(std::span<std::uint8_t, SpriteSlotBytes> slot, Shade shade) {
  slot[0] = 31;
  slot[1] = 0;
  slot[2] = 31;
  slot[3] = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) slot[4 + y * 32 + x] = static_cast<std::uint8_t>(shade(x, y));
  }
}

// The kit in graphics mode on an idle headless backend, and a world whose tiles are the test world's.
class ViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    session = std::make_unique<Session>(backend);
    kit::setMode640x480();
    auto& w = world();
    paintSlot(w.TileBank[Ground], [](int, int) { return GroundColour; });
    paintSlot(w.TileBank[Wall], [](int, int) { return WallColour; });
    paintSlot(w.TileBank[Rock],
              [](int x, int y) { return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 144 ? RockColour : 0; });
    paintSlot(w.TileBank[Bush], [](int, int) { return BushColour; });
    paintSlot(w.TileBank[Roof], [](int, int) { return RoofColour; });
    paintSlot(w.TileBank[Canopy], [](int x, int) { return x < 16 ? CanopyColour : 0; });
    w.SolidFlags[Wall] = 1;
    w.SolidFlags[Rock] = 1;
    for (int slot = 0; slot < HeroFrameCount; ++slot) {
      paintSlot(w.HeroFrames[slot], [slot](int x, int y) {
        const bool inside = x >= HeroMargin && x < 32 - HeroMargin && y >= HeroMargin && y < 32 - HeroMargin;
        return inside ? HeroColourBase + slot : 0;
      });
    }
    for (int layer = 1; layer < MapLayers; ++layer) w.LayerVisible[layer] = 1;
    w.viewColumn = StartViewColumn;
    w.viewRow = StartViewRow;
  }
  void TearDown() override { session.reset(); }

  static int shownPixel(int x, int y) {
    const auto& k = kit::state();
    return k.pages[k.shownPage][y * kit::ScreenWidth + x];
  }
  // The hero's place on the map in pixels, growing east and south.
  static int heroPixelX() { return world().viewColumn * CellSize - world().pixelOffsetX; }
  static int heroPixelY() { return world().viewRow * CellSize - world().pixelOffsetY; }
  // A map cell relative to the view origin.
  static void put(int i, int j, int layer, std::int16_t tile) {
    world().MapGrid(world().viewColumn + i, world().viewRow + j, layer) = tile;
  }

  kit::HeadlessBackend backend{{}};
  std::unique_ptr<Session> session;
};

TEST_F(ViewTest, PagesAlternateAndEachHeroFrameShowsForTwoRedraws) {
  const int expectedSlot[] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0};
  for (int frame = 0; frame < 10; ++frame) {
    drawView(8);  // the east facing, slots 8..11
    EXPECT_EQ(world().shownPage, frame % 2 == 0 ? 1 : 0);
    EXPECT_EQ(kit::state().shownPage, world().shownPage);
    EXPECT_EQ(kit::state().drawPage, world().shownPage);
    EXPECT_EQ(world().animCounter, frame % 8 + 1);
    EXPECT_EQ(shownPixel(HeroX + 16, HeroY + 16), HeroColourBase + 8 + expectedSlot[frame])
        << "frame " << frame;
  }
  EXPECT_EQ(kit::state().stats.framesShown, 10);
  EXPECT_EQ(kit::state().stats.retraces, 10);
  EXPECT_TRUE(kit::state().pointer.visible);
  EXPECT_EQ(kit::state().view.x2, kit::ScreenWidth - 1);  // the clip rectangle is the whole screen again
}

TEST_F(ViewTest, LayersStackGroundWallsHeroCanopyRoofs) {
  put(HeroGridColumn, HeroGridRow, 1, Bush);    // under the hero
  put(HeroGridColumn, HeroGridRow, 2, Canopy);  // over the hero, left half only
  put(2, 2, 3, Roof);
  put(3, 2, 1, Bush);
  drawView(0);
  const int heroLeft = HeroX + HeroMargin;
  const int heroRight = HeroX + 31 - HeroMargin;
  EXPECT_EQ(shownPixel(heroLeft, HeroY + 16), CanopyColour);
  EXPECT_EQ(shownPixel(heroRight, HeroY + 16), HeroColourBase + 0);
  EXPECT_EQ(shownPixel(HeroX + 2, HeroY + 2), CanopyColour);
  EXPECT_EQ(shownPixel(HeroX + 30, HeroY + 2), BushColour);
  EXPECT_EQ(shownPixel(2 * CellSize + 5, 2 * CellSize + 5), RoofColour);
  EXPECT_EQ(shownPixel(3 * CellSize + 5, 2 * CellSize + 5), BushColour);
  EXPECT_EQ(shownPixel(5 * CellSize + 5, 5 * CellSize + 5), GroundColour);
  // The collision column at x 608 shows the layer-1 cells A, B, C, D.
  EXPECT_EQ(shownPixel(608 + 16, 0 + 16), GroundColour);
  EXPECT_EQ(shownPixel(608 + 16, 96 + 16), BushColour);
}

TEST_F(ViewTest, AnyLayerThreeTileUnderTheHeroHidesEveryRoof) {
  put(2, 2, 3, Roof);
  for (std::int16_t underHero : {std::int16_t{Roof}, std::int16_t{-1}}) {
    put(HeroGridColumn, HeroGridRow, 3, underHero);
    drawView(0);
    EXPECT_EQ(world().LayerVisible[3], 0);
    EXPECT_EQ(shownPixel(2 * CellSize + 5, 2 * CellSize + 5), GroundColour)
        << "under the hero: " << underHero;
  }
  put(HeroGridColumn, HeroGridRow, 3, 0);
  drawView(0);
  EXPECT_EQ(world().LayerVisible[3], 1);
  EXPECT_EQ(shownPixel(2 * CellSize + 5, 2 * CellSize + 5), RoofColour);
}

TEST_F(ViewTest, AtZeroOffsetsTheWindowsLastColumnAndRowKeepThePage) {
  drawView(0);
  EXPECT_EQ(shownPixel(575, 300), GroundColour);
  EXPECT_EQ(shownPixel(576, 300), 0);
  EXPECT_EQ(shownPixel(300, 447), GroundColour);
  EXPECT_EQ(shownPixel(300, 448), 0);
  EXPECT_EQ(shownPixel(31, 300), 0);  // outside the window
  world().pixelOffsetX = 1;
  world().pixelOffsetY = 1;
  drawView(0);
  drawView(0);  // back on the first page
  EXPECT_EQ(shownPixel(576, 300), GroundColour);
  EXPECT_EQ(shownPixel(300, 448), GroundColour);
}

struct BadCell {
  int i, j, layer;
  std::int16_t tile;
  const char* message;
};

TEST_F(ViewTest, ACellOutsideTheTileNumbersEndsTheMoveNamingTheCell) {
  const BadCell cases[] = {
      {17, 13, 0, 250, "demo.map: cell (41, 37) of layer 0 holds 250, outside the tile numbers 0..249"},
      {0, 0, 2, 300, "demo.map: cell (24, 24) of layer 2 holds 300, outside the tile numbers 0..249"},
      {9, 6, 1, -1, "demo.map: cell (33, 30) of layer 1 holds -1, outside the tile numbers 0..249"},
  };
  for (const BadCell& c : cases) {
    SetUp();
    put(c.i, c.j, c.layer, c.tile);
    try {
      moveView(0, 4, 4);
      FAIL() << "moved and drew with tile " << c.tile;
    } catch (const kit::RunError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  SetUp();
  put(2, 2, 1, -1);  // an empty upper-layer cell away from the hero is never looked up
  moveView(0, 4, 4);
  EXPECT_EQ(world().pixelOffsetY, 5);
}

struct CarryCase {
  int startOffset, distance, endOffset, originChange;
};

TEST_F(ViewTest, EachPassTakesDistancePlusOnePixelStepsAndCarries) {
  const CarryCase cases[] = {
      {0, 4, 5, 0}, {30, 4, 3, -1}, {0, -1, 30, +1}, {31, -4, 26, 0}, {2, -4, 29, +1}, {0, 12, 13, 0},
  };
  for (const CarryCase& c : cases) {
    for (bool vertical : {true, false}) {
      auto& w = world();
      w.viewColumn = StartViewColumn;
      w.viewRow = StartViewRow;
      w.pixelOffsetX = w.pixelOffsetY = static_cast<std::int16_t>(c.startOffset);
      moveView(vertical ? 0 : c.distance, vertical ? c.distance : 0, 0);
      EXPECT_EQ(vertical ? w.pixelOffsetY : w.pixelOffsetX, c.endOffset)
          << c.startOffset << " + " << c.distance;
      EXPECT_EQ(vertical ? w.viewRow : w.viewColumn,
                (vertical ? StartViewRow : StartViewColumn) + c.originChange);
      EXPECT_EQ(vertical ? w.pixelOffsetX : w.pixelOffsetY, c.startOffset);  // the other axis is untouched
    }
  }
}

// A wall beside the hero, and where a 12-pixel walk toward it ends: solid tiles are tested 2 pixels
// toward the hero, so the hero (opaque 8..23 of its frame) stops 6 pixels after starting.
struct WallCase {
  const char* direction;
  int i, j;  // the wall's cell relative to the view origin
  int dx, dy;
  int heroMovedX, heroMovedY;
};

TEST_F(ViewTest, WalkingIntoAWallStopsAtItsPixels) {
  const WallCase cases[] = {
      {"north", 9, 6, 0, 12, 0, -6},
      {"south", 9, 8, 0, -12, 0, 6},
      {"west", 8, 7, 12, 0, -6, 0},
      {"east", 10, 7, -12, 0, 6, 0},
  };
  for (const WallCase& c : cases) {
    SetUp();
    put(c.i, c.j, 1, Wall);
    const int x0 = heroPixelX();
    const int y0 = heroPixelY();
    moveView(c.dx, c.dy, 0);
    EXPECT_EQ(heroPixelX() - x0, c.heroMovedX) << c.direction;
    EXPECT_EQ(heroPixelY() - y0, c.heroMovedY) << c.direction;
    moveView(c.dx, c.dy, 0);  // pressed against the wall, a further step does not move at all
    EXPECT_EQ(heroPixelX() - x0, c.heroMovedX) << c.direction;
    EXPECT_EQ(heroPixelY() - y0, c.heroMovedY) << c.direction;
    moveView(-c.dx, -c.dy, 0);  // and the hero can walk away again
    EXPECT_EQ(heroPixelX() - x0, c.heroMovedX + c.dx + (c.dx > 0) - (c.dx < 0)) << c.direction;
    EXPECT_EQ(heroPixelY() - y0, c.heroMovedY + c.dy + (c.dy > 0) - (c.dy < 0)) << c.direction;
  }
}

TEST_F(ViewTest, ADiagonalSlidesAlongAWallAndOnlySolidTilesBlock) {
  put(8, 6, 1, Wall);
  put(9, 6, 1, Wall);
  moveView(12, 12, 12);  // north-west: the vertical pass stops, the horizontal one runs
  EXPECT_EQ(world().pixelOffsetY, 6);
  EXPECT_EQ(world().pixelOffsetX, 13);

  SetUp();
  put(9, 6, 1, Bush);  // overlaps the hero's pixels, but it is not solid
  put(9, 6, 2, Wall);  // solid, but not on layer 1
  moveView(0, 12, 4);
  EXPECT_EQ(world().pixelOffsetY, 13);
}

TEST_F(ViewTest, AFirstStepThatHitsLeavesTheAxisAsItWas) {
  put(9, 6, 1, Wall);
  world().pixelOffsetY = 6;
  moveView(0, 4, 4);
  EXPECT_EQ(world().pixelOffsetY, 6);
  EXPECT_EQ(world().viewRow, StartViewRow);
  EXPECT_EQ(world().animCounter, 1);  // the frame is drawn all the same
}

TEST_F(ViewTest, TheViewNeverCarriesPastTheMapsEdge) {
  auto& w = world();
  w.viewRow = 0;
  w.pixelOffsetY = 28;
  moveView(0, 8, 4);  // north from the top row: 29, 30, 31, then the carry to row -1 is refused
  EXPECT_EQ(w.pixelOffsetY, 31);
  EXPECT_EQ(w.viewRow, 0);
  w.viewColumn = ViewColumnLast;
  w.pixelOffsetX = 2;
  moveView(-8, 0, 8);  // east from the last column
  EXPECT_EQ(w.pixelOffsetX, 0);
  EXPECT_EQ(w.viewColumn, ViewColumnLast);
}

struct ZoneCase {
  int x, y;
  int cursorId;  // 0: no zone
};

TEST(PointerZones, StrictBoundsAndTheEastStrip) {
  const ZoneCase cases[] = {
      {290, 180, 1},  {291, 180, 4},  {348, 180, 4},  {349, 180, 7}, {320, 240, 0},  {291, 211, 0},
      {348, 268, 0},  {420, 148, 11}, {464, 143, 11}, {464, 142, 8}, {117, 37, 3},   {116, 37, 0},
      {522, 442, 15}, {523, 442, 0},  {522, 443, 0},  {300, 100, 5}, {200, 300, 23}, {320, 440, 18},
  };
  for (const ZoneCase& c : cases) {
    const PointerZone* zone = zoneAt(c.x, c.y);
    EXPECT_EQ(zone ? zone->cursorId : 0, c.cursorId) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST(PointerZones, EveryCursorOnceWithItsDirectionsSteps) {
  std::array<int, 25> seen{};
  for (const PointerZone& zone : PointerZones) {
    ++seen[zone.cursorId];
    const int direction = (zone.cursorId - 1) / 3;  // 0 north-west, clockwise
    const int ring = (zone.cursorId - 1) % 3 + 1;
    const int fx[] = {+1, 0, -1, -1, -1, 0, +1, +1};
    const int fy[] = {+1, +1, +1, 0, -1, -1, -1, 0};
    EXPECT_EQ(zone.fx, fx[direction] * ring) << zone.cursorId;
    EXPECT_EQ(zone.fy, fy[direction] * ring) << zone.cursorId;
    const int facing = zone.fx > 0 ? 12 : zone.fx < 0 ? 8 : zone.fy > 0 ? 4 : 0;
    EXPECT_EQ(zone.frameBase, facing) << zone.cursorId;
  }
  for (int id = 1; id <= 24; ++id) EXPECT_EQ(seen[id], 1) << id;
}

}  // namespace
