// The page's side of a walk: the script checked and played through the kit's playback, paced by the
// page's clock, drawn on the canvas, with the controls of walk.js calling in while the run sleeps.
#include "app/page_walk.h"

#include <emscripten.h>

#include <array>
#include <memory>
#include <optional>

#include "app/play_walk.h"
#include "kit/kit_state.h"
#include "kit/recorder.h"

namespace quillmere {

namespace {

// How long the page's walk is once read (-1 for none), and a copy of it into the game's memory.
EM_JS(int, walkTextLength, (),
      { return Asyncify.handleSleep(function(wakeUp) { Module.walk.whenRead(wakeUp); }); });
EM_JS(void, walkTextCopy, (char* out, int size), { stringToUTF8(Module.walk.take(), out, size); });

// Says why the walk cannot be played as it is, and waits for the viewer: 1 to play it anyway (offered
// only when canPlay), 0 to play the game instead.
EM_JS(int, walkAsk, (const char* line, int canPlay), {
  return Asyncify.handleSleep(function(wakeUp) { Module.walk.ask(UTF8ToString(line), canPlay, wakeUp); });
});

EM_JS(void, walkStarted, (double endMs), { Module.walk.started(endMs); });
EM_JS(double, walkNow, (), { return Module.page.now(); });
// Gives the processor to the browser for up to ms, or until a control comes.
EM_JS(void, walkSleep, (double ms),
      { Asyncify.handleSleep(function(wakeUp) { Module.walk.sleep(ms, wakeUp); }); });
EM_JS(void, walkPresent, (const void* rgba), { Module.page.present(rgba); });
EM_JS(void, walkEnded, (const char* end, int status, const char* message),
      { Module.walk.ended(UTF8ToString(end), status, UTF8ToString(message)); });

using Picture = kit::DisplayImage;
std::unique_ptr<Picture> picture = std::make_unique<Picture>();
std::optional<kit::Playback> playback;

// ARGB words (the headless backend's last image) as the canvas's R, G, B, A bytes.
void presentArgb(const Picture& argb) {
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t p = argb[i];
    (*picture)[i] = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16 | 0xFF000000u;
  }
  walkPresent(picture->data());
}

// What stops the walk from playing as it is on this page, or nothing.
std::string problemOf(const std::string& text, const std::string& dataHash, bool& canPlay) {
  canPlay = false;
  try {
    kit::parseScript(text);
  } catch (const kit::ScriptError& error) {
    return std::string("This walk cannot be played: ") + kit::printable(error.what()) + ".";
  }
  if (const auto version = kit::headerVersion(text); version && *version != QUILLMERE_VERSION) {
    return "This walk was recorded by Quillmere " + kit::printable(*version) + "; this page is Quillmere " +
           QUILLMERE_VERSION + " and cannot play it.";
  }
  if (const auto hash = kit::headerDataHash(text); hash && *hash != dataHash) {
    canPlay = true;
    return "This walk was recorded on another world (" + kit::printable(*hash) + "); this page has " +
           dataHash + ", so what it shows may differ from what was played.";
  }
  return "";
}

}  // namespace

std::optional<std::string> pageWalkText() {
  const int length = walkTextLength();
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  walkTextCopy(text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void playWalkOnPage(const std::string& text, const std::filesystem::path& dataRoot,
                    const std::string& dataHash) {
  bool canPlay = false;
  const std::string problem = problemOf(text, dataHash, canPlay);
  if (!problem.empty() && walkAsk(problem.c_str(), canPlay ? 1 : 0) == 0) return;
  const std::vector<kit::ScriptCommand> script = kit::parseScript(text);
  playback.emplace(kit::Playback::Platform{
      .nowMs = walkNow,
      .sleep = walkSleep,
      .show =
          [](std::int64_t retrace) {
            if (!kit::state().graphics) kit::blinkTextCursor(retrace);
            composeWalkPicture(*picture, kit::PixelOrder::RgbaBytes);
            walkPresent(picture->data());
          },
  });
  walkStarted(static_cast<double>(walkLastTick(script)) / kit::TicksPerMs);
  playWalk(script, dataRoot, *playback, [](const kit::HeadlessBackend& backend, const WalkEnd& end) {
    presentArgb(backend.lastImage());
    walkEnded(end.end.c_str(), end.status, end.message.c_str());
  });
}

}  // namespace quillmere

// The walk's controls (walk.js): 1 pause or resume, 2 one retrace on, 3 speed (value), 4 seek (value: ms).
extern "C" EMSCRIPTEN_KEEPALIVE void quillmereWalkControl(int control, double value) {
  auto& playback = quillmere::playback;
  if (!playback) return;
  switch (control) {
    case 1:
      playback->togglePause();
      break;
    case 2:
      playback->step();
      break;
    case 3:
      playback->setSpeed(value);
      break;
    case 4:
      playback->seek(value);
      break;
    default:
      break;
  }
}

// The walk as its controls show it: paused (0 or 1), speed, the time bar's place in ms, the retrace
// whose picture is shown, seeking (0 or 1). Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const double* quillmereWalkState() {
  static std::array<double, 5> state{};
  auto& playback = quillmere::playback;
  if (!playback) return nullptr;
  state = {playback->paused() ? 1.0 : 0.0, playback->speed(), playback->positionMs(),
           static_cast<double>(playback->shownRetrace()), playback->seeking() ? 1.0 : 0.0};
  return state.data();
}
