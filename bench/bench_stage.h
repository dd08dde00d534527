// The stage every in-process benchmark runs on: the kit over a backend that does nothing, the demo's
// palette and sprites loaded, and a dense view (every cell of every layer holds a tile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "kit/quiet_backend.h"

namespace bench {

// The data directory: $QUILLMERE_DATA, or the build's generated demo data.
std::filesystem::path dataDir();

// Attaches the kit, enters the graphics mode with the demo palette, loads the sprite catalogue and the
// demo map, then fills every cell of the view around the start position. Done once; later calls return.
void setUpStage();

// Tile numbers the demo map places on a layer (tile 0 included on layer 0 only).
const std::vector<int>& layerTiles(int layer);

// Bytes the view's tile and hero puts store on the page in one drawView with the offsets in WorldState,
// the layers hidden left out.
std::int64_t viewPutBytes();

// A PixelBlock's pixels, after its 4-byte header.
std::span<const std::uint8_t> blockPixels(std::span<const std::uint8_t> block);

}  // namespace bench
