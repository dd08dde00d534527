// The game in a browser page: run after run on the canvas, with the data package preloaded under /data,
// each run recorded as a replay script. The page shows each end with a "Play again" button;
// window.quillmere.world() and the Save session button read the world and the script here.
#include <emscripten.h>

#include <string>
#include <string_view>

#include "kit/data_hash.h"
#include "kit/recorder.h"
#include "kit/web/web_backend.h"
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

// The run so far as a replay script, for the page's Save session button.
std::string sessionScript;

void addScriptLine(std::string_view line) {
  sessionScript += line;
  sessionScript += '\n';
}

}  // namespace

// The world as JSON text, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillmereWorldJson() {
  static std::string json;
  json = quillmere::worldJson();
  return json.c_str();
}

// The session recorded so far, valid until the game runs again.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillmereSessionScript() { return sessionScript.c_str(); }

// Each run has a session and a recording of its own, kept until the next run so that world() shows
// how the run ended and the session can still be saved.
int main() {
  kit::WebBackend backend;
  const std::string dataHash = kit::dataSetHash(DataRoot);
  for (;;) {
    sessionScript.clear();
    for (const std::string& line : kit::scriptHeader(QUILLMERE_VERSION, kit::recordingDate(), dataHash)) {
      addScriptLine(line);
    }
    kit::Recorder recorder(addScriptLine);
    kit::setRecorder(&recorder);
    quillmere::Session session(backend, DataRoot);
    const quillmere::RunResult result = quillmere::runGame(session);
    kit::setRecorder(nullptr);
    const std::string end = quillmere::endName(result.end);
    recorder.comment("the session ended: " + end + ", status " + std::to_string(result.status));
    pageRunEnded(end.c_str(), result.status, result.message.c_str());
    pageWaitForPlayAgain();
  }
}
