// The export: every data file the game reads, loaded the game's way, written as PNG pictures, a GIMP
// palette and a Tiled map with its tileset.
#include "tools/data/export.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "kit/kit_state.h"
#include "tools/common/formats.h"
#include "tools/common/indexed_png.h"
#include "tools/common/tool_error.h"
#include "tools/data/data_set.h"
#include "tools/data/exchange.h"
#include "tools/data/tiled.h"
#include "world/cursor_file.h"
#include "world/palette_font.h"
#include "world/sprite_catalogue.h"

namespace quillmere {

namespace fs = std::filesystem;
using namespace exchange;

namespace {

// Writes a loaded data directory out as pictures, a GIMP palette and a Tiled map. runExport makes
// the folders, opens a session, loads the data set and passes one Exporter through the steps in
// turn. The DataSet's flags say what loaded, while most contents are read from world(). A step
// that cannot write its part names it through skip() and the others still run. The status picture
// and the map picture are drawn on the kit's page and copied from there.
constexpr int PictureSideLimit = 4096;
constexpr const char* LayerNames[MapLayers] = {"layer 0: ground",
                                               "layer 1: under the hero, solid tiles block",
                                               "layer 2: over the hero", "layer 3: roofs, hidden under them"};

struct Exporter {
  fs::path out;
  std::ostream& messages;
  const DataSet& set;
  std::vector<Rgb> colours;  // the game's palette, widened
  bool leftOut = false;

  // Sets leftOut, which makes the whole run return 1. It returns nothing, so a step can leave with
  // "return e.skip(...)".
  void skip(const std::string& what, const std::string& why) {
    messages << "export: " << what << " not written: " << why << '\n';
    leftOut = true;
  }
  // Every such picture carries the game's palette, so pixel values are copied between blocks, page
  // and pictures as indices, with no colour matching.
  IndexedImage image(int width, int height) const { return IndexedImage(width, height, colours); }
  void write(const fs::path& name, const IndexedImage& picture) const {
    writeIndexedPng(out / name, picture);
  }
};

// ---- Palette and fonts ----

void exportPalette(Exporter& e) {
  if (!e.set.paletteFound) return e.skip("the palette", std::string(PaletteFileName) + " is missing");
  IndexedImage swatch = e.image(SwatchSide * 16, SwatchSide * 16);
  for (int y = 0; y < swatch.height; ++y) {
    // Each square shows the entry of its place: pixel (50, 40) lies in column 3 of row 2, so it
    // gets 2 * 16 + 3 = 35.
    for (int x = 0; x < swatch.width; ++x)
      swatch.at(x, y) = std::uint8_t(y / SwatchSide * 16 + x / SwatchSide);
  }
  e.write(PaletteSwatchFile, swatch);
  std::string gpl = "GIMP Palette\nName: newpal2\nColumns: 16\n#\n";
  for (std::size_t c = 0; c < e.colours.size(); ++c) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d %3d %3d\tcolour %zu\n", e.colours[c][0], e.colours[c][1],
                  e.colours[c][2], c);
    gpl += line;
  }
  formats::writeFile(e.out / PaletteGimpFile, gpl);
}

// Draws all 8 x 16 bits of each glyph, even those outside the glyph size, so that no bit of the
// font file is lost in the picture. The four colours stand in the order of GlyphColour, whose
// values are the pixel indices.
IndexedImage fontSheet(std::span<const std::uint8_t, kit::FontBytes> font) {
  IndexedImage sheet(GlyphSheetWidth, GlyphSheetHeight,
                     {{0, 0, 0}, {255, 255, 255}, {48, 48, 64}, {128, 128, 144}});
  const int width = font[0], height = font[1];
  for (int code = 0; code < 256; ++code) {
    for (int row = 0; row < GlyphCellHeight; ++row) {
      // Two size bytes come before the glyphs: row 3 of code 65 is at 2 + 65 * 16 + 3 = 1045.
      const std::uint8_t bits = font[2 + code * GlyphCellHeight + row];
      for (int column = 0; column < GlyphCellWidth; ++column) {
        const bool set = bits & (0x80 >> column);
        const bool used = column < width && row < height;
        // Code 65 falls in column 1 of row 4, so its cell starts at pixel (8, 64).
        sheet.at(code % GlyphSheetColumns * GlyphCellWidth + column,
                 code / GlyphSheetColumns * GlyphCellHeight + row) =
            used ? (set ? Set : Clear) : (set ? SetUnused : ClearUnused);
      }
    }
  }
  sheet.notes[GlyphSizeNote] = std::to_string(width) + " " + std::to_string(height);
  return sheet;
}

