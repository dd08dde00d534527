// Pixel blocks, colour-keyed sprites, the hit test, boxes, outlines, pages and the byte copy.
#include <sys/mman.h>
#include <unistd.h>

#include <limits>
#include <stdexcept>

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
      {},                                                     // no header
      {1, 0, 1},                                              // a short header
      makeBlock(0, 4, {}),                                    // width 0
      makeBlock(4, 0, {}),                                    // height 0
      {0xFE, 0xFF, 0x00, 0x00, 1, 2, 3},                      // width -1
      makeBlock(4, 4, std::vector<std::uint8_t>(15, 8)),      // one pixel short
      {0xFF, 0x7F, 0xFF, 0x7F, 1, 2, 3, 4},                   // 32768 x 32768 claimed
      makeBlock(32, 32, std::vector<std::uint8_t>(1023, 8)),  // a tile one pixel short
  };
  const auto tile = makeBlock(32, 32, std::vector<std::uint8_t>(1024, 8));
  fillPage(0, 3);
  for (const auto& block : blocks) {
    kit::putBlock(kit::ModeReplace, 10, 10, block);
    kit::putSprite(kit::ModeReplace, 0, 10, 10, block);
    EXPECT_EQ(kit::blockHitTest(0, 10, 10, 10, 10, block, block), 0);
    EXPECT_EQ(kit::blockHitTest(0, 10, 10, 10, 10, block, tile), 0);
    EXPECT_EQ(kit::blockHitTest(0, 10, 10, 10, 10, tile, block), 0);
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
  const auto tile = makeBlockOf(32, 32, [](int, int) { return 5; });
  constexpr int Lowest = std::numeric_limits<int>::min(), Highest = std::numeric_limits<int>::max();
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
      {"tiles touching", 0, 100, 100, 132, 100, tile, tile, 0},
      {"tiles sharing a corner pixel", 0, 100, 100, 131, 131, tile, tile, 2},
      {"tiles at the two ends of the int range", 0, Highest - 31, 0, Lowest, 0, tile, tile, 0},
      {"blocks at the two ends of the int range", 0, Highest - 9, Lowest, Lowest, Highest - 9, solid, solid,
       0},
      {"tiles overlapping at the highest ints", 0, Highest - 40, Highest - 40, Highest - 35, Highest - 35,
       tile, tile, 2},
      {"tiles sharing a corner pixel at the lowest ints", 0, Lowest, Lowest, Lowest + 31, Lowest + 31, tile,
       tile, 2},
  };
  kit::setView(0, 0, 5, 5);  // the view plays no part
  for (const auto& c : cases) {
    EXPECT_EQ(kit::blockHitTest(c.colour, c.xA, c.yA, c.xB, c.yB, c.a, c.b), c.expected) << c.what;
    EXPECT_EQ(kit::blockHitTest(c.colour, c.xB, c.yB, c.xA, c.yA, c.b, c.a), c.expected)
        << c.what << ", swapped";
  }
}

// The per-pixel loop the hit test must agree with: every position of the overlap, both pixels tested.
int hitTestByPixels(int colour, int xA, int yA, int xB, int yB, const std::vector<std::uint8_t>& a,
                    const std::vector<std::uint8_t>& b) {
  const int widthA = a[0] + 1, heightA = a[2] + 1, widthB = b[0] + 1, heightB = b[2] + 1;
  const int left = std::max(xA, xB), right = std::min(xA + widthA, xB + widthB);
  const int top = std::max(yA, yB), bottom = std::min(yA + heightA, yB + heightB);
  if (left >= right || top >= bottom) return 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (a[4 + (y - yA) * widthA + x - xA] != colour && b[4 + (y - yB) * widthB + x - xB] != colour)
        return 2;
    }
  }
  return 1;
}

// A block's bytes in memory of their own with an unmapped page right after them, or right before them:
// a read past the block's end or before its start faults.
class GuardedBlock {
public:
  GuardedBlock(const std::vector<std::uint8_t>& block, bool againstEnd) : size_(block.size()) {
    page_ = std::size_t(sysconf(_SC_PAGESIZE));
    void* m = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
    mapping_ = static_cast<std::uint8_t*>(m);
    mprotect(mapping_, page_, PROT_NONE);
    mprotect(mapping_ + 2 * page_, page_, PROT_NONE);
    bytes_ = againstEnd ? mapping_ + 2 * page_ - size_ : mapping_ + page_;
    std::copy(block.begin(), block.end(), bytes_);
  }
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  ~GuardedBlock() { munmap(mapping_, 3 * page_); }
  kit::Block block() const { return {bytes_, size_}; }

private:
  std::size_t size_, page_;
  std::uint8_t* mapping_;
  std::uint8_t* bytes_;
};

