// quillmere-data import: files an editor made turned back into the game's data files, each refused
// with a clear message (a ToolError) rather than written when the game would misread it. Each returns
// the bytes of the data file; nothing is written here.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "tools/common/formats.h"

namespace quillmere {

using formats::FileBytes;
using GamePalette = std::array<std::uint8_t, kit::PaletteBytes>;

struct HotSpot {
  int x, y;
};
struct GlyphSize {
  int width, height;
};

// The first 768 bytes of a palette file, zeros for what it lacks, as the game reads it.
GamePalette readGamePalette(const std::filesystem::path& file);

// An indexed PNG to a sprite file (.spr); with `palette`, its colours must be the game's.
FileBytes importSprite(const std::filesystem::path& png, const std::optional<GamePalette>& palette);
// A 16 x 24 indexed PNG to a cursor file (.mos); the hot spot from `hot`, else from the PNG's note.
FileBytes importCursor(const std::filesystem::path& png, std::optional<HotSpot> hot,
                       const std::optional<GamePalette>& palette);
// An indexed PNG to a PCX picture; the PCX palette is `palette`, else the PNG's own colours.
FileBytes importPicture(const std::filesystem::path& png, const std::optional<GamePalette>& palette);
// A GIMP palette of 256 colours to a palette file (.pal).
FileBytes importPalette(const std::filesystem::path& gpl);
// A font sheet (as export writes it) to a font file (.fon); the glyph size from `size`, else the note.
FileBytes importFont(const std::filesystem::path& png, std::optional<GlyphSize> size);

// A tileset export made (.tsj, or Tiled's .tsx) to the tile list and the solid list.
struct TileLists {
  FileBytes tileList;   // demo.lis
  FileBytes solidList;  // solids.txt
};
TileLists importTileset(const std::filesystem::path& tileset);
// A Tiled map (.tmj, or Tiled's .tmx) over that tileset to a map file (demo.map).
FileBytes importMap(const std::filesystem::path& map);

// A whole export directory (on disk or in a mounted memory folder) turned into the data directory's files,
// by their names in it ("tiles/7.spr"); the map may be .tmj or .tmx, the tileset .tsj or .tsx.
std::vector<std::pair<std::filesystem::path, FileBytes>> importWorld(const std::filesystem::path& exportDir);

// A whole export directory back into a data directory: every file is checked and written aside before
// any lands, so a failure leaves the data directory as it was. Returns how many files were written.
int importAll(const std::filesystem::path& exportDir, const std::filesystem::path& dataDir);

}  // namespace quillmere
