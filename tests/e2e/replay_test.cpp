// Whole games played by the real quillmere-replay binary on the small test world: each scenario is a
// script, the result.json fields that follow from the game's rules, and where a picture proves it, the
// colours of regions of last.png or of a shown frame.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "kit/recorder.h"
#include "report/game_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_world.h"

using namespace quillmere;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testworld::TempDir;
using testworld::TestWorld;

// ---- Script pieces. Times are virtual ms; a retrace comes every 1000 / 60 ms. ----
//
// The introduction: the key is taken at 0; the palette load waits one retrace and the first frame one
// more, so the main loop polls from 2 retraces on, and the script's own time after it is 100 ms.
const std::string Intro = "key\nwait 100\n";
// The hidden exit gesture, right alone on the top-left pixel.
const std::string Gesture = "move 0 0\ndown right\nwait 100\n";

std::string at(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
// A left click held for 50 ms, then 50 ms with the button up.
std::string click(int x, int y) { return at(x, y) + "down left\nwait 50\nup left\nwait 50\n"; }
// Walking toward (x, y) for 100 ms. A walking pass is two retraces (the frame, then the pass's own
// wait), so the passes read the pointer at 0, 2, 4 and 6 retraces after the press: the last sees the
// button up and still steps. Four steps.
std::string walk4(int x, int y) { return at(x, y) + "down left\nwait 100\nup left\nwait 100\n"; }

// ---- Colours: the test palette's 6-bit values widened to 8 bits, as the display shows them. ----

std::uint32_t colour(int index) {
  static const auto palette = testworld::palette();
  const auto widen = [](std::uint32_t six) { return (six << 2) | (six >> 4); };
  return 0xFF000000u | widen(palette[3 * index]) << 16 | widen(palette[3 * index + 1]) << 8 |
         widen(palette[3 * index + 2]);
}
constexpr std::uint32_t Black = 0xFF000000u;  // the text mode shows no picture

// Every pixel of the rectangle has this colour.
struct Fill {
  const char* image;
  int x1, y1, x2, y2;
  std::uint32_t rgb;
};
// A text's box: only its ink and the colour-0 background, and both of them (glyphs with gaps).
struct Text {
  const char* image;
  int x1, y1, x2, y2;
  std::uint32_t ink;
};

struct Scenario {
  std::string name;
  std::string script;
  json expected;                                          // fields of result.json that must match
  std::function<void(TestWorld&)> build = nullptr;        // the map beyond open ground
  std::function<void(const fs::path&)> damage = nullptr;  // a fault in the written data
  std::vector<std::string> flags = {};
  std::string console = "";    // a regular expression for console.txt; empty: not checked
  std::string errorLine = "";  // a regular expression for the error line; empty: there is none
  std::vector<Fill> fills = {};
  std::vector<Text> texts = {};
};

// gtest names a scenario by its name alone.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const std::string IntroductionText =
    "VGA Card check:\nSUCCESSFUL!\n\nMouse check:\nSUCCESSFUL!\n\nWow, you can actually play this\\.\n\n"
    "This is a basic scrolling demo\\.  No plot is involved\\.\n"
    "There are several bugs, I know of them all, so don't\n"
    "bug me about them\\. :\\) I will be revising this demo\n"
    "several times over the next few weeks\\.\n"
    "  - Orvel \\(Tarnhollow\\)\n\n"
    "Exit by clicking on 'Options' from the Stat Screen!\n\n"
    "Quillmere #1, Feb\\. 6, 1999\n\n"
    "Press any key to continue\\.\n";

std::string failedCheckText(const std::string& message) {
  return message + "\nExiting program\n\n\nSTOP[^\n]*\n\nHit any key to return to system\n";
}

// The world as start-up leaves it and the first frame draws it.
json startWorld() {
  return {{"viewColumn", 24},   {"viewRow", 24},
          {"pixelOffsetX", 0},  {"pixelOffsetY", 0},
          {"walkSelected", 1},  {"talkSelected", 0},
          {"getSelected", 0},   {"useSelected", 0},
          {"stepSize", 4},      {"LayerVisible", {0, 1, 1, 1}},
          {"savedVideoMode", 3}};
}

json endedInTextMode(const char* end, int status) {
  return {{"end", end}, {"status", status}, {"videoMode", 3}, {"pointerOn", false}};
}

json merged(json base, const json& patch) {
  base.merge_patch(patch);
  return base;
}

// The hero's opaque square, 16 x 16 inside its 32 x 32 frame at (288, 224).
Fill hero(const char* image, int slot) {
  return {image, 296, 232, 311, 247, colour(testworld::HeroColourBase + slot)};
}

// ---- The scenarios ----

void addIntroductionAndChecks(std::vector<Scenario>& all) {
  all.push_back(
      {"IntroductionThenFirstFrameThenGesture",
       Intro + Gesture,
       merged(endedInTextMode("gesture", 0), {{"message", ""},
                                              {"framesShown", 1},
                                              {"retraces", 2},
                                              {"virtualMs", 100},
                                              {"cursorFileReads", json::object()},
                                              {"defaultCursorSets", 0},
                                              {"world", merged(startWorld(), {{"CursorId", 0},
                                                                              {"animCounter", 1},
                                                                              {"shownPage", 1},
                                                                              {"mouseX", 0},
                                                                              {"mouseY", 0},
                                                                              {"mouseButtons", 2}})}}),
       nullptr,
       nullptr,
       {},
       IntroductionText});
  // Nothing happens before the key: the key at 1000 ms starts the graphics.
  all.push_back(
      {"NothingHappensBeforeTheKey",
       "wait 1000\nkey\nwait 100\n" + Gesture,
       merged(endedInTextMode("gesture", 0), {{"framesShown", 1}, {"retraces", 2}, {"virtualMs", 1100}}),
       nullptr,
       nullptr,
       {},
       IntroductionText});
  all.push_back({"NoKeyEndsTheScript",
                 "wait 500\n",
                 merged(endedInTextMode("script-ended", 3),
                        {{"message", ""},
                         {"framesShown", 0},
                         {"retraces", 0},
                         {"virtualMs", 2500},
                         {"world", {{"savedVideoMode", 3}, {"stepSize", 0}, {"walkSelected", 0}}}}),
                 nullptr,
                 nullptr,
                 {},
                 IntroductionText,
                 "",
                 {{"last.png", 0, 0, 639, 479, Black}}});

  // A failed check: the stop notice after the first key, the closing prompt 500 ms later, then the
  // second key. Status 1.
  const json checkFailed =
      merged(endedInTextMode("check-failed", 1),
             {{"framesShown", 0}, {"retraces", 0}, {"virtualMs", 600}, {"world", {{"savedVideoMode", 3}}}});
  const std::string twoKeys = "key\nwait 600\nkey\nwait 100\n";
  all.push_back({"NoCard",
                 twoKeys,
                 checkFailed,
                 nullptr,
                 nullptr,
                 {"--no-card"},
                 failedCheckText("VGA card is not supported"),
                 "",
                 {{"last.png", 0, 0, 639, 479, Black}}});
  all.push_back({"NoMouse",
                 twoKeys,
                 checkFailed,
                 nullptr,
                 nullptr,
                 {"--no-mouse"},
                 failedCheckText("Mouse not supported")});
  // Both keys at once: the prompt empties the keyboard before its wait, so the second key is lost and
  // the prompt waits to the script's end (100 ms + 2000 ms).
  all.push_back({"PromptDropsAKeyTypedEarly",
                 "key\nkey\nwait 100\n",
                 merged(endedInTextMode("script-ended", 3), {{"virtualMs", 2100}}),
                 nullptr,
                 nullptr,
                 {"--no-card"},
                 failedCheckText("VGA card is not supported")});
}

void addFirstFrame(std::vector<Scenario>& all) {
  // The first frame, as shown: grid at column 24, row 24, offsets 0; the standing hero frame (slot 1);
  // window column 576 and row 448 left as the cleared page; the menu bar; the offsets text; the four
  // tested cells (open ground) at x 608.
  const char* f = "frames/000002.png";  // shown at retrace 2
  Scenario s{"FirstFrame", Intro + Gesture,
             merged(endedInTextMode("gesture", 0), {{"framesShown", 1}, {"world", startWorld()}})};
  s.flags = {"--frames"};
  s.fills = {hero(f, 1),
             {f, 288, 224, 295, 255, colour(testworld::GroundColour)},  // the hero's clear margin
             {f, 32, 32, 287, 223, colour(testworld::GroundColour)},
             {f, 576, 32, 576, 448, colour(0)},
             {f, 32, 448, 576, 448, colour(0)},
             {f, 0, 32, 31, 461, colour(0)},    // outside the window
             {f, 0, 462, 199, 462, colour(1)},  // menu bar outline
             {f, 0, 479, 199, 479, colour(1)},
             {f, 0, 462, 0, 479, colour(1)},
             {f, 199, 462, 199, 479, colour(1)},
             {f, 200, 462, 639, 479, colour(0)},
             {f, 8, 0, 39, 13, colour(0)},  // "0", four spaces, "0"
             {f, 48, 0, 79, 13, colour(0)},
             {f, 608, 0, 639, 127, colour(testworld::GroundColour)}};
  s.texts = {{f, 5, 465, 36, 478, colour(15)},    // Walk, selected
             {f, 45, 465, 76, 478, colour(7)},    // Talk
             {f, 85, 465, 108, 478, colour(7)},   // Get
             {f, 125, 465, 148, 478, colour(7)},  // Use
             {f, 165, 465, 196, 478, colour(7)},  // Stat
             {f, 0, 0, 7, 13, colour(7)},        {f, 40, 0, 47, 13, colour(7)}};
  all.push_back(s);
}

struct WalkCase {
  const char* name;
  int x, y;  // a pointer inside the zone
  int cursorId;
  int column, row;  // the view after four steps from 24, 24
  int offsetX, offsetY;
  int frameBase;
};

// Four steps of d = 4, 8 or 12 pixels per axis move |d| + 1 pixels each: 20, 36 or 52 in all. A
// positive total (walking north or west) gives offset total % 32 and the view 24 - total / 32; a
// negative one carries the other way: -20 -> 12 and 25, -36 -> 28 and 26, -52 -> 12 and 26.
constexpr WalkCase Walks[] = {
    {"North1", 320, 182, 4, 24, 24, 0, 20, 4},       {"North2", 320, 124, 5, 24, 23, 0, 4, 4},
    {"North3", 320, 66, 6, 24, 23, 0, 20, 4},        {"NorthEast1", 378, 182, 7, 25, 24, 12, 20, 8},
    {"NorthEast2", 436, 124, 8, 26, 23, 28, 4, 8},   {"NorthEast3", 494, 66, 9, 26, 23, 12, 20, 8},
    {"East1", 378, 240, 10, 25, 24, 12, 0, 8},       {"East2", 436, 240, 11, 26, 24, 28, 0, 8},
    {"East3", 494, 240, 12, 26, 24, 12, 0, 8},       {"SouthEast1", 378, 298, 13, 25, 25, 12, 12, 8},
    {"SouthEast2", 436, 356, 14, 26, 26, 28, 28, 8}, {"SouthEast3", 494, 414, 15, 26, 26, 12, 12, 8},
    {"South1", 320, 298, 16, 24, 25, 0, 12, 0},      {"South2", 320, 356, 17, 24, 26, 0, 28, 0},
    {"South3", 320, 414, 18, 24, 26, 0, 12, 0},      {"SouthWest1", 262, 298, 19, 24, 25, 20, 12, 12},
    {"SouthWest2", 204, 356, 20, 23, 26, 4, 28, 12}, {"SouthWest3", 146, 414, 21, 23, 26, 20, 12, 12},
    {"West1", 262, 240, 22, 24, 24, 20, 0, 12},      {"West2", 204, 240, 23, 23, 24, 4, 0, 12},
    {"West3", 146, 240, 24, 23, 24, 20, 0, 12},      {"NorthWest1", 262, 182, 1, 24, 24, 20, 20, 12},
    {"NorthWest2", 204, 124, 2, 23, 23, 4, 4, 12},   {"NorthWest3", 146, 66, 3, 23, 23, 20, 20, 12},
};

// Four walking steps then the gesture: five frames, ten retraces; the zone's cursor is read when the
// press is seen and again after walking (the main loop forgets it); the arrow is set when walking ends
// and once more at the gesture.
json walked(const WalkCase& w) {
  return merged(endedInTextMode("gesture", 0), {{"framesShown", 5},
                                                {"retraces", 10},
                                                {"virtualMs", 300},
                                                {"cursorFileReads", {{std::to_string(w.cursorId), 2}}},
                                                {"defaultCursorSets", 2},
                                                {"world",
                                                 {{"viewColumn", w.column},
                                                  {"viewRow", w.row},
                                                  {"pixelOffsetX", w.offsetX},
                                                  {"pixelOffsetY", w.offsetY},
                                                  {"CursorId", 0},
                                                  {"animCounter", 5},
                                                  {"shownPage", 1}}}});
}

void addWalking(std::vector<Scenario>& all) {
  for (const WalkCase& w : Walks) {
    Scenario s{std::string("Walk") + w.name, Intro + walk4(w.x, w.y) + Gesture, walked(w)};
    // The fifth frame shows the third frame of the facing: animCounter 5.
    s.fills = {hero("last.png", w.frameBase + 2)};
    all.push_back(s);
  }
}

void addCollision(std::vector<Scenario>& all) {
  using namespace testworld;
  const auto walls = [](int column1, int row1, int column2, int row2, Tile tile) {
    return [=](TestWorld& world) { world.fill(column1, row1, column2, row2, 1, tile); };
  };
  // A wall north of the hero (cell B, 33, 30) is tested 2 pixels lower than it is drawn: it reaches the
  // hero's square (y from 232) when 225 + offsetY >= 232, so the hero stops at offset 6: 5, then 6.
  Scenario north{"WallNorthStops", Intro + walk4(320, 182) + Gesture, walked({"", 0, 0, 4, 24, 24, 0, 6, 4}),
                 walls(33, 30, 33, 30, Wall)};
  north.fills = {{"last.png", 288, 198, 319, 229, colour(WallColour)},
                 {"last.png", 288, 230, 319, 231, colour(GroundColour)}};
  all.push_back(north);
  // South (cell D after the carry to row 25): tested at 222 + offsetY, stopped once that is above 248:
  // 31..27, then 26.
  Scenario south{"WallSouthStops", Intro + walk4(320, 298) + Gesture,
                 walked({"", 0, 0, 16, 24, 25, 0, 26, 0}), walls(33, 32, 33, 32, Wall)};
  south.fills = {{"last.png", 288, 250, 319, 281, colour(WallColour)},
                 {"last.png", 288, 248, 319, 249, colour(GroundColour)}};
  all.push_back(south);
  // West (cell C, 32, 31): tested at 258 + offsetX, reaching x 296 at offset 7.
  all.push_back({"WallWestStops", Intro + walk4(262, 240) + Gesture, walked({"", 0, 0, 22, 24, 24, 6, 0, 12}),
                 walls(32, 31, 32, 31, Wall)});
  // East (cell D after the carry to column 25): 31..27, then 26.
  all.push_back({"WallEastStops", Intro + walk4(378, 240) + Gesture, walked({"", 0, 0, 10, 25, 24, 26, 0, 8}),
                 walls(34, 31, 34, 31, Wall)});
  // The rock's lowest row (y 27 of the tile, x 12..20) meets the hero at 221 + offsetY >= 232: its
  // square would have stopped at 6, its pixels stop at 10 (5, 10, then 11 hits).
  Scenario rock{"RockStopsByItsPixels", Intro + walk4(320, 182) + Gesture,
                walked({"", 0, 0, 4, 24, 24, 0, 10, 4}), walls(33, 30, 33, 30, Rock)};
  rock.fills = {{"last.png", 300, 210, 308, 226, colour(RockColour)},
                {"last.png", 288, 202, 295, 207, colour(GroundColour)}};  // outside the disc
  all.push_back(rock);
  // Along a wall across row 30, walking north-west or north-east: the vertical pass stops at 6 every
  // step, the horizontal one goes on (and carries).
  all.push_back({"SlideAlongAWallNorthWest", Intro + walk4(262, 182) + Gesture,
                 walked({"", 0, 0, 1, 24, 24, 20, 6, 12}), walls(10, 30, 60, 30, Wall)});
  all.push_back({"SlideAlongAWallNorthEast", Intro + walk4(494, 66) + Gesture,
                 walked({"", 0, 0, 9, 26, 24, 12, 6, 8}), walls(10, 30, 60, 30, Wall)});
  // A bush (not solid) under the hero's path never blocks.
  all.push_back({"NonSolidTileDoesNotBlock", Intro + walk4(320, 182) + Gesture,
                 walked({"", 0, 0, 4, 24, 24, 0, 20, 4}), walls(33, 30, 33, 30, Bush)});

  // The map's top edge: 24 rows and 31 pixels (799) can be walked; at 13 a step, step 62 reaches row 0
  // offset 31 and the carry past the edge is refused. Held 2100 ms: 64 steps, 65 frames.
  all.push_back(
      {"MapEdgeStopsTheView", Intro + at(320, 66) + "down left\nwait 2100\nup left\nwait 100\n" + Gesture,
       merged(endedInTextMode("gesture", 0),
              {{"framesShown", 65},
               {"retraces", 130},
               {"virtualMs", 2300},
               {"world", {{"viewColumn", 24}, {"viewRow", 0}, {"pixelOffsetX", 0}, {"pixelOffsetY", 31}}}})});
}

void addLayerThree(std::vector<Scenario>& all) {
  using namespace testworld;
  // A roof over the hero's start cell hides all of layer 3, the roof at 28, 28 included.
  const auto roofs = [](TestWorld& world) {
    world.set(HeroStartColumn, HeroStartRow, 3, Roof);
    world.set(28, 28, 3, Roof);
  };
  Scenario hidden{"LayerThreeHiddenUnderTheHero", Intro + Gesture,
                  merged(endedInTextMode("gesture", 0), {{"world", {{"LayerVisible", {0, 1, 1, 0}}}}}),
                  roofs};
  hidden.fills = {{"last.png", 128, 128, 159, 159, colour(GroundColour)}, hero("last.png", 1)};
  all.push_back(hidden);
  // Four steps north at speed 3 take the view to row 23, offset 20: the cell at the hero's grid cell is
  // then 33, 30, open; both roofs are drawn (28, 28 at 128, 180; 33, 31 at 288, 276).
  Scenario shown{"LayerThreeBackAfterWalkingOff", Intro + walk4(320, 66) + Gesture,
                 merged(endedInTextMode("gesture", 0),
                        {{"world", {{"LayerVisible", {0, 1, 1, 1}}, {"viewRow", 23}, {"pixelOffsetY", 20}}}}),
                 roofs};
  shown.fills = {{"last.png", 128, 180, 159, 211, colour(RoofColour)},
                 {"last.png", 288, 276, 319, 307, colour(RoofColour)}};
  all.push_back(shown);
  // Layer 2 is drawn over the hero: the canopy's left half covers it, its clear right half does not.
  Scenario canopy{"LayerTwoOverTheHero", Intro + Gesture,
                  merged(endedInTextMode("gesture", 0), json::object()),
                  [](TestWorld& world) { world.set(HeroStartColumn, HeroStartRow, 2, Canopy); }};
  canopy.fills = {{"last.png", 288, 224, 303, 255, colour(CanopyColour)},
                  {"last.png", 304, 232, 311, 247, colour(HeroColourBase + 1)}};
  all.push_back(canopy);
}

void addCursors(std::vector<Scenario>& all) {
  // Moves 50 ms apart: zone 4, zone 4 again, 5, the east strip (11, not 8), 1 and 7 just beside the
  // bounds of 4, the centre square (arrow), outside all zones (nothing), zone 4 again, the gesture
  // (arrow).
  std::string script = Intro;
  for (const auto& [x, y] : {std::pair{320, 182},
                             {320, 170},
                             {320, 124},
                             {420, 148},
                             {290, 180},
                             {349, 180},
                             {320, 240},
                             {10, 10},
                             {320, 182}}) {
    script += at(x, y) + "wait 50\n";
  }
  all.push_back({"CursorReadOncePerZoneChange", script + Gesture,
                 merged(endedInTextMode("gesture", 0),
                        {{"framesShown", 1},
                         {"virtualMs", 550},
                         {"cursorFileReads", {{"1", 1}, {"4", 2}, {"5", 1}, {"7", 1}, {"11", 1}}},
                         {"defaultCursorSets", 2},
                         {"world", {{"CursorId", 0}}}})});
  // The zone's cursor shows on the pointer: cursor 4 has its hot spot at (0, 0), its left half drawn.
  Scenario image{"CursorImageOnThePointer", Intro + at(320, 182) + "wait 100\n",
                 merged({{"end", "script-ended"}, {"status", 3}, {"videoMode", 257}, {"pointerOn", true}},
                        {{"cursorFileReads", {{"4", 1}}}, {"world", {{"CursorId", 4}}}})};
  image.fills = {{"last.png", 320, 182, 327, 205, colour(testworld::CursorColourBase + 4)},
                 {"last.png", 328, 182, 335, 205, colour(testworld::GroundColour)}};
  all.push_back(image);
  // With Use selected a press in the view walks nowhere, and the main loop forgets the cursor on every
  // pass: passes at the press and at the next two retraces read it, and the pass that sees the release.
  Scenario use{"UseSelectedReadsTheCursorEveryPass", Intro + click(140, 470) + click(320, 182) + Gesture,
               merged(endedInTextMode("gesture", 0),
                      {{"framesShown", 1},
                       {"virtualMs", 300},
                       {"cursorFileReads", {{"4", 4}}},
                       {"defaultCursorSets", 1},
                       {"world", merged(startWorld(), {{"walkSelected", 0}, {"useSelected", 1}})}})};
  use.texts = {{"last.png", 5, 465, 36, 478, colour(7)}, {"last.png", 125, 465, 148, 478, colour(15)}};
  all.push_back(use);
}

struct MenuCase {
  const char* name;
  int x, y;
  const char* selected;  // the flag set after a first click on Talk and this one
};
constexpr MenuCase MenuClicks[] = {
    {"X44SelectsWalk", 44, 470, "walkSelected"},      {"X45SelectsTalk", 45, 470, "talkSelected"},
    {"X124SelectsGet", 124, 470, "getSelected"},      {"X125SelectsUse", 125, 470, "useSelected"},
    {"X164SelectsUse", 164, 470, "useSelected"},      {"X4SelectsNothing", 4, 470, "talkSelected"},
    {"X205SelectsNothing", 205, 470, "talkSelected"}, {"Y479SelectsWalk", 30, 479, "walkSelected"},
};

void addMenuBar(std::vector<Scenario>& all) {
  for (const MenuCase& m : MenuClicks) {
    json flags = {{"walkSelected", 0}, {"talkSelected", 0}, {"getSelected", 0}, {"useSelected", 0}};
    flags[m.selected] = 1;
    all.push_back({std::string("Menu") + m.name, Intro + click(60, 470) + click(m.x, m.y) + Gesture,
                   merged(endedInTextMode("gesture", 0), {{"framesShown", 1},
                                                          {"defaultCursorSets", 0},
                                                          {"cursorFileReads", json::object()},
                                                          {"world", flags}})});
  }
  // The highlighted label follows the selection.
  Scenario talk{
      "MenuLabelsShowTheSelection", Intro + click(60, 470) + Gesture,
      merged(endedInTextMode("gesture", 0), {{"world", {{"talkSelected", 1}, {"walkSelected", 0}}}})};
  talk.texts = {{"last.png", 5, 465, 36, 478, colour(7)},
                {"last.png", 45, 465, 76, 478, colour(15)},
                {"last.png", 85, 465, 108, 478, colour(7)}};
  all.push_back(talk);
  // y 461 is the view: Walk is selected, so walking starts there, with the pointer kept inside
  // y 34..445 and outside every zone: no step, and the arrow set once as walking ends.
  all.push_back({"MenuY461IsTheView", Intro + click(100, 461) + "wait 100\n",
                 merged({{"end", "script-ended"}, {"status", 3}},
                        {{"framesShown", 1},
                         {"defaultCursorSets", 1},
                         {"world", merged(startWorld(), {{"mouseX", 100}, {"mouseY", 445}})}})});
  all.push_back(
      {"MenuY462IsTheBar", Intro + click(100, 462) + "wait 100\n",
       merged({{"end", "script-ended"}, {"status", 3}},
              {{"framesShown", 1},
               {"defaultCursorSets", 0},
               {"world", {{"walkSelected", 0}, {"getSelected", 1}, {"mouseX", 100}, {"mouseY", 462}}}})});
  // Other buttons over the bar select nothing.
  for (const auto& [name, buttons] : {std::pair{"Right", "down right\n"},
                                      {"Middle", "down middle\n"},
                                      {"LeftAndRight", "down left\ndown right\n"}}) {
    all.push_back({std::string("MenuIgnores") + name, Intro + at(60, 470) + buttons + "wait 100\n",
                   merged({{"end", "script-ended"}, {"status", 3}}, {{"world", startWorld()}})});
  }
}

void addStatScreen(std::vector<Scenario>& all) {
  // The Stat click at 100 ms; 16 fade-out loads and 16 fade-in loads, one retrace each, so the page is
  // up 34 retraces in (about 567 ms); the next click comes at 1200 ms. Returning: 16 + 2 loads, 10
  // retraces, one frame.
  const std::string open = Intro + click(165, 470) + "wait 1000\n";
  const json onPage = {{"end", "script-ended"}, {"status", 3},      {"videoMode", 257},
                       {"pointerOn", true},     {"framesShown", 1}, {"retraces", 34}};
  const json returned = {{"framesShown", 2},
                         {"retraces", 63},
                         {"world", merged(startWorld(), {{"animCounter", 2}, {"shownPage", 0}})}};

  // The page itself, at the script's end: the picture, and the texts in the loaded font (8 x 10 boxes,
  // space blank) with colour-0 boxes.
  Scenario page{"StatPage", open + at(600, 300) + "wait 100\n", merged(onPage, {{"virtualMs", 3300}})};
  page.fills = {{"last.png", 300, 300, 400, 400, colour(testworld::PictureColour)},
                {"last.png", 20, 20, 75, 29, colour(15)},  // "Quorvin"
                {"last.png", 76, 20, 83, 29, colour(0)},   // the space after it
                {"last.png", 20, 30, 75, 31, colour(testworld::PictureColour)},
                {"last.png", 442, 20, 465, 29, colour(15)},     // "Str"
                {"last.png", 442, 253, 489, 262, colour(57)},   // "ITEMS:"
                {"last.png", 450, 280, 505, 289, colour(15)}};  // "absolut"
  all.push_back(page);

  // Return, then the gesture: the world again, labels in the built-in font (with gaps, unlike the
  // loaded font's full boxes).
  Scenario back{"StatReturnThenGesture", open + click(580, 450) + "wait 1000\n" + Gesture,
                merged(merged(endedInTextMode("gesture", 0), returned), {{"virtualMs", 2300}})};
  back.fills = {hero("last.png", 1), {"last.png", 32, 32, 287, 223, colour(testworld::GroundColour)}};
  back.texts = {{"last.png", 5, 465, 36, 478, colour(15)}, {"last.png", 165, 465, 196, 478, colour(7)}};
  all.push_back(back);

  // A press and release at one instant (a tap, a remote desktop) is a click like any other: on Stat, then
  // on Return, the same run as the held clicks.
  const std::string tap = "down left\nup left\nwait 100\n";
  all.push_back({"StatOnAnInstantClick",
                 Intro + at(165, 470) + tap + "wait 1000\n" + at(600, 300) + "wait 100\n",
                 merged(onPage, {{"virtualMs", 3300}})});
  all.push_back({"StatReturnOnAnInstantClick", open + at(580, 450) + tap + "wait 1000\n" + Gesture,
                 merged(merged(endedInTextMode("gesture", 0), returned), {{"virtualMs", 2300}})});

  // Options ends at once, the page at full brightness.
  Scenario options{
      "StatOptionsEnds", Intro + click(204, 470) + "wait 1000\n" + at(500, 450) + "down left\nwait 50\n",
      merged(endedInTextMode("options", 0), {{"framesShown", 1}, {"retraces", 34}, {"virtualMs", 1200}})};
  options.fills = {{"last.png", 300, 300, 400, 400, colour(testworld::PictureColour)},
                   {"last.png", 20, 20, 75, 29, colour(15)}};
  all.push_back(options);

  // The areas' bounds and buttons.
  struct AreaCase {
    const char* name;
    int x, y;
    const char* buttons;
    const char* effect;  // options, return or nothing
  };
  constexpr AreaCase Areas[] = {
      {"X532Options", 532, 450, "left", "options"},   {"X430Y435Options", 430, 435, "left", "options"},
      {"X533Return", 533, 450, "left", "return"},     {"X631Y467Return", 631, 467, "left", "return"},
      {"X429Nothing", 429, 450, "left", "nothing"},   {"X632Nothing", 632, 450, "left", "nothing"},
      {"Y434Nothing", 500, 434, "left", "nothing"},   {"Y468Nothing", 500, 468, "left", "nothing"},
      {"RightNothing", 500, 450, "right", "nothing"}, {"BothNothing", 600, 450, "both", "nothing"},
  };
  for (const AreaCase& a : Areas) {
    const bool both = std::string(a.buttons) == "both";
    const std::string down = both ? "down left\ndown right\n" : std::string("down ") + a.buttons + "\n";
    const std::string up = both ? "up left\nup right\n" : std::string("up ") + a.buttons + "\n";
    const std::string script = open + at(a.x, a.y) + down + "wait 50\n" + up + "wait 100\n";
    const std::string effect = a.effect;
    json expected =
        effect == "options" ? merged(endedInTextMode("options", 0), {{"framesShown", 1}, {"virtualMs", 1200}})
        : effect == "return" ? merged(merged(endedInTextMode("script-ended", 3), returned),
                                      {{"videoMode", 257}, {"pointerOn", true}, {"virtualMs", 3350}})
                             : merged(onPage, {{"virtualMs", 3350}});
    all.push_back({std::string("StatArea") + a.name, script, expected});
  }
}

void addExitGesture(std::vector<Scenario>& all) {
  all.push_back({"GestureOnAnInstantClick", Intro + "move 0 0\ndown right\nup right\nwait 100\n",
                 merged(endedInTextMode("gesture", 0),
                        {{"framesShown", 1},
                         {"virtualMs", 100},
                         {"world", {{"mouseX", 0}, {"mouseY", 0}, {"mouseButtons", 2}}}})});
  struct GestureCase {
    const char* name;
    int x, y;
    const char* buttons;
  };
  constexpr GestureCase Near[] = {{"At0x1", 0, 1, "down right\n"},
                                  {"At1x0", 1, 0, "down right\n"},
                                  {"BothButtons", 0, 0, "down left\ndown right\n"},
                                  {"Middle", 0, 0, "down middle\n"}};
  for (const GestureCase& g : Near) {
    all.push_back({std::string("NoGesture") + g.name, Intro + at(g.x, g.y) + g.buttons + "wait 100\n",
                   merged({{"end", "script-ended"}, {"status", 3}, {"videoMode", 257}, {"pointerOn", true}},
                          {{"virtualMs", 2200}, {"world", {{"mouseX", g.x}, {"mouseY", g.y}}}})});
  }
}

void addErrors(std::vector<Scenario>& all) {
  const auto without = [](const char* name) {
    return [=](const fs::path& data) { fs::remove(data / name); };
  };
  // The map is read after the palette's retrace: no frame, the world never set up.
  Scenario map{
      "MissingMapEndsWithItsName", Intro + "wait 100\n",
      merged(
          endedInTextMode("error", 1),
          {{"framesShown", 0},
           {"retraces", 1},
           {"virtualMs", 1000.0 / 60},
           {"world",
            {{"stepSize", 0}, {"walkSelected", 0}, {"LayerVisible", {0, 0, 0, 0}}, {"savedVideoMode", 3}}}}),
      nullptr, without("demo.map")};
  map.console = IntroductionText;
  map.errorLine = R"(quillmere: demo\.map: .+)";
  map.fills = {{"last.png", 0, 0, 639, 479, colour(0)}};  // the cleared page under the loaded palette
  all.push_back(map);
  // A tile number past the bank on layer 0, at the grid's first cell (outside the window): the first
  // frame fails while being drawn.
  Scenario tile{"TileNumberPastTheBank", Intro + "wait 100\n",
                merged(endedInTextMode("error", 1),
                       {{"framesShown", 0},
                        {"retraces", 1},
                        {"world", merged(startWorld(), {{"animCounter", 1}, {"shownPage", 0}})}}),
                [](TestWorld& world) { world.set(24, 24, 0, 250); }};
  tile.errorLine = R"(quillmere: demo\.map: .*\b250\b.*)";
  all.push_back(tile);
  // A cursor file that cannot be read fails when its zone is first entered.
  Scenario cursor{
      "MissingCursorFile", Intro + at(320, 182) + "wait 100\n",
      merged(endedInTextMode("error", 1), {{"framesShown", 1}, {"retraces", 2}, {"virtualMs", 100}}), nullptr,
      without("mouse4.mos")};
  cursor.errorLine = R"(quillmere: mouse4\.mos: .+)";
  all.push_back(cursor);
  Scenario value{"CursorValueNotAByte", Intro + at(320, 124) + "wait 100\n",
                 merged(endedInTextMode("error", 1), {{"framesShown", 1}, {"virtualMs", 100}}), nullptr,
                 [](const fs::path& data) {
                   // Values end at a carriage return; a lone line feed would not separate them.
                   std::string values = "0\r\n0\r\n256\r\n";
                   for (int i = 1; i < 384; ++i) values += "1\r\n";
                   testworld::writeText(data / "mouse5.mos", values);
                 }};
  value.errorLine = R"(quillmere: mouse5\.mos: .*\b3\b.*\b256\b.*)";
  all.push_back(value);
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> all;
  addIntroductionAndChecks(all);
  addFirstFrame(all);
  addWalking(all);
  addCollision(all);
  addLayerThree(all);
  addCursors(all);
  addMenuBar(all);
  addStatScreen(all);
  addExitGesture(all);
  addErrors(all);
  return all;
}

// ---- Running the replay tool ----

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Replay {
  int status = -1;
  std::string errors;  // its standard error
};

// The replay with these arguments; its standard output and error are kept in `logs`.
Replay runReplay(const std::vector<std::string>& arguments, const fs::path& logs) {
  std::vector<std::string> argv{QUILLMERE_REPLAY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const testworld::ChildRun run = testworld::runChild(argv, logs);
  return Replay{run.status, run.errors};
}

// A scratch directory holding the script, the output and the replay's standard error.
class Workspace {
public:
  const fs::path& dir() const { return dir_.path(); }

  Replay replay(const fs::path& data, const std::string& script, const fs::path& out,
                const std::vector<std::string>& flags = {}) const {
    const fs::path scriptFile = dir() / "script.txt";
    testworld::writeText(scriptFile, script);
    std::vector<std::string> arguments{"--data", data.string(), "--script", scriptFile.string(),
                                       "--out",  out.string()};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    return runReplay(arguments, dir() / "logs");
  }

private:
  TempDir dir_;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[3 * (std::size_t(y) * width + x)];
    return 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
};

std::optional<Picture> readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture picture{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

// Each expected field must be in the report with this value; "world" is compared field by field, every
// other field whole.
void expectFields(const json& expected, const json& actual, const std::string& where) {
  for (const auto& [key, value] : expected.items()) {
    const std::string name = where + "." + key;
    if (!actual.contains(key)) {
      ADD_FAILURE() << name << " is missing";
    } else if (key == "world") {
      expectFields(value, actual[key], name);
    } else if (value.is_number()) {
      EXPECT_DOUBLE_EQ(actual[key].get<double>(), value.get<double>()) << name;
    } else {
      EXPECT_EQ(actual[key], value) << name;
    }
  }
}

class ScenarioTest : public ::testing::TestWithParam<Scenario> {
protected:
  Picture& picture(const std::string& name) {
    auto found = pictures_.find(name);
    if (found == pictures_.end()) {
      auto read = readPng(out_ / name);
      if (!read) throw std::runtime_error(name + " cannot be read");
      found = pictures_.emplace(name, std::move(*read)).first;
    }
    return found->second;
  }

  fs::path out_;
  std::map<std::string, Picture> pictures_;
};

TEST_P(ScenarioTest, PlaysAsTheRulesSay) {
  const Scenario& s = GetParam();
  const TempDir worldDir = testworld::writeWorld(s.build);
  const fs::path& data = worldDir.path();
  if (s.damage) s.damage(data);
  Workspace work;
  out_ = work.dir() / "out";
  const Replay replay = work.replay(data, s.script, out_, s.flags);

  const json report = json::parse(readFile(out_ / "result.json"));
  EXPECT_EQ(replay.status, report["status"].get<int>());
  expectFields(s.expected, report, "result");
  if (!s.console.empty()) {
    const std::string console = readFile(out_ / "console.txt");
    EXPECT_TRUE(std::regex_match(console, std::regex(s.console))) << console;
  }
  // The game's one error line is the report's message and the replay's standard error.
  const std::string message = report["message"].get<std::string>();
  if (s.errorLine.empty()) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_TRUE(std::regex_match(message, std::regex(s.errorLine))) << message;
  }
  EXPECT_EQ(replay.errors, message.empty() ? "" : message + "\n");

  const Picture& last = picture("last.png");
  EXPECT_EQ(last.width, kit::ScreenWidth);
  EXPECT_EQ(last.height, kit::ScreenHeight);
  if (std::find(s.flags.begin(), s.flags.end(), "--frames") != s.flags.end()) {
    const auto frames = std::distance(fs::directory_iterator(out_ / "frames"), fs::directory_iterator());
    EXPECT_EQ(frames, report["picturesWritten"].get<int>());
  }
  for (const Fill& f : s.fills) {
    const Picture& p = picture(f.image);
    int wrong = 0;
    std::uint32_t example = 0;
    for (int y = f.y1; y <= f.y2; ++y) {
      for (int x = f.x1; x <= f.x2; ++x) {
        if (p.at(x, y) != f.rgb) example = p.at(x, y), ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << f.image << " (" << f.x1 << ", " << f.y1 << ")-(" << f.x2 << ", " << f.y2
                        << ") not " << std::hex << f.rgb << ", e.g. " << example;
  }
  for (const Text& t : s.texts) {
    const Picture& p = picture(t.image);
    int ink = 0, background = 0, other = 0;
    for (int y = t.y1; y <= t.y2; ++y) {
      for (int x = t.x1; x <= t.x2; ++x) {
        const std::uint32_t c = p.at(x, y);
        (c == t.ink ? ink : c == colour(0) ? background : other)++;
      }
    }
    EXPECT_TRUE(ink > 0 && background > 0 && other == 0)
        << t.image << " text at (" << t.x1 << ", " << t.y1 << "): " << ink << " ink, " << background
        << " background, " << other << " other";
  }
}

INSTANTIATE_TEST_SUITE_P(Replay, ScenarioTest, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return info.param.name; });

// ---- The tool itself ----

TEST(ReplayTool, ReportKeysComeInTheirFixedOrder) {
  const TempDir worldDir = TestWorld().write();
  const fs::path& data = worldDir.path();
  Workspace work;
  work.replay(data, Intro + Gesture, work.dir() / "out");
  const auto report = nlohmann::ordered_json::parse(readFile(work.dir() / "out" / "result.json"));
  std::vector<std::string> keys, worldKeys;
  for (const auto& item : report.items()) keys.push_back(item.key());
  for (const auto& item : report["world"].items()) worldKeys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"end", "status", "message", "videoMode", "pointerOn", "framesShown",
                                      "picturesWritten", "retraces", "virtualMs", "cursorFileReads",
                                      "defaultCursorSets", "createdFiles", "world"}));
  EXPECT_EQ(worldKeys,
            (std::vector<std::string>{"viewColumn", "viewRow", "pixelOffsetX", "pixelOffsetY", "CursorId",
                                      "walkSelected", "talkSelected", "getSelected", "useSelected",
                                      "stepSize", "animCounter", "shownPage", "LayerVisible", "mouseX",
                                      "mouseY", "mouseButtons", "savedVideoMode"}));
}

