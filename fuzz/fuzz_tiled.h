// What the Tiled import harnesses share: the bytes as a map and as a tileset in one form, through the
// importer. A refusal (a ToolError) is how bad input ends; anything else escapes and is a finding.
#pragma once

#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "kit/kit.h"
#include "tools/common/tool_error.h"
#include "tools/data/import.h"

namespace fuzz {

inline void importTiled(std::span<const std::uint8_t> bytes, const char* mapName, const char* tilesetName) {
  using namespace quillmere;
  beginInput();
  for (const char* name : {mapName, tilesetName}) writeDataFile(name, bytes);
  try {
    importMap(kit::hostPath(mapName));
  } catch (const ToolError&) {}
  try {
    importTileset(kit::hostPath(tilesetName));
  } catch (const ToolError&) {}
}

}  // namespace fuzz
