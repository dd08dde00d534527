// The import: PNG pictures, a GIMP palette, font sheets and Tiled maps back into the game's data files,
// through the data maker's own file writers.
#include "tools/data/import.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/common/atomic_write.h"
#include "tools/common/formats.h"
#include "tools/common/indexed_png.h"
#include "tools/common/tool_error.h"
#include "tools/data/data_set.h"
#include "tools/data/exchange.h"
#include "tools/data/tiled.h"
#include "world/palette_font.h"
#include "world/sprite_catalogue.h"

namespace quillmere {

namespace fs = std::filesystem;
using namespace exchange;

namespace {

// Turns edited pictures, palettes, font sheets and Tiled files into the bytes of game data files,
// refusing input that breaks the game's limits. Each importer reads its source through a shared
// reader, checks it, then hands plain values to a writer in formats. importWorld runs the
// importers over an export directory, taking the palette first because the picture checks after it
// compare against that palette. importAll alone touches the data directory, and only once
// importWorld has returned. The code after each refuse call relies on that call not returning,
// since it goes on to use the value just tested.
constexpr int Colours = 256;

FileBytes asBytes(const std::string& text) { return FileBytes(text.begin(), text.end()); }

// Accepts text only if the number fills it from end to end: "12" passes, while "12x", " 12", "+12"
// and empty text give nullopt. A value too large for int comes back as an error from from_chars,
// so it is turned down as well. Both limits are inclusive.
std::optional<int> wholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// "X Y" with both in low..high.
std::optional<std::pair<int, int>> numberPair(const std::string& text, int low, int high) {
  // Splits at the first blank only, so "8 16" gives 8 and 16, but "8  16" fails because its second
  // part starts with a blank.
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  const auto x = wholeNumber(std::string_view(text).substr(0, blank), low, high);
  const auto y = wholeNumber(std::string_view(text).substr(blank + 1), low, high);
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

// The picture's colours must be the game's where both have an entry: the indices are what the game draws.
void checkColours(const fs::path& file, const IndexedImage& image,
                  const std::optional<GamePalette>& palette) {
  // Without a game palette there is nothing to compare with, so the picture passes whatever its
  // colours are.
  if (!palette) return;
  const std::vector<Rgb> game = widenPalette(*palette);
  // Only entries present in both palettes are compared; a PNG that stores 16 colours is checked on
  // those 16. The first mismatch ends the import.
  for (std::size_t i = 0; i < std::min(image.palette.size(), game.size()); ++i) {
    if (image.palette[i] == game[i]) continue;
    const auto text = [](const Rgb& c) {
      std::string rgb = "(";
      rgb += std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
      return rgb;
    };
    refuse(file, "colour " + std::to_string(i) + " is " + text(image.palette[i]) +
                     " where the game's palette has " + text(game[i]) +
                     ": the picture is not in the game's palette");
  }
}

// The common entry for sprites, cursors and the status picture, so that none of them skips the
// colour check. Font sheets go straight to readIndexedPng because only set or unset matters there.
IndexedImage readPicture(const fs::path& file, const std::optional<GamePalette>& palette) {
  IndexedImage image = readIndexedPng(file);
  checkColours(file, image, palette);
  return image;
}

// ---- Tiled ----

const std::string* property(const Properties& properties, const char* name) {
  // A null result means the property is absent, which callers tell apart from an empty value. The
  // pointer refers into the map, so it must not outlive the tileset or layer that owns it.
  const auto found = properties.find(name);
  return found == properties.end() ? nullptr : &found->second;
}

// Used for both the tileset import and the map import: each depends on tile ids meaning the game's
// tile numbers.
void checkOurTileset(const fs::path& file, const TiledTileset& tileset) {
  const std::string* madeBy = property(tileset.properties, MadeByProperty);
  if (madeBy == nullptr || *madeBy != MadeByValue) {
    refuse(file, "the tileset " + tileset.origin +
                     " was not made by quillmere-data export; only its own "
                     "tileset maps tiles to the game's tile numbers");
  }
  // The importers index by tile number 0..249, so a tileset with fewer or more tiles would not
  // match the game's numbering.
  if (tileset.tileCount != TileCount) {
    refuse(file, "the tileset " + tileset.origin + " holds " + std::to_string(tileset.tileCount) +
                     " tiles, not the game's 250");
  }
}

// Returns exactly `count` numbers or an empty vector, so callers need one test for both malformed
// text and a wrong length. A trailing comma counts as one more, empty item and fails the whole
// list.
std::vector<int> commaNumbers(const std::string& text, std::size_t count, int low, int high) {
  std::vector<int> values;
  std::size_t at = 0;
  // The size test lets one number too many in and then stops: a list that is too long ends with
  // count + 1 values and is refused without reading the rest. Using <= on the position makes the
  // empty item after a trailing comma get parsed, and so refused.
  while (at <= text.size() && values.size() <= count) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const auto value = wholeNumber(std::string_view(text).substr(at, end - at), low, high);
    if (!value) return {};
    values.push_back(*value);
    // After the last item `end` is the text's size, so this steps beyond it and ends the loop.
    at = end + 1;
  }
  return values.size() == count ? values : std::vector<int>{};
}

// The cells a layer keeps in its cellValues property: "x,y=value x,y=value".
std::map<std::pair<int, int>, int> keptCells(const fs::path& file, const TiledLayer& layer) {
  std::map<std::pair<int, int>, int> cells;
  const std::string* text = property(layer.properties, CellValuesProperty);
  if (text == nullptr) return cells;
  std::istringstream items(*text);
  std::string item;
  while (items >> item) {
    // For "3,5=-1" the comma is at 1 and the equals sign at 3, giving column 3, row 5 and value
    // -1. A missing sign yields npos, which the tests below turn into nullopt instead of a bad
    // substring.
    const std::size_t comma = item.find(','), equals = item.find('=');
    const auto column = wholeNumber(item.substr(0, comma), 0, MapSize - 1);
    const auto row = comma < equals ? wholeNumber(item.substr(comma + 1, equals - comma - 1), 0, MapSize - 1)
                                    : std::nullopt;
    const auto value =
        equals != std::string::npos ? wholeNumber(item.substr(equals + 1), -32768, 32767) : std::nullopt;
    if (!column || !row || !value) {
      refuse(file, "layer \"" + layer.name + "\": \"" + excerpt(item) +
                       "\" in its cellValues is not column,row=value");
    }
    // When a cell is listed twice, the later value wins.
    cells[{*column, *row}] = *value;
  }
  return cells;
}

// One layer's cells: gid - firstgid is the tile number; an empty cell takes its kept value, else 0.
void layerValues(const fs::path& file, const TiledLayer& layer, int index, int firstGid, int width,
                 int height, std::vector<int>& values) {
  // The cell loop indexes gids by row * width + column, so the count has to match before any cell
  // is read.
  if (layer.width != width || layer.height != height ||
      layer.gids.size() != std::size_t(width) * std::size_t(height)) {
    refuse(file, "layer \"" + layer.name + "\" does not hold " + std::to_string(width) + " x " +
                     std::to_string(height) + " cells like its map");
  }
  // Kept values are looked up only for cells that are empty now. Once a tile has been painted over
  // a cell, its old kept value has no effect.
  const auto kept = keptCells(file, layer);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const std::uint32_t gid = layer.gids[std::size_t(row) * std::size_t(width) + std::size_t(column)];
      const std::string cell =
          "layer \"" + layer.name + "\" cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
      // Tested before the range check so that a turned tile gets its own message; with flag bits
      // set the gid would otherwise look like a huge, unknown number.
      if (gid & GidFlagBits)
        refuse(file, cell + " holds a flipped or rotated tile; the game draws tiles only as they are");
      // Ground, index 0, may be empty only where a value was kept; on the upper layers an empty
      // cell without one becomes 0.
      if (gid == 0) {
        const auto found = kept.find({column, row});
        if (found == kept.end() && index == 0)
          refuse(file, cell + " is empty; every ground cell needs a tile");
        values.push_back(found == kept.end() ? 0 : found->second);
        continue;
      }
      // The first comparison keeps the unsigned subtraction from wrapping. With firstGid 1, gid
      // 250 gives tile 249 and passes, while gid 251 gives 250 and is refused.
      if (gid < std::uint32_t(firstGid) || gid - std::uint32_t(firstGid) >= std::uint32_t(TileCount)) {
        refuse(file,
               cell + " holds gid " + std::to_string(gid) + ", which names no tile of the game's tileset");
      }
      values.push_back(int(gid) - firstGid);
    }
  }
}

}  // namespace