TEST(ReplayTool, AMalformedScriptOrCommandLineIsStatusTwoAndWritesNothing) {
  const TempDir worldDir = TestWorld().write();
  const fs::path& data = worldDir.path();
  Workspace work;
  const fs::path out = work.dir() / "out";
  const Replay bad = work.replay(data, "key\nwait 100\nmove 10\n", out);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.errors.find("line 3: move takes 2 arguments, 1 given"), std::string::npos) << bad.errors;
  EXPECT_FALSE(fs::exists(out));

  const Replay noOut = runReplay({"--data", data.string(), "--script", (work.dir() / "script.txt").string()},
                                 work.dir() / "logs");
  EXPECT_EQ(noOut.status, 2);
  const Replay both = work.replay(data, Intro, out, {"--no-card", "--no-mouse"});
  EXPECT_EQ(both.status, 2);
  const Replay missingData = work.replay(data / "nowhere", Intro, out);
  EXPECT_EQ(missingData.status, 2);
  EXPECT_FALSE(fs::exists(out));
  // An output directory that cannot be made.
  testworld::writeText(work.dir() / "file", "");
  EXPECT_EQ(work.replay(data, Intro, work.dir() / "file" / "out").status, 2);
}

// The film has a picture for every retrace at which the display changed, named by that retrace: the
// palette load at retrace 1 (the cleared page in colour 0), the first frame (shown at retrace 2), a pointer
// move at 100 ms (retrace 6), the pointer hidden by the Stat click at 200 ms (retrace 12), every palette load
// of the two fades (retraces 13 to 28 and 29 to 44; the picture drawn between them under a black DAC shows
// nothing new), and the pointer moved onto Options at 1250 ms (retrace 75), kept as the display goes.
TEST(ReplayTool, TheFilmHasAPictureForEveryRetraceTheDisplayChanged) {
  const TempDir worldDir = TestWorld().write();
  const fs::path& data = worldDir.path();
  Workspace work;
  const fs::path out = work.dir() / "out";
  const std::string script = Intro + at(400, 300) + "wait 100\n" + click(180, 470) + "wait 950\n" +
                             at(450, 450) + "down left\nwait 100\n";
  ASSERT_EQ(work.replay(data, script, out, {"--frames"}).status, 0);

  std::vector<int> expected{1, 2, 6, 12};
  for (int retrace = 13; retrace <= 44; ++retrace) expected.push_back(retrace);
  expected.push_back(75);
  std::vector<int> written;
  for (const auto& entry : fs::directory_iterator(out / "frames"))
    written.push_back(std::stoi(entry.path().stem()));
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);
  const json report = json::parse(readFile(out / "result.json"));
  EXPECT_EQ(report["framesShown"], 1);
  EXPECT_EQ(report["picturesWritten"], expected.size());
  EXPECT_EQ(readFile(out / "frames" / "000075.png"), readFile(out / "last.png"));
}

