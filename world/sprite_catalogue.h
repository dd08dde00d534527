// The sprite catalogue: the tile list, the 250 tile images, the 16 hero frames and the solid flags.
#pragma once

#include <string>

namespace quillmere {

inline constexpr const char* TileListFileName = "demo.lis";
inline constexpr const char* SolidListFileName = "solids.txt";

// "tiles\7.spr" for tile file number 7 ("tiles\-3.spr" for -3).
std::string tileFileName(int tileFileNumber);
// "char\wizard1.spr" .. "char\wizard16.spr" for frames 1..16.
std::string heroFrameFileName(int frame);

// Fills TileFileNumbers, TileBank, HeroFrames, SolidByFileNumber and SolidFlags. Any failure is a
// RunError; a tile file number outside 0..313 fails only after every sprite file has been loaded.
void loadSpriteCatalogue();

}  // namespace quillmere
