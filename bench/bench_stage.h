// The stage every in-process benchmark runs on: the kit over a backend that does nothing, the demo's
// palette and sprites loaded, and a dense view (every cell of every layer holds a tile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "kit/backend.h"

namespace bench {

// A display that shows nothing, a clock that never waits and no input: only the kit's own work is timed.
class QuietBackend : public kit::Backend {
public:
  bool hasDisplay() override { return true; }
  bool openDisplay() override { return true; }
  void closeDisplay() override {}
  void displayEnding() override {}
  void frameShown() override {}
  bool hasMouse() override { return true; }
  void pumpInput() override {}
  void waitRetrace() override {}
  void idle() override {}
  void pauseMs(int) override {}
  void writeLine(std::string_view) override {}
  void writeError(std::string_view) override {}
  bool keyAvailable() override { return true; }
  void readKey() override {}
  void flushKeys() override {}
  bool consoleInteractive() override { return false; }
};

// The data directory: $QUILLMERE_DATA, or the build's generated demo data.
std::filesystem::path dataDir();

// Attaches the kit, enters the graphics mode with the demo palette, loads the sprite catalogue and the
// demo map, then fills every cell of the view around the start position. Done once; later calls return.
void setUpStage();

// Tile numbers the demo map places on a layer (tile 0 included on layer 0 only).
const std::vector<int>& layerTiles(int layer);

// Bytes the view's tile and hero puts store on the page in one drawView with the offsets in WorldState.
std::int64_t viewPutBytes();

// A PixelBlock's pixels, after its 4-byte header.
std::span<const std::uint8_t> blockPixels(std::span<const std::uint8_t> block);

}  // namespace bench
