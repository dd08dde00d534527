// A recorded walk played in real time, on the desktop and on the page alike: the replay tool's run of the
// script, paced by a playback, played again from the start at every seek and ending as the replay ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit_state.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/playback.h"
#include "platform/headless/script.h"

namespace quillmere {

// How the walk's run ended, as the replay tool's result.json says it.
struct WalkEnd {
  std::string end;
  int status = 0;
  std::string message;
};

inline constexpr kit::HeadlessBackend::Options WalkOptions{.maxVirtualMs = kit::DefaultMaxVirtualMs};

// The picture the walk shows now: the display, or the text screen while the graphics mode is off.
void composeWalkPicture(kit::DisplayImage& picture, kit::PixelOrder order);

// Called at the end of each run of the walk: the backend holds the last picture (lastImage).
using WalkEnded = std::function<void(const kit::HeadlessBackend& backend, const WalkEnd& end)>;

// The latest virtual moment (ticks) a run of the walk can reach: where its time bar ends.
std::int64_t walkLastTick(const std::vector<kit::ScriptCommand>& script);

// Plays the walk until the platform ends it by throwing out of its playback's sleep; never returns.
[[noreturn]] void playWalk(const std::vector<kit::ScriptCommand>& script,
                           const std::filesystem::path& dataRoot, kit::Playback& playback,
                           const WalkEnded& ended);

}  // namespace quillmere
