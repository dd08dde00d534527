// Whole games on the test world: the checks and introduction, the ends, the menu bar, the cursor,
// walking and the stat screen, each played from a script on the headless backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/kit_state.h"
#include "tests/support/test_world.h"
#include "view/view.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

using namespace testworld;
namespace fs = std::filesystem;

// Compared whole with the console output in two tests, so each blank line and space counts, and a
// change to the introduction has to be made here as well.
const std::string IntroductionText =
    "VGA Card check:\nSUCCESSFUL!\n\nMouse check:\nSUCCESSFUL!\n\nWow, you can actually play this.\n\n"
    "This is a basic scrolling demo.  No plot is involved.\n"
    "There are several bugs, I know of them all, so don't\n"
    "bug me about them. :) I will be revising this demo\n"
    "several times over the next few weeks.\n"
    "  - Orvel (Tarnhollow)\n\n"
    "Exit by clicking on 'Options' from the Stat Screen!\n\n"
    "Quillmere #1, Feb. 6, 1999\n\n"
    "Press any key to continue.\n";

// The hidden exit gesture: the pointer on the top-left pixel, the right button alone.
const std::string ExitGesture = "move 0 0\nwait 20\ndown right\nwait 20\n";

// The waits, 20 ms each, keep the press and the release apart long enough for the game's loop to
// read both states. The pointer stays at (x, y) afterwards with the button up.
std::string clickAt(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) +
         "\nwait 20\ndown left\nwait 20\nup left\nwait 20\n";
}

// The game leaves its results in the global kit::state() and world(), which the tests read once
// run() has returned. Tests that call run() in a loop count on these starting afresh for each run,
// as where framesShown - 1 is taken as one run's own passes.
class PlayTest : public ::testing::Test {
protected:
  // The first two options tell whether the card and the mouse are found;
  // AFailedCheckStopsAfterTwoKeysWithStatusOne passes them in that order.
  Played run(const std::string& script, kit::HeadlessBackend::Options options = {}) {
    return play(data.path(), script, options);
  }
  // A file that was never read has no entry in the map, which counts as 0 reads.
  static int fileReads(const std::string& name) {
    const auto& reads = kit::state().stats.fileReads;
    const auto found = reads.find(name);
    return found == reads.end() ? 0 : found->second;
  }
  // Reads the colour number on the page being shown, not on the one drawn last if they differ.
  // Pages are stored row by row, ScreenWidth bytes a row, so x and y must lie on the screen.
  static int shownPixel(int x, int y) {
    const auto& k = kit::state();
    return k.pages[k.shownPage][y * kit::ScreenWidth + x];
  }
  // Whether any pixel of the label box at (x, 465), 40 x 14, has this colour.
  static bool labelHasColour(int x, int colour) {
    for (int y = 465; y < 479; ++y) {
      for (int i = x; i < x + 40; ++i) {
        if (shownPixel(i, y) == colour) return true;
      }
    }
    return false;
  }

  // Not const, so that a test can put a changed world in its place before calling run(). Runs
  // within one test share the directory and whatever earlier runs wrote there.
  TempDir data = TestWorld().write();
};