void exportFonts(Exporter& e) {
  // The built-in font comes from the kit, not the data directory, so it is written even when the
  // font file is missing.
  e.write(BuiltinFontSheetFile, fontSheet(kit::builtinFont()));
  if (!e.set.fontFound) return e.skip("the font", std::string(FontFileName) + " is missing");
  e.write(FontSheetFile, fontSheet(world().FontImage));
}

// ---- Sprites ----

struct BlockSize {
  int width, height;
};

// The header words hold the size minus one and are signed: bytes 31, 0 give 32, while 255, 255
// read as -1 and give 0, a block with nothing to draw.
BlockSize blockSize(std::span<const std::uint8_t> slot) {
  return {std::int16_t(slot[0] | slot[1] << 8) + 1, std::int16_t(slot[2] | slot[3] << 8) + 1};
}

// A slot's block as a picture; nullopt for a block that draws nothing.
std::optional<IndexedImage> blockImage(const Exporter& e, std::span<const std::uint8_t> slot) {
  const BlockSize size = blockSize(slot);
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  IndexedImage picture = e.image(size.width, size.height);
  // The slot must hold width x height bytes after its header, since the count comes from the
  // header alone.
  std::copy_n(slot.begin() + BlockHeaderBytes, picture.pixels.size(), picture.pixels.begin());
  return picture;
}

// Copies a block into a sheet cell of TileSide x TileSide, cut to the cell.
void placeBlock(IndexedImage& sheet, std::span<const std::uint8_t> slot, int cellX, int cellY) {
  const BlockSize size = blockSize(slot);
  for (int y = 0; y < std::min(size.height, TileSide); ++y) {
    for (int x = 0; x < std::min(size.width, TileSide); ++x) {
      // Rows are stepped by the block's own width even when the copy is cut: row 2 of a block 40
      // wide starts 80 bytes after the header.
      sheet.at(cellX + x, cellY + y) =
          slot[BlockHeaderBytes + std::size_t(y) * std::size_t(size.width) + std::size_t(x)];
    }
  }
}

void exportTiles(Exporter& e) {
  if (!e.set.tileListRead) return e.skip("the tiles", std::string(TileListFileName) + " could not be read");
  const auto& w = world();
  IndexedImage atlas = e.image(AtlasColumns * TileSide, TileCount / AtlasColumns * TileSide);
  atlas.alpha = {0};      // colour 0 is see-through above the ground, so the editor shows upper layers right
  std::set<int> written;  // a file named by several tile numbers is written once
  for (int t = 0; t < TileCount; ++t) {
    // A tile that did not load leaves its atlas cell at colour 0 and is not reported here.
    if (!e.set.tileLoaded[t]) continue;
    // Tile 37 goes to column 7 of row 3. The cell is filled before the test for repeats below, so
    // every loaded tile number has its cell even when several share a file.
    placeBlock(atlas, w.TileBank[t], t % AtlasColumns * TileSide, t / AtlasColumns * TileSide);
    const int fileNumber = w.TileFileNumbers[t];
    if (!written.insert(fileNumber).second) continue;
    if (const auto picture = blockImage(e, w.TileBank[t])) {
      e.write(fs::path(TileFolder) / (std::to_string(fileNumber) + ".png"), *picture);
    } else {
      e.skip(tileFileName(fileNumber), "its block draws nothing");
    }
  }
  e.write(AtlasFile, atlas);
}