// Every placement of two blocks that overlap or touch, against the loop, for two keys: blocks of the
// tiles' size (the way walking takes), as wide as the tiles and of other sizes. Each block's bytes end
// where its pixels do, against an unmapped page after them or before them, so any read outside a block
// faults. Sparse pixels make overlap without a hit common.
TEST_F(KitTest, BlockHitTestAgreesWithThePixelLoopAtEveryOverlap) {
  std::uint32_t seed = 7;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  struct Pair {
    int widthA, heightA, permilleA, widthB, heightB, permilleB;
  };
  const Pair pairs[] = {
      {32, 32, 30, 32, 32, 30}, {32, 32, 8, 32, 32, 120}, {32, 32, 2, 32, 1, 300}, {32, 3, 200, 32, 32, 20},
      {19, 11, 60, 40, 7, 60},  {1, 33, 300, 16, 16, 40}, {17, 17, 50, 8, 40, 80},
  };
  for (const int key : {0, 7}) {
    const auto sparse = [&](int width, int height, int permille) {
      return makeBlockOf(width, height, [&](int, int) {
        return next() % 1000 < unsigned(permille) ? (key + 1 + next() % 9) % 256 : key;
      });
    };
    int compared = 0, hits = 0;
    for (const Pair& pair : pairs) {
      const auto a = sparse(pair.widthA, pair.heightA, pair.permilleA);
      const auto b = sparse(pair.widthB, pair.heightB, pair.permilleB);
      for (const bool aAgainstEnd : {true, false}) {
        const GuardedBlock guardedA(a, aAgainstEnd), guardedB(b, !aAgainstEnd);
        for (int dy = -pair.heightB - 1; dy <= pair.heightA + 1; ++dy) {
          for (int dx = -pair.widthB - 1; dx <= pair.widthA + 1; ++dx) {
            const int expected = hitTestByPixels(key, 100, 100, 100 + dx, 100 + dy, a, b);
            ASSERT_EQ(
                kit::blockHitTest(key, 100, 100, 100 + dx, 100 + dy, guardedA.block(), guardedB.block()),
                expected)
                << pair.widthA << " x " << pair.heightA << " against " << pair.widthB << " x " << pair.heightB
                << " at " << dx << ", " << dy << ", key " << key;
            ASSERT_EQ(
                kit::blockHitTest(key, 100 + dx, 100 + dy, 100, 100, guardedB.block(), guardedA.block()),
                expected)
                << "swapped";
            ++compared;
            hits += expected == 2;
          }
        }
      }
    }
    EXPECT_GT(hits, compared / 10) << "key " << key;
    EXPECT_LT(hits, compared - compared / 10) << "key " << key;
  }
}