GamePalette readGamePalette(const fs::path& file) {
  const std::string text = readInputFile(file);
  GamePalette palette{};
  std::copy_n(text.begin(), std::min(text.size(), palette.size()), palette.begin());
  return palette;
}

FileBytes importSprite(const fs::path& png, const std::optional<GamePalette>& palette) {
  const IndexedImage image = readPicture(png, palette);
  // The block's header shares the slot with the pixels, so it counts towards the limit. The
  // product is taken in size_t so that large dimensions cannot overflow int.
  if (std::size_t(image.width) * std::size_t(image.height) + BlockHeaderBytes >
      std::size_t(SpriteCopyBytes)) {
    refuse(png, "a " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " picture does not fit the " + std::to_string(SpriteCopyBytes) +
                    " bytes of a sprite slot (32 x 32 does)");
  }
  return formats::rawImageFile(formats::pixelBlock(image.width, image.height, image.pixels));
}

FileBytes importCursor(const fs::path& png, std::optional<HotSpot> hot,
                       const std::optional<GamePalette>& palette) {
  const IndexedImage image = readPicture(png, palette);
  if (image.width != kit::CursorWidth || image.height != kit::CursorHeight) {
    refuse(png, "a " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " picture; a cursor is 16 x 24");
  }
  // Covers only a hot spot passed in by the caller; one from the picture's note gets the same
  // 0..255 limits from numberPair below.
  if (hot && (std::min(hot->x, hot->y) < 0 || std::max(hot->x, hot->y) > 255)) {
    refuse(png, "the hot spot must be two byte values, 0..255");
  }
  // A hot spot given by the caller wins, and the note is then not even looked at, so a picture
  // without a note can still be imported.
  if (!hot) {
    const auto note = image.notes.find(HotSpotNote);
    const auto pair = note == image.notes.end() ? std::nullopt : numberPair(note->second, 0, 255);
    if (!pair) refuse(png, "no hot spot note in the picture; give the hot spot with --hot X Y");
    hot = HotSpot{pair->first, pair->second};
  }
  // The hot spot on a line of its own, then a line a pixel row, as the data maker writes cursors.
  const std::vector<int> hotSpot{hot->x, hot->y};
  // Widened to int because textValues writes numbers as text, here the palette index of each
  // pixel.
  const std::vector<int> pixels(image.pixels.begin(), image.pixels.end());
  return asBytes(formats::textValues(hotSpot, 2) + formats::textValues(pixels, kit::CursorWidth));
}