void exportHero(Exporter& e) {
  const auto& w = world();
  IndexedImage sheet = e.image(HeroSheetColumns * TileSide, HeroFrameCount / HeroSheetColumns * TileSide);
  sheet.alpha = {0};
  for (int slot = 0; slot < HeroFrameCount; ++slot) {
    // Slots count from 0 but frame files from 1: slot 5 is frame 6, in column 1 of row 1 on the
    // sheet.
    const std::string file = heroFrameFileName(slot + 1);
    if (!e.set.heroLoaded[slot]) {
      e.skip(file, "it could not be loaded");
      continue;
    }
    // A block with no size copies nothing here, so it is harmless to place it before the check
    // below.
    placeBlock(sheet, w.HeroFrames[slot], slot % HeroSheetColumns * TileSide,
               slot / HeroSheetColumns * TileSide);
    auto picture = blockImage(e, w.HeroFrames[slot]);
    if (!picture) {
      e.skip(file, "its block draws nothing");
      continue;
    }
    picture->alpha = {0};
    e.write(fs::path(HeroFolder) / ("wizard" + std::to_string(slot + 1) + ".png"), *picture);
  }
  e.write("hero.png", sheet);
}

// ---- Cursors and the status picture ----

void exportCursors(Exporter& e) {
  // tRNS lists alphas from entry 0 upwards without gaps, so making the last entry see-through
  // takes a full table with the others opaque.
  std::vector<std::uint8_t> alpha(256, 255);
  alpha[kit::CursorTransparent] = 0;
  IndexedImage sheet =
      e.image(CursorSheetColumns * kit::CursorWidth, CursorCount / CursorSheetColumns * kit::CursorHeight);
  // Colour 0 is opaque in this table, so without the fill the cell of an unreadable cursor would
  // show as a solid block.
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), kit::CursorTransparent);
  sheet.alpha = alpha;
  for (int id = 1; id <= CursorCount; ++id) {
    const auto& image = e.set.cursors[id];
    if (!image) {
      e.skip(cursorFileName(id), "it could not be read");
      continue;
    }
    IndexedImage cursor = e.image(kit::CursorWidth, kit::CursorHeight);
    // The first two bytes are the hot spot, which goes into the note below; the pixels follow.
    std::copy(image->begin() + 2, image->end(), cursor.pixels.begin());
    cursor.alpha = alpha;
    cursor.notes[HotSpotNote] = std::to_string((*image)[0]) + " " + std::to_string((*image)[1]);
    e.write(fs::path(CursorDir) / ("mouse" + std::to_string(id) + ".png"), cursor);
    // Cursor numbers start at 1, so 1 is taken off before the cell is worked out: cursor 6 ends
    // the first row.
    const int x0 = (id - 1) % CursorSheetColumns * kit::CursorWidth,
              y0 = (id - 1) / CursorSheetColumns * kit::CursorHeight;
    for (int y = 0; y < kit::CursorHeight; ++y) {
      for (int x = 0; x < kit::CursorWidth; ++x) sheet.at(x0 + x, y0 + y) = cursor.at(x, y);
    }
  }
  e.write("cursors.png", sheet);
}

