// A walk played in real time (on a clock the test moves): every retrace's picture is the one the replay's
// virtual clock gives for that retrace, shown once the real clock has reached the retrace's end; one
// retrace on from a pause takes no real time; a seek plays again from the start, unshown, and lands on
// the picture of the retrace before its moment; four times the speed takes a quarter of the time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/play_walk.h"
#include "kit/kit_state.h"
#include "platform/headless/playback.h"
#include "shell/shell.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

const std::string Walk =
    "key\nwait 300\nmove 500 240\ndown left\nwait 500\nup left\nby -300 -100\nwait 300\n";

std::uint64_t hashOf(const kit::DisplayImage& picture) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::uint32_t p : picture) hash = (hash ^ p) * 1099511628211ull;
  return hash;
}

// The replay's picture of every retrace, as its film takes it, and its last picture.
struct Reference {
  std::map<std::int64_t, std::uint64_t> retraces;
  std::uint64_t last = 0;
};

Reference replayOf(const fs::path& data, const std::vector<kit::ScriptCommand>& script) {
  Reference reference;
  kit::HeadlessBackend backend(script, quillmere::WalkOptions);
  auto picture = std::make_unique<kit::DisplayImage>();
  backend.setRetraceHook([&](std::int64_t retrace) {
    quillmere::composeWalkPicture(*picture, kit::PixelOrder::ArgbWords);
    reference.retraces.emplace(retrace, hashOf(*picture));
  });
  quillmere::Session session(backend, data);
  EXPECT_THROW(quillmere::runGame(session), kit::ScriptEnded);
  backend.keepLastNow();
  reference.last = hashOf(backend.lastImage());
  return reference;
}

struct Shown {
  std::int64_t retrace;
  double atMs;
  std::uint64_t picture;
};

struct WalkDone {};

class WalkPlayback : public ::testing::Test {
protected:
  void play(const std::function<void(const Shown&)>& onShow) {
    playback.emplace(kit::Playback::Platform{
        .nowMs = [this] { return nowMs; },
        .sleep = [this](double ms) { nowMs += ms; },
        .show =
            [this, onShow](std::int64_t retrace) {
              quillmere::composeWalkPicture(*picture, kit::PixelOrder::ArgbWords);
              shown.push_back({retrace, nowMs, hashOf(*picture)});
              onShow(shown.back());
            },
    });
    EXPECT_THROW(
        quillmere::playWalk(script, world.path(), *playback,
                            [this](const kit::HeadlessBackend& backend, const quillmere::WalkEnd& end) {
                              lastPicture = hashOf(backend.lastImage());
                              endName = end.end;
                              throw WalkDone{};
                            }),
        WalkDone);
  }

  const testworld::TempDir world = testworld::writeWorld(nullptr);
  const std::vector<kit::ScriptCommand> script = kit::parseScript(Walk);
  const Reference reference = replayOf(world.path(), script);
  std::optional<kit::Playback> playback;
  std::unique_ptr<kit::DisplayImage> picture = std::make_unique<kit::DisplayImage>();
  double nowMs = 1000;  // any origin
  std::vector<Shown> shown;
  std::uint64_t lastPicture = 0;
  std::string endName;
};

TEST_F(WalkPlayback, ShowsTheReplaysPicturesInRealTimeAndEndsOnItsLast) {
  play([](const Shown&) {});
  ASSERT_FALSE(shown.empty());
  for (const Shown& s : shown) {
    ASSERT_TRUE(reference.retraces.contains(s.retrace)) << s.retrace;
    EXPECT_EQ(s.picture, reference.retraces.at(s.retrace)) << "retrace " << s.retrace;
    // Shown once the real clock has reached the retrace's end, and not a retrace later.
    const double endMs = 1000 + static_cast<double>((s.retrace + 1) * kit::TicksPerRetrace) / kit::TicksPerMs;
    EXPECT_GE(s.atMs, endMs - 1e-6) << s.retrace;
    EXPECT_LT(s.atMs, endMs + 1000.0 / 60) << s.retrace;
  }
  EXPECT_EQ(endName, kit::ScriptEndedName);
  EXPECT_EQ(lastPicture, reference.last);
}

TEST_F(WalkPlayback, PauseStepSpeedAndSeekLandOnTheReplaysPictures) {
  enum class Stage { Playing, Paused, Stepped, Sought, Fast } stage = Stage::Playing;
  double pausedAt = 0;
  double resumedAt = 0;
  play([&](const Shown& s) {
    EXPECT_EQ(s.picture, reference.retraces.at(s.retrace)) << "retrace " << s.retrace;
    switch (stage) {
      case Stage::Playing:
        if (s.retrace < 40) return;
        playback->togglePause();
        pausedAt = nowMs;
        stage = Stage::Paused;
        playback->step();  // on by one retrace, then paused again
        return;
      case Stage::Paused:
        EXPECT_EQ(s.retrace, 41);
        EXPECT_TRUE(playback->paused());
        EXPECT_NEAR(nowMs, pausedAt, 1);  // a step takes no real time
        stage = Stage::Stepped;
        playback->seek(200);  // lands on the picture of retrace 11, still paused
        return;
      case Stage::Stepped:
        EXPECT_EQ(s.retrace, 11);
        EXPECT_TRUE(playback->paused());
        stage = Stage::Sought;
        resumedAt = nowMs;
        playback->setSpeed(4);
        playback->togglePause();
        return;
      case Stage::Sought:
      case Stage::Fast:
        stage = Stage::Fast;
        return;
    }
  });
  EXPECT_EQ(stage, Stage::Fast);
  // At four times the speed the rest of the walk (from 0.2 s to its end with grace, 3.1 s) takes a quarter.
  const double rest = (static_cast<double>(quillmere::walkLastTick(script)) / kit::TicksPerMs - 200) / 4;
  EXPECT_NEAR(nowMs - resumedAt, rest, 20);
  EXPECT_EQ(lastPicture, reference.last);
}

}  // namespace
