// What a platform gives the kit: a display to present composed frames on, mouse input, the retrace
// clock, the text console and the keyboard. The kit does all drawing itself; see kit.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

// The emulated clock counts 1/60000 s, so both a millisecond and a 60 Hz retrace are whole ticks.
inline constexpr std::int64_t TicksPerMs = 60;
inline constexpr std::int64_t TicksPerRetrace = 1000;

// The player closed the window or the desktop asked the program to quit: thrown by a backend from
// pumpInput, idle, waitRetrace or a key wait; the program then ends as its exit gesture ends it. Or a
// signal asked the program to end (SIGTERM, SIGINT...): it ends by that signal.
struct QuitRequested {
  int signal = 0;  // the signal's number, or 0 for the player's or the desktop's request
};

class Backend {
public:
  virtual ~Backend() = default;

  // The display. hasDisplay answers the adapter check; openDisplay enters the 640 x 480 picture and
  // closeDisplay leaves it for the text console again.
  virtual bool hasDisplay() = 0;
  virtual bool openDisplay() = 0;
  virtual void closeDisplay() = 0;
  // The picture is about to go away (pointer handling stopping or the text mode coming back): the last
  // chance to see the display as the player last saw it.
  virtual void displayEnding() = 0;
  // A page has just been shown.
  virtual void frameShown() = 0;

  // The mouse. pumpInput hands every pending mouse event to the kit (kit::pointerMoveTo, pointerMoveBy,
  // pointerButtons) and presents the display if it changed.
  virtual bool hasMouse() = 0;
  virtual void pumpInput() = 0;

  // Time. waitRetrace returns at the next emulated 60 Hz vertical retrace; idle gives up the processor
  // until input arrives or the next retrace comes, whichever is first.
  virtual void waitRetrace() = 0;
  virtual void idle() = 0;
  virtual void pauseMs(int milliseconds) = 0;
  // The emulated clock's time in ticks since the backend started; retrace n begins at tick n * 1000.
  // A backend whose clock never runs reads 0.
  virtual std::int64_t clockTicks() { return 0; }

  // The text console (standard output) and the one error line (standard error).
  virtual void writeLine(std::string_view line) = 0;
  virtual void writeError(std::string_view line) = 0;

  // The keyboard of the text console. readKey waits for one key and takes it.
  virtual bool keyAvailable() = 0;
  virtual void readKey() = 0;
  virtual void flushKeys() = 0;
  // Standard input and standard output are both the console (neither is redirected).
  virtual bool consoleInteractive() = 0;
};

}  // namespace kit
