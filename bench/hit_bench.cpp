// The pixel-exact hit test: ours against a straightforward per-pixel loop and a bitmask row-AND test,
// on the tests walking makes between the demo's hero frames and its solid tiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "bench_rows.h"
#include "bench_stage.h"
#include "kit/kit.h"
#include "view/view.h"
#include "world/world_state.h"

using namespace quillmere;

namespace bench {

namespace {

constexpr int Transparent = 0;
constexpr int CaseCount = 256;
constexpr int HeroFacings[] = {0, 4, 8, 12};  // the frames walking tests: south, north, east, west

struct HitCase {
  int xB, yB;
  kit::Block hero, tile;
  const std::uint64_t* heroBits;  // the two blocks' row words made beforehand, for the last peer
  const std::uint64_t* tileBits;
};

struct Size {
  int width, height;
};

Size blockSize(kit::Block block) {
  return {std::int16_t(block[0] | block[1] << 8) + 1, std::int16_t(block[2] | block[3] << 8) + 1};
}

// One bit per pixel of the row that is not the colour, bit x for pixel x.
std::uint64_t rowBits(const std::uint8_t* row, int width, int colour) {
  std::uint64_t bits = 0;
  for (int x = 0; x < width; ++x) bits |= std::uint64_t(row[x] != colour) << x;
  return bits;
}

// Every block's row words, made once: what an engine keeping a mask beside each sprite would hold.
const std::uint64_t* madeBeforehand(kit::Block block) {
  static std::map<const std::uint8_t*, std::vector<std::uint64_t>> made;
  auto& bits = made[block.data()];
  if (bits.empty()) {
    const Size size = blockSize(block);
    for (int row = 0; row < size.height; ++row)
      bits.push_back(rowBits(block.data() + 4 + row * size.width, size.width, Transparent));
  }
  return bits.data();
}

// The demo's solid layer-1 tiles (every layer-1 tile if none is solid).
std::vector<int> solidTiles() {
  std::vector<int> solid;
  for (const int tile : layerTiles(1)) {
    if (world().SolidFlags[tile] > 0) solid.push_back(tile);
  }
  return solid.empty() ? layerTiles(1) : solid;
}

// The tests walking makes: a facing's first hero frame against a solid tile in one of the four cells
// beside the hero, placed for a vertical or a horizontal step, at pseudo-random pixel offsets. So the
// tiles lie apart from the hero, overlap it without touching, or share opaque pixels with it.
std::vector<HitCase> makeCases() {
  setUpStage();
  const auto tiles = solidTiles();
  std::uint32_t seed = 12345;
  const auto offset = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 16) % CellSize;
  };
  std::vector<HitCase> cases;
  for (int k = 0; k < CaseCount; ++k) {
    const CollisionCell& cell = CollisionCells[k % CollisionCells.size()];
    const bool vertical = (k / CollisionCells.size()) % 2 == 0;
    const int x = (vertical ? cell.verticalX : cell.horizontalX) + offset();
    const int y = (vertical ? cell.verticalY : cell.horizontalY) + offset();
    const kit::Block hero = world().HeroFrames[HeroFacings[(k / 8) % 4]];
    const kit::Block tile = world().TileBank[tiles[(k * 7) % tiles.size()]];
    cases.push_back({x, y, hero, tile, madeBeforehand(hero), madeBeforehand(tile)});
  }
  return cases;
}

// The overlap of the two placed blocks: columns left..right-1, rows top..bottom-1.
struct Overlap {
  int left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};

Overlap overlapOf(int xA, int yA, Size a, int xB, int yB, Size b) {
  return {std::max(xA, xB), std::max(yA, yB), std::min(xA + a.width, xB + b.width),
          std::min(yA + a.height, yB + b.height)};
}

