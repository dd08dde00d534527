// The display as the player sees it: the shown page through the DAC, with the pointer drawn over it.
// The pages themselves never hold the pointer.
#include <algorithm>
#include <cstring>

#include "kit/kit_internal.h"

namespace kit {

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;
constexpr std::uint32_t Black = Opaque;

// The DAC as 32-bit colours, rebuilt only when the DAC differs from the one it was built from.
struct ColourTable {
  std::array<std::uint8_t, PaletteBytes> dac{};
  std::array<std::uint32_t, 256> colours{};
  bool built = false;
};

std::uint32_t widen(std::uint8_t six) {
  const std::uint32_t v = six & 0x3F;
  return (v << 2) | (v >> 4);
}

const std::array<std::uint32_t, 256>& coloursFor(const std::array<std::uint8_t, PaletteBytes>& dac) {
  static ColourTable table;
  if (table.built && table.dac == dac) return table.colours;
  table.dac = dac;
  for (int c = 0; c < 256; ++c) {
    table.colours[c] = Opaque | widen(dac[3 * c]) << 16 | widen(dac[3 * c + 1]) << 8 | widen(dac[3 * c + 2]);
  }
  table.built = true;
  return table.colours;
}

// The shown page from (showX, showY); what lies beyond the page's edge is black.
void composePage(const KitState& s, std::span<std::uint32_t, PageBytes> out) {
  const auto& colours = coloursFor(s.dac);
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
    for (int x = 0; x < columns; ++x) dst[x] = colours[src[x]];
    std::fill(dst + columns, dst + ScreenWidth, Black);
  }
}

void composePointer(const KitState& s, std::span<std::uint32_t, PageBytes> out) {
  const auto& colours = coloursFor(s.dac);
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
