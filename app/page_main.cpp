// The game in a browser page: run after run on the canvas, with the island's data package preloaded under
// /data and the worlds players give written by the page under /worlds. The page shows each end with a "Play
// again" button; window.quillmere.world() reads the world here, and window.quillmere.session() the run so
// far as a replay script (the page's "Save session" button).
#include <emscripten.h>

#include <optional>
#include <string>
#include <utility>

#include "app/page_walk.h"
#include "kit/recorder.h"
#include "platform/web/web_backend.h"
#include "report/game_files.h"
#include "report/run_report.h"
#include "shell/shell.h"

namespace {

EM_JS(void, pageRunEnded, (const char* end, int status, const char* message),
      { Module.page.runEnded(UTF8ToString(end), status, UTF8ToString(message)); });

// Until the player asks for another run; the page resumes the game from a timer, never from the click.
EM_JS(void, pageWaitForPlayAgain, (),
      { Asyncify.handleSleep(function(wakeUp) { Module.page.waitForPlayAgain(wakeUp); }); });

// Until the page knows which world the first run plays: the island, or the world its address names.
EM_JS(void, pageWaitForFirstWorld, (),
      { Asyncify.handleSleep(function(wakeUp) { Module.page.waitForFirstWorld(wakeUp); }); });

constexpr const char* IslandRoot = "/data";

kit::WebBackend* pageBackend = nullptr;
bool playing = false;                  // a run is in progress
std::optional<std::string> askedRoot;  // the world the page asked for, played from the next run on

// The run being played, recorded from its start.
std::string sessionScript;

void appendLine(std::string_view line) { sessionScript.append(line).push_back('\n'); }

}  // namespace

// The run so far as a replay script, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillmereSessionScript() {
  static std::string copy;
  copy = sessionScript;
  return copy.c_str();
}

// Plays the data folder `root` from a new run: the run in progress ends at its next wait (or the wait for
// "Play again" ends), which the page then resumes. Returns whether a run was in progress.
extern "C" EMSCRIPTEN_KEEPALIVE int quillmerePlayWorld(const char* root) {
  askedRoot = root;
  if (playing) pageBackend->endRun();
  return playing ? 1 : 0;
}

// The world as JSON text, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillmereWorldJson() {
  static std::string json;
  json = quillmere::worldJson();
  return json.c_str();
}

// Each run has a session of its own, kept until the next run so that world() shows how the run ended. A
// run ended for another world is followed by that world's at once. A page opened with a walk plays that
// instead, on the world its address names (or the island), unless the viewer would rather play.
int main() {
  kit::WebBackend backend;
  pageBackend = &backend;
  pageWaitForFirstWorld();
  std::string dataRoot = IslandRoot;
  std::string dataHash = quillmere::dataSetHash(dataRoot);
  if (const auto walk = quillmere::pageWalkText()) {
    const std::string walkRoot = askedRoot.value_or(dataRoot);
    quillmere::playWalkOnPage(*walk, walkRoot, quillmere::dataSetHash(walkRoot));
  }
  for (;;) {
    if (askedRoot) {
      dataRoot = *std::exchange(askedRoot, std::nullopt);
      dataHash = quillmere::dataSetHash(dataRoot);
    }
    sessionScript.clear();
    for (const std::string& line : kit::scriptHeader(QUILLMERE_VERSION, kit::recordingDate(), dataHash)) {
      appendLine(line);
    }
    // The clock counts from the backend's start; each run's script counts from its own.
    kit::Recorder runRecorder(appendLine, backend.clockTicks());
    kit::setRecorder(&runRecorder);
    quillmere::Session session(backend, dataRoot);
    playing = true;
    const quillmere::RunResult result = quillmere::runGame(session);
    playing = false;
    runRecorder.ended(quillmere::endName(result.end), result.status);
    kit::setRecorder(nullptr);
    if (askedRoot) continue;
    pageRunEnded(quillmere::endName(result.end), result.status, result.message.c_str());
    pageWaitForPlayAgain();
  }
}
