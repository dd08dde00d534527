// Fuzz harness: arbitrary bytes as a replay script. What the parser refuses must be refused with the
// number of a line the text has; what it accepts is played, for at most a virtual second, on the test
// world, where no script may end the game other than through the gesture or Options.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz_world.h"
#include "platform/headless/script.h"

using namespace quillmere;

namespace {

constexpr std::int64_t PlayLimitMs = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<kit::ScriptCommand> script;
  try {
    script = kit::parseScript(text);
  } catch (const kit::ScriptError& error) {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (error.line() < 1 || error.line() > lines) {
      std::fprintf(stderr, "%s: but the script has %ld lines\n", error.what(), static_cast<long>(lines));
      std::abort();
    }
    return 0;
  }
  fuzz::BriefBackend backend(script, PlayLimitMs);
  Session runSession(backend, fuzz::testWorldDir());
  try {
    const RunResult result = runGame(runSession);
    fuzz::checkEnd(result, backend.errorText());
    if (result.end == RunEnd::Error) {
      std::fprintf(stderr, "a script ended the game on clean data: %s\n", result.message.c_str());
      std::abort();
    }
  } catch (const kit::ScriptEnded&) {}
  return 0;
}
