// Drawing on the draw page, clipped to the view: pixel blocks opaque and colour-keyed, the pixel-exact
// hit test of two blocks, outlines, filled boxes, bitmap text and the byte copy. Every draw mode draws
// as mode 1, pixels replaced, the only one the game uses.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kit/kit_internal.h"

namespace kit {

namespace {

using detail::Clipped;

constexpr std::uint64_t LowBits = 0x0101010101010101ULL;
constexpr int BlockHeaderBytes = 4;

void store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// A PixelBlock's size and pixels, if its header fits and its pixels are all in the span.
struct BlockView {
  int width, height;
  const std::uint8_t* pixels;
};

std::optional<BlockView> readBlock(Block block) {
  if (block.size() < BlockHeaderBytes) return std::nullopt;
  const int width = std::int16_t(block[0] | block[1] << 8) + 1;
  const int height = std::int16_t(block[2] | block[3] << 8) + 1;
  if (width <= 0 || height <= 0) return std::nullopt;
  if (std::int64_t(width) * height > std::int64_t(block.size()) - BlockHeaderBytes) return std::nullopt;
  return BlockView{width, height, block.data() + BlockHeaderBytes};
}

// The kernels step through pixels in vectors of 32 bytes (one AVX2 register; two SSE2 registers on a
// machine without AVX2), of 16 bytes for rows narrower than 32 and of 8 for rows narrower than 16 (the
// tiles cut by the view's edge); rows narrower than 8 go pixel by pixel. 32-byte vectors only ever
// live in locals: how a function would pass one depends on whether AVX is there.
using Pixels32 = std::uint8_t __attribute__((vector_size(32)));
using Pixels16 = std::uint8_t __attribute__((vector_size(16)));
using Pixels8 = std::uint8_t __attribute__((vector_size(8)));

// The kernels that take whole tiles are built twice, for AVX2 and for the x86-64 baseline, and the
// loader picks the one the processor runs best.
#if defined(__x86_64__)
#define KIT_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KIT_AVX2_CLONES
#endif

// Calls stepAt(i) for every step one vector wide across `width` (at least one vector): the last step
// ends at the right edge and so overlaps the one before it. That is sound for every operation here, as
// a pixel copied, key-copied or tested twice gives the same result as once. The puts go down a whole
// strip of rows for each step, which keeps their inner loop to a handful of instructions.
template <typename Pixels, typename StepAt>
[[gnu::always_inline]] inline void stepsAcross(int width, StepAt stepAt) {
  constexpr int step = sizeof(Pixels);
  for (int i = 0; i + step < width; i += step) stepAt(i);
  stepAt(width - step);
}

template <typename Pixels>
[[gnu::always_inline]] inline void keyedStrips(std::uint8_t* dst, const std::uint8_t* src, std::int64_t stride,
                                               int width, int height, std::uint8_t key) {
  const Pixels keys = Pixels{} + key;
  stepsAcross<Pixels>(width, [&](int i) {
    const std::uint8_t* s = src + i;
    std::uint8_t* d = dst + i;
    for (int row = 0; row < height; ++row, s += stride, d += ScreenWidth) {
      Pixels pixels, page;
      std::memcpy(&pixels, s, sizeof(Pixels));
      std::memcpy(&page, d, sizeof(Pixels));
      const Pixels onKey = Pixels(pixels == keys);  // 0xFF where the page keeps its own pixel
      page = (pixels & ~onKey) | (page & onKey);
      std::memcpy(d, &page, sizeof(Pixels));
    }
  });
}

// width x height pixels, source rows `stride` bytes apart, onto the draw page at dst; the key's pixels
// are left as they were.
KIT_AVX2_CLONES void keyedRect(std::uint8_t* dst, const std::uint8_t* src, std::int64_t stride, int width,
                               int height, std::uint8_t key) {
  if (width >= int(sizeof(Pixels32))) {
    keyedStrips<Pixels32>(dst, src, stride, width, height, key);
  } else if (width >= int(sizeof(Pixels16))) {
    keyedStrips<Pixels16>(dst, src, stride, width, height, key);
  } else if (width >= int(sizeof(Pixels8))) {
    keyedStrips<Pixels8>(dst, src, stride, width, height, key);
  } else {
    for (int row = 0; row < height; ++row, src += stride, dst += ScreenWidth) {
      for (int i = 0; i < width; ++i) dst[i] = src[i] == key ? dst[i] : src[i];
    }
  }
}

template <typename Pixels>
[[gnu::always_inline]] inline void copyStrips(std::uint8_t* dst, const std::uint8_t* src, std::int64_t stride,
                                              int width, int height) {
  stepsAcross<Pixels>(width, [&](int i) {
    const std::uint8_t* s = src + i;
    std::uint8_t* d = dst + i;
    for (int row = 0; row < height; ++row, s += stride, d += ScreenWidth) {
      Pixels pixels;
      std::memcpy(&pixels, s, sizeof(Pixels));
      std::memcpy(d, &pixels, sizeof(Pixels));
    }
  });
}

// Rows wider than this (whole pictures) are copied row by row, which reads and writes memory in order.
constexpr int StripsWidest = 64;

KIT_AVX2_CLONES void copyRect(std::uint8_t* dst, const std::uint8_t* src, std::int64_t stride, int width,
                              int height) {
  if (width < int(sizeof(Pixels8)) || width > StripsWidest) {
    for (int row = 0; row < height; ++row, src += stride, dst += ScreenWidth) std::memcpy(dst, src, std::size_t(width));
  } else if (width >= int(sizeof(Pixels32))) {
    copyStrips<Pixels32>(dst, src, stride, width, height);
  } else if (width >= int(sizeof(Pixels16))) {
    copyStrips<Pixels16>(dst, src, stride, width, height);
  } else {
    copyStrips<Pixels8>(dst, src, stride, width, height);
  }
}

// True when some position of the two rows, narrower than 16, holds a pixel other than the key in both.
bool narrowRowsHit(const std::uint8_t* a, const std::uint8_t* b, int count, std::uint8_t key) {
  if (count < int(sizeof(Pixels8))) {
    for (int i = 0; i < count; ++i) {
      if (a[i] != key && b[i] != key) return true;
    }
    return false;
  }
  const Pixels8 keys = Pixels8{} + key;
  Pixels8 found{};
  stepsAcross<Pixels8>(count, [&](int i) {
    Pixels8 rowA, rowB;
    std::memcpy(&rowA, a + i, sizeof rowA);
    std::memcpy(&rowB, b + i, sizeof rowB);
    found |= Pixels8(~((rowA == keys) | (rowB == keys)));
  });
  std::uint64_t word;
  std::memcpy(&word, &found, sizeof word);
  return word != 0;
}

// For a row of w < 16 pixels read as a whole 16-byte step: 0xFF in its first w lanes.
constexpr auto LeadingLanes = [] {
  std::array<std::array<std::uint8_t, sizeof(Pixels16)>, sizeof(Pixels16)> lanes{};
  for (std::size_t w = 0; w < lanes.size(); ++w) {
    for (std::size_t i = 0; i < w; ++i) lanes[w][i] = 0xFF;
  }
  return lanes;
}();

bool anyLane(Pixels16 v) {
  std::uint64_t words[2];
  std::memcpy(words, &v, sizeof v);
  return (words[0] | words[1]) != 0;
}

// True when some position of the two rectangles (rows strideA and strideB bytes apart, inside blocks
// ending at endA and endB) holds a pixel other than the key in both. Row by row, so that the test ends
// at the first row that hits. A row narrower than 16 is read as a whole 16-byte step reaching past its
// end, with the lanes beyond it masked off, for as long as that read stays inside both blocks; the
// last rows, where it would not, go in 8-byte steps.
bool rectsHit(const std::uint8_t* a, std::int64_t strideA, const std::uint8_t* endA, const std::uint8_t* b,
              std::int64_t strideB, const std::uint8_t* endB, int width, int height, std::uint8_t key) {
  const Pixels16 keys = Pixels16{} + key;
  const auto bothOpaque = [&keys](const std::uint8_t* pa, const std::uint8_t* pb) {
    Pixels16 rowA, rowB;
    std::memcpy(&rowA, pa, sizeof rowA);
    std::memcpy(&rowB, pb, sizeof rowB);
    return Pixels16(~((rowA == keys) | (rowB == keys)));
  };
  int row = 0;
  if (width < int(sizeof(Pixels16))) {
    Pixels16 lanes;
    std::memcpy(&lanes, LeadingLanes[width].data(), sizeof lanes);
    for (; row < height && endA - a >= 16 && endB - b >= 16; ++row, a += strideA, b += strideB) {
      if (anyLane(bothOpaque(a, b) & lanes)) return true;
    }
    for (; row < height; ++row, a += strideA, b += strideB) {
      if (narrowRowsHit(a, b, width, key)) return true;
    }
    return false;
  }
  for (; row < height; ++row, a += strideA, b += strideB) {
    Pixels16 found{};
    stepsAcross<Pixels16>(width, [&](int i) { found |= bothOpaque(a + i, b + i); });
    if (anyLane(found)) return true;
  }
  return false;
}

void fillClipped(int colour, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  const auto c = detail::clipToView(x, y, width, height);
  if (!c) return;
  for (int row = 0; row < c->height; ++row) std::memset(detail::drawRow(c->y + row) + c->x, colour, c->width);
  detail::markDrawn();
}

// For each row byte of a glyph, the 8 pixels it stands for: 0xFF where the bit is set, bit 7 leftmost.
constexpr auto GlyphMasks = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) masks[bits][i] = (bits >> (7 - i)) & 1 ? 0xFF : 0x00;
  }
  return masks;
}();