// A recorded script names its data set; on other data the replay says so on standard error and plays on.
TEST(ReplayTool, AScriptRecordedOnOtherDataIsReplayedWithAWarning) {
  const TempDir worldDir = TestWorld().write();
  const fs::path& data = worldDir.path();
  Workspace work;
  std::string matching;
  for (const std::string& line : kit::scriptHeader("1", "today", quillmere::dataSetHash(data)))
    matching += line + "\n";
  const Replay same = work.replay(data, matching + Intro + Gesture, work.dir() / "same");
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.errors, "");
  const Replay other =
      work.replay(data, "# data fnv1a64-0000000000000000\n" + Intro + Gesture, work.dir() / "other");
  EXPECT_EQ(other.status, 0);
  EXPECT_NE(
      other.errors.find("was recorded on another data set (fnv1a64-0000000000000000, this one is fnv1a64-"),
      std::string::npos)
      << other.errors;
  EXPECT_EQ(readFile(work.dir() / "other" / "result.json"), readFile(work.dir() / "same" / "result.json"));
  // The same files with one digit of the map changed and its length kept are other data too.
  testworld::editLastDigit(data / "demo.map");
  const Replay edited = work.replay(data, matching + Intro + Gesture, work.dir() / "edited");
  EXPECT_EQ(edited.status, 0);
  EXPECT_NE(edited.errors.find("was recorded on another data set"), std::string::npos) << edited.errors;
}

