// The game in a browser page: run after run on the canvas, with the data package preloaded under /data.
// The page shows each end with a "Play again" button; window.quillmere.world() reads the world here, and
// window.quillmere.session() the run so far as a replay script (the page's "Save session" button).
#include <emscripten.h>

#include <string>

#include "app/page_walk.h"
#include "kit/data_hash.h"
#include "kit/recorder.h"
#include "platform/web/web_backend.h"
#include "report/run_report.h"
#include "shell/shell.h"

namespace {

EM_JS(void, pageRunEnded, (const char* end, int status, const char* message), {
  Module.page.runEnded(UTF8ToString(end), status, UTF8ToString(message));
});

// Until the player asks for another run; the page resumes the game from a timer, never from the click.
EM_JS(void, pageWaitForPlayAgain, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.page.waitForPlayAgain(wakeUp); });
});

constexpr const char* DataRoot = "/data";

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

// The world as JSON text, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillmereWorldJson() {
  static std::string json;
  json = quillmere::worldJson();
  return json.c_str();
}

// Each run has a session of its own, kept until the next run so that world() shows how the run ended. A
// page opened with a walk plays that instead, unless the viewer would rather play.
int main() {
  kit::WebBackend backend;
  const std::string dataHash = kit::dataSetHash(DataRoot);
  if (const auto walk = quillmere::pageWalkText()) quillmere::playWalkOnPage(*walk, DataRoot, dataHash);
  for (;;) {
    sessionScript.clear();
    for (const std::string& line : kit::scriptHeader(QUILLMERE_VERSION, kit::recordingDate(), dataHash)) {
      appendLine(line);
    }
    // The clock counts from the backend's start; each run's script counts from its own.
    kit::Recorder runRecorder(appendLine, backend.clockTicks());
    kit::setRecorder(&runRecorder);
    quillmere::Session session(backend, DataRoot);
    const quillmere::RunResult result = quillmere::runGame(session);
    runRecorder.ended(quillmere::endName(result.end), result.status);
    kit::setRecorder(nullptr);
    pageRunEnded(quillmere::endName(result.end), result.status, result.message.c_str());
    pageWaitForPlayAgain();
  }
}
