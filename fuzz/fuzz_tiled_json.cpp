// Fuzz harness: arbitrary bytes as a Tiled map and as a tileset in the JSON forms (.tmj, .tsj), through the
// importer.
#include "fuzz_tiled.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::importTiled({data, size}, "fuzzed.tmj", "fuzzed.tsj");
  return 0;
}