FileBytes importPicture(const fs::path& png, const std::optional<GamePalette>& palette) {
  const IndexedImage image = readPicture(png, palette);
  GamePalette colours{};
  if (palette) {
    colours = *palette;
  } else {
    // A PNG may carry fewer than 256 colours; the entries it lacks stay zero from the
    // initialisation above.
    for (std::size_t i = 0; i < std::min<std::size_t>(image.palette.size(), Colours); ++i) {
      for (int c = 0; c < 3; ++c) colours[3 * i + c] = narrow8(image.palette[i][c]);
    }
  }
  return formats::pcx(image.width, image.height, image.pixels, colours);
}

FileBytes importPalette(const fs::path& gpl) {
  std::istringstream lines(readInputFile(gpl));
  std::string line;
  if (!std::getline(lines, line) || !line.starts_with("GIMP Palette")) refuse(gpl, "not a GIMP palette");
  GamePalette palette{};
  // `number` counts lines for the messages and starts at 1 because the heading has already been
  // read; `count` counts colours and so advances only past lines that hold one.
  int count = 0, number = 1;
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line.starts_with('#') || line.starts_with("Name:") || line.starts_with("Columns:"))
      continue;
    std::istringstream fields(line);
    int rgb[3];
    // Only the first three fields are read, so a colour name after them is ignored.
    if (!(fields >> rgb[0] >> rgb[1] >> rgb[2]) || std::min({rgb[0], rgb[1], rgb[2]}) < 0 ||
        std::max({rgb[0], rgb[1], rgb[2]}) > 255) {
      refuse(gpl, "line " + std::to_string(number) + " is not a colour of three values 0..255");
    }
    // Checked before the colour is stored: a 257th one would write at index 768, past the end of
    // the palette.
    if (count == Colours) refuse(gpl, "more than 256 colours");
    for (int c = 0; c < 3; ++c) palette[3 * count + c] = narrow8(std::uint8_t(rgb[c]));
    ++count;
  }
  // A short palette is refused too, rather than padded with black.
  if (count != Colours) refuse(gpl, std::to_string(count) + " colours; the game's palette has 256");
  return formats::paletteFile(palette);
}