TEST_F(PlayTest, IntroductionThenTheFirstFrameThenTheExitGesture) {
  const Played played = run(std::string(PastIntroduction) + ExitGesture);
  // If the script runs out, the game has not ended by itself and the result says nothing about an
  // ending, so the test stops here.
  ASSERT_FALSE(played.scriptEnded);
  EXPECT_EQ(played.result.status, 0);
  EXPECT_EQ(played.result.end, RunEnd::Gesture);
  EXPECT_EQ(played.console, IntroductionText);
  EXPECT_EQ(played.errors, "");
  const auto& w = world();
  EXPECT_EQ(w.viewColumn, 24);
  EXPECT_EQ(w.viewRow, 24);
  EXPECT_EQ(w.pixelOffsetX, 0);
  EXPECT_EQ(w.pixelOffsetY, 0);
  EXPECT_EQ(w.menuButtons.walkSelected, 1);
  EXPECT_EQ(w.menuButtons.talkSelected + w.menuButtons.getSelected + w.menuButtons.useSelected, 0);
  EXPECT_EQ(w.stepSize, 4);
  EXPECT_EQ(w.shownPage, 1);
  EXPECT_EQ(w.animCounter, 1);
  EXPECT_EQ(w.LayerVisible[0], 0);
  EXPECT_EQ(w.LayerVisible[3], 1);
  EXPECT_EQ(w.CursorId, 0);
  EXPECT_EQ(w.savedVideoMode, kit::TextVideoMode);
  const auto& k = kit::state();
  // Only the opening frame: the passes made while the gesture's waits go by draw nothing, because
  // nothing moves.
  EXPECT_EQ(k.stats.framesShown, 1);
  EXPECT_EQ(k.videoMode, kit::TextVideoMode);
  EXPECT_FALSE(k.graphics);
  EXPECT_FALSE(k.pointer.handlingOn);
  EXPECT_TRUE(labelHasColour(5, 15));  // Walk highlighted
  EXPECT_FALSE(labelHasColour(45, 15));
  // Colour 7 is the unselected label. Finding it proves that the label was drawn at all; the check
  // for no 15 would also hold for an empty bar.
  EXPECT_TRUE(labelHasColour(45, 7));
}

TEST_F(PlayTest, NothingHappensBeforeTheKey) {
  const Played played = run("wait 5000\n");
  EXPECT_TRUE(played.scriptEnded);
  EXPECT_EQ(played.console, IntroductionText);
  // Graphics mode is entered only after the key, so a run still waiting at the prompt is in text
  // mode.
  EXPECT_FALSE(kit::state().graphics);
}

struct FailedCheck {
  bool card, mouse;
  const char* message;
};

// With both missing, the card's message is expected, since the card is checked first and its
// failure ends the checks.
TEST_F(PlayTest, AFailedCheckStopsAfterTwoKeysWithStatusOne) {
  for (const FailedCheck& c : {FailedCheck{false, true, "VGA card is not supported"},
                               FailedCheck{false, false, "VGA card is not supported"},
                               FailedCheck{true, false, "Mouse not supported"}}) {
    // This is the whole console, so when only the mouse fails, the card's own SUCCESSFUL! lines
    // must not be in it.
    const std::string expected =
        std::string(c.message) +
        "\nExiting program\n\n\nSTOP in checkEnvironment\n\nHit any key to return to system\n";
    const Played oneKey = run("key\n", {c.card, c.mouse});
    EXPECT_TRUE(oneKey.scriptEnded) << "the closing prompt waits for a second key";
    const Played played = run("key\nwait 1000\nkey\n", {c.card, c.mouse});
    ASSERT_FALSE(played.scriptEnded) << c.message;
    EXPECT_EQ(played.console, expected);
    EXPECT_EQ(played.result.status, 1);
    // Run-time errors give status 1 too; the end value is what tells a failed check from them.
    EXPECT_EQ(played.result.end, RunEnd::CheckFailed);
    EXPECT_EQ(kit::state().videoMode, kit::TextVideoMode);
    EXPECT_FALSE(kit::state().pointer.handlingOn);
  }
}

// The directory is not rewritten between the two rounds, so the second one runs with the empty
// palette left by the first and with the font missing.
TEST_F(PlayTest, AMissingPaletteOrFontIsCreatedEmptyAndTheRunGoesOn) {
  for (const char* name : {"newpal2.pal", "highseas.fon"}) {
    fs::remove(data.path() / name);
    const Played played = run(std::string(PastIntroduction) + ExitGesture);
    EXPECT_EQ(played.result.status, 0) << name;
    ASSERT_TRUE(fs::exists(data.path() / name)) << name;
    EXPECT_EQ(fs::file_size(data.path() / name), 0u) << name;
  }
}

