// A backend with nothing behind it: a display nobody sees, a clock that never waits, no input, and a key
// always ready. For running kit and reader code where only the code's own work matters.
#pragma once

#include "kit/backend.h"

namespace kit {

class QuietBackend : public Backend {
public:
  bool hasDisplay() override { return true; }
  bool openDisplay() override { return true; }
  void closeDisplay() override {}
  void displayEnding() override {}
  void frameShown() override {}
  bool hasMouse() override { return true; }
  void pumpInput() override {}
  void waitRetrace() override {}
  void idle() override {}
  void pauseMs(int) override {}
  void writeLine(std::string_view) override {}
  void writeError(std::string_view) override {}
  bool keyAvailable() override { return true; }
  void readKey() override {}
  void flushKeys() override {}
  bool consoleInteractive() override { return false; }
};

}  // namespace kit
