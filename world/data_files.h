// The data files: every name the game opens, how numbered names are made, and the fixed sizes of the
// formats. The game, the data maker, the data tool, the replay and the tests all take them from here.
#pragma once

#include <string>

#include "kit/kit.h"

namespace quillmere {

// Names as the game spells them, relative to the data root; kit::hostRelative gives the host path.
inline constexpr const char* PaletteFileName = "newpal2.pal";
inline constexpr const char* FontFileName = "highseas.fon";
inline constexpr const char* TileListFileName = "demo.lis";
inline constexpr const char* SolidListFileName = "solids.txt";
inline constexpr const char* MapFileName = "demo.map";
inline constexpr const char* StatPictureFileName = "stat2.pcx";
inline constexpr const char* TileFolder = "tiles";  // the folders of the numbered sprite files
inline constexpr const char* HeroFolder = "char";

// "tiles\7.spr" for tile file number 7 ("tiles\-3.spr" for -3).
std::string tileFileName(int tileFileNumber);
// "char\wizard1.spr" .. "char\wizard16.spr" for frames 1..16.
std::string heroFrameFileName(int frame);
// "mouse7.mos" for cursor 7 ("mouse-1.mos" for -1).
std::string cursorFileName(int cursorId);

// The tile list and the tiles.
inline constexpr int TileCount = 250;      // demo.lis: one tile file number for each tile number 0..249
inline constexpr int TileFileCount = 314;  // solids.txt: one flag for each tile file number 0..313
inline constexpr int LastTileFileNumber = TileFileCount - 1;
inline constexpr int TileSide = 32;        // a tile, a hero frame and a map cell on screen are 32 x 32 pixels
inline constexpr int HeroFrameCount = 16;  // four frames for each of four facings
inline constexpr int CursorCount = 24;     // a cursor for each pointer zone: mouse1.mos .. mouse24.mos

// The map: width, height, then layer by layer, row by row, a tile number for each cell.
inline constexpr int MapSize = 96;  // the world is 96 x 96 cells
inline constexpr int MapLayers = 4;

// Sprite files: marker byte, two ignored words (load segment and offset), the payloadLength word, then
// the payload, a PixelBlock (word width - 1, word height - 1, then the pixels).
inline constexpr int RawHeaderBytes = 7;
inline constexpr int PayloadLengthOffset = 5;
inline constexpr int BlockHeaderBytes = 4;

// The binary files the kit takes whole, and the cursor's values.
using kit::CursorBytes;   // 386: hot spot x, y, then 24 rows of 16 pixels
using kit::FontBytes;     // 4098: glyph width, glyph height, 256 glyphs x 16 row bytes
using kit::PaletteBytes;  // 768: 256 colours x 6-bit red, green, blue

}  // namespace quillmere