// The kit decodes the picture onto its 640 x 480 page; a larger one is drawn once for every screenful.
void exportPicture(Exporter& e) {
  if (!e.set.pictureDrawable)
    return e.skip("the status picture", std::string(StatPictureFileName) + " cannot be drawn");
  const auto bytes = kit::openDataFile(StatPictureFileName).bytes;
  if (!bytes) return e.skip("the status picture", std::string(StatPictureFileName) + " cannot be read");
  const auto word = [&](int at) { return (*bytes)[at] | (*bytes)[at + 1] << 8; };
  // The header gives the first and last column and row, both inside the picture, hence the + 1:
  // columns 0 to 639 make 640.
  const int width = word(8) - word(4) + 1, height = word(10) - word(6) + 1;
  // The limit bounds both the memory and the number of decodings below: 4096 x 4096 takes 7 x 9 =
  // 63 draws.
  if (width > PictureSideLimit || height > PictureSideLimit) {
    return e.skip("the status picture",
                  "it is larger than " + std::to_string(PictureSideLimit) + " pixels a side");
  }
  IndexedImage picture = e.image(width, height);
  const auto& page = kit::state().pages[kit::state().drawPage];
  for (int top = 0; top < height; top += kit::ScreenHeight) {
    for (int left = 0; left < width; left += kit::ScreenWidth) {
      // The negative offset brings the wanted part onto the page: for a picture 1000 wide, the
      // second pass draws at -640 and column 640 lands on page column 0.
      kit::drawPcxFile(kit::ModeReplace, -left, -top, StatPictureFileName);
      // Copying stops at the picture's edge, so that second pass takes only columns 640 to 999.
      for (int y = top; y < std::min(height, top + kit::ScreenHeight); ++y) {
        for (int x = left; x < std::min(width, left + kit::ScreenWidth); ++x) {
          picture.at(x, y) = page[std::size_t(y - top) * kit::ScreenWidth + std::size_t(x - left)];
        }
      }
    }
  }
  e.write(PictureFile, picture);
}

// ---- The map ----

void exportTileset(Exporter& e) {
  if (!e.set.tileListRead || !e.set.solidsRead) {
    return e.skip("the tileset", "the tile list or the solid list could not be read");
  }
  const auto& w = world();
  TilesetDescription tileset{"quillmere tiles",
                             AtlasFile,
                             AtlasColumns,
                             AtlasColumns * TileSide,
                             TileCount / AtlasColumns * TileSide,
                             {},
                             {}};
  std::string solids;
  // The solid values are kept whole, by file number, in one property; the tiles below carry only a
  // yes or no, and only for files that a tile number names.
  for (int n = 0; n < TileFileCount; ++n) {
    if (n > 0) solids += ',';
    solids += std::to_string(w.SolidByFileNumber[n]);
  }
  tileset.properties = {{MadeByProperty, MadeByValue}, {SolidsProperty, solids}};
  for (int t = 0; t < TileCount; ++t) tileset.tiles.push_back({w.TileFileNumbers[t], w.SolidFlags[t] > 0});
  formats::writeFile(e.out / TilesetFile, tilesetJson(tileset));
}

// 0 counts as a tile number here; callers add the rule that 0 on an upper layer means an empty
// cell.
bool isTileNumber(int value) { return value >= 0 && value < TileCount; }

// Tile numbers become gids one above them; a cell no gid can hold (an upper-layer value of 0 or less,
// anything that is not a tile number) is left empty and its value kept in the layer's cellValues.
LayerDescription mapLayer(int layer, int width, int height) {
  LayerDescription description{LayerNames[layer], {}, {}};
  std::string kept;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int value = world().MapGrid(column, row, layer);
      const bool drawn = isTileNumber(value) && (layer == 0 || value > 0);
      // Gid 0 is Tiled's empty cell, which is why tile 0 on the ground becomes gid 1.
      description.gids.push_back(drawn ? std::uint32_t(value + 1) : 0);
      // A 0 on an upper layer is simply empty and needs no record. A value of -3 at column 4, row
      // 7 is kept as "4,7=-3".
      if (!drawn && (layer == 0 || value != 0)) {
        if (!kept.empty()) kept += ' ';
        kept += std::to_string(column) + "," + std::to_string(row) + "=" + std::to_string(value);
      }
    }
  }
  if (!kept.empty()) description.properties[CellValuesProperty] = kept;
  return description;
}

void exportMapPicture(Exporter& e);

void exportMap(Exporter& e) {
  if (!e.set.mapRead) return e.skip("the map", std::string(MapFileName) + " could not be read");
  const int width = e.set.mapWidth, height = e.set.mapHeight;
  if (width <= 0 || height <= 0) return e.skip("the map", "its size gives no cell");
  std::vector<LayerDescription> layers;
  // Layers go in from the ground upwards, the order in which Tiled draws them.
  for (int layer = 0; layer < MapLayers; ++layer) layers.push_back(mapLayer(layer, width, height));
  formats::writeFile(e.out / MapFile,
                     mapJson(width, height, TilesetFile, {{MadeByProperty, MadeByValue}}, layers));
  exportMapPicture(e);
}

