// What export writes and import reads back: the names, sizes and notes of the exchanged files, in one
// place so that the two sides agree.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"
#include "world/data_files.h"

namespace quillmere::exchange {

inline constexpr int AtlasColumns = 10;  // tiles.png: 10 x 25 tile numbers
inline constexpr int SwatchSide = 16;    // newpal2.png: 16 x 16 squares of 16 pixels
inline constexpr int HeroSheetColumns = 4;
inline constexpr int CursorSheetColumns = 6;

// Font sheets: 16 x 16 cells of 8 x 16 pixels, every bit of the file shown; the glyph size in a note.
inline constexpr int GlyphCellWidth = 8;
inline constexpr int GlyphCellHeight = 16;
inline constexpr int GlyphSheetColumns = 16;
inline constexpr int GlyphSheetWidth = GlyphCellWidth * GlyphSheetColumns;
inline constexpr int GlyphSheetHeight = GlyphCellHeight * 16;
// A clear and a set bit inside the glyph size, then a clear and a set bit outside it.
enum GlyphColour : std::uint8_t { Clear = 0, Set = 1, ClearUnused = 2, SetUnused = 3 };
inline constexpr bool isSetColour(std::uint8_t index) { return index == Set || index == SetUnused; }

inline constexpr const char* HotSpotNote = "HotSpot";      // "X Y", a cursor's hot spot
inline constexpr const char* GlyphSizeNote = "GlyphSize";  // "W H", a font's glyph width and height

inline constexpr const char* TilesetFile = "demo.tsj";
inline constexpr const char* MapFile = "demo.tmj";
inline constexpr const char* AtlasFile = "tiles.png";
inline constexpr const char* PaletteSwatchFile = "newpal2.png";
inline constexpr const char* PaletteGimpFile = "newpal2.gpl";
inline constexpr const char* FontSheetFile = "highseas.png";
inline constexpr const char* BuiltinFontSheetFile = "builtin-font.png";
inline constexpr const char* PictureFile = "stat2.png";
inline constexpr const char* CursorDir = "cursors";

// The tile and solid lists are written with this many values to a line, as the data maker writes them.
inline constexpr int ListValuesPerLine = 10;

}  // namespace quillmere::exchange
