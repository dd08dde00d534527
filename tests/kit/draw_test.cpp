// Pixel blocks, colour-keyed sprites, the hit test, boxes, outlines, pages and the byte copy.
#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using kit::Rect;

// Every pixel of the draw page against a model: inside the placed block and the view, the block's pixel
// (unless it is the key); elsewhere the background.
void expectPlaced(const std::vector<std::uint8_t>& block, int x, int y, const Rect& view, int key,
                  std::uint8_t background) {
  const int width = block[0] + 1, height = block[2] + 1;
  const auto& page = kit::state().pages[kit::state().drawPage];
  int wrong = 0;
  for (int py = 0; py < kit::ScreenHeight; ++py) {
    for (int px = 0; px < kit::ScreenWidth; ++px) {
      std::uint8_t expected = background;
      const int bx = px - x, by = py - y;
      const bool inView = view.x1 <= px && px <= view.x2 && view.y1 <= py && py <= view.y2;
      if (inView && 0 <= bx && bx < width && 0 <= by && by < height) {
        const std::uint8_t v = block[4 + by * width + bx];
        if (v != key) expected = v;
      }
      if (page[py * kit::ScreenWidth + px] != expected && ++wrong <= 3) {
        ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << int(page[py * kit::ScreenWidth + px])
                      << ", expected " << int(expected);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

struct Placement {
  const char* what;
  Rect view;
  int x, y;
};

// Placements over every edge of a small view and of the screen, and wholly outside both.
constexpr Placement Placements[] = {
    {"inside", {100, 100, 200, 150}, 120, 110},
    {"over the left edge", {100, 100, 200, 150}, 90, 110},
    {"over the right edge", {100, 100, 200, 150}, 190, 110},
    {"over the top edge", {100, 100, 200, 150}, 120, 95},
    {"over the bottom edge", {100, 100, 200, 150}, 120, 145},
    {"over the top-left corner", {100, 100, 200, 150}, 85, 93},
    {"over the bottom-right corner", {100, 100, 200, 150}, 195, 148},
    {"covering the whole view", {100, 100, 105, 102}, 95, 98},
    {"wholly left of the view", {100, 100, 200, 150}, 70, 110},
    {"wholly below the view", {100, 100, 200, 150}, 120, 151},
    {"over the screen's left and top", {0, 0, 639, 479}, -7, -5},
    {"over the screen's right and bottom", {0, 0, 639, 479}, 630, 472},
    {"far outside the screen", {0, 0, 639, 479}, -30000, 30000},
};

// 19 x 11: wider than one 8-pixel group plus a tail, with the key colour scattered through it.
std::vector<std::uint8_t> testBlock() {
  return makeBlockOf(19, 11, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 9 : 20 + x + y * 19; });
}

TEST_F(KitTest, PutBlockDrawsEveryPixelClippedToTheView) {
  const auto block = testBlock();
  for (const auto& p : Placements) {
    SCOPED_TRACE(p.what);
    fillPage(0, 3);
    kit::setView(p.view.x1, p.view.y1, p.view.x2, p.view.y2);
    kit::putBlock(kit::ModeReplace, p.x, p.y, block);
    expectPlaced(block, p.x, p.y, p.view, -1, 3);
  }
}

TEST_F(KitTest, PutSpriteSkipsTheTransparentColourClippedToTheView) {
  const auto block = testBlock();
  for (const auto& p : Placements) {
    SCOPED_TRACE(p.what);
    fillPage(0, 3);
    kit::setView(p.view.x1, p.view.y1, p.view.x2, p.view.y2);
    kit::putSprite(kit::ModeReplace, 9, p.x, p.y, block);
    expectPlaced(block, p.x, p.y, p.view, 9, 3);
  }
}

TEST_F(KitTest, PutSpriteKeyedOnZeroKeepsEveryOtherColour) {
  // Every byte value but the key, in runs that start at every alignment.
  const auto block = makeBlockOf(37, 8, [](int x, int y) { return (x + y * 37) % 256; });
  fillPage(0, 77);
  kit::putSprite(kit::ModeReplace, 0, 5, 5, block);
  expectPlaced(block, 5, 5, {0, 0, 639, 479}, 0, 77);
}

TEST_F(KitTest, MalformedBlocksDrawNothing) {
  const std::vector<std::vector<std::uint8_t>> blocks = {
      {},                                      // no header
      {1, 0, 1},                               // a short header
      makeBlock(0, 4, {}),                     // width 0
      makeBlock(4, 0, {}),                     // height 0
      {0xFE, 0xFF, 0x00, 0x00, 1, 2, 3},       // width -1
      makeBlock(4, 4, std::vector<std::uint8_t>(15, 8)),  // one pixel short
      {0xFF, 0x7F, 0xFF, 0x7F, 1, 2, 3, 4},    // 32768 x 32768 claimed
  };
  fillPage(0, 3);
  for (const auto& block : blocks) {
    kit::putBlock(kit::ModeReplace, 10, 10, block);
    kit::putSprite(kit::ModeReplace, 0, 10, 10, block);
    EXPECT_EQ(kit::blockHitTest(0, 10, 10, 10, 10, block, block), 0);
  }
  for (std::uint8_t v : kit::state().pages[0]) ASSERT_EQ(v, 3);
}

TEST_F(KitTest, BlockHitTestTellsApartNoOverlapOverlapAndHit) {
  const auto solid = makeBlockOf(10, 10, [](int, int) { return 5; });
  const auto leftHalf = makeBlockOf(10, 10, [](int x, int) { return x < 5 ? 5 : 0; });
  const auto rightHalf = makeBlockOf(10, 10, [](int x, int) { return x >= 5 ? 5 : 0; });
  const auto cornerOnly = makeBlockOf(10, 10, [](int x, int y) { return x == 9 && y == 9 ? 5 : 0; });
  const auto originOnly = makeBlockOf(10, 10, [](int x, int y) { return x == 0 && y == 0 ? 5 : 0; });
  // 40 wide, one pixel set deep inside: found past several whole 8-pixel groups.
  const auto wideA = makeBlockOf(40, 3, [](int x, int y) { return x == 29 && y == 2 ? 1 : 7; });
  const auto wideB = makeBlockOf(40, 3, [](int x, int y) { return x == 29 && y == 2 ? 2 : 7; });
  const auto wideMiss = makeBlockOf(40, 3, [](int x, int y) { return x == 28 && y == 2 ? 2 : 7; });
  struct Case {
    const char* what;
    int colour, xA, yA, xB, yB;
    const std::vector<std::uint8_t>&a, &b;
    int expected;
  };
  const Case cases[] = {
      {"side by side, touching", 0, 100, 100, 110, 100, solid, solid, 0},
      {"one above the other, touching", 0, 100, 100, 100, 110, solid, solid, 0},
      {"far apart", 0, 0, 0, 300, 300, solid, solid, 0},
      {"overlapping solid squares", 0, 100, 100, 105, 105, solid, solid, 2},
      {"same place, shapes apart", 0, 100, 100, 100, 100, leftHalf, rightHalf, 1},
      {"same place, transparent against solid", 0, 100, 100, 100, 100, solid,
       makeBlockOf(10, 10, [](int, int) { return 0; }), 1},
      {"one shared corner pixel", 0, 100, 100, 109, 109, cornerOnly, originOnly, 2},
      {"corner rectangles overlap, pixels miss", 0, 100, 100, 109, 109, originOnly, cornerOnly, 1},
      {"the key colour is the one named", 7, 0, 0, 0, 0, wideA, wideB, 2},
      {"wide blocks one pixel apart", 7, 0, 0, 0, 0, wideA, wideMiss, 1},
      {"off the screen still compared", 0, -500, -500, -495, -495, solid, solid, 2},
  };
  kit::setView(0, 0, 5, 5);  // the view plays no part
  for (const auto& c : cases) {
    EXPECT_EQ(kit::blockHitTest(c.colour, c.xA, c.yA, c.xB, c.yB, c.a, c.b), c.expected) << c.what;
    EXPECT_EQ(kit::blockHitTest(c.colour, c.xB, c.yB, c.xA, c.yA, c.b, c.a), c.expected) << c.what << ", swapped";
  }
}

TEST_F(KitTest, FillBoxAndDrawFrameUseInclusiveCornersInAnyOrder) {
  fillPage(0, 3);
  kit::fillBox(kit::ModeReplace, 8, 20, 14, 10, 10);  // corners given bottom-right first
  kit::drawFrame(kit::ModeReplace, 9, 40, 30, 30, 10);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) {
      std::uint8_t expected = 3;
      if (10 <= x && x <= 20 && 10 <= y && y <= 14) expected = 8;
      const bool inFrame = 30 <= x && x <= 40 && 10 <= y && y <= 30;
      if (inFrame && (x == 30 || x == 40 || y == 10 || y == 30)) expected = 9;
      ASSERT_EQ(pixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(KitTest, BoxesAndFramesAreClippedToTheView) {
  fillPage(0, 3);
  kit::setView(10, 10, 20, 20);
  kit::fillBox(kit::ModeReplace, 8, -100, -100, 15, 1000);
  kit::drawFrame(kit::ModeReplace, 9, 18, 5, 25, 25);  // only its left side lies in the view
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inView = 10 <= x && x <= 20 && 10 <= y && y <= 20;
      std::uint8_t expected = 3;
      if (inView && x <= 15) expected = 8;
      if (inView && x == 18) expected = 9;
      ASSERT_EQ(pixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(KitTest, ViewIsClampedToTheScreen) {
  kit::setView(-10, -20, 700, 500);
  EXPECT_EQ(kit::state().view.x1, 0);
  EXPECT_EQ(kit::state().view.y1, 0);
  EXPECT_EQ(kit::state().view.x2, 639);
  EXPECT_EQ(kit::state().view.y2, 479);
  kit::setView(50, 60, 40, 30);
  EXPECT_EQ(kit::state().view.x1, 40);
  EXPECT_EQ(kit::state().view.y2, 60);
  // A view wholly off the screen draws nothing at all.
  fillPage(0, 3);
  kit::setView(700, 0, 800, 479);
  kit::fillBox(kit::ModeReplace, 8, 0, 0, 639, 479);
  for (std::uint8_t v : kit::state().pages[0]) ASSERT_EQ(v, 3);
}

TEST_F(KitTest, DrawingGoesToTheDrawPageOnly) {
  kit::setDrawPage(1);
  kit::fillBox(kit::ModeReplace, 8, 0, 0, 9, 9);
  EXPECT_EQ(pixel(1, 5, 5), 8);
  EXPECT_EQ(pixel(0, 5, 5), 0);
  kit::setDrawPage(2);  // no such page: the draw page stays
  EXPECT_EQ(kit::state().drawPage, 1);
}

TEST_F(KitTest, CopyBytesCopiesOrRefusesACountTooLarge) {
  const std::vector<std::uint8_t> source{1, 2, 3, 4, 5};
  std::vector<std::uint8_t> destination(4, 0);
  kit::copyBytes(source, destination, 3);
  EXPECT_EQ(destination, (std::vector<std::uint8_t>{1, 2, 3, 0}));
  kit::copyBytes(source, destination, 0);
  EXPECT_THROW(kit::copyBytes(source, destination, 5), kit::RunError);  // more than the destination holds
  EXPECT_THROW(kit::copyBytes(std::span(source).first(2), destination, 3), kit::RunError);
  EXPECT_THROW(kit::copyBytes(source, destination, -1), kit::RunError);
  EXPECT_EQ(destination, (std::vector<std::uint8_t>{1, 2, 3, 0}));
}

}  // namespace
}  // namespace kit_test
