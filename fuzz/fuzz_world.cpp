// The whole-game harnesses' test world and their check of how a run ended.
#include "fuzz_world.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/kit_state.h"
#include "tests/support/test_world.h"

using namespace quillmere;

namespace fuzz {

namespace {

// Supplies whole-game runs with one small world on disk and judges how each run ended. A caller
// starts a session over the directory, lets the game finish, then hands its result and the
// captured error text to the check, which aborts the process on any breach.
testworld::TempDir writtenWorld() {
  using namespace testworld;
  TestWorld world;
  world.set(HeroStartColumn - 1, HeroStartRow, 1, Wall);
  world.set(HeroStartColumn, HeroStartRow + 1, 1, Rock);
  world.set(HeroStartColumn - 3, HeroStartRow - 1, 2, Canopy);
  world.set(HeroStartColumn + 3, HeroStartRow + 2, 3, Roof);
  return world.write();
}

[[noreturn]] void wrongEnd(const std::string& what) {
  std::fprintf(stderr, "the run ended wrongly: %s\n", what.c_str());
  std::abort();
}

}  // namespace

const std::filesystem::path& testWorldDir() {
  // Initialised on the first call alone, so later inputs reuse the directory and the returned
  // reference stays valid until static destruction.
  static const testworld::TempDir world = writtenWorld();
  return world.path();
}

void checkEnd(const RunResult& result, std::string_view errorText) {
  // The kit's state is global, so check it before another run changes the mode or pointer.
  const kit::KitState& kit = kit::state();
  if (kit.videoMode != kit::TextVideoMode || kit.pointer.handlingOn) wrongEnd("the machine was not restored");
  const bool orderly = result.end == RunEnd::Gesture || result.end == RunEnd::Options;
  if (orderly && (result.status != 0 || !errorText.empty())) wrongEnd("an orderly end with an error");
  if (result.end == RunEnd::Error) {
    if (result.status != 1 || !result.message.starts_with("quillmere: ")) wrongEnd("error " + result.message);
    // The exact comparison also rejects a repeated or additional error line.
    if (errorText != result.message + "\n")
      wrongEnd(result.message + " but the error line was " + std::string(errorText));
  }
  if (!orderly && result.end != RunEnd::Error) wrongEnd("the checks failed");
}

}  // namespace fuzz
