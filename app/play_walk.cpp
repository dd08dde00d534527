// One run of the walk a start: a seek throws out of the run, and the next one plays unshown up to where
// the seek lands. The game's own ends and the script's ends are named as the replay tool names them.
#include "app/play_walk.h"

#include "report/run_report.h"
#include "shell/shell.h"
#include "world/session.h"

namespace quillmere {

namespace {

WalkEnd runOnce(Session& session) {
  try {
    const RunResult result = runGame(session);
    return {endName(result.end), result.status, result.message};
  } catch (const kit::ScriptEnded&) {
    return {kit::ScriptEndedName, kit::ScriptEndedStatus, ""};
  } catch (const kit::VirtualTimeLimit&) {
    return {kit::TimeLimitName, kit::TimeLimitStatus, "the walk reached four virtual hours without ending"};
  }
}

}  // namespace

void composeWalkPicture(kit::DisplayImage& picture, kit::PixelOrder order) {
  if (kit::state().graphics) {
    kit::composeDisplay(picture, order);
  } else {
    kit::composeTextScreen(picture, order);
  }
}

std::int64_t walkLastTick(const std::vector<kit::ScriptCommand>& script) {
  return kit::HeadlessBackend(script, WalkOptions).lastTick();
}

void playWalk(const std::vector<kit::ScriptCommand>& script, const std::filesystem::path& dataRoot,
              kit::Playback& playback, const WalkEnded& ended) {
  for (;;) {
    kit::HeadlessBackend backend(script, WalkOptions);
    playback.attach(backend);
    try {
      Session session(backend, dataRoot);
      const WalkEnd end = runOnce(session);
      // A run that never opened the display, or ended before it went away, shows what is there now.
      if (!backend.lastKept()) backend.keepLastNow();
      playback.ended(backend.nowTicks());
      ended(backend, end);
      playback.waitForSeek();
    } catch (const kit::PlaybackRestart&) {
      // Played again from the start, up to the moment sought.
    }
  }
}

}  // namespace quillmere