bool drawableFont(ByteView font) {
  return font.size() >= std::size_t(FontBytes) && font[0] >= 1 && font[0] <= 8 && font[1] >= 1 &&
         font[1] <= 16;
}

void drawGlyph(const std::uint8_t* rows, const Clipped& c, std::uint64_t fg, std::uint64_t bg) {
  for (int r = 0; r < c.height; ++r) {
    std::uint64_t mask;
    std::memcpy(&mask, GlyphMasks[rows[c.skipY + r]].data(), 8);
    std::uint8_t pixels[8];
    store8(pixels, (fg & mask) | (bg & ~mask));
    std::memcpy(detail::drawRow(c.y + r) + c.x, pixels + c.skipX, c.width);
  }
}

}  // namespace

namespace detail {

std::optional<Clipped> clipToView(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  const Rect& v = state().view;
  const std::int64_t left = std::max<std::int64_t>(x, v.x1);
  const std::int64_t right = std::min<std::int64_t>(x + width - 1, v.x2);
  const std::int64_t top = std::max<std::int64_t>(y, v.y1);
  const std::int64_t bottom = std::min<std::int64_t>(y + height - 1, v.y2);
  if (left > right || top > bottom) return std::nullopt;
  return Clipped{int(left), int(top), int(right - left + 1), int(bottom - top + 1), int(left - x), int(top - y)};
}

void copyToDrawPage(const std::uint8_t* pixels, std::int64_t stride, std::int64_t x, std::int64_t y,
                    std::int64_t width, std::int64_t height) {
  const auto c = clipToView(x, y, width, height);
  if (!c) return;
  copyRect(drawRow(c->y) + c->x, pixels + c->skipY * stride + c->skipX, stride, c->width, c->height);
  markDrawn();
}

}  // namespace detail

