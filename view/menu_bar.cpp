// The menu bar's labels: colour 7, a selected button's 8 brighter.
#include "view/menu_bar.h"

#include "kit/kit.h"

namespace quillmere {

namespace {

constexpr int LabelY = 465;
constexpr int LabelColour = 7;
constexpr int HighlightStep = 8;

}  // namespace

void drawMenuLabels() {
  const auto& menu = world().menuButtons;
  for (const MenuButton& button : MenuBar) {
    const int flag = button.flag ? menu.*button.flag : 0;
    kit::drawText(kit::ModeReplace, LabelColour + HighlightStep * flag, 0, button.label, button.x, LabelY);
  }
}

}  // namespace quillmere
