// Drawing on the draw page, clipped to the view: pixel blocks opaque and colour-keyed, outlines, filled
// boxes, bitmap text and the byte copy. Every draw mode draws as mode 1, pixels replaced, the only one the
// game uses.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kit/kit_internal.h"
#include "kit/pixel_vectors.h"

namespace kit {

namespace {

using namespace detail;

// Going through memcpy lets p have any alignment, as a glyph may start at any column of the page.
void store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// Works in vertical strips one vector wide: each strip runs down all the rows before the next
// begins. The width must be at least one vector, which keyedRect sees to.
template <typename Pixels>
[[gnu::always_inline]] inline void keyedStrips(std::uint8_t* dst, const std::uint8_t* src,
                                               std::int64_t stride, int width, int height, std::uint8_t key) {
  Pixels keys;
  fillLanes(keys, key);
  // The last step ends at the right edge, so it may go over columns already done: 20 pixels in
  // 16-byte steps start at 0 and 4. Blending a column twice changes nothing, since the key's
  // pixels keep the page and the others write the same source pixel again.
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
  // The widest vector that fits in the width is taken, so no step reads or writes outside the
  // rectangle: 20 pixels use 16-byte steps, 7 go pixel by pixel.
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

// The opaque counterpart of keyedStrips, with the same need for a width of at least one vector.
// Columns covered twice by the last step just receive the same bytes again.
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
  // Below 8 pixels no vector fits. A width of exactly 64 still goes in strips.
  if (width < int(sizeof(Pixels8)) || width > StripsWidest) {
    for (int row = 0; row < height; ++row, src += stride, dst += ScreenWidth)
      std::memcpy(dst, src, std::size_t(width));
  } else if (width >= int(sizeof(Pixels32))) {
    copyStrips<Pixels32>(dst, src, stride, width, height);
  } else if (width >= int(sizeof(Pixels16))) {
    copyStrips<Pixels16>(dst, src, stride, width, height);
  } else {
    copyStrips<Pixels8>(dst, src, stride, width, height);
  }
}

// The sums are made in 64 bits, so boxes reaching to the ends of the int range don't overflow.
// Only the low byte of the colour is stored, and the page is marked as drawn only when some pixel
// was inside the view.
void fillClipped(int colour, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  const auto c = detail::clipToView(x, y, width, height);
  if (!c) return;
  for (int row = 0; row < c->height; ++row) std::memset(detail::drawRow(c->y + row) + c->x, colour, c->width);
  detail::markDrawn();
}

// For each row byte of a glyph, the 8 pixels it stands for: 0xFF where the bit is set, bit 7 leftmost.
constexpr auto GlyphMasks = [] {
  // Built at compile time. Row byte 0x81 gives FF 00 00 00 00 00 00 FF, in memory order, so
  // loading the 8 bytes as one word and storing them again keeps left to right on any byte order.
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) masks[bits][i] = (bits >> (7 - i)) & 1 ? 0xFF : 0x00;
  }
  return masks;
}();

// The size is tested first, so the two leading bytes exist when they are read as width and height.
// The limits match the glyph storage: 8 bits to a row byte, 16 row bytes to a glyph.
bool drawableFont(ByteView font) {
  return font.size() >= std::size_t(FontBytes) && font[0] >= 1 && font[0] <= 8 && font[1] >= 1 &&
         font[1] <= 16;
}

// fg and bg hold their colour repeated in all eight bytes, so one mask picks between them for a
// whole row.
void drawGlyph(const std::uint8_t* rows, const Clipped& c, std::uint64_t fg, std::uint64_t bg) {
  std::uint8_t* dst = detail::drawRow(c.y) + c.x;
  for (int r = 0; r < c.height; ++r, dst += ScreenWidth) {
    std::uint64_t mask;
    std::memcpy(&mask, GlyphMasks[rows[c.skipY + r]].data(), 8);
    const std::uint64_t pixels = (fg & mask) | (bg & ~mask);
    // A visible width of 8 means nothing was cut off at the left, as a glyph is at most 8 wide, so
    // skipX is 0 here.
    if (c.width == 8) {
      store8(dst, pixels);  // a whole glyph row, the usual case, without a call
    } else {
      // A narrow or clipped row is built aside and only its visible part copied, leaving the
      // page's neighbouring pixels alone. With 3 columns cut at the left of an 8-wide glyph, bytes
      // 3 to 7 are copied.
      std::uint8_t row[8];
      store8(row, pixels);
      std::memcpy(dst, row + c.skipX, std::size_t(c.width));
    }
  }
}

}  // namespace