struct BrokenWorld {
  const char* file;
  const char* contents;  // nullptr: the file is removed
  const char* message;
};

// For each broken file the run must end with status 1, text mode back, pointer handling off, and a
// message that starts with the file's name. The full wording is compared only where the case gives
// one.
TEST_F(PlayTest, ARunTimeErrorRestoresTheModeAndNamesItsCause) {
  const BrokenWorld cases[] = {
      {"demo.map", nullptr, "quillmere: demo.map: cannot be opened: missing"},
      {"demo.map", "2,2,1,1,1,1\r\n", nullptr},
      {"mouse4.mos", "0,0,256\r\n", nullptr},
  };
  for (const BrokenWorld& c : cases) {
    // A fresh world for each case, so that only the file named in it is broken.
    data = TestWorld().write();
    if (c.contents) {
      writeText(data.path() / c.file, c.contents);
    } else {
      fs::remove(data.path() / c.file);
    }
    // The move into zone 4 is what makes the game read mouse4.mos; without it the third case would
    // meet no error. The exit gesture at the end would give status 0 if the broken file went
    // unnoticed.
    const Played played = run(std::string(PastIntroduction) + "move 320 180\nwait 100\n" + ExitGesture);
    ASSERT_FALSE(played.scriptEnded) << c.file;
    EXPECT_EQ(played.result.status, 1) << c.file;
    EXPECT_EQ(played.result.end, RunEnd::Error) << c.file;
    EXPECT_EQ(played.errors, played.result.message + "\n");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(played.result.message.rfind(std::string("quillmere: ") + c.file + ": ", 0), 0u)
        << played.result.message;
    if (c.message) {
      EXPECT_EQ(played.result.message, c.message);
    }
    EXPECT_EQ(kit::state().videoMode, kit::TextVideoMode);
    EXPECT_FALSE(kit::state().pointer.handlingOn);
  }
}

// 250 is the first number past the last tile, 249. The cell is the hero's own starting cell: the
// view starts at (24, 24) and the hero stands 9 columns and 7 rows into it, giving (33, 31).
TEST_F(PlayTest, ABadCellUnderTheFirstViewEndsTheRunNamingIt) {
  TestWorld world;
  world.set(HeroStartColumn, HeroStartRow, 0, 250);
  data = world.write();
  const Played played = run(std::string(PastIntroduction) + ExitGesture);
  EXPECT_EQ(played.result.status, 1);
  EXPECT_EQ(played.result.message,
            "quillmere: demo.map: cell (33, 31) of layer 0 holds 250, outside the tile numbers 0..249");
  // The error comes while the first frame is being drawn, before its page is shown.
  EXPECT_EQ(kit::state().stats.framesShown, 0);
}

struct GestureCase {
  int x, y;
  const char* buttons;  // pressed in this order
  bool ends;
};

TEST_F(PlayTest, TheExitGestureAndItsNearMisses) {
  const GestureCase cases[] = {
      {0, 0, "right", true},       {0, 1, "right", false},  {1, 0, "right", false},
      {0, 0, "right left", false}, {0, 0, "middle", false}, {0, 0, "left", false},
  };
  for (const GestureCase& c : cases) {
    std::string script =
        std::string(PastIntroduction) + "move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    std::string buttons = c.buttons;
    // Splits the words at spaces. For "right left", end is 5 and then 10, where min turns "not
    // found" into the length; start then becomes 11 and the loop stops.
    for (std::size_t start = 0; start < buttons.size();) {
      const std::size_t end = std::min(buttons.find(' ', start), buttons.size());
      // No wait between the presses: in the "right left" case a pause would leave the right button
      // down alone for a while, which is the gesture itself.
      script += "down " + buttons.substr(start, end - start) + "\n";
      start = end + 1;
    }
    const Played played = run(script + "wait 100\n");
    EXPECT_EQ(!played.scriptEnded, c.ends) << c.x << ", " << c.y << " " << c.buttons;
  }
}