// A batch of puts draws what the same puts one by one draw: tiles on a grid at every offset with the
// view cutting them, layers opaque and keyed (with different keys), keyed tiles with no key pixel or with
// key pixels in one row only, keyed blocks off the grid, opaque blocks over keyed ones, and the batches
// that must go one by one (more keyed layers on a cell than it composes, a block of another size, an
// opaque block off the grid, too many off it, an empty batch).
TEST_F(KitTest, PutBlocksDrawsWhatThePutsOneByOneDraw) {
  std::uint32_t seed = 11;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  std::vector<std::vector<std::uint8_t>> tiles;
  for (int t = 0; t < 12; ++t) {
    const int holes = int(next() % 4);  // how much of it is keyed out
    tiles.push_back(
        makeBlockOf(32, 32, [&](int, int) { return int(next() % 4) < holes ? t % 3 : 3 + next() % 200; }));
  }
  // Tiles with key pixels (of every key) in one row only, or none: the rows of a cell under such a top
  // layer are taken from it alone until a row with a key pixel, the first, one in a later group of rows or
  // the last.
  for (const int holeRow : {-1, 0, 8, 17, 31}) {
    tiles.push_back(makeBlockOf(
        32, 32, [&](int x, int y) { return y == holeRow && x % 5 == 1 ? x % 3 : 3 + next() % 200; }));
  }
  const auto odd = makeBlockOf(20, 40, [&](int, int) { return next() % 3; });
  struct Batch {
    const char* what;
    Rect view;
    int offsetX, offsetY, layers, offGrid;
    bool offGridOpaque = false, oddBlock = false;
  };
  const Batch batches[] = {
      {"a frame's grid in its window", {32, 32, 576, 448}, 13, 21, 4, 1},
      {"at zero offsets", {32, 32, 576, 448}, 0, 0, 4, 1},
      {"the grid's cells at the window's edges only", {32, 32, 576, 448}, 31, 1, 2, 0},
      {"the whole screen, two keyed blocks off the grid", {0, 0, 639, 479}, 5, 30, 3, 2},
      {"a small view inside one cell", {100, 100, 110, 104}, 7, 9, 4, 2},
      {"more keyed layers on a cell than it composes", {32, 32, 576, 448}, 3, 3, 9, 2},
      {"no opaque layer: the page shows through", {40, 50, 300, 200}, 17, 2, -3, 1},
      {"an opaque block off the grid", {32, 32, 576, 448}, 13, 21, 3, 1, true},
      {"three keyed blocks off the grid", {0, 0, 639, 479}, 13, 21, 3, 3},
      {"a block of another size", {0, 0, 639, 479}, 13, 21, 3, 1, false, true},
  };
  for (const Batch& batch : batches) {
    SCOPED_TRACE(batch.what);
    std::vector<kit::Put> puts;
    const bool baseOpaque = batch.layers > 0;
    const int layers = std::abs(batch.layers);
    for (int layer = 0; layer < layers; ++layer) {
      for (int j = -1; j < 16; ++j) {
        for (int i = -1; i < 21; ++i) {
          if (layer > 0 && next() % 5 == 0) continue;  // an empty cell of an upper layer
          const auto& tile = tiles[next() % tiles.size()];
          // Now and then an opaque block over keyed ones covers them.
          const bool opaque = layer == 0 ? baseOpaque : batch.layers > 2 && next() % 6 == 0;
          const int key = opaque ? kit::Opaque : int(next() % 3);
          puts.push_back({32 * i + batch.offsetX, 32 * j + batch.offsetY, tile, key});
        }
      }
      if (layer == 1 || layers == 1) {
        for (int k = 0; k < batch.offGrid; ++k) {
          const int key = batch.offGridOpaque && k == 0 ? kit::Opaque : 0;
          puts.push_back({288 + 37 * k, 224 - 19 * k, tiles[k], key});
        }
        // One off the grid in a single axis only.
        if (batch.offGrid > 1)
          puts.push_back({32 * 3 + batch.offsetX, 32 * 4 + batch.offsetY + 9, tiles[5], 1});
      }
    }
    if (batch.oddBlock) puts.push_back({200, 200, odd, 0});

    const auto drawn = [&](bool batched) {
      kit::state().pages[0].fill(0);
      for (std::size_t i = 0; i < kit::PageBytes; i += 7)
        kit::state().pages[0][i] = std::uint8_t(i / 7 % 251);
      kit::setView(batch.view.x1, batch.view.y1, batch.view.x2, batch.view.y2);
      if (batched) {
        kit::putBlocks(puts);
      } else {
        for (const kit::Put& put : puts) {
          if (put.transparent == kit::Opaque) {
            kit::putBlock(kit::ModeReplace, put.x, put.y, put.block);
          } else {
            kit::putSprite(kit::ModeReplace, put.transparent, put.x, put.y, put.block);
          }
        }
      }
      return kit::state().pages[0];
    };
    const auto expected = drawn(false);
    const auto got = drawn(true);
    int wrong = 0;
    for (std::size_t i = 0; i < kit::PageBytes; ++i) {
      if (got[i] != expected[i] && ++wrong <= 3) {
        ADD_FAILURE() << "pixel (" << i % kit::ScreenWidth << ", " << i / kit::ScreenWidth << ") is "
                      << int(got[i]) << ", one by one " << int(expected[i]);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  kit::putBlocks({});  // nothing to draw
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
