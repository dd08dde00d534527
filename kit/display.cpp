// The display as the player sees it: the shown page through the DAC, with the pointer drawn over it.
// The pages themselves never hold the pointer.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kit/kit_internal.h"

namespace kit {

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;
constexpr std::uint32_t Black = Opaque;

// The DAC as 32-bit colours, rebuilt only when the DAC differs from the one it was built from. Each
// colour is also kept as a 64-bit word in its low half and in its high half, so that two neighbouring
// pixels become one 64-bit write made by a single OR (the low half is the left pixel in memory).
static_assert(std::endian::native == std::endian::little);
struct ColourTable {
  std::array<std::uint8_t, PaletteBytes> dac{};
  std::array<std::uint32_t, 256> colours{};
  std::array<std::uint64_t, 256> left{};
  std::array<std::uint64_t, 256> right{};
  bool built = false;
};

std::uint32_t widen(std::uint8_t six) {
  const std::uint32_t v = six & 0x3F;
  return (v << 2) | (v >> 4);
}

const ColourTable& tableFor(const std::array<std::uint8_t, PaletteBytes>& dac) {
  static ColourTable table;
  if (table.built && table.dac == dac) return table;
  table.dac = dac;
  for (int c = 0; c < 256; ++c) {
    table.colours[c] = Opaque | widen(dac[3 * c]) << 16 | widen(dac[3 * c + 1]) << 8 | widen(dac[3 * c + 2]);
    table.left[c] = table.colours[c];
    table.right[c] = std::uint64_t(table.colours[c]) << 32;
  }
  table.built = true;
  return table;
}

// One row through the colour table, sixteen pixels a step: two 64-bit reads of the page, each giving
// four pixel pairs, one 64-bit write a pair. The two halves are independent, so more table reads are
// in flight than in the plain pixel-by-pixel loop, and there are half as many writes.
void widenRow(std::uint32_t* dst, const std::uint8_t* src, int count, const ColourTable& t) {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    std::uint64_t first, second;
    std::memcpy(&first, src + x, 8);
    std::memcpy(&second, src + x + 8, 8);
    for (int k = 0; k < 8; k += 2) {
      const std::uint64_t a = t.left[(first >> 8 * k) & 0xFF] | t.right[(first >> (8 * k + 8)) & 0xFF];
      const std::uint64_t b = t.left[(second >> 8 * k) & 0xFF] | t.right[(second >> (8 * k + 8)) & 0xFF];
      std::memcpy(dst + x + k, &a, 8);
      std::memcpy(dst + x + 8 + k, &b, 8);
    }
  }
  for (; x < count; ++x) dst[x] = t.colours[src[x]];
}

// The shown page from (showX, showY); what lies beyond the page's edge is black.
void composePage(const KitState& s, std::span<std::uint32_t, PageBytes> out) {
  const ColourTable& table = tableFor(s.dac);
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

void composePointer(const KitState& s, std::span<std::uint32_t, PageBytes> out) {
  const auto& colours = tableFor(s.dac).colours;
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

void composeDisplay(std::span<std::uint32_t, PageBytes> out) {
  auto& s = state();
  s.dirty = false;
  if (!s.graphics) {
    std::fill(out.begin(), out.end(), Black);
    return;
  }
  composePage(s, out);
  if (detail::pointerOnScreen()) composePointer(s, out);
}

}  // namespace kit
