// The recorder keeps a model of the replay's virtual clock beside the live one. The replay moves its
// clock only at the game's waits: a retrace wait to the next retrace, a pause by its length, an idle to
// the next retrace or the next command, a key wait to the next key; and a reading sees the commands of
// its instant (kit/script_words.h). So a change a reading saw is written at the instant of the replay's
// same reading: the retrace a retrace wait ended on, or, after an idle, the first instant of the live
// reading's retrace that no earlier reading of the replay sees. Retraces the live clock missed do not
// move the model: they are noted in the script, and the replay plays on in step.
#include "kit/recorder.h"

#include <algorithm>
#include <ctime>

#include "kit/script_words.h"

namespace kit {

namespace {

Recorder* theRecorder = nullptr;

std::int64_t retraceStart(std::int64_t retrace) { return retrace * TicksPerRetrace; }
std::int64_t nextRetrace(std::int64_t ticks) { return retraceStart(ticks / TicksPerRetrace + 1); }
// The last whole millisecond before a moment.
std::int64_t instantBefore(std::int64_t ticks) { return (ticks - 1) / TicksPerMs * TicksPerMs; }

}  // namespace

void setRecorder(Recorder* recorder) { theRecorder = recorder; }
Recorder* recorder() { return theRecorder; }

std::vector<std::string> scriptHeader(std::string_view version, std::string_view date,
                                      std::string_view dataHash) {
  return {"# A recorded Quillmere session: quillmere-replay --script plays it again.",
          std::string(HeaderVersion).append(version), std::string(HeaderDate).append(date),
          std::string(HeaderData).append(dataHash)};
}

std::string recordingDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

namespace {

std::optional<std::string> headerField(std::string_view script, std::string_view field) {
  if (script.starts_with(ByteOrderMark)) script.remove_prefix(ByteOrderMark.size());
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with('#')) return std::nullopt;  // the header ends at the first command or blank
    if (line.starts_with(field)) return std::string(line.substr(field.size()));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> headerDataHash(std::string_view script) { return headerField(script, HeaderData); }
std::optional<std::string> headerVersion(std::string_view script) {
  return headerField(script, HeaderVersion);
}

void Recorder::comment(std::string_view text) { line("# " + std::string(text)); }

void Recorder::ended(std::string_view end, int status) {
  comment("the session ended: " + std::string(end) + ", status " + std::to_string(status));
}

// The replay's retrace that a live moment corresponds to.
std::int64_t Recorder::periodOf(std::int64_t liveTicks) const {
  return std::max(liveTicks / TicksPerRetrace - missed_, now_ / TicksPerRetrace);
}

// The instant within the live moment's retrace, from `from` on, at the live moment when `atLive` and
// there is room for it, else the first; a retrace with no room left gives the first of the next.
std::int64_t Recorder::instantIn(std::int64_t liveTicks, std::int64_t from, bool atLive) const {
  const std::int64_t period = periodOf(liveTicks);
  const std::int64_t first = std::max({instantOf(retraceStart(period)), from, written_});
  const std::int64_t last = instantBefore(retraceStart(period + 1));
  if (!atLive || first >= last) return first;
  return std::clamp(instantOf(liveTicks - missed_ * TicksPerRetrace), first, last);
}

// A time that ends on a retrace's instant is written in retraces, any other in milliseconds.
void Recorder::at(std::int64_t instant) {
  if (instant <= written_) return;
  const std::int64_t retraces = instant / TicksPerRetrace - written_ / TicksPerRetrace;
  if (retraces <= ScriptRetracesLimit && retracesOn(written_, retraces) == instant) {
    line("retraces " + std::to_string(retraces));
  } else {
    for (std::int64_t ms = (instant - written_) / TicksPerMs; ms > 0; ms -= ScriptWaitLimitMs) {
      line("wait " + std::to_string(std::min<std::int64_t>(ms, ScriptWaitLimitMs)));
    }
  }
  written_ = instant;
}

void Recorder::retraceWaited(std::int64_t clockTicks) {
  const std::int64_t liveTicks = clockTicks - origin_;
  // An idle no reading followed ends, in the replay, at the next retrace.
  if (since_ == Since::Idle) now_ = nextRetrace(now_);
  now_ = nextRetrace(now_);
  since_ = Since::Exact;
  const std::int64_t replayRetrace = now_ / TicksPerRetrace;
  const std::int64_t ahead = liveTicks / TicksPerRetrace - replayRetrace - missed_;
  if (ahead <= 0) return;
  missed_ += ahead;
  comment("the live game missed " + std::to_string(ahead) + (ahead == 1 ? " retrace" : " retraces") +
          " here: it is at retrace " + std::to_string(liveTicks / TicksPerRetrace) + ", the replay at " +
          std::to_string(replayRetrace));
}

void Recorder::idled() { since_ = Since::Idle; }

void Recorder::cardMissing() {
  comment("no supported display adapter was found: quillmere-replay --no-card plays this session");
}

void Recorder::mouseMissing() {
  comment("no mouse was found: quillmere-replay --no-mouse plays this session");
}

void Recorder::displayOpened() {
  if (!displayOpened_) return;
  const auto call = std::move(displayOpened_);
  displayOpened_ = nullptr;
  call();
}

void Recorder::keyWaitSkipped(std::int64_t clockTicks, int pauseMs) {
  comment("the console is not interactive: the game did not wait for the key below");
  paused(pauseMs);
  keysFlushed();
  keyTaken(clockTicks);
}

void Recorder::paused(int milliseconds) {
  if (since_ == Since::Idle) now_ = nextRetrace(now_);
  now_ += std::max(milliseconds, 0) * TicksPerMs;
  since_ = Since::Exact;
}

void Recorder::pointerRead(std::int64_t clockTicks, int x, int y, int buttons, bool moved) {
  const std::int64_t liveTicks = clockTicks - origin_;
  const std::int64_t livePeriod = periodOf(liveTicks);
  const bool firstOfRetrace = livePeriod > lastLivePeriod_;
  lastLivePeriod_ = livePeriod;
  const bool changed = moved || buttons != buttons_;
  const bool idled = since_ == Since::Idle;
  since_ = Since::Nothing;
  if (idled) {
    if (changed || (livePeriod == now_ / TicksPerRetrace && lastRead_ < now_)) {
      // The replay's idle ends at the instant written here. The first reading of a retrace goes to the
      // retrace's own instant: the live game made no reading in that retrace before it, so the replay
      // must not either. A reading that saw nothing new but is the first since the clock last moved
      // gets a command that changes nothing, so that the replay makes it too.
      now_ = instantIn(liveTicks, instantOf(now_) + TicksPerMs, !firstOfRetrace);
      if (now_ / TicksPerRetrace > livePeriod) comment("the change below is seen a retrace late");
      if (!changed) {
        at(now_);
        moveTo(x, y);
        lastRead_ = now_;
        return;
      }
    } else {
      // The retraces the live idles passed, the replay's idles pass too, reading at each.
      now_ = std::max(now_, retraceStart(livePeriod));
    }
  }
  if (!changed) {
    lastRead_ = now_;
    return;
  }
  const std::int64_t instant = instantOf(now_);
  if (lastRead_ >= 0 && instant == instantOf(lastRead_) && lastRead_ < now_) {
    comment("the change below is seen one reading early");
  }
  at(instant);
  if (moved) moveTo(x, y);
  for (const ButtonName& button : ButtonNames) {
    if (((buttons ^ buttons_) & button.bit) == 0) continue;
    line(((buttons & button.bit) ? "down " : "up ") + std::string(button.name));
  }
  buttons_ = buttons;
  lastRead_ = now_;
}

// After the first move, each is written by how far it goes: a hand's motion is a run of small, alike
// steps, which a shared walk's compression packs far better than places.
void Recorder::moveTo(int x, int y) {
  if (lastMove_) {
    line("by " + std::to_string(x - lastMove_->first) + " " + std::to_string(y - lastMove_->second));
  } else {
    line("move " + std::to_string(x) + " " + std::to_string(y));
  }
  lastMove_ = {x, y};
}

void Recorder::keyChecked(bool available) {
  if (!available) {
    lastKeyTest_ = now_;
    return;
  }
  if (keysSeen_ > 0) return;
  // The replay tests at now_ without moving its clock: the key is due at its instant.
  at(instantOf(now_));
  line("key");
  keysSeen_ = 1;
}

void Recorder::keyTaken(std::int64_t clockTicks) {
  const std::int64_t liveTicks = clockTicks - origin_;
  if (keysSeen_ > 0) {
    --keysSeen_;
    return;
  }
  // The replay's key wait runs its clock on to the key, unless it is due at once.
  const std::int64_t untested = lastKeyTest_ < 0 ? 0 : instantOf(lastKeyTest_) + TicksPerMs;
  const std::int64_t instant = instantIn(liveTicks, std::max(instantOf(now_), untested), true);
  at(instant);
  line("key");
  now_ = std::max(now_, instant);
  since_ = Since::Exact;
}

}  // namespace kit