// Screenfuls of 20 x 15 cells drawn with the game's own puts, cells one beyond each edge included for
// blocks that reach into their neighbours.
void exportMapPicture(Exporter& e) {
  const int screenColumns = kit::ScreenWidth / TileSide, screenRows = kit::ScreenHeight / TileSide;
  // Covers the whole grid of MapSize cells a side, whatever size the map file gives.
  IndexedImage picture = e.image(MapSize * TileSide, MapSize * TileSide);
  const auto& w = world();
  const auto& page = kit::state().pages[kit::state().drawPage];
  for (int top = 0; top < MapSize; top += screenRows) {
    for (int left = 0; left < MapSize; left += screenColumns) {
      // The page still holds the last screenful, and empty cells draw nothing over it, so it is
      // cleared to colour 0 first.
      kit::fillBox(kit::ModeReplace, 0, 0, 0, kit::ScreenWidth - 1, kit::ScreenHeight - 1);
      // Layers are the outer loop so that a block reaching into a neighbouring cell is never
      // covered by a lower layer drawn later.
      for (int layer = 0; layer < MapLayers; ++layer) {
        // With 20 columns to a screen, the screenful starting at column 20 draws columns 19 to 40;
        // column 19 starts one tile left of the page, so only what reaches past its cell shows.
        for (int row = std::max(0, top - 1); row <= std::min(MapSize - 1, top + screenRows); ++row) {
          for (int column = std::max(0, left - 1); column <= std::min(MapSize - 1, left + screenColumns);
               ++column) {
            const int tile = w.MapGrid(column, row, layer);
            if (!isTileNumber(tile) || (layer > 0 && tile == 0)) continue;
            const int x = (column - left) * TileSide, y = (row - top) * TileSide;
            // Ground blocks replace all they cover, while upper layers go through putSprite with
            // colour 0 see-through, so the ground shows around them.
            if (layer == 0) {
              kit::putBlock(kit::ModeReplace, x, y, w.TileBank[tile]);
            } else {
              kit::putSprite(kit::ModeReplace, 0, x, y, w.TileBank[tile]);
            }
          }
        }
      }
      // When MapSize is no multiple of the screen's cells, the last screenful is cut here; without
      // that the writes would run past the picture.
      for (int y = 0; y < std::min(kit::ScreenHeight, (MapSize - top) * TileSide); ++y) {
        for (int x = 0; x < std::min(kit::ScreenWidth, (MapSize - left) * TileSide); ++x) {
          picture.at(left * TileSide + x, top * TileSide + y) =
              page[std::size_t(y) * kit::ScreenWidth + std::size_t(x)];
        }
      }
    }
  }
  e.write("map.png", picture);
}

}  // namespace

int runExport(const fs::path& dir, const fs::path& out, std::ostream& messages) {
  std::error_code error;
  if (!fs::is_directory(dir, error)) throw ToolError(dir.string() + ": not a directory");
  for (const char* sub : {"", TileFolder, HeroFolder, CursorDir}) {
    // A folder that already exists is no error, so an export can be repeated into the same place.
    fs::create_directories(out / sub, error);
    if (error) throw ToolError((out / sub).string() + ": cannot be made: " + error.message());
  }
  // Must be opened before the load and stay alive to the end, as the steps below go on reading
  // world() and drawing through the kit.
  const DataSession session(dir);
  Report problems;  // the check reports them; the export only says what it leaves out
  const DataSet set = loadDataSet(problems);
  // The palette is widened only after the load has filled it; the Exporter holds references to set
  // and messages, so both must outlive it.
  Exporter e{out, messages, set, widenPalette(world().PaletteString)};
  exportPalette(e);
  exportFonts(e);
  exportTiles(e);
  exportHero(e);
  exportCursors(e);
  exportPicture(e);
  exportTileset(e);
  exportMap(e);
  return e.leftOut ? 1 : 0;
}

}  // namespace quillmere