struct MenuCase {
  int x, y;
  int walk, talk, get, use;
};

// Buttons are 40 pixels wide from x 5, so 44 is still Walk and 45 is Talk; the bar's first row is
// 462. Walk is selected from the start, so an expected Walk also covers clicks that hit no button,
// such as (205, 470) and (120, 461).
TEST_F(PlayTest, MenuBarButtonsSelectByTheirStrictBounds) {
  const MenuCase cases[] = {
      {4, 470, 1, 0, 0, 0},  {5, 470, 1, 0, 0, 0},   {44, 470, 1, 0, 0, 0},  {45, 470, 0, 1, 0, 0},
      {85, 462, 0, 0, 1, 0}, {164, 479, 0, 0, 0, 1}, {205, 470, 1, 0, 0, 0}, {120, 461, 1, 0, 0, 0},
  };
  for (const MenuCase& c : cases) {
    const Played played = run(std::string(PastIntroduction) + clickAt(c.x, c.y) + ExitGesture);
    ASSERT_FALSE(played.scriptEnded) << c.x << ", " << c.y;
    const auto& menu = world().menuButtons;
    EXPECT_EQ(menu.walkSelected, c.walk) << c.x << ", " << c.y;
    EXPECT_EQ(menu.talkSelected, c.talk) << c.x << ", " << c.y;
    EXPECT_EQ(menu.getSelected, c.get) << c.x << ", " << c.y;
    EXPECT_EQ(menu.useSelected, c.use) << c.x << ", " << c.y;
    const int highlighted[] = {c.walk, c.talk, c.get, c.use};
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(labelHasColour(5 + 40 * b, 15), highlighted[b] == 1) << "label " << b << " after " << c.x;
    }
    // The fifth label opens the stat screen and is not a selection, so it is never highlighted.
    EXPECT_FALSE(labelHasColour(165, 15));
  }
}

TEST_F(PlayTest, AClickJustAboveTheBarStartsWalking) {
  const Played played = run(std::string(PastIntroduction) + clickAt(320, 461) + ExitGesture);
  EXPECT_EQ(played.result.status, 0);
  EXPECT_EQ(kit::state().stats.defaultCursorSets, 1);  // walk mode's arrow on its way out
  EXPECT_EQ(world().mouseState.mouseY, 0);
}

TEST_F(PlayTest, CursorFilesAreReadOnlyWhenTheZoneChanges) {
  const std::string script =
      std::string(PastIntroduction) +
      "move 320 180\nwait 50\nmove 330 190\nwait 50\nmove 300 170\nwait 50\n"  // zone 4
      "move 320 100\nwait 50\n"                                                // zone 5
      "move 20 20\nwait 50\nmove 30 30\nwait 50\n"                             // no zone
      "move 320 180\nwait 50\n" +
      ExitGesture;  // zone 4 again
  const Played played = run(script);
  EXPECT_EQ(played.result.status, 0);
  // The first three moves stay in zone 4 and cost one read; coming back from outside the zones
  // costs the second. Going straight from zone 4 to zone 5 loads the new cursor without setting
  // the default one in between.
  EXPECT_EQ(fileReads("mouse4.mos"), 2);
  EXPECT_EQ(fileReads("mouse5.mos"), 1);
  EXPECT_EQ(kit::state().stats.defaultCursorSets, 2);  // leaving zone 5, leaving zone 4 for the gesture
}

// x 130 is in the Use button (125..164). The later press is in zone 5, due north of the hero, so a
// walk would show in the view's row or its vertical offset.
TEST_F(PlayTest, WithUseSelectedAClickInTheViewRereadsTheCursorAndDoesNotWalk) {
  const Played played = run(std::string(PastIntroduction) + clickAt(130, 470) +
                            "move 320 100\nwait 50\ndown left\nwait 500\nup left\nwait 50\n" + ExitGesture);
  EXPECT_EQ(played.result.status, 0);
  EXPECT_EQ(world().viewRow, StartViewRow);
  EXPECT_EQ(world().pixelOffsetY, 0);
  EXPECT_GT(fileReads("mouse5.mos"), 10);  // read again on every pass while the button is held
  EXPECT_EQ(kit::state().stats.framesShown, 1);
}

