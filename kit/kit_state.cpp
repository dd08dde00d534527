// The kit's life over a backend: attaching, video modes, the DAC and its fades, pages and the retrace,
// and the console calls passed straight to the backend.
#include <algorithm>
#include <memory>

#include "kit/kit_internal.h"
#include "kit/recorder.h"

namespace kit {

namespace {

// One a thread: the game plays in its own, and a check of a changed world runs in the watcher's.
thread_local std::unique_ptr<KitState> theState;

bool validColourRange(ByteView palette, int first, int last) {
  return 0 <= first && first <= last && last <= 255 && palette.size() >= 3 * (std::size_t(last) + 1);
}

// One load of colours first..last, synchronised to the retrace. Only six bits reach the DAC.
void loadDac(const std::uint8_t* rgb, int first, int last) {
  waitRetrace(1);
  auto& dac = state().dac;
  for (int i = 3 * first; i < 3 * (last + 1); ++i) dac[i] = rgb[i] & 0x3F;
  ++state().stats.paletteLoads;
  detail::markDisplayChanged();
}

// The palette at intensity k/256 of its own colours.
void loadScaled(ByteView palette, int first, int last, int k) {
  std::array<std::uint8_t, PaletteBytes> scaled{};
  for (int i = 3 * first; i < 3 * (last + 1); ++i) scaled[i] = std::uint8_t((palette[i] & 0x3F) * k / 256);
  loadDac(scaled.data(), first, last);
}

}  // namespace

void attach(Backend& backend) {
  theState = std::make_unique<KitState>();
  auto& s = *theState;
  s.backend = &backend;
  s.font = builtinFont();
  s.pointer.image = defaultArrow();
}

void detach() { theState.reset(); }

KitState& state() {
  if (!theState) throw RunError("the kit is used before it was attached to a backend");
  return *theState;
}

namespace detail {

Backend& backend() { return *state().backend; }

bool pointerOnScreen() {
  const auto& s = state();
  return s.graphics && s.pointer.handlingOn && s.pointer.visible;
}

void markDisplayChanged() { state().dirty = true; }

void markDrawn() {
  auto& s = state();
  if (s.drawPage == s.shownPage) s.dirty = true;
}

}  // namespace detail

int detectCard() {
  const bool found = detail::backend().hasDisplay();
  if (Recorder* r = recorder(); r && !found) r->cardMissing();
  return found ? 1 : 0;
}

int setMode640x480() {
  auto& s = state();
  if (!s.backend->openDisplay()) return 0;
  if (Recorder* r = recorder()) r->displayOpened();
  s.graphics = true;
  s.videoMode = GraphicsVideoMode;
  for (auto& page : s.pages) page.fill(0);
  s.dac.fill(0);
  s.view = {0, 0, ScreenWidth - 1, ScreenHeight - 1};
  s.drawPage = 0;
  s.shownPage = 0;
  s.showX = 0;
  s.showY = 0;
  s.dirty = true;
  return 1;
}

int readBiosVideoMode() { return state().videoMode; }

void setBiosVideoMode(int mode) {
  auto& s = state();
  if (s.graphics) {
    s.backend->displayEnding();
    s.backend->closeDisplay();
    s.graphics = false;
  }
  s.videoMode = mode;
  s.text.clear();
  s.dirty = true;
}

int setPalette(ByteView palette, int first, int last) {
  if (!validColourRange(palette, first, last)) return 0;
  loadDac(palette.data(), first, last);
  return 1;
}

// Fading out runs k = 256 + step, 256 + 2 step, ... down to a last load of black; fading in runs
// k = step, 2 step, ... up to a last load of the exact palette. A step of 0 is taken as no fade at all.
void fadePalette(ByteView palette, int first, int last, int step) {
  if (!validColourRange(palette, first, last)) return;
  if (step < 0) {
    for (int k = 256 + step; k > 0; k += step) loadScaled(palette, first, last, k);
    loadScaled(palette, first, last, 0);
    return;
  }
  if (step > 0) {
    for (int k = step; k < 256; k += step) loadScaled(palette, first, last, k);
  }
  loadDac(palette.data(), first, last);
}

void setView(int x1, int y1, int x2, int y2) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), ScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), ScreenHeight - 1);
  // A rectangle wholly off the screen leaves nothing to draw on: an empty view.
  if (left > right || top > bottom) {
    state().view = {0, 0, -1, -1};
    return;
  }
  state().view = {left, top, right, bottom};
}

void setDrawPage(int page) {
  if (page == 0 || page == 1) state().drawPage = page;
}

void showPage(int x, int y, int page) {
  if (page != 0 && page != 1) return;
  auto& s = state();
  s.shownPage = page;
  s.showX = std::clamp(x, 0, ScreenWidth - 1);
  s.showY = std::clamp(y, 0, ScreenHeight - 1);
  ++s.stats.framesShown;
  s.dirty = true;
  s.backend->frameShown();
}

void waitRetrace(int count) {
  auto& s = state();
  for (int i = 0; i < count; ++i) {
    s.backend->waitRetrace();
    ++s.stats.retraces;
    if (Recorder* r = recorder()) r->retraceWaited(s.backend->clockTicks());
  }
}

void idle() {
  detail::backend().idle();
  if (Recorder* r = recorder()) r->idled();
}

void printLine(std::string_view line) {
  auto& s = state();
  s.text.writeLine(line);
  if (!s.graphics) detail::markDisplayChanged();
  s.backend->writeLine(line);
}
void printError(std::string_view line) { detail::backend().writeError(line); }
bool keyAvailable() {
  const bool available = detail::backend().keyAvailable();
  if (Recorder* r = recorder()) r->keyChecked(available);
  return available;
}

void readKey() {
  detail::backend().readKey();
  if (Recorder* r = recorder()) r->keyTaken(detail::backend().clockTicks());
}

void flushKeys() {
  detail::backend().flushKeys();
  if (Recorder* r = recorder()) r->keysFlushed();
}
bool consoleInteractive() { return detail::backend().consoleInteractive(); }
void keyWaitSkipped(int pauseMs) {
  if (Recorder* r = recorder()) r->keyWaitSkipped(detail::backend().clockTicks(), pauseMs);
}
void pause(int milliseconds) {
  detail::backend().pauseMs(milliseconds);
  if (Recorder* r = recorder()) r->paused(milliseconds);
}

}  // namespace kit
