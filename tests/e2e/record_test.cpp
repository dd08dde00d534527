// Recorded sessions: a headless run recorded by the kit's recorder, then its script replayed, gives the
// same result.json; a live clock that misses retraces is noted in the script and does not make the
// replay drift; the script's header and the data set's hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kit/recorder.h"
#include "platform/headless/script.h"
#include "report/game_files.h"
#include "report/run_report.h"
#include "tests/support/test_world.h"
#include "tools/replay/report.h"

namespace {

namespace fs = std::filesystem;
using testworld::TempDir;
using testworld::TestWorld;

std::string at(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
const std::string Intro = "key\nwait 100\n";
const std::string Gesture = "move 0 0\nwait 9\ndown right\nwait 100\n";

// result.json of a run, as the replay tool writes it (without a film).
nlohmann::ordered_json reportOf(const testworld::Played& run) {
  const RunOutcome outcome = run.scriptEnded
                                 ? RunOutcome{"script-ended", 3, ""}
                                 : RunOutcome{endName(run.result.end), run.result.status, run.result.message};
  return makeReport(outcome, *run.backend, 0);
}

struct Recorded {
  std::string script;
  nlohmann::ordered_json live;
};

// Plays the script with the recorder listening, on the headless backend or one made by `make`.
Recorded record(const fs::path& data, const std::string& script, kit::HeadlessBackend::Options options = {}) {
  Recorded recorded;
  kit::Recorder recorder([&](std::string_view line) { recorded.script.append(line).push_back('\n'); });
  kit::setRecorder(&recorder);
  const testworld::Played live = testworld::play(data, script, options);
  kit::setRecorder(nullptr);
  recorded.live = reportOf(live);
  return recorded;
}

nlohmann::ordered_json replayed(const fs::path& data, const std::string& script,
                                kit::HeadlessBackend::Options options = {}) {
  return reportOf(testworld::play(data, script, options));
}

struct Session {
  const char* name;
  std::string script;
  std::function<void(TestWorld&)> build = nullptr;
  const char* removed = nullptr;  // a data file taken away
  kit::HeadlessBackend::Options options = {};
};

// Times are deliberately off the retrace grid (a retrace is 16 2/3 ms), and presses and releases fall
// inside walking's retrace waits, so each change has to find the reading that saw it.
std::vector<Session> sessions() {
  const auto wallEast = [](TestWorld& w) { w.fill(35, 20, 35, 40, 1, testworld::Wall); };
  return {
      {"WalkIntoAWallAndPressOn",
       Intro + at(494, 240) + "wait 7\ndown left\nwait 1213\nup left\nwait 31\n" + at(378, 182) +
           "wait 3\ndown left\nwait 405\nup left\nwait 50\n" + Gesture,
       wallEast},
      {"ShortWalksStopMidCell", Intro + at(320, 298) + "wait 1\ndown left\nwait 23\nup left\nwait 61\n" +
                                    at(146, 414) + "wait 30\ndown left\nwait 40\nup left\nwait 5\n" +
                                    at(436, 124) +
                                    "wait 16\ndown left\nwait 17\nmove 300 300\nwait 12\nup left\nwait 44\n" +
                                    "down left\nwait 3\nup left\nwait 90\n" + Gesture},
      {"MovesWithoutPressing", Intro + at(400, 300) + "wait 1\n" + at(401, 300) + "wait 15\n" + at(100, 50) +
                                   "wait 2\n" + at(639, 479) + "wait 200\n" + Gesture},
      {"StatScreenThereAndBack", Intro + at(180, 470) + "wait 13\ndown left\nwait 29\nup left\nwait 700\n" +
                                     at(300, 300) + "wait 111\n" + at(580, 450) +
                                     "wait 5\ndown left\nwait 3\nup left\nwait 400\n" + at(494, 66) +
                                     "wait 2\ndown left\nwait 130\nup left\nwait 200\n" + Gesture},
      {"StatScreenOptionsEnds", Intro + at(180, 470) + "wait 1\ndown left\nwait 1\nup left\nwait 990\n" +
                                    at(450, 450) + "wait 4\ndown left\nwait 100\n"},
      {"ErrorEndOnAMissingCursor", Intro + at(400, 300) + "wait 47\n" + at(320, 182) + "wait 100\n", nullptr,
       "mouse4.mos"},
      {"KeyAfterAWaitThenCheckFails",
       "wait 1234\nkey\nwait 777\nkey\nwait 100\n",
       nullptr,
       nullptr,
       {.card = false}},
  };
}

class RoundTrip : public ::testing::TestWithParam<Session> {};

TEST_P(RoundTrip, TheRecordingReplaysToTheSameResult) {
  const Session& s = GetParam();
  const TempDir worldDir = testworld::writeWorld(s.build);
  const fs::path& data = worldDir.path();
  if (s.removed) fs::remove(data / s.removed);
  const Recorded recorded = record(data, s.script, s.options);
  const auto replay = replayed(data, recorded.script, s.options);
  EXPECT_NE(recorded.live["end"], "script-ended");
  EXPECT_EQ(replay.dump(2), recorded.live.dump(2)) << recorded.script;
}

INSTANTIATE_TEST_SUITE_P(Sessions, RoundTrip, ::testing::ValuesIn(sessions()),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine that stalls: every fifth retrace wait also loses the retrace after it, and the start-up
// loses three (a slow disk).
class StallingBackend : public kit::HeadlessBackend {
public:
  using HeadlessBackend::HeadlessBackend;
  void waitRetrace() override {
    HeadlessBackend::waitRetrace();
    ++waits_;
    const int lost = waits_ == 1 ? 3 : waits_ % 5 == 0 ? 1 : 0;
    for (int i = 0; i < lost; ++i) HeadlessBackend::waitRetrace();
  }

private:
  int waits_ = 0;
};

TEST(Recording, RetracesTheLiveGameMissedAreNotedAndTheReplayKeepsInStep) {
  TestWorld world;
  world.fill(35, 20, 35, 40, 1, testworld::Wall);
  const TempDir worldDir = world.write();
  const fs::path& data = worldDir.path();
  const std::string script = Intro + at(494, 240) + "wait 7\ndown left\nwait 713\nup left\nwait 31\n" +
                             at(180, 470) + "wait 13\ndown left\nwait 29\nup left\nwait 1200\n" +
                             at(580, 450) + "wait 5\ndown left\nwait 3\nup left\nwait 400\n" + at(146, 66) +
                             "wait 2\ndown left\nwait 230\nup left\nwait 300\n" + Gesture;
  std::string recorded;
  kit::Recorder recorder([&](std::string_view line) { recorded.append(line).push_back('\n'); });
  kit::setRecorder(&recorder);
  auto live = reportOf(testworld::play(
      data, std::make_unique<StallingBackend>(kit::parseScript(script), kit::HeadlessBackend::Options{})));
  kit::setRecorder(nullptr);
  auto replay = replayed(data, recorded);

  EXPECT_NE(recorded.find("# the live game missed 3 retraces here"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("# the live game missed 1 retrace here"), std::string::npos) << recorded;
  EXPECT_EQ(live["end"], "gesture");
  // The live clock ran on through its stalls; everything the game did is the same.
  EXPECT_GT(live["virtualMs"].get<double>(), replay["virtualMs"].get<double>());
  live.erase("virtualMs");
  replay.erase("virtualMs");
  EXPECT_EQ(replay.dump(2), live.dump(2)) << recorded;
}

// The keyboard's readings: a key a test found is written once, when found, and taken by the readKey after
// it; a test that found none keeps the next key after its instant; a flush forgets keys found.
TEST(Recording, KeysAreWrittenAtTheReadingThatFoundThem) {
  std::string script;
  kit::Recorder recorder([&](std::string_view line) { script.append(line).push_back('\n'); });
  recorder.paused(100);
  recorder.keyChecked(false);
  recorder.keyTaken(100 * kit::TicksPerMs);  // the key came at once: one millisecond after the test
  recorder.paused(50);
  recorder.keyChecked(true);
  recorder.keyChecked(true);
  recorder.keyTaken(170 * kit::TicksPerMs);  // the key the test found
  recorder.keyChecked(true);
  recorder.keysFlushed();
  recorder.keyTaken(2000 * kit::TicksPerMs);  // at retrace 120: counted from the one at 151 ms, the 9th
  EXPECT_EQ(script, "wait 101\nkey\nwait 50\nkey\nkey\nretraces 111\nkey\n");
}

// An idle of days (a game left on the introduction over a weekend) is written as waits the replay
// takes, each at most a day, adding up to the idle.
TEST(Recording, AnIdleLongerThanADayIsSplitIntoWaitsTheReplayTakes) {
  std::string script;
  kit::Recorder recorder([&](std::string_view line) { script.append(line).push_back('\n'); });
  const std::int64_t idleMs = 2 * std::int64_t(kit::ScriptWaitLimitMs) + 12345;
  recorder.keyTaken(idleMs * kit::TicksPerMs);
  recorder.paused(kit::ScriptWaitLimitMs);
  recorder.keyTaken((idleMs + kit::ScriptWaitLimitMs + 1) * kit::TicksPerMs);
  std::vector<kit::ScriptCommand> commands;
  ASSERT_NO_THROW(commands = kit::parseScript(script)) << script;
  std::int64_t waited = 0;
  for (const kit::ScriptCommand& command : commands) waited += command.ms;
  EXPECT_EQ(waited, idleMs + kit::ScriptWaitLimitMs + 1) << script;
  EXPECT_EQ(script.substr(0, 30), "wait 86400000\nwait 86400000\nwa");
}

TEST(Recording, TheHeaderNamesTheVersionDateAndDataSet) {
  const auto header = kit::scriptHeader("1.2.3", "2026-12-26 04:00:00 UTC", "fnv1a64-0123456789abcdef");
  std::string text;
  for (const std::string& line : header) text += line + "\n";
  EXPECT_TRUE(kit::parseScript(text + "key\n").size() == 1) << "the header is comments only";
  EXPECT_NE(text.find("# version 1.2.3\n# date 2026-12-26 04:00:00 UTC\n"), std::string::npos) << text;
  EXPECT_EQ(kit::headerDataHash(text + "key\n# data elsewhere\n"), "fnv1a64-0123456789abcdef");
  // Only the comments before the first command count, carriage returns aside.
  EXPECT_EQ(kit::headerDataHash("# data abc\r\nkey\n"), "abc");
  EXPECT_EQ(kit::headerDataHash("key\n# data abc\n"), std::nullopt);
  EXPECT_EQ(kit::headerDataHash(""), std::nullopt);
}

TEST(Recording, TheDataSetHashFollowsTheGamesFilesByPathAndBytesAndNothingElse) {
  const TempDir worldDir = TestWorld().write();
  const fs::path& data = worldDir.path();
  const std::string first = quillmere::dataSetHash(data);
  EXPECT_TRUE(first.starts_with("fnv1a64-") && first.size() == 8 + 16) << first;
  EXPECT_EQ(quillmere::dataSetHash(data), first);
  // A recording kept beside the data, notes, a tile file no tile list can name: none is the game's.
  testworld::writeText(data / "session.txt", "# a recording\nkey\n");
  testworld::writeText(data / ".notes", "hidden files are not data");
  fs::create_directories(data / "tiles");
  testworld::writeText(data / "tiles" / "314.spr", "1");
  EXPECT_EQ(quillmere::dataSetHash(data), first);
  const std::string map = testworld::readText(data / "demo.map");
  testworld::editLastDigit(data / "demo.map");
  const std::string sameSize = quillmere::dataSetHash(data);
  EXPECT_NE(sameSize, first) << "one digit changed, the length kept";
  testworld::writeText(data / "demo.map", map + " ");
  const std::string edited = quillmere::dataSetHash(data);
  EXPECT_NE(edited, first);
  EXPECT_NE(edited, sameSize);
  fs::rename(data / "demo.map", data / "demo.ma");
  EXPECT_NE(quillmere::dataSetHash(data), edited);
  // A tile file the tile list may name counts even when this one does not.
  fs::rename(data / "demo.ma", data / "demo.map");
  testworld::writeText(data / "tiles" / "313.spr", "1");
  EXPECT_NE(quillmere::dataSetHash(data), edited);
}

}  // namespace
