// Fuzz harness: arbitrary bytes as the map file.
#include "fuzz_support.h"
#include "world/map_file.h"
#include "world/world_state.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::writeDataFile(MapFileName, {data, size});
  fuzz::survive([] { loadMap(MapFileName); });
  return 0;
}
