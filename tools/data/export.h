// quillmere-data export DIR OUT: the data directory DIR as files an editor opens, written under OUT:
//   newpal2.png, newpal2.gpl        the palette as 16 x 16 squares and as a GIMP palette
//   highseas.png, builtin-font.png  the loaded font and the kit's built-in font, 16 x 16 glyph cells
//   tiles/N.png, tiles.png          each tile file, and the atlas of the 250 tile numbers
//   char/wizardK.png, hero.png      each hero frame, and the 4 x 4 sheet (a facing a row)
//   cursors/mouseN.png, cursors.png each cursor (255 transparent), and the 6 x 4 sheet
//   stat2.png                       the status picture
//   demo.tsj, demo.tmj              the tileset over tiles.png, and the map, for Tiled
//   map.png                         the whole map, its four layers stacked as the game draws them
#pragma once

#include <filesystem>
#include <iosfwd>

namespace quillmere {

// Writes what can be exported; a part that cannot (a file the game could not load) is named on
// `messages` and left out. 1 when something was left out, 0 otherwise.
int runExport(const std::filesystem::path& dir, const std::filesystem::path& out, std::ostream& messages);

}  // namespace quillmere
