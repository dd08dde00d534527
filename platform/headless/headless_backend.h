// The headless backend: a virtual clock, input played from a replay script, the console captured as text
// and the display composed only when someone asks. The same script gives the same run on any machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.h"
#include "kit/kit_state.h"
#include "platform/headless/script.h"

namespace kit {

// The script has played out and 2,000 virtual ms more have passed without the program ending. Not a
// RunError: the game does not catch it, so it unwinds out of runGame to whoever ran the script.
struct ScriptEnded {};

// The run reached the virtual time its backend was given as a limit. Like ScriptEnded, not caught by the
// game.
struct VirtualTimeLimit {};

inline constexpr std::int64_t ScriptGraceMs = 2000;  // how long a run may go on after its script
// The replay tool's limit on a run's virtual time unless told another: four virtual hours, far beyond any
// session a script is written for (the soak plays one), yet a script of endless waits ends in seconds.
inline constexpr std::int64_t DefaultMaxVirtualMs = 4 * 3600 * 1000;

// How a scripted run ends when the game has not ended it, as the replay tool reports it (and exits).
inline constexpr const char* ScriptEndedName = "script-ended";
inline constexpr int ScriptEndedStatus = 3;
inline constexpr const char* TimeLimitName = "time-limit";
inline constexpr int TimeLimitStatus = 4;
// The largest limit a backend may be given: about 31 years, far inside the clock's range in ticks.
inline constexpr std::int64_t MaxVirtualMsLimit = 1'000'000'000'000;

using DisplayImage = std::array<std::uint32_t, PageBytes>;  // 0xAARRGGBB, as composeDisplay makes it

class HeadlessBackend : public Backend {
public:
  struct Options {
    bool card = true;
    bool mouse = true;
    std::int64_t maxVirtualMs = 0;  // the clock never passes this (0: no limit but the script's own end;
                                    // at most MaxVirtualMsLimit)
  };

  explicit HeadlessBackend(const std::vector<ScriptCommand>& script) : HeadlessBackend(script, Options{}) {}
  HeadlessBackend(const std::vector<ScriptCommand>& script, Options options);
  // Straight from a script's text, never holding its commands as a list: what it keeps grows with the
  // mouse commands and the instants keys arrive at, not with the lines (a million keys of one instant
  // are one count). A malformed line throws ScriptError.
  HeadlessBackend(std::string_view scriptText, Options options);

  bool hasDisplay() override { return options_.card; }
  bool openDisplay() override;
  void closeDisplay() override {}
  void displayEnding() override;
  void frameShown() override {}

  bool hasMouse() override { return options_.mouse; }
  void pumpInput() override;

  void waitRetrace() override;
  void idle() override;
  void pauseMs(int milliseconds) override;
  std::int64_t clockTicks() override { return now_; }

  void writeLine(std::string_view line) override;
  void writeError(std::string_view line) override;

  bool keyAvailable() override;
  void readKey() override;
  void flushKeys() override;
  bool consoleInteractive() override { return true; }

  // Called with a retrace's number as the clock leaves that retrace, and as the display begins to go
  // away: the moments the display's picture of that retrace is final (the replay tool's film).
  void setRetraceHook(std::function<void(std::int64_t retrace)> hook) { retraceHook_ = std::move(hook); }
  // Called as the clock is about to move from one moment to a later one (ticks), before the retrace hook:
  // a real-time playback holds the run here until its own clock gets there.
  void setAdvanceHook(std::function<void(std::int64_t from, std::int64_t to)> hook) {
    advanceHook_ = std::move(hook);
  }

  const std::string& consoleText() const { return console_; }
  const std::string& errorText() const { return errors_; }
  std::int64_t nowTicks() const { return now_; }
  double virtualMs() const { return static_cast<double>(now_) / TicksPerMs; }
  // The latest the clock can go: the script's end with its grace time, or the limit when that comes first.
  std::int64_t lastTick() const;

  // The display as it was when it last began to go away, kept once per opening of the display.
  bool lastKept() const { return lastKept_; }
  const DisplayImage& lastImage() const { return *last_; }
  // Composes the display into the last image now (the script ended with the game still running).
  void keepLastNow();

private:
  struct Event {
    std::int64_t time;  // ticks
    ScriptCommand command;
  };
  // The keys that have arrived by an instant: one entry for every instant a script's keys arrive at.
  struct KeyArrival {
    std::int64_t time;   // ticks
    std::int64_t total;  // keys arrived by then, counted from the script's first key
  };

  // The script's commands, one at a time in script order, then finish() once.
  void take(const ScriptCommand& command);
  void finish();
  void advanceTo(std::int64_t time);
  std::int64_t nextEventTime() const;  // the first event later than now, or the end of the grace time
  std::int64_t keysDue() const;

  Options options_;
  std::int64_t scriptTime_ = 0;  // while the script is taken: the time of the next command
  std::vector<Event> events_;    // move, down, up in script order, with their times
  std::vector<KeyArrival> keys_;
  std::int64_t deadline_ = 0;  // script end + grace: no clock advance is allowed from here on
  std::int64_t now_ = 0;
  std::size_t nextMouseEvent_ = 0;
  int buttons_ = 0;
  std::int64_t keysTaken_ = 0;  // keys read or flushed, counted from the script's first key

  std::string console_;
  std::string errors_;
  std::function<void(std::int64_t)> retraceHook_;
  std::function<void(std::int64_t, std::int64_t)> advanceHook_;
  std::unique_ptr<DisplayImage> last_ = std::make_unique<DisplayImage>();
  bool lastKept_ = false;
};

}  // namespace kit
