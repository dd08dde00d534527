// The display as the player sees it: the shown page through the DAC, with the pointer drawn over it.
// The pages themselves never hold the pointer.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kit/kit_internal.h"

namespace kit {

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;
constexpr std::uint32_t Black = Opaque;  // in either order

// The DAC as 32-bit colours, and every pair of neighbouring pixels (the left one in the low byte) as
// one 64-bit word of two colours, the left colour in the low half. A frame of tile art holds only a few
// hundred distinct pairs, so the part of the pair table in use stays in the nearest cache and composing
// takes one table read and one write for every two pixels. Both are rebuilt only when the DAC differs
// from the one they were built from; there is one pair of tables for each pixel order.
static_assert(std::endian::native == std::endian::little);
constexpr int PairCount = 256 * 256;
struct ColourTable {
  std::array<std::uint8_t, PaletteBytes> dac{};
  std::array<std::uint32_t, 256> colours{};
  std::array<std::uint64_t, PairCount> pairs{};
  bool built = false;
};

std::uint32_t widen(std::uint8_t six) {
  const std::uint32_t v = six & 0x3F;
  return (v << 2) | (v >> 4);
}

// Red, green and blue as one opaque pixel; little-endian, so the bytes red, green, blue, alpha are the
// word 0xAABBGGRR.
std::uint32_t pixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue, PixelOrder order) {
  if (order == PixelOrder::RgbaBytes) return Opaque | blue << 16 | green << 8 | red;
  return Opaque | red << 16 | green << 8 | blue;
}

const ColourTable& tableFor(const std::array<std::uint8_t, PaletteBytes>& dac, PixelOrder order) {
  static std::array<ColourTable, 2> tables;
  ColourTable& table = tables[order == PixelOrder::RgbaBytes];
  if (table.built && table.dac == dac) return table;
  table.dac = dac;
  for (int c = 0; c < 256; ++c) {
    table.colours[c] = pixel(widen(dac[3 * c]), widen(dac[3 * c + 1]), widen(dac[3 * c + 2]), order);
  }
  for (int pair = 0; pair < PairCount; ++pair) {
    table.pairs[pair] = table.colours[pair & 0xFF] | std::uint64_t(table.colours[pair >> 8]) << 32;
  }
  table.built = true;
  return table;
}

// One row through the tables, sixteen pixels a step: two 64-bit reads of the page, each giving four
// pixel pairs, and one table read and one 64-bit write a pair. The two halves are independent, so more
// table reads are in flight at once.
void widenRow(std::uint32_t* dst, const std::uint8_t* src, int count, const ColourTable& t) {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    std::uint64_t first, second;
    std::memcpy(&first, src + x, 8);
    std::memcpy(&second, src + x + 8, 8);
    for (int k = 0; k < 8; k += 2) {
      std::memcpy(dst + x + k, &t.pairs[(first >> 8 * k) & 0xFFFF], 8);
      std::memcpy(dst + x + 8 + k, &t.pairs[(second >> 8 * k) & 0xFFFF], 8);
    }
  }
  for (; x < count; ++x) dst[x] = t.colours[src[x]];
}

// The shown page from (showX, showY); what lies beyond the page's edge is black.
void composePage(const KitState& s, const ColourTable& table, std::span<std::uint32_t, PageBytes> out) {
  const auto& page = s.pages[s.shownPage];
  const int columns = ScreenWidth - s.showX;
  for (int y = 0; y < ScreenHeight; ++y) {
    std::uint32_t* dst = out.data() + y * ScreenWidth;
    const int sourceRow = y + s.showY;
    if (sourceRow >= ScreenHeight) {
      std::fill_n(dst, ScreenWidth, Black);
      continue;
    }
    const std::uint8_t* src = page.data() + sourceRow * ScreenWidth + s.showX;
    widenRow(dst, src, columns, table);
    std::fill(dst + columns, dst + ScreenWidth, Black);
  }
}

// The text mode's DAC: only attribute 7's light grey (6-bit 42, 0xAA on screen) is ever drawn on black.
constexpr std::uint8_t TextGrey = 42;
constexpr std::array<std::uint8_t, PaletteBytes> TextDac = [] {
  std::array<std::uint8_t, PaletteBytes> dac{};
  for (int i = 0; i < 3; ++i) dac[3 * TextForeground + i] = TextGrey;
  return dac;
}();

void composePointer(const KitState& s, const ColourTable& table, std::span<std::uint32_t, PageBytes> out) {
  const auto& colours = table.colours;
  const Pointer& p = s.pointer;
  const int left = p.x - p.image[0];
  const int top = p.y - p.image[1];
  for (int row = std::max(0, -top); row < CursorHeight && top + row < ScreenHeight; ++row) {
    const std::uint8_t* src = p.image.data() + 2 + row * CursorWidth;
    std::uint32_t* dst = out.data() + (top + row) * ScreenWidth;
    for (int column = std::max(0, -left); column < CursorWidth && left + column < ScreenWidth; ++column) {
      if (src[column] != CursorTransparent) dst[left + column] = colours[src[column]];
    }
  }
}

}  // namespace

bool displayDirty() { return state().dirty; }

void blinkTextCursor(std::int64_t retrace) {
  auto& s = state();
  const bool on = retrace / TextCursorBlinkRetraces % 2 == 0;
  if (on == s.textCursorOn) return;
  s.textCursorOn = on;
  if (s.graphics) return;
  // A blink changes the cursor's lines alone, unless something else changed the screen since the last
  // composition too.
  if (!s.dirty) s.onlyCursorBlinked = true;
  s.dirty = true;
}

std::int64_t nextOwnChange(std::int64_t retrace) {
  if (state().graphics) return NoOwnChange;
  return (retrace / TextCursorBlinkRetraces + 1) * TextCursorBlinkRetraces;
}

namespace {

void composeTextLines(KitState& s, std::span<std::uint32_t, PageBytes> out, PixelOrder order,
                      PictureLines lines) {
  s.dirty = false;
  s.onlyCursorBlinked = false;
  const ColourTable& table = tableFor(TextDac, order);
  std::array<std::uint8_t, ScreenWidth> line;
  for (int y = lines.first; y < lines.first + lines.count; ++y) {
    s.text.renderLine(y, line, s.textCursorOn);
    widenRow(out.data() + y * ScreenWidth, line.data(), ScreenWidth, table);
  }
}

}  // namespace

void composeTextScreen(std::span<std::uint32_t, PageBytes> out, PixelOrder order) {
  composeTextLines(state(), out, order, {0, ScreenHeight});
}

PictureLines composeTextScreenChanges(std::span<std::uint32_t, PageBytes> out, PixelOrder order) {
  auto& s = state();
  PictureLines lines{0, ScreenHeight};
  if (s.onlyCursorBlinked) {
    const int cell = TextTop + s.text.cursorRow() * TextCellHeight;
    lines = {cell + TextCursorFirstLine, TextCursorLastLine - TextCursorFirstLine + 1};
  }
  composeTextLines(s, out, order, lines);
  return lines;
}

void composeDisplay(std::span<std::uint32_t, PageBytes> out, PixelOrder order) {
  auto& s = state();
  s.dirty = false;
  if (!s.graphics) {
    std::fill(out.begin(), out.end(), Black);
    return;
  }
  const ColourTable& table = tableFor(s.dac, order);
  composePage(s, table, out);
  if (detail::pointerOnScreen()) composePointer(s, table, out);
}

}  // namespace kit
