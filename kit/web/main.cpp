// The game in a browser page: run after run on the canvas, with the data package preloaded under /data.
// The page shows each end with a "Play again" button; window.quillmere.world() reads the world here.
#include <emscripten.h>

#include <string>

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

}  // namespace

// The world as JSON text, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillmereWorldJson() {
  static std::string json;
  json = quillmere::worldJson();
  return json.c_str();
}

// Each run has a session of its own, kept until the next run so that world() shows how the run ended.
int main() {
  kit::WebBackend backend;
  for (;;) {
    quillmere::Session session(backend, "/data");
    const quillmere::RunResult result = quillmere::runGame(session);
    pageRunEnded(quillmere::endName(result.end), result.status, result.message.c_str());
    pageWaitForPlayAgain();
  }
}
