// The pixel-exact hit test of two placed blocks: whether some position of their overlap holds a pixel
// other than the key colour in both.
#include <algorithm>
#include <array>
#include <cstring>

#include "kit/pixel_vectors.h"

namespace kit {

namespace {

using namespace detail;

// True when some position of two rows holds a pixel other than the key in both: in 16-byte or 8-byte
// steps, the last one ending at the rows' end, or pixel by pixel below 8.
[[gnu::always_inline]] inline bool rowsHit(const std::uint8_t* a, const std::uint8_t* b, int count,
                                           std::uint8_t key) {
  const auto stepsHit = [&]<typename Pixels>(Pixels keys) {
    Pixels found{};
    stepsAcross<Pixels>(count, [&](int i) {
      Pixels rowA, rowB;
      std::memcpy(&rowA, a + i, sizeof rowA);
      std::memcpy(&rowB, b + i, sizeof rowB);
      found |= Pixels(~((rowA == keys) | (rowB == keys)));
    });
    std::uint64_t words[sizeof(Pixels) / 8];
    std::memcpy(words, &found, sizeof found);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words) any |= word;
    return any != 0;
  };
  if (count >= int(sizeof(Pixels16))) {
    Pixels16 keys;
    fillLanes(keys, key);
    return stepsHit(keys);
  }
  if (count >= int(sizeof(Pixels8))) {
    Pixels8 keys;
    fillLanes(keys, key);
    return stepsHit(keys);
  }
  for (int i = 0; i < count; ++i) {
    if (a[i] != key && b[i] != key) return true;
  }
  return false;
}

// The hit test of two blocks 32 pixels wide, the width of every tile and hero frame: the overlap is one
// 32-byte read a row in each block, from the overlap's first pixel, with the lanes past its width
// masked off, and what was found is looked at every few rows. No row above a block's last row can
// take that read past the block, and only the overlap's last row can be a block's last: that row is
// read to end at the overlap's last pixel instead (and copied out, if it is also a block's first row
// and that read would start before the block).
constexpr int WideRow = sizeof(Pixels32);
constexpr int HitRowsPerLook = 8;

// 0xFF in the first w lanes, and in the last w lanes, of a 32-byte vector.
constexpr auto LaneMasks = [] {
  struct Masks {
    std::array<std::array<std::uint8_t, WideRow>, WideRow + 1> leading{}, trailing{};
  } masks;
  for (int w = 0; w <= WideRow; ++w) {
    for (int i = 0; i < w; ++i) {
      masks.leading[w][i] = 0xFF;
      masks.trailing[w][WideRow - 1 - i] = 0xFF;
    }
  }
  return masks;
}();

[[gnu::always_inline]] inline bool wideRowsHit(const std::uint8_t* a, Block blockA, const std::uint8_t* b,
                                               Block blockB, int width, int height, std::uint8_t key) {
  Pixels32 keys, lanes, apart = ~Pixels32{};  // apart: 0xFF while every row has the key there in a or b
  fillLanes(keys, key);
  std::memcpy(&lanes, LaneMasks.leading[width].data(), sizeof lanes);
  const auto takeRow = [&](const std::uint8_t* rowA, const std::uint8_t* rowB) {
    Pixels32 pixelsA, pixelsB;
    std::memcpy(&pixelsA, rowA, sizeof pixelsA);
    std::memcpy(&pixelsB, rowB, sizeof pixelsB);
    apart &= Pixels32((pixelsA == keys) | (pixelsB == keys));
  };
  const auto anyFound = [&] {
    std::uint64_t words[WideRow / 8];
    const Pixels32 found = ~apart & lanes;
    std::memcpy(words, &found, sizeof found);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
  };
  int row = 0;
  for (; row + HitRowsPerLook < height; row += HitRowsPerLook) {
    for (int k = 0; k < HitRowsPerLook; ++k, a += WideRow, b += WideRow) takeRow(a, b);
    if (anyFound()) return true;
  }
  for (; row + 1 < height; ++row, a += WideRow, b += WideRow) takeRow(a, b);
  if (anyFound()) return true;
  const int back = WideRow - width;
  if (a - back < blockA.data() || b - back < blockB.data()) return rowsHit(a, b, width, key);
  apart = ~Pixels32{};
  std::memcpy(&lanes, LaneMasks.trailing[width].data(), sizeof lanes);
  takeRow(a - back, b - back);
  return anyFound();
}

// True when some position of the two rectangles (rows strideA and strideB bytes apart) holds a pixel
// other than the key in both.
[[gnu::always_inline]] inline bool rectsHit(const std::uint8_t* a, std::int64_t strideA, Block blockA,
                                            const std::uint8_t* b, std::int64_t strideB, Block blockB,
                                            int width, int height, std::uint8_t key) {
  if (strideA == WideRow && strideB == WideRow) return wideRowsHit(a, blockA, b, blockB, width, height, key);
  for (int row = 0; row < height; ++row, a += strideA, b += strideB) {
    if (rowsHit(a, b, width, key)) return true;
  }
  return false;
}

// Everything but two 32 x 32 blocks: where the two placed rectangles overlap, compare row by row.
KIT_AVX2_CLONES int placedBlocksHit(int colour, int xA, int yA, int xB, int yB, Block blockA, Block blockB) {
  const auto a = readBlock(blockA);
  const auto b = readBlock(blockB);
  if (!a || !b) return 0;
  const int left = std::max(xA, xB);
  const int top = std::max(yA, yB);
  const std::int64_t right = std::min(std::int64_t(xA) + a->width, std::int64_t(xB) + b->width);
  const std::int64_t bottom = std::min(std::int64_t(yA) + a->height, std::int64_t(yB) + b->height);
  if (left >= right || top >= bottom) return 0;
  const std::uint8_t* cornerA = a->pixels + (top - std::int64_t(yA)) * a->width + (left - std::int64_t(xA));
  const std::uint8_t* cornerB = b->pixels + (top - std::int64_t(yB)) * b->width + (left - std::int64_t(xB));
  const bool hit = rectsHit(cornerA, a->width, blockA, cornerB, b->width, blockB, int(right - left),
                            int(bottom - top), std::uint8_t(colour));
  return hit ? 2 : 1;
}

// Two blocks of 32 x 32 pixels (every tile and hero frame: all that walking tests) go a way of their
// own that never reads their sizes: a header of 31, 31 and a span long enough for the pixels say it all.
constexpr int TileSide = WideRow;
constexpr std::size_t TileBlockBytes = BlockHeaderBytes + TileSide * TileSide;

constexpr std::uint8_t TileHeader[BlockHeaderBytes] = {TileSide - 1, 0, TileSide - 1, 0};

[[gnu::always_inline]] inline bool isTile(Block block) {
  return block.size() >= TileBlockBytes && std::memcmp(block.data(), TileHeader, sizeof TileHeader) == 0;
}

// B placed dx, dy from A. The overlap's rows above its last are one 32-byte read from the overlap's
// left edge in each block (never past a block's end, as no such row is a block's last), the lanes past
// the overlap's width masked off; the last row is read first, to end at the overlap's right edge (never
// before a block's start unless the overlap is one row high, which goes row by row). A lane where both
// pixels differ from the key is one where the smaller of their xors with the key is not zero. Alternate
// rows go to two accumulators, looked at every eight rows: nine in ten of the demo's walking tests that
// hit find it at the first look, in the last row or the first eight.
template <bool KeyIsZero>
[[gnu::always_inline]] inline int tilesHitWith(std::int64_t dx, std::int64_t dy, const std::uint8_t* a,
                                               const std::uint8_t* b, std::uint8_t key) {
  if (std::uint64_t(dx + TileSide - 1) > 2 * TileSide - 2 ||
      std::uint64_t(dy + TileSide - 1) > 2 * TileSide - 2)
    return 0;
  const int width = TileSide - int(dx < 0 ? -dx : dx);
  const int height = TileSide - int(dy < 0 ? -dy : dy);
  const std::int64_t cornerA = (dy > 0 ? dy : 0) * TileSide + (dx > 0 ? dx : 0);
  a += cornerA;
  b += cornerA - (dy * TileSide + dx);
  if (height == 1) [[unlikely]]
    return rowsHit(a, b, width, key) ? 2 : 1;
  Pixels32 keys;
  fillLanes(keys, key);
  const auto take = [&](Pixels32& found, std::int64_t offset) {
    Pixels32 rowA, rowB;
    std::memcpy(&rowA, a + offset, sizeof rowA);
    std::memcpy(&rowB, b + offset, sizeof rowB);
    if constexpr (!KeyIsZero) {
      rowA ^= keys;
      rowB ^= keys;
    }
    found |= rowA < rowB ? rowA : rowB;
  };
  Pixels32 leading, trailing, found;
  std::memcpy(&leading, LaneMasks.leading[width].data(), sizeof leading);
  std::memcpy(&trailing, LaneMasks.trailing[width].data(), sizeof trailing);
  const auto anyFound = [&](const Pixels32& even, const Pixels32& odd) {
    const Pixels32 all = ((even | odd) & leading) | found;
    std::uint64_t words[WideRow / 8];
    std::memcpy(words, &all, sizeof all);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
  };
  const int last = height - 1;
  found = Pixels32{};
  take(found, last * TileSide + width - TileSide);
  found &= trailing;
  int row = 0;
  for (; row + HitRowsPerLook < last; row += HitRowsPerLook) {
    Pixels32 even{}, odd{};
    for (int k = 0; k < HitRowsPerLook; k += 2) {
      take(even, (row + k) * TileSide);
      take(odd, (row + k + 1) * TileSide);
    }
    if (anyFound(even, odd)) return 2;
  }
  Pixels32 even{}, odd{};
  for (; row + 2 < last; row += 2) {
    take(even, row * TileSide);
    take(odd, (row + 1) * TileSide);
  }
  take(even, std::max(last - 2, 0) * TileSide);
  take(odd, (last - 1) * TileSide);
  return anyFound(even, odd) ? 2 : 1;
}

// A function of its own, every argument in a register: GCC realigns the stack of a function that holds
// 32-byte vectors and also takes arguments on the stack, as blockHitTest does. The game's key is 0, for
// which the xors fall away.
KIT_AVX2_CLONES int tilesHit(std::int64_t dx, std::int64_t dy, const std::uint8_t* a, const std::uint8_t* b,
                             std::uint8_t key) {
  return key == 0 ? tilesHitWith<true>(dx, dy, a, b, 0) : tilesHitWith<false>(dx, dy, a, b, key);
}

}  // namespace

// The view plays no part.
int blockHitTest(int colour, int xA, int yA, int xB, int yB, Block blockA, Block blockB) {
  if (!isTile(blockA) || !isTile(blockB)) return placedBlocksHit(colour, xA, yA, xB, yB, blockA, blockB);
  return tilesHit(std::int64_t(xB) - xA, std::int64_t(yB) - yA, blockA.data() + BlockHeaderBytes,
                  blockB.data() + BlockHeaderBytes, std::uint8_t(colour));
}

}  // namespace kit
