// The playback's clock: while it runs, the virtual clock stands at anchorTicks_ plus the real time since
// anchorMs_ times the speed; every wait of the run is held until the virtual clock reaches its end, and
// a retrace's picture is shown when the virtual clock leaves that retrace, as the replay tool takes it.
#include "platform/headless/playback.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// A run that falls further behind its clock than this (a slow machine at 4 x) is let go at its own pace
// rather than rushed to catch up.
constexpr std::int64_t MostLagTicks = 6 * TicksPerRetrace;
// How long a stretch without a real wait may keep the processor (fast forward, a late run).
constexpr double YieldEveryMs = 30;
// A paused playback sleeps this long at a time, woken early by a control.
constexpr double PausedSleepMs = 250;

std::int64_t retraceStart(std::int64_t retrace) { return retrace * TicksPerRetrace; }

}  // namespace

void Playback::attach(HeadlessBackend& backend) {
  restart_ = false;
  fastForward_ = true;  // until the clock reaches the seek target (0 at the first start)
  shown_ = -1;
  backend.setAdvanceHook([this](std::int64_t from, std::int64_t to) { advancing(from, to); });
}

double Playback::virtualAt(double nowMs) const {
  if (paused_) return static_cast<double>(anchorTicks_);
  return static_cast<double>(anchorTicks_) + (nowMs - anchorMs_) * speed_ * static_cast<double>(TicksPerMs);
}

void Playback::anchor(std::int64_t ticks, double nowMs) {
  anchorTicks_ = ticks;
  anchorMs_ = nowMs;
}

// The virtual clock never stands past the moment the run waits for: it has not got there.
double Playback::positionMs() {
  if (seeking()) return static_cast<double>(seekTarget_) / TicksPerMs;
  const double ticks = std::min(virtualAt(platform_.nowMs()), static_cast<double>(waitingFor_));
  return ticks / TicksPerMs;
}

// A pause stops the clock short of the moment the run waits for, even when the wait was about to end:
// the picture that moment would show stays unshown until the viewer goes on or steps.
void Playback::togglePause() {
  const double now = platform_.nowMs();
  if (!paused_) {
    anchor(static_cast<std::int64_t>(std::min(virtualAt(now), static_cast<double>(waitingFor_ - 1))), now);
    paused_ = true;
    stepping_ = false;
    return;
  }
  paused_ = false;
  anchor(anchorTicks_, now);
}

void Playback::step() {
  if (!paused_) togglePause();
  stepping_ = true;
}

void Playback::setSpeed(double speed) {
  const double now = platform_.nowMs();
  if (!paused_)
    anchor(static_cast<std::int64_t>(std::min(virtualAt(now), static_cast<double>(waitingFor_))), now);
  speed_ = speed;
}

void Playback::seek(double ms) {
  const auto ticks = static_cast<std::int64_t>(std::max(ms, 0.0) * TicksPerMs);
  seekTarget_ = retraceStart(ticks / TicksPerRetrace);
  stepping_ = false;
  restart_ = true;
}

void Playback::sleep(double ms) {
  platform_.sleep(ms);
  lastYieldMs_ = platform_.nowMs();
}

bool Playback::yieldDue() const { return platform_.nowMs() - lastYieldMs_ >= YieldEveryMs; }

void Playback::ended(std::int64_t ticks) {
  waitingFor_ = ticks;
  anchor(ticks, platform_.nowMs());
}

void Playback::waitForSeek() {
  while (!restart_) sleep(PausedSleepMs);
}

// Unshown up to the seek target, then in step with the real clock from there.
void Playback::advancing(std::int64_t from, std::int64_t to) {
  if (fastForward_) {
    if (to < seekTarget_) {
      if (yieldDue()) sleep(0);
      if (restart_) throw PlaybackRestart{};
      return;
    }
    fastForward_ = false;
    anchor(seekTarget_, platform_.nowMs());
  }
  const std::int64_t retrace = from / TicksPerRetrace;
  if (to / TicksPerRetrace > retrace) {
    waitUntil(retraceStart(retrace + 1));
    const bool stepped = stepping_;  // this picture ends the step; a step asked for from here, the next
    shown_ = retrace;
    platform_.show(retrace);
    if (stepped) {
      stepping_ = false;
      anchor(retraceStart(retrace + 1), platform_.nowMs());
    }
  }
  waitUntil(to);
}

// A control can come only while the run sleeps, so after every sleep, the short yields too, the wait looks
// again at where the viewer wants it: a pause that came in a yield holds the picture that was to follow.
void Playback::waitUntil(std::int64_t ticks) {
  waitingFor_ = ticks;
  for (;;) {
    if (restart_) throw PlaybackRestart{};
    if (!stepping_ && paused_ && ticks > anchorTicks_) {
      sleep(PausedSleepMs);
      continue;
    }
    if (!stepping_ && !paused_) {
      const double now = platform_.nowMs();
      // Within a tick counts as there: a sleep shorter than that could not move a coarse clock on.
      const double ahead = virtualAt(now) - static_cast<double>(ticks);
      if (ahead <= -1) {
        sleep(-ahead / (speed_ * static_cast<double>(TicksPerMs)));
        continue;
      }
      if (ahead > MostLagTicks) anchor(ticks, now);
    }
    // Reached (stepping, or paused at a moment the clock stands on, a seek's target): on, after a yield
    // when the processor has been kept too long.
    if (!yieldDue()) return;
    sleep(0);
  }
}

}  // namespace kit