// Walking with nothing in the way: every pass is one frame and (ring x 4 + 1) pixels along each axis.
struct WalkCase {
  int x, y;
  int eastPerPass, southPerPass;
};

TEST_F(PlayTest, WalkingMovesOneStepAFrameTowardThePointer) {
  const WalkCase cases[] = {
      {320, 180, 0, -5},  {320, 440, 0, 13}, {380, 240, 5, 0},   {140, 240, -13, 0},
      {260, 180, -5, -5}, {430, 120, 9, -9}, {490, 410, 13, 13}, {200, 350, -9, 9},
  };
  for (const WalkCase& c : cases) {
    const Played played =
        run(std::string(PastIntroduction) + "move " + std::to_string(c.x) + " " + std::to_string(c.y) +
            "\nwait 50\ndown left\nwait 400\nup left\nwait 100\n" + ExitGesture);
    ASSERT_EQ(played.result.status, 0) << c.x << ", " << c.y;
    const auto& w = world();
    // The opening frame is drawn before the walk and is not a pass.
    const int passes = kit::state().stats.framesShown - 1;
    // With no passes both sides of the position checks would be 0 and prove nothing.
    EXPECT_GT(passes, 5);
    // Offsets grow to the west and north, hence the subtraction. Eight passes of 5 pixels north
    // from row 24 end at row 23 with offset 8: 23 * 32 - 8 - 24 * 32 = -40, which is -5 * 8.
    EXPECT_EQ(w.viewColumn * 32 - w.pixelOffsetX - 24 * 32, c.eastPerPass * passes) << c.x << ", " << c.y;
    EXPECT_EQ(w.viewRow * 32 - w.pixelOffsetY - 24 * 32, c.southPerPass * passes) << c.x << ", " << c.y;
    EXPECT_EQ(kit::state().pointer.range.x2, kit::ScreenWidth - 1);  // the whole screen again
  }
}

TEST_F(PlayTest, WalkModeConfinesThePointerAroundTheHero) {
  const Played played = run(std::string(PastIntroduction) +
                            "move 600 240\nwait 50\ndown left\nwait 20\n"
                            "move 600 470\nwait 100\nup left\nwait 100\n" +
                            ExitGesture);
  EXPECT_EQ(played.result.status, 0);
  // Placed at x 557 before the first reading: the east ring-3 zone would need x 465..522, so nothing moved.
  EXPECT_EQ(world().viewColumn, StartViewColumn);
  EXPECT_EQ(world().pixelOffsetX, 0);
  EXPECT_EQ(kit::state().stats.framesShown, 1);
}

struct StatCase {
  int x, y;
  const char* buttons;
  RunEnd end;       // Gesture: returned to the world, then the gesture ended the run
  bool scriptEnds;  // still on the stat screen when the script ran out
};

