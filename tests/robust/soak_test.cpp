// The soak: a long scripted session on the demo data (walking the island every way, the stat screen
// visited again and again, thousands of menu clicks) ends with its exit gesture, in steady memory, and
// the same way every time. QUILLMERE_SOAK_MINUTES sets its virtual length (the full soak is 60).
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

namespace {

namespace fs = std::filesystem;

const fs::path DemoData = QUILLMERE_DEMO_DATA;
const fs::path ShortScript = fs::path(QUILLMERE_ROBUST_DIR) / "fault_run.script";

constexpr int DefaultSoakMs = 75000;  // two rounds: enough to show the session repeats cleanly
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
    text_ += "wait " + std::to_string(ms) + "\n";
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

// One round, about 36 virtual seconds: a leg in each of the eight directions in a shuffled order,
// a burst of menu clicks ending on Walk, then a visit to the stat screen.
void writeRound(ScriptWriter& script, Lcg& random) {
  int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 7; i > 0; --i) std::swap(order[i], order[random.below(i + 1)]);
  for (const int direction : order) walkLeg(script, walkZone(direction, 1 + random.below(3)), 2500 + random.below(2000));
  for (int i = 0; i < MenuClicksPerRound - 1; ++i) {
    script.click(MenuClickX[random.below(std::size(MenuClickX))], MenuY, 20, 20);
  }
  script.click(MenuClickX[0], MenuY, 20, 20);
  script.click(StatLabelX, MenuY, 50, 1000);
  script.click(ReturnX, ReturnY, 50, 1000);
}

// Rounds until the session has lasted `ms`, then the exit gesture.
std::string soakScript(long ms) {
  ScriptWriter script;
  Lcg random;
  script.line("key");
  script.wait(100);
  do {
    writeRound(script, random);
  } while (script.ms() < ms);
  script.move(0, 0);
  script.press("down", "right");
  script.wait(100);
  return script.text();
}

long soakMs() {
  const char* minutes = std::getenv("QUILLMERE_SOAK_MINUTES");
  return minutes ? std::atol(minutes) * 60000L : DefaultSoakMs;
}

// One round, in-process: it walks each of the eight ways and opens the stat screen once.
TEST(Soak, ARoundWalksEveryWayAndVisitsTheStatScreen) {
  const robust::TempDir root;
  fs::copy(DemoData, root.path() / "data", fs::copy_options::recursive);
  const testworld::Played played = testworld::play(root.path() / "data", soakScript(1));
  ASSERT_FALSE(played.scriptEnded);
  EXPECT_EQ(played.result.end, RunEnd::Gesture);
  EXPECT_EQ(played.errors, "");
  const auto& reads = kit::state().stats.fileReads;
  EXPECT_EQ(reads.count("stat2.pcx") ? reads.at("stat2.pcx") : 0, 1);
  int waysWalked = 0;
  for (int direction = 0; direction < 8; ++direction) {
    bool walked = false;
    for (int ring = 1; ring <= 3; ++ring) {
      walked = walked || reads.count("mouse" + std::to_string(walkZone(direction, ring).cursorId) + ".mos");
    }
    waysWalked += walked;
  }
  EXPECT_EQ(waysWalked, 8);
}

TEST(Soak, ALongSessionEndsCleanlyInSteadyMemoryTheSameWayTwice) {
  const robust::TempDir root;
  const fs::path data = root.path() / "data";
  fs::copy(DemoData, data, fs::copy_options::recursive);
  const long ms = soakMs();
  const fs::path script = root.path() / "soak.script";
  robust::writeFile(script, soakScript(ms));

  const robust::ReplayRun brief = robust::runReplay(data, ShortScript, root.path() / "short");
  const robust::ReplayRun first = robust::runReplay(data, script, root.path() / "first");
  const robust::ReplayRun second = robust::runReplay(data, script, root.path() / "second");

  ASSERT_FALSE(first.result.is_null()) << first.errors;
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.result["end"], "gesture");
  EXPECT_GE(first.result["virtualMs"].get<double>(), static_cast<double>(ms));
  EXPECT_EQ(second.result, first.result);
  EXPECT_EQ(robust::readFile(root.path() / "second" / "last.png"), robust::readFile(root.path() / "first" / "last.png"));

  // The session's peak memory is the short session's: nothing grows with the length of play.
  std::cout << "peak RSS: short session " << brief.peakRssKb << " KiB, soak of " << ms / 1000 << " s "
            << first.peakRssKb << " and " << second.peakRssKb << " KiB\n";
  const long allowedKb = brief.peakRssKb + brief.peakRssKb / 10 + 1024;
  EXPECT_LE(first.peakRssKb, allowedKb);
  EXPECT_LE(second.peakRssKb, allowedKb);
  EXPECT_EQ(robust::snapshot(data), robust::snapshot(DemoData));
}

}  // namespace
