// The desktop backend: the picture in an SDL2 window (full screen or windowed, scaled by whole factors),
// the kit's pointer driven by relative mouse motion, an emulated 60 Hz retrace on a steady clock, and
// the text console with its keyboard either on the kit's text screen in the same window or in the
// terminal the game was started from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kit/backend.h"
#include "kit/backend_core.h"
#include "kit/kit_state.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kit {

class SdlBackend final : public Backend {
public:
  // Where the text mode is: the window (the terminal only when no window can be opened), or the terminal.
  enum class Console { Window, Terminal };
  struct Options {
    bool windowed = false;  // a window rather than full screen; Alt+Enter switches later
    Console console = Console::Window;
  };

  // From here on the signals that ask the program to end are caught (platform/sdl/ending_signals.h).
  explicit SdlBackend(Options options);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool hasDisplay() override;
  bool openDisplay() override;
  void closeDisplay() override;
  void displayEnding() override {}
  void frameShown() override { presentIfDue(); }

  bool hasMouse() override { return videoReady(); }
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
  bool consoleInteractive() override;

  // A line shown over the picture until it is replaced (empty: none); may be called from any thread.
  void showNotice(std::string line);

private:
  bool videoReady();
  std::string videoProblem();  // why no display can show the game, or empty
  bool createWindow();
  bool openWindow();
  bool renewWindow();
  bool windowFailed(const std::string& what);  // notes why in windowProblem_
  // The window opens on the text screen as soon as the adapter check has passed.
  void showTextScreen();

  // Input: every event is handled as it is taken; a quit request is thrown once the queue is empty.
  bool takePendingEvents();
  void handleEvent(const SDL_Event& event);
  void throwIfQuit();
  bool waitUntil(std::int64_t deadline, bool returnOnEvent);  // nanoseconds on the retrace clock
  static constexpr std::int64_t NoDeadline = -1;              // waitUntil: until input alone
  std::int64_t nextChange() const;                            // when the picture changes by itself
  void mouseMoved(int dx, int dy);
  void buttonChanged(int sdlButton, bool down);
  void takeMouse();
  void releaseMouse();

  // Output: at most one present a retrace, so a dirty display reaches the screen within one.
  void presentIfDue();
  void present();
  int scale();
  bool windowSizeBounded();
  void toggleFullScreen();
  void savePictureNow();

  Options options_;
  std::mutex noticeLock_;
  std::string notice_;
  bool noticeChanged_ = false;
  bool videoTried_ = false;
  bool videoOk_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<std::array<std::uint32_t, PageBytes>> shown_ =
      std::make_unique<std::array<std::uint32_t, PageBytes>>();  // what the screen shows now
  bool textShown_ = false;  // the window shows the text screen, and its keys are the console's keyboard
  int keysTyped_ = 0;       // keys typed in the window and not yet taken
  bool repaint_ = false;    // the window lost its contents (exposed, resized, mode switched)
  std::int64_t lastPresentRetrace_ = -1;
  RetraceClock retrace_;

  bool mouseTaken_ = false;
  int buttons_ = 0;    // the kit's mask: bit 0 left, 1 right, 2 middle
  int swallowed_ = 0;  // buttons whose press took the mouse back; their release is not the game's
  MotionScaler motionX_;
  MotionScaler motionY_;
  bool quit_ = false;
  bool endThrown_ = false;     // a signal or the display's failure has been thrown
  std::string windowProblem_;  // why the window could not be made
};

}  // namespace kit
