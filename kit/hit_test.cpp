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

}  // namespace

// Where the two placed rectangles overlap, compare row by row; the view plays no part.
KIT_AVX2_CLONES int blockHitTest(int colour, int xA, int yA, int xB, int yB, Block blockA, Block blockB) {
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

}  // namespace kit
