// The program's entry, its start-up checks and every way it ends.
#pragma once

#include <filesystem>
#include <string>

#include "world/session.h"

namespace quillmere {

// How a run ended.
enum class RunEnd { Gesture, Options, Error, CheckFailed, OutOfMemory, Signal };

// The program has ended with this status. Thrown by the operations that never return and caught only by
// runGame, so that whole runs can happen in-process.
struct ProgramExit {
  int status;
  RunEnd end;
};

struct RunResult {
  int status;
  RunEnd end;
  std::string message;  // the error line, or empty
};

// A whole run of the game in this session, on its backend and data root. The kit and the world stay as
// the run left them until the session goes.
RunResult runGame(Session& session);

// The map cell the first view starts at.
inline constexpr int StartViewColumn = 24;
inline constexpr int StartViewRow = 24;

[[noreturn]] void startUp(Session& session);
void checkEnvironment();
// The data files loaded again after a watcher replaced them, and the view redrawn where the hero
// stands, as the return from the status page redraws it.
void reloadWorld();
[[noreturn]] void stopAfterFailedCheck();
// stopMouse, the saved video mode back, and the end of the program with status 0.
[[noreturn]] void shutDown(RunEnd end);
// A run-time error: the same restoring steps, then its one line on standard error and status 1.
[[noreturn]] void errorExit(const std::string& message);
// A signal asked the program to end: the same restoring steps, and status 128 + the signal's number.
[[noreturn]] void signalExit(int signal);

// The status a run ended by a signal exits with.
inline constexpr int SignalStatusBase = 128;

}  // namespace quillmere