FileBytes importFont(const fs::path& png, std::optional<GlyphSize> size) {
  const IndexedImage image = readIndexedPng(png);
  if (image.width != GlyphSheetWidth || image.height != GlyphSheetHeight) {
    refuse(png, "a " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " picture; a font sheet is 128 x 256 (16 x 16 glyphs of 8 x 16)");
  }
  // As with the cursor's hot spot, a size from the caller overrides the note. The note's 0..255 is
  // only a first limit; fontFile decides whether the size can be used.
  if (!size) {
    const auto note = image.notes.find(GlyphSizeNote);
    const auto pair = note == image.notes.end() ? std::nullopt : numberPair(note->second, 0, 255);
    if (!pair) refuse(png, "no glyph size note in the picture; give the glyph size with --glyph W H");
    size = GlyphSize{pair->first, pair->second};
  }
  std::vector<formats::GlyphRows> glyphs(formats::FontGlyphs);
  for (int code = 0; code < formats::FontGlyphs; ++code) {
    for (int row = 0; row < GlyphCellHeight; ++row) {
      std::uint8_t bits = 0;
      for (int column = 0; column < GlyphCellWidth; ++column) {
        // Character codes run along the sheet's rows. Code 65 sits in column 65 % 16 = 1 and row
        // 65 / 16 = 4, so its cell covers x 8..15 and y 64..79.
        const int x = code % GlyphSheetColumns * GlyphCellWidth + column;
        const int y = code / GlyphSheetColumns * GlyphCellHeight + row;
        // The leftmost pixel is the highest bit: column 0 sets 0x80 and column 7 sets 0x01.
        if (isSetColour(image.at(x, y))) bits |= std::uint8_t(0x80 >> column);
      }
      glyphs[std::size_t(code)][std::size_t(row)] = bits;
    }
  }
  try {
    return formats::fontFile(
        size->width, size->height,
        std::span<const formats::GlyphRows, formats::FontGlyphs>(glyphs.data(), formats::FontGlyphs));
  } catch (const std::invalid_argument&) {
    // The writer knows nothing of the PNG, so its exception is turned into a refusal that names
    // the file and the size.
    refuse(png, "glyphs of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                    " cannot be drawn; the kit draws 1..8 x 1..16");
  }
}

TileLists importTileset(const fs::path& file) {
  const TiledTileset tileset = readTiledTileset(file);
  checkOurTileset(file, tileset);
  std::vector<int> fileNumbers(TileCount);
  std::map<int, std::pair<int, bool>> solidWish;  // file number -> (tile, solid) that asked first
  const std::string* solidsText = property(tileset.properties, SolidsProperty);
  std::vector<int> solids =
      solidsText ? commaNumbers(*solidsText, TileFileCount, -32768, 32767) : std::vector<int>{};
  // A missing property and a malformed one both arrive here as an empty list. The full length is
  // needed because the loop indexes it by file number.
  if (solids.empty()) refuse(file, "its solids property does not hold 314 whole numbers");
  for (int t = 0; t < TileCount; ++t) {
    const auto tile = tileset.tileProperties.find(t);
    const std::string* number =
        tile == tileset.tileProperties.end() ? nullptr : property(tile->second, FileNumberProperty);
    // The game opens tiles\<fileNumber>.spr and looks the number up in the solid list: 0..313 only.
    const auto fileNumber = number ? wholeNumber(*number, 0, LastTileFileNumber) : std::nullopt;
    if (!fileNumber) {
      refuse(file, "tile " + std::to_string(t) + " has no fileNumber property of 0.." +
                       std::to_string(LastTileFileNumber));
    }
    fileNumbers[std::size_t(t)] = *fileNumber;
    const std::string* solid = property(tile->second, SolidProperty);
    // A tile without the solid property has no say: it leaves the list's entry alone and cannot
    // clash with another tile that shares its file.
    if (solid == nullptr) continue;
    if (*solid != "true" && *solid != "false")
      refuse(file, "tile " + std::to_string(t) + ": solid is not true or false");
    const bool wanted = *solid == "true";
    // Several tiles may use one file, yet the solid list has one entry per file. try_emplace keeps
    // the first tile's wish: if tile 4 calls file 12 solid and tile 9 calls it not solid, the
    // import stops and names both.
    const auto [earlier, first] = solidWish.try_emplace(*fileNumber, t, wanted);
    if (!first && earlier->second.second != wanted) {
      refuse(file, "tiles " + std::to_string(earlier->second.first) + " and " + std::to_string(t) +
                       " share file " + std::to_string(*fileNumber) + " but not its solid flag");
    }
    // The list keeps its own value (2, -1, ...) while it says the same as the tile.
    int& entry = solids[std::size_t(*fileNumber)];
    // Anything above 0 counts as solid. An entry of 2 stays 2 for a solid tile and drops to 0 for
    // one that is not; -1 stays for a tile that is not solid and becomes 1 for a solid one.
    if ((entry > 0) != wanted) entry = wanted ? 1 : 0;
  }
  return {asBytes(formats::textValues(fileNumbers, ListValuesPerLine)),
          asBytes(formats::textValues(solids, ListValuesPerLine))};
}

FileBytes importMap(const fs::path& file) {
  const TiledMap map = readTiledMap(file);
  // Has to come first, since the checks below read tilesets.front().
  if (map.tilesets.size() != 1) {
    refuse(file,
           "uses " + std::to_string(map.tilesets.size()) + " tilesets; the world has one, " + TilesetFile);
  }
  checkOurTileset(file, map.tilesets.front());
  // Gid 0 is an empty cell, so a tileset's first gid is 1 or more; anything less would shift every tile.
  if (map.tilesets.front().firstGid < 1) {
    refuse(file, "the tileset's firstgid is " + std::to_string(map.tilesets.front().firstGid) +
                     "; gids start at 1");
  }
  // Bounds both sides before any layer is read; layerValues then holds each layer to this same
  // size.
  if (map.width < 1 || map.height < 1 || map.width > MapSize || map.height > MapSize) {
    refuse(file, "a " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                     " map; the world holds 1..96 x 1..96 cells");
  }
  if (map.layers.size() != MapLayers) {
    refuse(file,
           std::to_string(map.layers.size()) + " tile layers; the world has 4 (ground, then layers 1, 2, 3)");
  }
  // Gathers the whole map in one list: width and height, then each layer row by row, ground first.
  // A 3 x 2 map ends up with 2 + 4 * 6 = 26 values.
  std::vector<int> values{map.width, map.height};
  for (int layer = 0; layer < MapLayers; ++layer) {
    layerValues(file, map.layers[std::size_t(layer)], layer, map.tilesets.front().firstGid, map.width,
                map.height, values);
  }
  const std::vector<int> size(values.begin(), values.begin() + 2);
  // The size and the cells are split so that each gets its own line length: two values for the
  // size, one map row per line for the cells.
  const std::vector<int> cells(values.begin() + 2, values.end());
  return asBytes(formats::textValues(size, 2) + formats::textValues(cells, map.width));
}

namespace {

// The editor's form of a file: the JSON one Tiled writes by default, else its XML one.
fs::path eitherForm(const fs::path& dir, const char* jsonName, const char* xmlExtension) {
  // If both forms exist, the JSON one is used and the XML one ignored. The XML path is returned
  // without a check, so the caller must still test that it exists.
  const fs::path json = dir / jsonName;
  if (inputExists(json)) return json;
  return fs::path(json).replace_extension(xmlExtension);
}

}  // namespace

std::vector<std::pair<fs::path, FileBytes>> importWorld(const fs::path& exportDir) {
  std::vector<std::pair<fs::path, FileBytes>> files;
  // Stays empty when the export has no GIMP palette. The pictures are then not checked for colour,
  // and the status picture keeps its own colours.
  std::optional<GamePalette> palette;
  if (inputExists(exportDir / PaletteGimpFile)) {
    FileBytes bytes = importPalette(exportDir / PaletteGimpFile);
    palette.emplace();
    // Copies the bytes just made for the data file, so the pictures are checked against the
    // palette being imported, not the one already in the data directory. paletteFile must not
    // return more than PaletteBytes, the size of the array. The copy has to precede the move
    // below, which empties `bytes`.
    std::copy(bytes.begin(), bytes.end(), palette->begin());
    files.emplace_back(PaletteFileName, std::move(bytes));
  }
  // No size is passed, so the sheet must still carry its glyph size note; the same holds for the
  // cursors' hot spots below.
  if (inputExists(exportDir / FontSheetFile))
    files.emplace_back(FontFileName, importFont(exportDir / FontSheetFile, {}));
  for (const char* sub : {TileFolder, HeroFolder}) {
    for (const fs::path& png : inputFilesIn(exportDir / sub)) {
      // Other files in these folders are skipped without a message. The comparison is
      // case-sensitive, so "7.PNG" is skipped too.
      if (png.extension() != ".png") continue;
      // Only the extension changes: tiles/7.png becomes tiles/7.spr.
      files.emplace_back(fs::path(sub) / png.stem().concat(".spr"), importSprite(png, palette));
    }
  }
  // Cursors are looked up by number, and a missing one is left out, so a partial export directory
  // can be imported.
  for (int id = 1; id <= CursorCount; ++id) {
    const fs::path png = exportDir / CursorDir / ("mouse" + std::to_string(id) + ".png");
    if (inputExists(png)) files.emplace_back(cursorFileName(id), importCursor(png, {}, palette));
  }
  if (inputExists(exportDir / PictureFile))
    files.emplace_back(StatPictureFileName, importPicture(exportDir / PictureFile, palette));
  if (const fs::path tileset = eitherForm(exportDir, TilesetFile, ".tsx"); inputExists(tileset)) {
    // The two lists come from one reading of the tileset, so the tile numbers and the solid flags
    // stay in step.
    TileLists lists = importTileset(tileset);
    files.emplace_back(TileListFileName, std::move(lists.tileList));
    files.emplace_back(SolidListFileName, std::move(lists.solidList));
  }
  if (const fs::path map = eitherForm(exportDir, MapFile, ".tmx"); inputExists(map))
    files.emplace_back(MapFileName, importMap(map));
  return files;
}

int importAll(const fs::path& exportDir, const fs::path& dataDir) {
  std::error_code error;
  // The error code form makes a path that cannot be examined count as "not a directory" instead of
  // throwing a different exception type.
  if (!fs::is_directory(exportDir, error)) throw ToolError(exportDir.string() + ": not a directory");
  // Runs before any folder is made, so a refused file leaves the data directory untouched.
  const auto files = importWorld(exportDir);
  for (const char* sub : {TileFolder, HeroFolder}) {
    // Also makes the data directory itself if needed. Success is judged by `error`, since the
    // return value is false for a folder that already exists.
    fs::create_directories(dataDir / sub, error);
    if (error) throw ToolError((dataDir / sub).string() + ": cannot be made: " + error.message());
  }
  // All or nothing: every file is written aside before any replaces what the data directory holds.
  formats::FileBatch batch;
  for (const auto& [name, bytes] : files) batch.add(dataDir / name, bytes);
  batch.commit();
  return int(files.size());
}

}  // namespace quillmere
