// The kit's own helpers shared by its source files: the attached backend, the draw page clipped to the
// view, and the bookkeeping of what the player would see. Nothing outside kit/ includes this.
#pragma once

#include <cstdint>
#include <optional>

#include "kit/kit_state.h"

namespace kit::detail {

Backend& backend();

// The picture on screen is the composition of the shown page, the DAC and the pointer.
bool pointerOnScreen();
void markDisplayChanged();
// Drawing went to the draw page: the display changes when that page is the one shown.
void markDrawn();

// A w x h rectangle placed at (x, y) and cut to the view: the screen part it covers and where that
// part starts inside the rectangle. Wide integers, so no placement can overflow.
struct Clipped {
  int x, y;           // top-left on the page
  int width, height;  // at least 1
  int skipX, skipY;   // columns and rows of the rectangle left of / above the view
};
std::optional<Clipped> clipToView(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

inline std::uint8_t* drawRow(int y) { return state().pages[state().drawPage].data() + y * ScreenWidth; }

// Copies a rectangle of pixels (rows stride bytes apart) onto the draw page at (x, y), clipped.
void copyToDrawPage(const std::uint8_t* pixels, std::int64_t stride, std::int64_t x, std::int64_t y,
                    std::int64_t width, std::int64_t height);

}  // namespace kit::detail
