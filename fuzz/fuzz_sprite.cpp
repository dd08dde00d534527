// Fuzz harness: arbitrary bytes as a sprite file, loaded into a slot and then drawn and hit-tested the
// way the view engine uses a slot, at the screen's edges.
#include <utility>

#include "fuzz_support.h"
#include "kit/kit.h"
#include "world/raw_image.h"
#include "world/world_state.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::writeDataFile("tiles\\0.spr", {data, size});
  auto& w = world();
  fuzz::survive([&] { loadSprite("tiles\\0.spr", w.TileBank[0]); });
  const kit::Block tile = w.TileBank[0];
  const kit::Block hero = w.HeroFrames[0];
  for (auto [x, y] : {std::pair{0, 0}, {-31, -31}, {630, 470}, {304, 224}}) {
    kit::putBlock(kit::ModeReplace, x, y, tile);
    kit::putSprite(kit::ModeReplace, 0, x, y, tile);
    kit::blockHitTest(0, x, y, 304, 224, tile, hero);
    kit::blockHitTest(0, x, y, x + 1, y + 1, tile, tile);
  }
  return 0;
}
