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
  json = worldJson();
  return json.c_str();
}

int main() {
  kit::WebBackend backend;
  for (;;) {
    const RunResult result = runGame(backend, "/data");
    pageRunEnded(endName(result.end), result.status, result.message.c_str());
    pageWaitForPlayAgain();
  }
}
