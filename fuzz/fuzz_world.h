// What the two whole-game harnesses share: the small test world written once as a data directory, a
// check that a run ended the way the game may end, and a headless backend that stops after a while.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "shell/shell.h"

using namespace quillmere;

namespace fuzz {

// The test world with a wall and a rock beside the hero, a canopy and a roof in the first view, written
// into a temporary directory on first use and removed when the process ends.
const std::filesystem::path& testWorldDir();

// Aborts unless the run ended as the game's ends do: status 0 through the gesture or Options, or status
// 1 through a run-time error with its one "quillmere: " line; always with the text mode back and the
// pointer off. errorText is what the backend's standard error received.
void checkEnd(const RunResult& result, std::string_view errorText);

// The headless backend, ended like a script that ran out once `limitMs` of virtual time have passed, so
// that no input plays for longer than that.
class BriefBackend : public kit::Backend {
public:
  BriefBackend(const std::vector<kit::ScriptCommand>& script, std::int64_t limitMs)
      : inner_(script), limitTicks_(limitMs * kit::TicksPerMs) {}

  bool hasDisplay() override { return inner_.hasDisplay(); }
  bool openDisplay() override { return inner_.openDisplay(); }
  void closeDisplay() override { inner_.closeDisplay(); }
  void displayEnding() override { inner_.displayEnding(); }
  void frameShown() override { inner_.frameShown(); }
  bool hasMouse() override { return inner_.hasMouse(); }
  void pumpInput() override { inner_.pumpInput(); }
  void waitRetrace() override {
    after([&] { inner_.waitRetrace(); });
  }
  void idle() override {
    after([&] { inner_.idle(); });
  }
  void pauseMs(int milliseconds) override {
    after([&] { inner_.pauseMs(milliseconds); });
  }
  void writeLine(std::string_view line) override { inner_.writeLine(line); }
  void writeError(std::string_view line) override { inner_.writeError(line); }
  bool keyAvailable() override { return inner_.keyAvailable(); }
  void readKey() override {
    after([&] { inner_.readKey(); });
  }
  void flushKeys() override { inner_.flushKeys(); }
  bool consoleInteractive() override { return inner_.consoleInteractive(); }

  const std::string& errorText() const { return inner_.errorText(); }

private:
  template <typename F>
  void after(F&& wait) {
    wait();
    if (inner_.nowTicks() > limitTicks_) throw kit::ScriptEnded{};
  }

  kit::HeadlessBackend inner_;
  std::int64_t limitTicks_;
};

}  // namespace fuzz
