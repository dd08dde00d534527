// The menu bar along the bottom of the screen: the five buttons as one table of label, x and flag, and
// their labels drawn in the colours of the selection.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "world/world_state.h"

namespace quillmere {

struct MenuButton {
  std::string_view label;
  int x;                            // the label's left edge; the button takes x .. x + 39
  std::int16_t MenuButtons::*flag;  // none for Stat, which opens the stat screen
};

inline constexpr std::array<MenuButton, 5> MenuBar{{
    {"Walk", 5, &MenuButtons::walkSelected},
    {"Talk", 45, &MenuButtons::talkSelected},
    {"Get", 85, &MenuButtons::getSelected},
    {"Use", 125, &MenuButtons::useSelected},
    {"Stat", 165, nullptr},
}};

inline constexpr int MenuButtonWidth = 40;
inline constexpr int MenuBarAbove = 461;  // the bar takes y 462..479

// The five labels on the draw page; the callers hide the pointer and set the clip rectangle.
void drawMenuLabels();

}  // namespace quillmere
