// The replay script parser and the headless backend's clock, input, console and display rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/kit_state.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"

namespace {

using kit::CommandKind;
using kit::HeadlessBackend;
using kit::ScriptCommand;

ScriptCommand move(int x, int y) { return {CommandKind::Move, x, y}; }
ScriptCommand press(CommandKind kind, int bit) { return {kind, 0, 0, bit}; }
ScriptCommand wait(int ms) { return {CommandKind::Wait, 0, 0, 0, ms}; }
const ScriptCommand Key{CommandKind::Key};

TEST(ScriptParser, ReadsEveryCommandSkippingCommentsBlanksAndCarriageReturns) {
  const auto commands = kit::parseScript(
      "# a whole-line comment\n"
      "key\n"
      "\n"
      "   \t \n"
      "move -100000 100000   # trailing comment\r\n"
      "\tdown   left\n"
      "down right\n"
      "down middle\n"
      "up left\n"
      "wait 0\n"
      "wait 86400000\n"
      "up middle");  // no final line break
  const std::vector<ScriptCommand> expected{Key,
                                            move(-100000, 100000),
                                            press(CommandKind::Down, 1),
                                            press(CommandKind::Down, 2),
                                            press(CommandKind::Down, 4),
                                            press(CommandKind::Up, 1),
                                            wait(0),
                                            wait(86400000),
                                            press(CommandKind::Up, 4)};
  EXPECT_EQ(commands, expected);
  EXPECT_TRUE(kit::parseScript("").empty());
  // A relative move lands where the last move, absolute or relative, put the pointer.
  EXPECT_EQ(kit::parseScript("move 10 20\nby 5 -3\nwait 1\nby -15 0\n"),
            (std::vector<ScriptCommand>{move(10, 20), move(15, 17), wait(1), move(0, 17)}));
  EXPECT_TRUE(kit::parseScript("# nothing but a comment").empty());
  // Retraces count from the one the script's time is in to the first instant of the one they reach,
  // 16 2/3 ms apart: from 0 to 17; from 22, in the retrace begun at 16 2/3, two on to 50; then to 67.
  EXPECT_EQ(kit::parseScript("retraces 1\nwait 5\nretraces 2\nretraces 1\n"),
            (std::vector<ScriptCommand>{wait(17), wait(5), wait(28), wait(17)}));
  EXPECT_EQ(kit::parseScript("move 1 1\nretraces 5184000"),
            (std::vector<ScriptCommand>{move(1, 1), wait(86400000)}));
}

TEST(ScriptParser, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"jump", 1, "line 1: unknown command \"jump\" (expected key, move, by, down, up, wait or retraces)"},
      {"key\n\nKEY", 3, "line 3: unknown command \"KEY\""},
      {"key now", 1, "line 1: key takes 0 arguments, 1 given"},
      {"move 1", 1, "line 1: move takes 2 arguments, 1 given"},
      {"move 1 2 3", 1, "line 1: move takes 2 arguments, 3 given"},
      {"wait", 1, "line 1: wait takes 1 argument, 0 given"},
      {"down", 1, "line 1: down takes 1 argument, 0 given"},
      {"up left right", 1, "line 1: up takes 1 argument, 2 given"},
      {"down centre", 1, "line 1: unknown button \"centre\" (expected left, right or middle)"},
      {"up Left", 1, "line 1: unknown button \"Left\""},
      {"wait 10ms", 1, "line 1: \"10ms\" is not a whole number"},
      {"wait 1.5", 1, "line 1: \"1.5\" is not a whole number"},
      {"wait +5", 1, "line 1: \"+5\" is not a whole number"},
      {"move x 2", 1, "line 1: \"x\" is not a whole number"},
      {"wait -1", 1, "line 1: \"-1\" is outside 0..86400000"},
      {"wait 86400001", 1, "line 1: \"86400001\" is outside 0..86400000"},
      {"move 100001 0", 1, "line 1: \"100001\" is outside -100000..100000"},
      {"move 0 -100001", 1, "line 1: \"-100001\" is outside -100000..100000"},
      {"wait 99999999999999999999999", 1, "line 1: \"99999999999999999999999\" is outside 0..86400000"},
      {"key\nwait 5\nmove 1 2 # fine\nmovee 1 2", 4, "line 4: unknown command \"movee\""},
      {"key\nby 1 1", 2,
       "line 2: by moves the pointer from where a move put it, and no move comes before it"},
      {"move 0 0\nby 1", 2, "line 2: by takes 2 arguments, 1 given"},
      {"move 99999 0\nby 2 0", 2, "line 2: by \"2\" takes the pointer outside -100000..100000"},
      {"move 0 0\nby 0 200001", 2, "line 2: \"200001\" is outside -200000..200000"},
      {"retraces", 1, "line 1: retraces takes 1 argument, 0 given"},
      {"retraces 0", 1, "line 1: \"0\" is outside 1..5184000"},
      {"retraces 5184001", 1, "line 1: \"5184001\" is outside 1..5184000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      kit::parseScript(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const kit::ScriptError& error) {
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

// A backend attached to a fresh kit with pointer handling on, as the game has it when it plays.
class Backend : public ::testing::Test {
protected:
  HeadlessBackend& start(const std::string& script, HeadlessBackend::Options options = {}) {
    backend_.emplace(kit::parseScript(script), options);
    kit::attach(*backend_);
    kit::startMouse();
    return *backend_;
  }
  void TearDown() override { kit::detach(); }

  struct Pointer {
    int x, y, buttons;
    bool operator==(const Pointer&) const = default;
  };
  static Pointer readPointer() {
    std::int16_t x = 0, y = 0, buttons = 0;
    kit::readPointer(x, y, buttons);
    return {x, y, buttons};
  }

  std::optional<HeadlessBackend> backend_;
};

TEST_F(Backend, RetraceIdleAndPauseAdvanceTheClockByTheirRules) {
  auto& b = start("wait 5\nmove 1 1\nwait 20\nmove 2 2\nwait 100");
  b.waitRetrace();  // from 0: the next boundary, strictly later
  EXPECT_EQ(b.nowTicks(), 1000);
  b.waitRetrace();
  EXPECT_EQ(b.nowTicks(), 2000);
  b.pauseMs(3);
  EXPECT_EQ(b.nowTicks(), 2180);
  b.waitRetrace();  // from between two boundaries
  EXPECT_EQ(b.nowTicks(), 3000);
  b.idle();  // both moves are past: the next retrace
  EXPECT_EQ(b.nowTicks(), 4000);
  b.pauseMs(-5);  // a negative pause passes no time
  EXPECT_EQ(b.nowTicks(), 4000);

  auto& c = start("wait 5\nmove 1 1\nwait 20\nmove 2 2\nwait 100");
  c.idle();  // the event at 300 ticks comes before the retrace at 1000
  EXPECT_EQ(c.nowTicks(), 300);
  c.idle();
  EXPECT_EQ(c.nowTicks(), 1000);
  c.pauseMs(9);  // 1540
  c.idle();      // the move at 25 ms = 1500 is already due: the next retrace
  EXPECT_EQ(c.nowTicks(), 2000);
  EXPECT_DOUBLE_EQ(c.virtualMs(), 2000.0 / 60);
}

TEST_F(Backend, MouseCommandsReachTheKitOnlyThroughPumpAtTheirTimes) {
  auto& b = start(
      "move 100 50\n"
      "wait 10\n"
      "down left\n"
      "move 700 -4\n"  // clamped by the kit into its range
      "down right\n"
      "wait 10\n"
      "up left\n"
      "down middle\n"
      "wait 10\n"
      "up right\n"
      "up middle\n"
      "down left\n");
  EXPECT_EQ(kit::state().pointer.x, kit::ScreenWidth / 2);  // nothing applied until the kit asks
  EXPECT_EQ(readPointer(), (Pointer{100, 50, 0}));
  b.pauseMs(9);
  EXPECT_EQ(readPointer(), (Pointer{100, 50, 0}));
  b.pauseMs(1);  // 10 ms: both buttons change in one instant
  EXPECT_EQ(readPointer(), (Pointer{639, 0, 3}));
  b.pauseMs(25);  // 35 ms: two instants applied in one poll, in order; middle went down and up meanwhile
  EXPECT_EQ(readPointer(), (Pointer{639, 0, 5}));
  EXPECT_EQ(readPointer(), (Pointer{639, 0, 1}));
}

TEST_F(Backend, ADownAndUpAtOneInstantIsAClick) {
  auto& b = start("wait 10\ndown left\nup left\nwait 10\ndown right\nup right\ndown right\n");
  EXPECT_EQ(readPointer().buttons, 0);
  b.pauseMs(10);
  EXPECT_EQ(readPointer().buttons, 1);
  EXPECT_EQ(readPointer().buttons, 0);
  b.pauseMs(10);  // released and pressed again: down, and still down while held
  EXPECT_EQ(readPointer().buttons, 2);
  EXPECT_EQ(readPointer().buttons, 2);
}

// A retrace at 16 2/3 ms falls in the millisecond that ends at 17: a reading there sees the commands of
// instant 17, and an idle from it does not stop at them again.
TEST_F(Backend, AReadingSeesTheCommandsOfTheMillisecondItFallsIn) {
  auto& b = start("wait 16\nmove 1 1\nwait 1\nmove 5 5\nkey\nwait 1\nmove 9 9\nwait 100");
  b.waitRetrace();
  EXPECT_EQ(b.nowTicks(), 1000);
  EXPECT_TRUE(b.keyAvailable());
  EXPECT_EQ(readPointer(), (Pointer{5, 5, 0}));
  b.idle();  // the move at 18 ms is the next command not yet seen
  EXPECT_EQ(b.nowTicks(), 18 * 60);
  EXPECT_EQ(readPointer(), (Pointer{9, 9, 0}));
}

TEST_F(Backend, KeysBecomeAvailableAtTheirTimesAndReadKeyWaitsForTheNext) {
  auto& b = start("key\nkey\nwait 50\nmove 3 3\nwait 50\nkey\nwait 10");
  EXPECT_TRUE(b.keyAvailable());
  b.readKey();
  EXPECT_TRUE(b.keyAvailable());
  b.flushKeys();  // drops the second key of time 0, not the one still to come
  EXPECT_FALSE(b.keyAvailable());
  b.readKey();  // advances event by event to the key at 100 ms
  EXPECT_EQ(b.nowTicks(), 100 * 60);
  EXPECT_FALSE(b.keyAvailable());
  EXPECT_EQ(kit::state().pointer.x, kit::ScreenWidth / 2);  // readKey does not move the pointer
  b.waitRetrace();
  b.flushKeys();
  EXPECT_FALSE(b.keyAvailable());
}

TEST_F(Backend, TheRunEndsTwoSecondsAfterTheScriptOnAnyClockAdvance) {
  static_assert(!std::is_base_of_v<kit::RunError, kit::ScriptEnded>);
  static_assert(!std::is_base_of_v<std::exception, kit::ScriptEnded>);
  // The script ends at 40 ms (its last wait); the grace runs to 2040 ms = 122400 ticks.
  auto& b = start("key\nwait 30\ndown left\nwait 10");
  b.readKey();
  b.pauseMs(2039);
  EXPECT_EQ(b.nowTicks(), 122340);
  b.waitRetrace();  // still before the end: this advance is made
  EXPECT_EQ(b.nowTicks(), 123000);
  EXPECT_THROW(b.waitRetrace(), kit::ScriptEnded);
  EXPECT_THROW(b.idle(), kit::ScriptEnded);
  EXPECT_THROW(b.pauseMs(1), kit::ScriptEnded);
  EXPECT_EQ(readPointer().buttons, 1);  // polling without waiting is not an advance

  // A key wait with no key left in the script runs to the end instead of hanging.
  auto& c = start("wait 100\nmove 5 5");
  EXPECT_THROW(c.readKey(), kit::ScriptEnded);
  EXPECT_EQ(c.nowTicks(), (100 + 2000) * 60);
  auto& d = start("");
  EXPECT_THROW(while (true) d.idle(), kit::ScriptEnded);
  EXPECT_EQ(d.nowTicks(), 2000 * 60);
}

TEST_F(Backend, ConsoleTextAndErrorTextAreCapturedLineByLine) {
  auto& b = start("");
  kit::printLine("VGA Card check:");
  kit::printLine("");
  kit::printError("quillmere: demo.map: cannot be opened");
  EXPECT_EQ(b.consoleText(), "VGA Card check:\n\n");
  EXPECT_EQ(b.errorText(), "quillmere: demo.map: cannot be opened\n");
  EXPECT_TRUE(b.consoleInteractive());
}

TEST_F(Backend, TheCheckAnswersFollowTheOptions) {
  auto& b = start("", {.card = false, .mouse = true});
  EXPECT_EQ(kit::detectCard(), 0);
  EXPECT_EQ(kit::detectMouse(), 1);
  auto& c = start("", {.card = true, .mouse = false});
  EXPECT_EQ(kit::detectCard(), 1);
  EXPECT_EQ(kit::detectMouse(), 0);
  EXPECT_TRUE(b.openDisplay() && c.openDisplay());
}

TEST_F(Backend, TheLastPictureIsKeptOnceWhenTheDisplayFirstBeginsToGo) {
  auto& b = start("");
  std::vector<std::int64_t> retracesEnded;
  b.setRetraceHook([&](std::int64_t retrace) { retracesEnded.push_back(retrace); });
  kit::setMode640x480();
  const std::uint8_t red[kit::PaletteBytes] = {63, 0, 0};
  kit::setPalette(red, 0, 0);  // page colour 0 shows red, from retrace 1 on
  kit::showPage(0, 0, 0);
  b.pauseMs(40);  // from 1000 to 3400 ticks: retrace 1 ends once; 2 passes with nothing in it
  EXPECT_EQ(retracesEnded, (std::vector<std::int64_t>{0, 1}));
  kit::showPointer();
  kit::placePointer(100, 100);
  kit::stopMouse();                           // the picture still shows the pointer when this is kept
  kit::setBiosVideoMode(kit::TextVideoMode);  // a second ending: the first picture stays
  EXPECT_EQ(retracesEnded, (std::vector<std::int64_t>{0, 1, 3}));  // the display's end closes retrace 3
  ASSERT_TRUE(b.lastKept());
  EXPECT_EQ(b.lastImage()[0], 0xFFFF0000u);
  // The arrow's hot spot (1, 2) stands on (100, 100); its fill, colour 15, is black in this DAC.
  EXPECT_EQ(b.lastImage()[(98 + 7) * kit::ScreenWidth + 99 + 3], 0xFF000000u);

  kit::setMode640x480();  // a new opening forgets the kept picture; this DAC is black
  EXPECT_FALSE(b.lastKept());
  kit::setBiosVideoMode(kit::TextVideoMode);
  EXPECT_EQ(b.lastImage()[0], 0xFF000000u);
  b.keepLastNow();  // composed on demand: the text mode shows black
  EXPECT_EQ(b.lastImage()[0], 0xFF000000u);
}

}  // namespace
