// The browser backend over emscripten's EM_JS bridge to the page's script (page.js). The page records
// input into a queue and owns the clock; waits hand the processor back to the browser until a timer
// callback resumes the game, so the game's own blocking loops stay as they are.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kit {

namespace {

constexpr double NanosPerMs = 1e6;

// One recorded input, as page.js records it: kind, then up to three values.
enum InputKind : int { MoveTo = 1, MoveBy = 2, Buttons = 3, Key = 4 };
constexpr int InputWords = 4;
constexpr int InputBatch = 64;

// The page's clock in milliseconds: it stands still while the tab is hidden.
EM_JS(double, pageNow, (), { return Module.page.now(); });

// Copies up to capacity recorded inputs into out (InputWords ints each) and returns how many.
EM_JS(int, pageTakeInput, (int* out, int capacity), { return Module.page.takeInput(out, capacity); });

// Hands the processor to the browser for forMs of the page's clock (or, when wakeOnInput, until input
// arrives; a negative forMs waits for input alone); the page resumes the game only from a timer callback.
constexpr double UntilInput = -1;
EM_JS(void, pageSleep, (double forMs, int wakeOnInput),
      { Asyncify.handleSleep(function(wakeUp) { Module.page.sleep(forMs, wakeOnInput, wakeUp); }); });

// The canvas is drawn from these 640 x 480 R, G, B, A bytes at the browser's next frame: `count`
// picture lines from `first` changed since the last picture given.
EM_JS(void, pagePresent, (const void* rgba, int first, int count),
      { Module.page.present(rgba, first, count); });

EM_JS(void, pageLine, (const char* text, int isError), { Module.page.line(UTF8ToString(text), isError); });

}  // namespace

bool WebBackend::openDisplay() {
  displayOpen_ = true;
  endingShown_ = false;
  buttons_ = 0;
  motionX_.reset();
  motionY_.reset();
  lastPresentRetrace_ = -1;
  return true;
}

// The pointer going away and the text mode coming back each announce the end; the canvas keeps the
// picture of the first, as the player last saw it.
void WebBackend::displayEnding() {
  if (endingShown_) return;
  presentNow();
  endingShown_ = true;
}

void WebBackend::closeDisplay() { displayOpen_ = false; }

void WebBackend::pumpInput() {
  takeInput();
  presentIfDue();
}

void WebBackend::waitRetrace() {
  presentIfDue();
  sleepToNextRetrace();
}

void WebBackend::idle() {
  presentIfDue();
  if (!takeInput()) {
    sleepUntilChange();
    takeInput();
  }
  presentIfDue();
}

void WebBackend::pauseMs(int milliseconds) {
  presentIfDue();
  sleep(std::max(milliseconds, 0), false);
}

void WebBackend::writeLine(std::string_view line) { pageLine(std::string(line).c_str(), 0); }
void WebBackend::writeError(std::string_view line) { pageLine(std::string(line).c_str(), 1); }

bool WebBackend::keyAvailable() {
  takeInput();
  return keys_ > 0;
}

void WebBackend::readKey() {
  while (!keyAvailable()) {
    presentIfDue();
    sleepUntilChange();
  }
  --keys_;
}

void WebBackend::flushKeys() {
  takeInput();
  keys_ = 0;
}

std::int64_t WebBackend::pageNanos() {
  return static_cast<std::int64_t>(std::llround(pageNow() * NanosPerMs));
}

void WebBackend::sleepToNextRetrace() {
  const std::int64_t left = retrace_.nextStart() - retrace_.elapsed();
  sleep(static_cast<double>(std::max<std::int64_t>(left, 0)) / NanosPerMs, false);
}

// The picture changes by itself at the next retrace while a change waits to be shown (the canvas gets
// at most one picture a retrace), and otherwise only when the text cursor blinks; between those the
// page sleeps until input, however long, and the retrace clock, which is the page's clock, has gone on
// counting every period slept through when the game looks at it again.
void WebBackend::sleepUntilChange() {
  const std::int64_t retrace = retrace_.current();
  const std::int64_t next = displayDirty() ? retrace + 1 : nextOwnChange(retrace);
  if (next == NoOwnChange) {
    sleep(UntilInput, true);
    return;
  }
  const std::int64_t left = RetraceClock::startOf(next) - retrace_.elapsed();
  sleep(static_cast<double>(std::max<std::int64_t>(left, 0)) / NanosPerMs, true);
}

void WebBackend::sleep(double forMs, bool wakeOnInput) {
  pageSleep(forMs, wakeOnInput ? 1 : 0);
  if (endRequested_) {
    endRequested_ = false;
    throw QuitRequested{};
  }
}

bool WebBackend::takeInput() {
  std::array<int, InputBatch * InputWords> batch;
  bool any = false;
  for (;;) {
    const int count = std::clamp(pageTakeInput(batch.data(), InputBatch), 0, InputBatch);
    for (int i = 0; i < count; ++i) {
      const int* input = batch.data() + i * InputWords;
      switch (input[0]) {
        case MoveTo:
          if (displayOpen_) pointerMoveTo(input[1], input[2]);
          break;
        case MoveBy:
          if (displayOpen_) {
            const int scale = std::max(input[3], 1);
            pointerMoveBy(motionX_.take(input[1], scale), motionY_.take(input[2], scale));
          }
          break;
        case Buttons:
          buttonsChanged(input[1] & 7);
          break;
        case Key:
          // Only the text screen waits for keys: one pressed while the picture is up would otherwise
          // answer the next run's introduction.
          if (!displayOpen_) ++keys_;
          break;
        default:
          break;
      }
    }
    any = any || count > 0;
    if (count < InputBatch) return any;
  }
}

// Before the picture opens, a press of any button (a click, a tap) is a key for the key waits.
void WebBackend::buttonsChanged(int mask) {
  const bool pressed = (mask & ~buttons_) != 0;
  buttons_ = mask;
  if (!displayOpen_) {
    if (pressed) ++keys_;
    return;
  }
  pointerButtons(buttons_);
}

void WebBackend::presentIfDue() {
  const std::int64_t retrace = retrace_.current();
  if (!state().graphics) blinkTextCursor(retrace);
  if (!displayDirty() || retrace == lastPresentRetrace_) return;
  presentNow();
  lastPresentRetrace_ = retrace;
}

// The canvas shows the text screen whenever the graphics mode is off: the introduction and the key waits.
// A blink of the text cursor changes two lines of it, and only those are composed and drawn again.
void WebBackend::presentNow() {
  PictureLines lines{0, ScreenHeight};
  if (state().graphics) {
    composeDisplay(*frame_, PixelOrder::RgbaBytes);
  } else if (textOnCanvas_) {
    lines = composeTextScreenChanges(*frame_, PixelOrder::RgbaBytes);
  } else {
    composeTextScreen(*frame_, PixelOrder::RgbaBytes);
  }
  textOnCanvas_ = !state().graphics;
  pagePresent(frame_->data(), lines.first, lines.count);
}

}  // namespace kit
