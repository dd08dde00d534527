// The main loop: the direction cursor, walking, menu-bar clicks and the hidden exit gesture.
#include "shell/main_loop.h"

#include "kit/kit.h"
#include "shell/shell.h"
#include "stat/stat_screen.h"
#include "view/cursor_zones.h"
#include "view/menu_bar.h"
#include "walk/walk_mode.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// Runs the game by polling: each pass reads the pointer into the world's mouseState, and
// menuBarClick and exitGesture look there instead of taking arguments. A left click on the menu
// bar goes to menuBarClick; any other reading updates the direction cursor and may start walking.
// The loop has no way out of its own and ends by an exception, such as the one shutDown throws.
bool overMenuBar(int y) { return MenuBarAbove < y && y < kit::ScreenHeight; }

// Both bounds are strict: a button at x = 100 takes 100 up to 99 + MenuButtonWidth.
bool onButton(const MenuButton& button, int x) { return button.x - 1 < x && x < button.x + MenuButtonWidth; }

// Clears the flag of every button that has one before setting the chosen flag, so two modes are
// not left selected together.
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

void menuBarClick() {
  const int x = world().mouseState.mouseX;
  kit::hidePointer();
  for (const MenuButton& button : MenuBar) {
    if (!onButton(button, x)) continue;
    if (button.flag) {
      select(button.flag);
    } else if (runStatScreen() == StatChoice::Options) {
      shutDown(RunEnd::Options);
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
    if (kit::takeDataChange()) reloadWorld();
  }
}

}  // namespace quillmere
