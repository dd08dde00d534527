// The sprite catalogue: the tile list, the 250 tile images, the 16 hero frames and the solid flags.
#pragma once

#include <array>

#include "world/data_files.h"
#include "world/data_problem.h"

namespace quillmere {

// What the catalogue's load found usable.
struct CatalogueRead {
  bool tileList = false;                // demo.lis read whole
  std::array<bool, TileCount> tiles{};  // by tile number: its image is in TileBank
  std::array<bool, HeroFrameCount> heroFrames{};
  bool solids = false;  // solids.txt read whole
};

// Fills TileFileNumbers, TileBank, HeroFrames, SolidByFileNumber and SolidFlags, in the game's order, so
// that LoadBuffer's leftovers are the game's too. A tile file number outside 0..313 is found only after
// every sprite file has been loaded. With a collecting sink the load goes on past each problem: the
// tiles only when the tile list was read, every hero frame, the solid list.
CatalogueRead loadSpriteCatalogue(ProblemSink& sink);
// The game's: the first problem is a RunError.
void loadSpriteCatalogue();

}  // namespace quillmere
