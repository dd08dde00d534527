// The headless backend: script commands take effect at their script times on a virtual clock that moves
// only when the program waits, so every run of a script sees the same input at the same moments. The
// commands of an instant are applied before any reading of that instant (kit/script_words.h).
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <iterator>

#include "kit/script_words.h"

namespace kit {

HeadlessBackend::HeadlessBackend(const std::vector<ScriptCommand>& script, Options options)
    : options_(options) {
  for (const ScriptCommand& command : script) take(command);
  finish();
}

HeadlessBackend::HeadlessBackend(std::string_view scriptText, Options options) : options_(options) {
  // A first reading only counts the mouse commands, so that their list is made once at its size.
  std::size_t mouseCommands = 0;
  forEachCommand(scriptText, [&](const ScriptCommand& command) {
    mouseCommands += command.kind != CommandKind::Wait && command.kind != CommandKind::Key;
  });
  events_.reserve(mouseCommands);
  forEachCommand(scriptText, [this](const ScriptCommand& command) { take(command); });
  finish();
}

void HeadlessBackend::take(const ScriptCommand& command) {
  if (command.kind == CommandKind::Wait) {
    scriptTime_ += command.ms * TicksPerMs;
  } else if (command.kind != CommandKind::Key) {
    events_.push_back({scriptTime_, command});
  } else if (!keys_.empty() && keys_.back().time == scriptTime_) {
    ++keys_.back().total;
  } else {
    keys_.push_back({scriptTime_, keys_.empty() ? 1 : keys_.back().total + 1});
  }
}

void HeadlessBackend::finish() {
  // A limit past the largest is no limit the clock could reach; held there, it can never overflow.
  options_.maxVirtualMs = std::clamp(options_.maxVirtualMs, std::int64_t{0}, MaxVirtualMsLimit);
  keys_.shrink_to_fit();
  deadline_ = scriptTime_ + ScriptGraceMs * TicksPerMs;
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
  for (; nextMouseEvent_ < events_.size() && events_[nextMouseEvent_].time <= instantOf(now_);
       ++nextMouseEvent_) {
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
  const std::int64_t now = instantOf(now_);
  const auto mouse =
      std::upper_bound(events_.begin(), events_.end(), now,
                       [](std::int64_t time, const Event& event) { return time < event.time; });
  const auto key =
      std::upper_bound(keys_.begin(), keys_.end(), now,
                       [](std::int64_t time, const KeyArrival& keys) { return time < keys.time; });
  return std::min(mouse == events_.end() ? deadline_ : mouse->time,
                  key == keys_.end() ? deadline_ : key->time);
}

void HeadlessBackend::waitRetrace() { advanceTo((now_ / TicksPerRetrace + 1) * TicksPerRetrace); }

void HeadlessBackend::idle() {
  advanceTo(std::min((now_ / TicksPerRetrace + 1) * TicksPerRetrace, nextEventTime()));
}

void HeadlessBackend::pauseMs(int milliseconds) { advanceTo(now_ + std::max(milliseconds, 0) * TicksPerMs); }

void HeadlessBackend::writeLine(std::string_view line) {
  console_ += line;
  console_ += '\n';
}

void HeadlessBackend::writeError(std::string_view line) {
  errors_ += line;
  errors_ += '\n';
}

std::int64_t HeadlessBackend::keysDue() const {
  const auto later =
      std::upper_bound(keys_.begin(), keys_.end(), instantOf(now_),
                       [](std::int64_t time, const KeyArrival& keys) { return time < keys.time; });
  return later == keys_.begin() ? 0 : std::prev(later)->total;
}

bool HeadlessBackend::keyAvailable() { return keysDue() > keysTaken_; }

void HeadlessBackend::readKey() {
  while (!keyAvailable()) advanceTo(nextEventTime());
  ++keysTaken_;
}

void HeadlessBackend::flushKeys() { keysTaken_ = keysDue(); }

}  // namespace kit
