// The stat screen: entered and left with fades; the caller hears whether "Options" or the return area was
// taken.
#include "stat/stat_screen.h"

#include <array>
#include <string_view>

#include "kit/kit.h"
#include "view/view.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

struct StatText {
  std::string_view text;
  int x, y, colour;
};

constexpr std::array<StatText, 6> StatTexts{{
    {"Quorvin the Forgetful", 20, 20, 15},
    {"Str = 12", 442, 20, 15},
    {"Dex = 14", 442, 50, 15},
    {"Int = 21", 442, 80, 15},
    {"ITEMS:", 442, 253, 57},
    {"absolutely nothing!", 450, 280, 15},
}};

struct ClickArea {
  int x1, x2, y1, y2;  // inclusive
  bool holds(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

constexpr ClickArea OptionsArea{430, 532, 435, 467};
constexpr ClickArea ReturnArea{533, 631, 435, 467};

constexpr int FadeOutStep = -16;
constexpr int FadeInStep = 16;
constexpr int QuickFadeInStep = 128;
constexpr int ReturnPauseRetraces = 10;

void fade(int step) { kit::fadePalette(world().PaletteString, 0, 255, step); }

void showPage() {
  // A font that cannot be drawn is refused by the kit; the built-in font then draws the texts.
  kit::setFont(world().FontImage);
  fade(FadeOutStep);
  kit::setView(WholeScreen.x1, WholeScreen.y1, WholeScreen.x2, WholeScreen.y2);
  kit::drawPcxFile(kit::ModeReplace, 0, 0, StatPictureFileName);
  fade(FadeInStep);
  for (const StatText& t : StatTexts) kit::drawText(kit::ModeReplace, t.colour, 0, t.text, t.x, t.y);
  kit::showPointer();
}

// Polls until a left-button-alone reading lies in the Options or the return area.
StatChoice waitForChoice() {
  auto& mouse = world().mouseState;
  for (;;) {
    kit::readPointer(mouse.mouseX, mouse.mouseY, mouse.mouseButtons);
    if (mouse.mouseButtons == LeftButtonAlone) {
      if (OptionsArea.holds(mouse.mouseX, mouse.mouseY)) return StatChoice::Options;
      if (ReturnArea.holds(mouse.mouseX, mouse.mouseY)) return StatChoice::Return;
    }
    kit::idle();
  }
}

void leavePage() {
  kit::hidePointer();
  fade(FadeOutStep);
  kit::fillBox(kit::ModeReplace, 0, WholeScreen.x1, WholeScreen.y1, WholeScreen.x2, WholeScreen.y2);
  fade(QuickFadeInStep);
  kit::waitRetrace(ReturnPauseRetraces);
  kit::restoreDefaultFont();
  kit::setView(ViewWindow.x1, ViewWindow.y1, ViewWindow.x2, ViewWindow.y2);
  moveView(0, 0, StandingFrameBase);
}

}  // namespace

StatChoice runStatScreen() {
  showPage();
  if (waitForChoice() == StatChoice::Options) return StatChoice::Options;
  leavePage();
  return StatChoice::Return;
}

}  // namespace quillmere
