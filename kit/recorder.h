// Recording a session as a replay script: what the game's readings of the pointer, the buttons and the
// keyboard saw, each change stamped with the time at which the replay's virtual clock will make that
// same reading, so the replay sees the same at every reading and plays the same frames.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/backend.h"

namespace kit {

class Recorder {
public:
  // Takes one line of the script (without its line break) and writes it out at once.
  using LineSink = std::function<void(std::string_view line)>;
  // startTicks: the live clock when the session starts; the script's time counts from the start of the
  // retrace it lies in, so that the live clock's retraces are the replay's.
  explicit Recorder(LineSink sink, std::int64_t startTicks = 0)
      : sink_(std::move(sink)), origin_(startTicks / TicksPerRetrace * TicksPerRetrace) {}

  // A comment line ("# " and the text).
  void comment(std::string_view text);
  // The comment a script ends with: how the session ended (the run's end name) and its exit status.
  void ended(std::string_view end, int status);

  // Called once, the first time the game's picture opens: the session has really begun.
  void whenDisplayOpens(std::function<void()> call) { displayOpened_ = std::move(call); }

  // What the kit tells it, with the backend's clock (Backend::clockTicks) after each operation.
  // A failed check: the replay is told how to fail it too.
  void cardMissing();
  void mouseMissing();
  void displayOpened();
  // A key wait after a pause that a console that is not interactive does not wait out: written as the
  // replay, whose console always is, will wait it out, so that it plays on to the same end.
  void keyWaitSkipped(std::int64_t clockTicks, int pauseMs);
  void retraceWaited(std::int64_t clockTicks);
  void idled();
  void paused(int milliseconds);
  void pointerRead(std::int64_t clockTicks, int x, int y, int buttons, bool moved);
  void keyChecked(bool available);
  void keyTaken(std::int64_t clockTicks);
  // A flush drops the keys of its instant too, as a key test that found none would pass them.
  void keysFlushed() {
    keysSeen_ = 0;
    lastKeyTest_ = now_;
  }

private:
  // How the replay's clock reached the reading to come: from the last reading it either did not move,
  // moved to a moment known exactly (a retrace wait, a pause), or idled, which in the replay ends at the
  // next retrace or at the next command, whichever is first.
  enum class Since { Nothing, Exact, Idle };

  std::int64_t periodOf(std::int64_t liveTicks) const;
  std::int64_t instantIn(std::int64_t liveTicks, std::int64_t from, bool atLive) const;
  void at(std::int64_t instant);
  void line(const std::string& text) { sink_(text); }
  void moveTo(int x, int y);

  LineSink sink_;
  std::function<void()> displayOpened_;
  std::int64_t origin_;               // the live clock's tick the script's time 0 is
  std::int64_t now_ = 0;              // the replay's clock, in ticks
  std::int64_t lastRead_ = -1;        // the replay's clock at its last pointer reading
  std::int64_t lastKeyTest_ = -1;     // ... and at its last key test that found none
  std::int64_t written_ = 0;          // the script's time: the instant of its last command
  std::int64_t missed_ = 0;           // retraces the live clock has run ahead of the replay's
  std::int64_t lastLivePeriod_ = -1;  // the replay's retrace of the last live pointer reading
  Since since_ = Since::Nothing;
  int buttons_ = 0;                              // the mask the last reading saw
  int keysSeen_ = 0;                             // keys a key test saw that no readKey has taken yet
  std::optional<std::pair<int, int>> lastMove_;  // where the last move written put the pointer
};

// The comment lines a recorded script starts with: what it is, the game's version, the date, the data
// set's hash (kit/data_hash.h).
std::vector<std::string> scriptHeader(std::string_view version, std::string_view date,
                                      std::string_view dataHash);
// The present moment as the header's date: "2026-12-26 04:00:00 UTC".
std::string recordingDate();
// The data set's hash named in the comment lines a script starts with, if they name one.
std::optional<std::string> headerDataHash(std::string_view script);
// The game's version named there, if they name one.
std::optional<std::string> headerVersion(std::string_view script);

// From now on the kit tells this recorder of every reading and wait (nullptr: no recorder). The
// recorder stays across attach and detach; whoever sets it clears it before it goes.
void setRecorder(Recorder* recorder);
Recorder* recorder();

}  // namespace kit