// The peer everyone writes first: every pixel of the overlap, both tested against the colour.
int perPixelHitTest(int colour, int xA, int yA, int xB, int yB, kit::Block blockA, kit::Block blockB) {
  const Size a = blockSize(blockA), b = blockSize(blockB);
  const Overlap o = overlapOf(xA, yA, a, xB, yB, b);
  if (o.empty()) return 0;
  const std::uint8_t* pa = blockA.data() + 4;
  const std::uint8_t* pb = blockB.data() + 4;
  for (int y = o.top; y < o.bottom; ++y) {
    for (int x = o.left; x < o.right; ++x) {
      if (pa[(y - yA) * a.width + x - xA] != colour && pb[(y - yB) * b.width + x - xB] != colour) return 2;
    }
  }
  return 1;
}

// The bitmask peer: each overlapping row of both blocks becomes a word with one bit per pixel that is
// not the colour, and the two words, lined up, are ANDed. Rows up to 32 pixels.
int bitmaskHitTest(int colour, int xA, int yA, int xB, int yB, kit::Block blockA, kit::Block blockB) {
  const Size a = blockSize(blockA), b = blockSize(blockB);
  const Overlap o = overlapOf(xA, yA, a, xB, yB, b);
  if (o.empty()) return 0;
  for (int y = o.top; y < o.bottom; ++y) {
    const std::uint64_t bitsA = rowBits(blockA.data() + 4 + (y - yA) * a.width, a.width, colour)
                                << (xA - o.left + 32);
    const std::uint64_t bitsB = rowBits(blockB.data() + 4 + (y - yB) * b.width, b.width, colour)
                                << (xB - o.left + 32);
    if (bitsA & bitsB) return 2;
  }
  return 1;
}

// The same test with the row words made beforehand: only the shifts and ANDs are left to time. The kit
// cannot do this, as its blocks are bytes the game may rewrite at any time; it shows how far a cached
// mask would go.
int madeBeforehandHitTest(const HitCase& c) {
  const Size a = blockSize(c.hero), b = blockSize(c.tile);
  const Overlap o = overlapOf(HeroX, HeroY, a, c.xB, c.yB, b);
  if (o.empty()) return 0;
  for (int y = o.top; y < o.bottom; ++y) {
    if (((c.heroBits[y - HeroY] << (HeroX - o.left + 32)) & (c.tileBits[y - c.yB] << (c.xB - o.left + 32))) !=
        0)
      return 2;
  }
  return 1;
}

int kitTest(const HitCase& c) {
  return kit::blockHitTest(Transparent, HeroX, HeroY, c.xB, c.yB, c.hero, c.tile);
}
int loopTest(const HitCase& c) {
  return perPixelHitTest(Transparent, HeroX, HeroY, c.xB, c.yB, c.hero, c.tile);
}
int bitmaskTest(const HitCase& c) {
  return bitmaskHitTest(Transparent, HeroX, HeroY, c.xB, c.yB, c.hero, c.tile);
}

using HitTest = int (*)(const HitCase&);

void runCases(benchmark::State& state, HitTest test) {
  static const std::vector<HitCase> cases = makeCases();
  std::array<int, 3> results{};
  for (const HitCase& c : cases) {
    const int ours = kitTest(c);
    if (test(c) != ours) {
      state.SkipWithError("the tests disagree on a case");
      return;
    }
    ++results[ours];
  }
  for (auto _ : state) {
    int sum = 0;
    for (const HitCase& c : cases) sum += test(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(cases.size()));
  state.counters["apart"] = results[0];
  state.counters["overlap_only"] = results[1];
  state.counters["hit"] = results[2];
}

const bool registered = [] {
  const std::pair<const char*, HitTest> tests[] = {{rows::HitTest, kitTest},
                                                   {rows::HitTestLoop, loopTest},
                                                   {rows::HitTestBitmask, bitmaskTest},
                                                   {rows::HitTestBitmaskBeforehand, madeBeforehandHitTest}};
  for (const auto& [name, test] : tests) {
    benchmark::RegisterBenchmark(name, [test](benchmark::State& s) {
      runCases(s, test);
    })->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

}  // namespace bench