namespace detail {

// The view's x2 and y2 are inclusive. With a view starting at 0, x = -5 and width 8 give left 0,
// right 2, width 3 and skipX 5. A width or height of zero or less yields nothing, as right then
// falls before left.
std::optional<Clipped> clipToView(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  const Rect& v = state().view;
  const std::int64_t left = std::max<std::int64_t>(x, v.x1);
  const std::int64_t right = std::min<std::int64_t>(x + width - 1, v.x2);
  const std::int64_t top = std::max<std::int64_t>(y, v.y1);
  const std::int64_t bottom = std::min<std::int64_t>(y + height - 1, v.y2);
  if (left > right || top > bottom) return std::nullopt;
  return Clipped{int(left),     int(top),    int(right - left + 1), int(bottom - top + 1),
                 int(left - x), int(top - y)};
}

// pixels is the top left of the whole picture, before clipping; the skips move it to the first
// visible pixel.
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

// Pixels equal to the low byte of colour are the transparent ones. Clipping comes before the
// blend, so keyedRect only meets visible pixels.
void putSprite(int, int colour, int x, int y, Block block) {
  const auto b = readBlock(block);
  if (!b) return;
  const auto c = detail::clipToView(x, y, b->width, b->height);
  if (!c) return;
  keyedRect(detail::drawRow(c->y) + c->x, b->pixels + std::int64_t(c->skipY) * b->width + c->skipX, b->width,
            c->width, c->height, std::uint8_t(colour));
  detail::markDrawn();
}

// The corners may come in any order and both belong to the frame: 10 to 14 is 5 pixels wide. Each
// side is clipped by itself, so a side outside the view disappears instead of moving to the view's
// edge.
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
  fillClipped(colour, left, top, std::int64_t(std::max(x1, x2)) - left + 1,
              std::int64_t(std::max(y1, y2)) - top + 1);
}

// Each character is a glyphWidth x glyphHeight cell: set bits in the foreground, clear bits in the
// background, so the text covers whatever was under its box.
void drawText(int, int foreground, int background, std::string_view text, int x, int y) {
  const auto& font = state().font;
  if (!drawableFont(font)) return;
  const int width = font[0], height = font[1];
  // A colour is cut to its low byte before it is spread over the eight pixels of a glyph row.
  const std::uint64_t fg = LowBits * std::uint8_t(foreground);
  const std::uint64_t bg = LowBits * std::uint8_t(background);
  const Rect& view = state().view;
  bool drawn = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int64_t gx = x + std::int64_t(i) * width;
    // Later characters lie further right still, so the text ends here; one cut off on another side
    // is only skipped.
    if (gx > view.x2) break;
    const auto c = detail::clipToView(gx, y, width, height);
    if (!c) continue;
    // Glyphs start after the two size bytes and take 16 bytes each, whatever the font's height:
    // code 65 is at 2 + 1040 = 1042. The unsigned cast keeps codes from 128 up from indexing
    // backwards.
    drawGlyph(font.data() + 2 + 16 * std::uint8_t(text[i]), *c, fg, bg);
    drawn = true;
  }
  if (drawn) detail::markDrawn();
}

// A refused font returns 0 and leaves the current one in place. Bytes past FontBytes are ignored.
int setFont(ByteView font) {
  if (!drawableFont(font)) return 0;
  std::copy_n(font.begin(), FontBytes, state().font.begin());
  return 1;
}

void restoreDefaultFont() { state().font = builtinFont(); }

// The count is checked against both spans before anything is written, so a failing call leaves the
// destination as it was.
void copyBytes(ByteView source, std::span<std::uint8_t> destination, std::int32_t count) {
  if (count < 0 || std::size_t(count) > source.size() || std::size_t(count) > destination.size()) {
    throw RunError("copyBytes: cannot copy " + std::to_string(count) + " bytes from " +
                   std::to_string(source.size()) + " into " + std::to_string(destination.size()));
  }
  // memmove allows the two spans to overlap. A count of zero is skipped because an empty span may
  // have a null pointer.
  if (count > 0) std::memmove(destination.data(), source.data(), std::size_t(count));
}

}  // namespace kit
