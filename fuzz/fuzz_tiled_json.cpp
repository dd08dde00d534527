// Fuzz harness: arbitrary bytes as a Tiled map and as a tileset in the JSON forms (.tmj, .tsj), through the
// importer. A refusal (a ToolError) is how bad input ends; anything else escapes and is a finding.
#include "fuzz_support.h"
#include "kit/kit.h"
#include "tools/data/import.h"
#include "tools/data/tool_error.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  for (const char* name : {"fuzzed.tmj", "fuzzed.tsj"}) fuzz::writeDataFile(name, {data, size});
  try {
    importMap(kit::hostPath("fuzzed.tmj"));
  } catch (const ToolError&) {
  }
  try {
    importTileset(kit::hostPath("fuzzed.tsj"));
  } catch (const ToolError&) {
  }
  return 0;
}
