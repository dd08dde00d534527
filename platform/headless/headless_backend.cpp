// The headless backend: script commands take effect at their script times on a virtual clock that moves
// only when the program waits, so every run of a script sees the same input at the same moments. The
// commands of an instant are applied before any reading of that instant (kit/script_words.h).
#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "kit/script_words.h"

namespace kit {

HeadlessBackend::HeadlessBackend(const std::vector<ScriptCommand>& script, Options options)
    : options_(options) {
  std::int64_t scriptTime = 0;
  for (const ScriptCommand& command : script) {
    if (command.kind == CommandKind::Wait) {
      scriptTime += command.ms * TicksPerMs;
      continue;
    }
    events_.push_back({scriptTime, command});
    if (command.kind == CommandKind::Key) keyTimes_.push_back(scriptTime);
  }
  deadline_ = scriptTime + ScriptGraceMs * TicksPerMs;
}

bool HeadlessBackend::openDisplay() {
  lastKept_ = false;
  return true;
}

void HeadlessBackend::displayEnding() {
  // Pointer handling stops first, with the pointer still on screen; the mode change that follows must
  // not overwrite that picture.
  if (lastKept_) return;
  if (retraceHook_) retraceHook_(now_ / TicksPerRetrace);
  keepLastNow();
}

void HeadlessBackend::keepLastNow() {
  composeDisplay(*last_);
  lastKept_ = true;
}

void HeadlessBackend::pumpInput() {
  // Every command due is handed over before the reading, one change at a time as a mouse reports
  // them: the kit's press latch makes a down and up of one instant a click.
  for (; nextMouseEvent_ < events_.size() && events_[nextMouseEvent_].time <= instantOf(now_); ++nextMouseEvent_) {
    const ScriptCommand& command = events_[nextMouseEvent_].command;
    if (command.kind == CommandKind::Move) pointerMoveTo(command.x, command.y);
    if (command.kind == CommandKind::Down) buttons_ |= command.button;
    if (command.kind == CommandKind::Up) buttons_ &= ~command.button;
    if (command.kind == CommandKind::Down || command.kind == CommandKind::Up) pointerButtons(buttons_);
  }
}

void HeadlessBackend::advanceTo(std::int64_t time) {
  if (now_ >= deadline_) throw ScriptEnded{};
  const std::int64_t limit = options_.maxVirtualMs * TicksPerMs;
  if (limit > 0 && time > limit) {
    now_ = std::max(now_, limit);
    throw VirtualTimeLimit{};
  }
  if (advanceHook_) advanceHook_(now_, std::max(now_, time));
  if (time / TicksPerRetrace > now_ / TicksPerRetrace && retraceHook_) retraceHook_(now_ / TicksPerRetrace);
  now_ = std::max(now_, time);
}

std::int64_t HeadlessBackend::lastTick() const {
  return options_.maxVirtualMs > 0 ? std::min(deadline_, options_.maxVirtualMs * TicksPerMs) : deadline_;
}

std::int64_t HeadlessBackend::nextEventTime() const {
  const auto later = std::upper_bound(events_.begin(), events_.end(), instantOf(now_),
                                      [](std::int64_t now, const Event& event) { return now < event.time; });
  return later == events_.end() ? deadline_ : later->time;
}

void HeadlessBackend::waitRetrace() { advanceTo((now_ / TicksPerRetrace + 1) * TicksPerRetrace); }

void HeadlessBackend::idle() {
  advanceTo(std::min((now_ / TicksPerRetrace + 1) * TicksPerRetrace, nextEventTime()));
}

void HeadlessBackend::pauseMs(int milliseconds) {
  advanceTo(now_ + std::max(milliseconds, 0) * TicksPerMs);
}

void HeadlessBackend::writeLine(std::string_view line) {
  console_ += line;
  console_ += '\n';
}

void HeadlessBackend::writeError(std::string_view line) {
  errors_ += line;
  errors_ += '\n';
}

int HeadlessBackend::keysDue() const {
  return static_cast<int>(std::upper_bound(keyTimes_.begin(), keyTimes_.end(), instantOf(now_)) -
                          keyTimes_.begin());
}

bool HeadlessBackend::keyAvailable() { return keysDue() > keysTaken_; }

void HeadlessBackend::readKey() {
  while (!keyAvailable()) advanceTo(nextEventTime());
  ++keysTaken_;
}

void HeadlessBackend::flushKeys() { keysTaken_ = keysDue(); }

}  // namespace kit