TEST(ReplayTool, TheSameScriptGivesTheSameBytes) {
  TestWorld world;
  world.fill(10, 30, 60, 30, 1, testworld::Wall);
  world.set(30, 28, 3, testworld::Roof);
  const TempDir worldDir = world.write();
  const fs::path& data = worldDir.path();
  Workspace work;
  const std::string script = Intro + walk4(494, 66) + click(60, 470) + Gesture;
  ASSERT_EQ(work.replay(data, script, work.dir() / "a", {"--frames"}).status, 0);
  ASSERT_EQ(work.replay(data, script, work.dir() / "b", {"--frames"}).status, 0);
  // A later run into the same directory replaces every file, stale frames included.
  ASSERT_EQ(
      work.replay(data, Intro + walk4(494, 66) + walk4(146, 414) + Gesture, work.dir() / "c", {"--frames"})
          .status,
      0);
  ASSERT_EQ(work.replay(data, script, work.dir() / "c", {"--frames"}).status, 0);

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(work.dir() / "a")) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), work.dir() / "a"));
  }
  const json report = json::parse(readFile(work.dir() / "a" / "result.json"));
  // console, last, result, the film and the film's listing
  EXPECT_EQ(files.size(), 4u + report["picturesWritten"].get<std::size_t>());
  for (const char* other : {"b", "c"}) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work.dir() / other))
      count += entry.is_regular_file();
    EXPECT_EQ(count, files.size()) << other;
    for (const fs::path& file : files) {
      EXPECT_EQ(readFile(work.dir() / "a" / file), readFile(work.dir() / other / file))
          << other << "/" << file;
    }
  }
}

}  // namespace
