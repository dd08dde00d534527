// Start-up: the checks and introduction in text mode, the graphics mode, the data, the first frame;
// and every way the program ends.
#include <array>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "shell/main_loop.h"
#include "shell/shell.h"
#include "view/view.h"
#include "world/map_file.h"
#include "world/palette_font.h"
#include "world/sprite_catalogue.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

constexpr std::array<std::string_view, 19> Introduction{
    "VGA Card check:",
    "SUCCESSFUL!",
    "",
    "Mouse check:",
    "SUCCESSFUL!",
    "",
    "Wow, you can actually play this.",
    "",
    "This is a basic scrolling demo.  No plot is involved.",
    "There are several bugs, I know of them all, so don't",
    "bug me about them. :) I will be revising this demo",
    "several times over the next few weeks.",
    "  - Orvel (Tarnhollow)",
    "",
    "Exit by clicking on 'Options' from the Stat Screen!",
    "",
    "Quillmere #1, Feb. 6, 1999",
    "",
    "Press any key to continue.",
};

constexpr int ClosingPauseMs = 500;
constexpr std::int16_t StartStepSize = 4;

std::string errorLine;  // the one line a run-time error printed, for runGame's result

// The prompt that keeps the console's text readable before the process is gone; only on a console.
void closingPrompt() {
  if (!kit::consoleInteractive()) {
    kit::keyWaitSkipped(ClosingPauseMs);
    return;
  }
  kit::printLine("");
  kit::printLine("Hit any key to return to system");
  kit::pause(ClosingPauseMs);
  kit::flushKeys();
  kit::readKey();
}

[[noreturn]] void failedCheck(std::string_view message) {
  kit::printLine(message);
  kit::printLine("Exiting program");
  stopAfterFailedCheck();
}

// Step 1: the world, all zero. Running out of memory here comes before the error trap.
void createWorld(Session& session) {
  if (session.renewWorld()) return;
  kit::printLine("Not enough memory to start Quillmere");
  closingPrompt();
  throw ProgramExit{1, RunEnd::OutOfMemory};
}

void enterGraphics() {
  // Without the picture nothing the game does could be seen: end as any other run-time error.
  if (kit::setMode640x480() == 0) throw kit::RunError("the 640 x 480 display cannot be opened");
}

void setStartValues() {
  auto& w = world();
  w.stepSize = StartStepSize;
  w.menuButtons.walkSelected = 1;
  for (int layer = 1; layer < MapLayers; ++layer) w.LayerVisible[layer] = 1;
}

[[noreturn]] void runFromChecks() {
  checkEnvironment();
  enterGraphics();
  loadPalette();
  loadFont();
  loadSpriteCatalogue();
  loadMap(MapFileName);
  setStartValues();
  kit::startMouse();
  world().viewColumn = StartViewColumn;
  world().viewRow = StartViewRow;
  moveView(0, 0, StandingFrameBase);
  runMainLoop();
}

// What every end after the checks puts back: the pointer off and the video mode found at start.
void restoreMachine() {
  kit::stopMouse();
  kit::setBiosVideoMode(world().savedVideoMode);
}

}  // namespace

void reloadWorld() {
  loadPalette();
  loadFont();
  loadSpriteCatalogue();
  loadMap(MapFileName);
  world().CursorId = 0;  // the next cursor choice loads its image from the new data
  moveView(0, 0, StandingFrameBase);
}

void checkEnvironment() {
  world().savedVideoMode = static_cast<std::int16_t>(kit::readBiosVideoMode());
  if (kit::detectCard() == 0) failedCheck("VGA card is not supported");
  if (kit::detectMouse() == 0) failedCheck("Mouse not supported");
  for (std::string_view line : Introduction) kit::printLine(line);
  kit::readKey();
}

void stopAfterFailedCheck() {
  kit::readKey();
  kit::printLine("");
  kit::printLine("");
  kit::printLine("STOP in checkEnvironment");
  closingPrompt();
  throw ProgramExit{1, RunEnd::CheckFailed};
}

void shutDown(RunEnd end) {
  restoreMachine();
  throw ProgramExit{0, end};
}

void errorExit(const std::string& message) {
  restoreMachine();
  errorLine = "quillmere: " + kit::printable(message);
  kit::printError(errorLine);
  throw ProgramExit{1, RunEnd::Error};
}

void signalExit(int signal) {
  restoreMachine();
  throw ProgramExit{SignalStatusBase + signal, RunEnd::Signal};
}

void startUp(Session& session) {
  createWorld(session);
  // The error trap: from here on any run-time error ends the program through errorExit.
  try {
    runFromChecks();
  } catch (const kit::RunError& error) {
    errorExit(error.what());
  }
}

RunResult runGame(Session& session) {
  errorLine.clear();
  try {
    try {
      startUp(session);
    } catch (const kit::QuitRequested& quit) {
      if (quit.signal != 0) signalExit(quit.signal);
      // Closing the window ends the program as the exit gesture does.
      shutDown(RunEnd::Gesture);
    }
  } catch (const ProgramExit& exit) {
    return {exit.status, exit.end, errorLine};
  }
}

}  // namespace quillmere
