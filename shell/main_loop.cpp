// The main loop: the direction cursor, walking, menu-bar clicks and the hidden exit gesture.
#include "shell/main_loop.h"

#include <array>
#include <string_view>

#include "kit/kit.h"
#include "shell/shell.h"
#include "stat/stat_screen.h"
#include "view/cursor_zones.h"
#include "walk/walk_mode.h"
#include "world/world_state.h"

namespace {

struct MenuButton {
  std::string_view label;
  int x;                              // the label's left edge; the button takes x .. x + 39
  std::int16_t MenuButtons::*flag;    // none for Stat, which opens the stat screen
};

constexpr std::array<MenuButton, 5> MenuBar{{
    {"Walk", 5, &MenuButtons::walkSelected},
    {"Talk", 45, &MenuButtons::talkSelected},
    {"Get", 85, &MenuButtons::getSelected},
    {"Use", 125, &MenuButtons::useSelected},
    {"Stat", 165, nullptr},
}};

constexpr int ButtonWidth = 40;
constexpr int LabelY = 465;
constexpr int MenuBarAbove = 461;  // the bar takes y 462..479
constexpr int LabelColour = 7;      // a selected button's label is 8 brighter: colour 15
constexpr int HighlightStep = 8;

bool overMenuBar(int y) { return MenuBarAbove < y && y < kit::ScreenHeight; }

bool onButton(const MenuButton& button, int x) { return button.x - 1 < x && x < button.x + ButtonWidth; }

void select(std::int16_t MenuButtons::*flag) {
  auto& menu = world().menuButtons;
  for (const MenuButton& button : MenuBar) {
    if (button.flag) menu.*button.flag = 0;
  }
  menu.*flag = 1;
}

bool exitGesture() {
  const auto& mouse = world().mouseState;
  return mouse.mouseX == 0 && mouse.mouseY == 0 && mouse.mouseButtons == RightButtonAlone;
}

}  // namespace

void drawMenuLabels() {
  const auto& menu = world().menuButtons;
  for (const MenuButton& button : MenuBar) {
    const int flag = button.flag ? menu.*button.flag : 0;
    kit::drawText(kit::ModeReplace, LabelColour + HighlightStep * flag, 0, button.label, button.x, LabelY);
  }
}

void menuBarClick() {
  const int x = world().mouseState.mouseX;
  kit::hidePointer();
  for (const MenuButton& button : MenuBar) {
    if (!onButton(button, x)) continue;
    if (button.flag) {
      select(button.flag);
    } else {
      runStatScreen();
    }
  }
  drawMenuLabels();
  kit::showPointer();
}

void runMainLoop() {
  auto& w = world();
  auto& mouse = w.mouseState;
  for (;;) {
    kit::readPointer(mouse.mouseX, mouse.mouseY, mouse.mouseButtons);
    if (overMenuBar(mouse.mouseY) && mouse.mouseButtons == LeftButtonAlone) {
      menuBarClick();
    } else {
      updateDirectionCursor();
      if (mouse.mouseButtons == LeftButtonAlone) {
        if (w.menuButtons.walkSelected == 1) runWalkMode();
        // The next cursor choice loads its image again, matching the arrow walking leaves.
        w.CursorId = 0;
      }
    }
    if (exitGesture()) shutDown(RunEnd::Gesture);
    kit::idle();
  }
}