// The cases sit on the edges of two areas sharing rows 435..467: Options reaches x 532, and the
// way back to the world begins at 533. Only the left button by itself counts; left with right, or
// right alone, leaves the stat screen up.
TEST_F(PlayTest, TheStatScreensAreasAndButtonMasks) {
  const StatCase cases[] = {
      {532, 450, "left", RunEnd::Options, false},      {430, 435, "left", RunEnd::Options, false},
      {533, 450, "left", RunEnd::Gesture, false},      {631, 467, "left", RunEnd::Gesture, false},
      {480, 434, "left", RunEnd::Gesture, true},       {480, 468, "left", RunEnd::Gesture, true},
      {480, 450, "left right", RunEnd::Gesture, true}, {600, 450, "right", RunEnd::Gesture, true},
  };
  for (const StatCase& c : cases) {
    // x 180 is in the bar's fifth button. The 1000 ms after it let the fades finish before the
    // pointer moves to the tested place.
    std::string script = std::string(PastIntroduction) + clickAt(180, 470) + "wait 1000\nmove " +
                         std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 20\n";
    // Both buttons go down with no wait between them, so that "left right" is read as a pair and
    // not first as left alone.
    for (const char* b : {"left", "right"}) {
      if (std::string(c.buttons).find(b) != std::string::npos) script += std::string("down ") + b + "\n";
    }
    // The gesture ends the run only if the click led back to the world. On the stat screen it has
    // no effect, and the script runs out instead.
    script += "wait 100\nup left\nup right\nwait 1000\n" + ExitGesture;
    const Played played = run(script);
    EXPECT_EQ(played.scriptEnded, c.scriptEnds) << c.x << ", " << c.y << " " << c.buttons;
    // The expected end is not compared for these rows, as the game never reached one.
    if (played.scriptEnded) continue;
    EXPECT_EQ(played.result.status, 0);
    EXPECT_EQ(played.result.end, c.end) << c.x << ", " << c.y;
  }
}

TEST_F(PlayTest, TheStatScreenFadesDrawsItsPageAndReturnsToTheWorld) {
  const Played played = run(std::string(PastIntroduction) + clickAt(180, 470) + "wait 1000\n" +
                            clickAt(580, 450) + "wait 1000\n" + ExitGesture);
  ASSERT_EQ(played.result.end, RunEnd::Gesture);
  const auto& k = kit::state();
  // Fade out and in on entering (16 + 16 loads), out and back in two steps on leaving (16 + 2), and the
  // palette loaded once at start-up.
  EXPECT_EQ(k.stats.paletteLoads, 1 + 32 + 18);
  // The opening frame and the redraw on returning; the stat page does not count as a frame.
  EXPECT_EQ(k.stats.framesShown, 2);
  const auto colours = palette();
  // The DAC keeps six bits a channel, so only the low six bits of the palette byte can match.
  // Equality here means the last fade ended at full colour; the first channel of each entry is
  // compared.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(k.dac[3 * c], colours[3 * c] & 63) << c;
  // The stat page's font must not stay in force after the return.
  EXPECT_EQ(k.font, kit::builtinFont());
  EXPECT_EQ(world().animCounter, 2);
  EXPECT_EQ(shownPixel(HeroX + 16, HeroY + 16), HeroColourBase + 1);  // the standing redraw's frame
}

TEST_F(PlayTest, TheStatPageShowsThePictureAndTheTextsOnBlackBoxes) {
  // The script stops while the stat page is up, so the pixels below are read from that page.
  const Played played = run(std::string(PastIntroduction) + clickAt(180, 470) + "wait 1000\n");
  EXPECT_TRUE(played.scriptEnded);
  EXPECT_EQ(shownPixel(300, 300), PictureColour);
  // "Quorvin the Forgetful" in the 8 x 10 test font at (20, 20): 21 glyphs, a blank glyph at the fourth
  // place from the end of "Quorvin" shows the colour-0 background.
  EXPECT_EQ(shownPixel(20, 20), 15);
  // x 79 is inside the glyph at index 7, the space after the seven letters of "Quorvin": the
  // text's black box covers the picture there.
  EXPECT_EQ(shownPixel(20 + 7 * 8 + 3, 25), 0);
  // x 188 is the first column after the 21 glyphs, so the box ends exactly with the text.
  EXPECT_EQ(shownPixel(20 + 21 * 8, 25), PictureColour);
  EXPECT_EQ(shownPixel(442, 253), 57);
  EXPECT_EQ(shownPixel(20, 30), PictureColour);  // below the 10 rows of the font
  EXPECT_TRUE(kit::state().pointer.visible);
}

}  // namespace