void putBlock(int, int x, int y, Block block) {
  const auto b = readBlock(block);
  if (!b) return;
  detail::copyToDrawPage(b->pixels, b->width, x, y, b->width, b->height);
}

void putSprite(int, int colour, int x, int y, Block block) {
  const auto b = readBlock(block);
  if (!b) return;
  const auto c = detail::clipToView(x, y, b->width, b->height);
  if (!c) return;
  keyedRect(detail::drawRow(c->y) + c->x, b->pixels + std::int64_t(c->skipY) * b->width + c->skipX, b->width,
            c->width, c->height, std::uint8_t(colour));
  detail::markDrawn();
}

// Where the two placed rectangles overlap, compare row by row; the view plays no part.
int blockHitTest(int colour, int xA, int yA, int xB, int yB, Block blockA, Block blockB) {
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
  const bool hit = rectsHit(cornerA, a->width, blockA.data() + blockA.size(), cornerB, b->width,
                            blockB.data() + blockB.size(), int(right - left), int(bottom - top), std::uint8_t(colour));
  return hit ? 2 : 1;
}

void drawFrame(int, int colour, int x1, int y1, int x2, int y2) {
  const std::int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const std::int64_t width = right - left + 1, height = bottom - top + 1;
  fillClipped(colour, left, top, width, 1);
  fillClipped(colour, left, bottom, width, 1);
  fillClipped(colour, left, top, 1, height);
  fillClipped(colour, right, top, 1, height);
}

void fillBox(int, int colour, int x1, int y1, int x2, int y2) {
  const std::int64_t left = std::min(x1, x2), top = std::min(y1, y2);
  fillClipped(colour, left, top, std::int64_t(std::max(x1, x2)) - left + 1, std::int64_t(std::max(y1, y2)) - top + 1);
}

// Each character is a glyphWidth x glyphHeight cell: set bits in the foreground, clear bits in the
// background, so the text covers whatever was under its box.
void drawText(int, int foreground, int background, std::string_view text, int x, int y) {
  const auto& font = state().font;
  if (!drawableFont(font)) return;
  const int width = font[0], height = font[1];
  const std::uint64_t fg = LowBits * std::uint8_t(foreground);
  const std::uint64_t bg = LowBits * std::uint8_t(background);
  const Rect& view = state().view;
  bool drawn = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int64_t gx = x + std::int64_t(i) * width;
    if (gx > view.x2) break;
    const auto c = detail::clipToView(gx, y, width, height);
    if (!c) continue;
    drawGlyph(font.data() + 2 + 16 * std::uint8_t(text[i]), *c, fg, bg);
    drawn = true;
  }
  if (drawn) detail::markDrawn();
}

int setFont(ByteView font) {
  if (!drawableFont(font)) return 0;
  std::copy_n(font.begin(), FontBytes, state().font.begin());
  return 1;
}

void restoreDefaultFont() { state().font = builtinFont(); }

void copyBytes(ByteView source, std::span<std::uint8_t> destination, std::int32_t count) {
  if (count < 0 || std::size_t(count) > source.size() || std::size_t(count) > destination.size()) {
    throw RunError("copyBytes: cannot copy " + std::to_string(count) + " bytes from " +
                   std::to_string(source.size()) + " into " + std::to_string(destination.size()));
  }
  if (count > 0) std::memmove(destination.data(), source.data(), std::size_t(count));
}

}  // namespace kit
