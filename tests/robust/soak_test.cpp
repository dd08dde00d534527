// The soak: a long scripted session on the demo data (walking the island every way, the stat screen
// visited again and again, thousands of menu clicks) ends with its exit gesture, in steady memory, and
// the same way every time. QUILLMERE_SOAK_MINUTES sets its virtual length: 60 for the full soak, which
// release builds run; without it, two rounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "kit/kit_state.h"
#include "tests/robust/replay_run.h"
#include "tests/support/test_world.h"
#include "view/cursor_zones.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

namespace fs = std::filesystem;

const fs::path DemoData = QUILLMERE_DEMO_DATA;

constexpr int DefaultSoakMs = 60000;  // two rounds: enough to show the session repeats cleanly
constexpr int MenuClicksPerRound = 30;
constexpr int MenuY = 470;
// Walk, Talk, Get, Use, and the two ends of the bar where no button is.
constexpr int MenuClickX[] = {25, 65, 105, 145, 4, 205};
constexpr int StatLabelX = 180;
constexpr int ReturnX = 580;
constexpr int ReturnY = 450;

// A fixed-seed generator: the same script on every run and every machine.
struct Lcg {
  std::uint32_t state = 20250101u;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

class ScriptWriter {
public:
  void line(const std::string& command) { text_ += command + "\n"; }
  void move(int x, int y) { line("move " + std::to_string(x) + " " + std::to_string(y)); }
  void press(const char* how, const char* button) { line(std::string(how) + " " + button); }
  void wait(int ms) {
    line("wait " + std::to_string(ms));
    ms_ += ms;
  }
  void click(int x, int y, int holdMs, int afterMs) {
    move(x, y);
    press("down", "left");
    wait(holdMs);
    press("up", "left");
    wait(afterMs);
  }
  long ms() const { return ms_; }
  const std::string& text() const { return text_; }

private:
  std::string text_;
  long ms_ = 0;
};

// The zone of direction `direction` (0..7: north, east, south, west, then the diagonals) in ring
// `ring` (1..3), by its place in the zone table; the pointer goes to the middle of its rectangle.
const PointerZone& walkZone(int direction, int ring) {
  constexpr int Rings = 3;
  return PointerZones[static_cast<std::size_t>(direction * Rings + ring - 1)];
}

void walkLeg(ScriptWriter& script, const PointerZone& zone, int ms) {
  const int x = (zone.left + zone.right) / 2;
  const int y = (zone.top + zone.bottom) / 2;
  if (zoneAt(x, y) != &zone) throw std::logic_error("a zone's middle lies in another zone");
  script.move(x, y);
  script.press("down", "left");
  script.wait(ms);
  script.press("up", "left");
  script.wait(100);
}

// The eight directions in turning order: north, north-east, east, south-east, south, ...
constexpr int Around[8] = {0, 5, 1, 6, 2, 7, 3, 4};

// One round, about 32 virtual seconds: eight fast legs about the round's heading (up to two eighths of
// a turn either side, so the hero works its way round what blocks it), a burst of menu clicks ending on
// Walk, then a visit to the stat screen. The heading turns five eighths from round to round, so any
// eight rounds in a row head every way.
void writeRound(ScriptWriter& script, Lcg& random, int round) {
  const int heading = round * 5 % 8;
  for (int leg = 0; leg < 8; ++leg) {
    const int turn = random.below(5) - 2;
    walkLeg(script, walkZone(Around[(heading + turn + 8) % 8], 3), 2500 + random.below(2000));
  }
  for (int i = 0; i < MenuClicksPerRound - 1; ++i) {
    script.click(MenuClickX[random.below(std::size(MenuClickX))], MenuY, 20, 20);
  }
  script.click(MenuClickX[0], MenuY, 20, 20);
  script.click(StatLabelX, MenuY, 50, 1000);
  script.click(ReturnX, ReturnY, 50, 1000);
}

struct SoakScripts {
  std::string full;   // rounds until the session has lasted the time asked for, then the exit gesture
  std::string brief;  // the same text with the gesture after the first round: only that round is played
};

SoakScripts soakScripts(long ms) {
  ScriptWriter opening;
  opening.line("key");
  opening.wait(100);
  Lcg random;
  int round = 0;
  writeRound(opening, random, round++);
  ScriptWriter rest;
  while (opening.ms() + rest.ms() < ms) writeRound(rest, random, round++);
  ScriptWriter gesture;
  gesture.move(0, 0);
  gesture.press("down", "right");
  gesture.wait(100);
  return {opening.text() + rest.text() + gesture.text(),
          opening.text() + gesture.text() + rest.text() + gesture.text()};
}

long soakMs() {
  const char* minutes = std::getenv("QUILLMERE_SOAK_MINUTES");
  return minutes ? std::atol(minutes) * 60000L : DefaultSoakMs;
}

// One round, in-process: its legs walk the hero several ways and it opens the stat screen once.
TEST(Soak, ARoundWalksSeveralWaysAndVisitsTheStatScreen) {
  const robust::TempDir root;
  fs::copy(DemoData, root.path() / "data", fs::copy_options::recursive);
  const testworld::Played played = testworld::play(root.path() / "data", soakScripts(1).full);
  ASSERT_FALSE(played.scriptEnded);
  EXPECT_EQ(played.result.end, RunEnd::Gesture);
  EXPECT_EQ(played.errors, "");
  const auto& reads = kit::state().stats.fileReads;
  EXPECT_EQ(reads.count("stat2.pcx") ? reads.at("stat2.pcx") : 0, 1);
  int waysWalked = 0;
  for (int direction = 0; direction < 8; ++direction) {
    waysWalked += reads.count("mouse" + std::to_string(walkZone(direction, 3).cursorId) + ".mos") > 0;
  }
  EXPECT_GE(waysWalked, 3);
  EXPECT_TRUE(world().viewColumn != StartViewColumn || world().viewRow != StartViewRow);
}

TEST(Soak, ALongSessionEndsCleanlyInSteadyMemoryTheSameWayTwice) {
  const robust::TempDir root;
  const fs::path data = root.path() / "data";
  fs::copy(DemoData, data, fs::copy_options::recursive);
  const long ms = soakMs();
  const SoakScripts scripts = soakScripts(ms);
  const fs::path script = root.path() / "soak.script";
  const fs::path briefScript = root.path() / "brief.script";
  robust::writeFile(script, scripts.full);
  robust::writeFile(briefScript, scripts.brief);

  const robust::ReplayRun brief = robust::runReplay(data, briefScript, root.path() / "brief");
  const robust::ReplayRun first = robust::runReplay(data, script, root.path() / "first");
  const robust::ReplayRun second = robust::runReplay(data, script, root.path() / "second");

  ASSERT_FALSE(first.result.is_null()) << first.errors;
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.result["end"], "gesture");
  EXPECT_GE(first.result["virtualMs"].get<double>(), static_cast<double>(ms));
  EXPECT_EQ(second.result, first.result);
  const auto lastPicture = [&](const char* run) { return robust::readFile(root.path() / run / "last.png"); };
  EXPECT_TRUE(lastPicture("first") == lastPicture("second")) << "the two runs' last pictures differ";

  ASSERT_EQ(brief.result["end"], "gesture");
  // The session's peak memory is that of the one round the brief script plays: nothing grows with the
  // length of play. (Both scripts are the same size, so what the script itself takes is the same.)
  std::cout << "peak RSS: one round " << brief.peakRssKb << " KiB, soak of " << ms / 1000 << " s "
            << first.peakRssKb << " and " << second.peakRssKb << " KiB\n";
  const long allowedKb = brief.peakRssKb + brief.peakRssKb / 10 + 1024;
  EXPECT_LE(first.peakRssKb, allowedKb);
  EXPECT_LE(second.peakRssKb, allowedKb);
  EXPECT_EQ(robust::snapshot(data), robust::snapshot(DemoData));
}

}  // namespace
