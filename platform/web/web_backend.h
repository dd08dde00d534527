// The browser backend: the picture on a 640 x 480 canvas (the kit's text screen while the graphics mode
// is off), the kit's pointer following the page's mouse or finger, an emulated 60 Hz retrace paced from
// the page's clock, and the page's keys, clicks and taps for the key waits. Every wait yields to the
// browser (ASYNCIFY); the page's script only records input.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kit/backend.h"
#include "kit/backend_core.h"
#include "kit/kit_state.h"

namespace kit {

class WebBackend final : public Backend {
public:
  bool hasDisplay() override { return true; }
  bool openDisplay() override;
  void closeDisplay() override;
  void displayEnding() override;
  void frameShown() override { presentIfDue(); }

  bool hasMouse() override { return true; }
  void pumpInput() override;

  void waitRetrace() override;
  void idle() override;
  void pauseMs(int milliseconds) override;
  std::int64_t clockTicks() override { return retrace_.ticks(); }

  void writeLine(std::string_view line) override;
  void writeError(std::string_view line) override;

  bool keyAvailable() override;
  void readKey() override;
  void flushKeys() override;
  // The page is no terminal: the end of a run is shown by the page, not by a prompt.
  bool consoleInteractive() override { return false; }

  // Ends the run in progress at its next wait, as closing a window does (the page starts another world's
  // run).
  void endRun() { endRequested_ = true; }

private:
  // The page's clock, which stands still while the tab is hidden: the game pauses with it and goes on
  // from the same moment, so nothing jumps.
  static std::int64_t pageNanos();
  // Gives the processor to the browser until the next retrace.
  void sleepToNextRetrace();
  // Gives the processor to the browser until input arrives or the picture next changes by itself.
  void sleepUntilChange();

  // Takes what the page recorded since the last call; true when anything came.
  bool takeInput();
  void buttonsChanged(int mask);

  void presentIfDue();
  void presentNow();
  // Every wait hands the processor to the page, which may have asked for the run to end meanwhile.
  void sleep(double forMs, bool wakeOnInput);

  bool displayOpen_ = false;
  bool endRequested_ = false;
  bool endingShown_ = false;  // the picture as the player last saw it is on the canvas
  int buttons_ = 0;
  int keys_ = 0;  // keys (and clicks or taps) on the text screen not yet taken
  MotionScaler motionX_;
  MotionScaler motionY_;
  RetraceClock retrace_{pageNanos};
  std::int64_t lastPresentRetrace_ = -1;
  bool textOnCanvas_ = false;  // the frame given to the canvas last is the text screen
  // What the canvas is given: the composed display as R, G, B, A bytes.
  std::unique_ptr<std::array<std::uint32_t, PageBytes>> frame_ =
      std::make_unique<std::array<std::uint32_t, PageBytes>>();
};

}  // namespace kit
