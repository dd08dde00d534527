// Playing a replay script in real time: the headless backend's run of it (so the very frames the replay
// tool writes), with its virtual clock held to a real clock that the viewer can pause, step one retrace,
// run at another speed, and seek, which plays the script again from its start without showing anything.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/headless/headless_backend.h"

namespace kit {

// Thrown out of the run when the viewer seeks: the run starts again from the script's beginning and is
// played unshown up to the moment sought.
struct PlaybackRestart {};

inline constexpr std::array<double, 4> PlaybackSpeeds{0.5, 1, 2, 4};

class Playback {
public:
  // What the platform gives the playback.
  struct Platform {
    std::function<double()> nowMs;         // a steady real clock in milliseconds
    std::function<void(double ms)> sleep;  // yields up to ms; may come back early when a control came
    std::function<void(std::int64_t retrace)> show;  // the kit's display is this retrace's final picture
  };

  explicit Playback(Platform platform) : platform_(std::move(platform)) {}

  // The run about to start paces its clock through this playback.
  void attach(HeadlessBackend& backend);

  // The controls. seek restarts the run (PlaybackRestart at its next wait) and lands on the picture of
  // the last retrace that ends at or before ms; paused or running stays as it was.
  void togglePause();
  void step();  // paused (pausing first if it runs): on to the next retrace's picture, then paused
  void setSpeed(double speed);
  void seek(double ms);

  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  bool seeking() const { return fastForward_ || restart_; }
  // Where the time bar stands: the virtual clock in milliseconds.
  double positionMs();
  // The retrace whose picture was shown last (-1 before the first).
  std::int64_t shownRetrace() const { return shown_; }

  // The run has ended at this virtual moment: the time bar stands there.
  void ended(std::int64_t ticks);
  // After the run has ended: waits until the viewer seeks (and returns) or forever.
  void waitForSeek();

private:
  void advancing(std::int64_t from, std::int64_t to);
  void waitUntil(std::int64_t ticks);
  // The processor has been kept long enough without a real wait (fast forward, a late run) to be handed
  // to the platform for a moment.
  bool yieldDue() const;
  double virtualAt(double nowMs) const;
  void anchor(std::int64_t ticks, double nowMs);
  void sleep(double ms);

  Platform platform_;
  bool paused_ = false;
  bool stepping_ = false;
  bool restart_ = false;
  bool fastForward_ = false;
  double speed_ = 1;
  std::int64_t seekTarget_ = 0;   // ticks: a retrace's start
  std::int64_t anchorTicks_ = 0;  // the virtual clock was here ...
  double anchorMs_ = 0;           // ... at this real moment (or stands there while paused)
  std::int64_t waitingFor_ = 0;   // the virtual moment the run waits for
  std::int64_t shown_ = -1;
  double lastYieldMs_ = 0;
};

}  // namespace kit
