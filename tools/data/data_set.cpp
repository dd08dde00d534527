// Loading a data directory as the game does, through the game's loaders: the palette and font, the sprite
// catalogue, the map, the cursors, then the status picture, each problem noted with its file and place.
#include "tools/data/data_set.h"

#include <string>

#include "tools/data/reach.h"
#include "world/cursor_file.h"
#include "world/map_file.h"
#include "world/palette_font.h"
#include "world/sprite_catalogue.h"

namespace quillmere {

namespace {

int wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// The stat screen draws the picture if it can and goes on without it, so nothing here is an error.
void checkPicture(DataSet& set, Report& report) {
  const kit::FileRead read = kit::probeDataFile(StatPictureFileName);
  const auto& bytes = read.bytes;
  const std::string effect = ": the stat screen shows the world view behind its texts";
  if (!read.bytes) {
    report.warning(StatPictureFileName,
                   (read.missing ? "missing" : "cannot be read: " + read.problem) + effect);
    return;
  }
  if (kit::drawPcxFile(kit::ModeReplace, 0, 0, StatPictureFileName) == 0) {
    report.warning(StatPictureFileName,
                   "not a whole run-length encoded version-5 PCX picture of one 8-bit plane" + effect);
    return;
  }
  set.pictureDrawable = true;
  const int width = wordAt(*bytes, 8) - wordAt(*bytes, 4) + 1;
  const int height = wordAt(*bytes, 10) - wordAt(*bytes, 6) + 1;
  if (width != kit::ScreenWidth || height != kit::ScreenHeight) {
    report.warning(StatPictureFileName, "a " + std::to_string(width) + " x " + std::to_string(height) +
                                            " picture, not 640 x 480: it does not cover the screen exactly");
  }
}

}  // namespace

DataSession::DataSession(const std::filesystem::path& dataDir) : session_(backend_, dataDir) {
  kit::setCreatesFiles(false);
}

DataSet loadDataSet(Report& report) {
  DataSet set;
  set.paletteFound = loadPalette(report);
  set.fontFound = loadFont(report);
  const CatalogueRead catalogue = loadSpriteCatalogue(report);
  set.tileListRead = catalogue.tileList;
  set.tileLoaded = catalogue.tiles;
  set.heroLoaded = catalogue.heroFrames;
  set.solidsRead = catalogue.solids;
  MapFileRead map = loadMap(MapFileName, report);
  set.mapRead = map.complete;
  set.mapWidth = map.width;
  set.mapHeight = map.height;
  set.mapLines = std::move(map.lines);
  checkMapCells(set, report);
  for (int id = 1; id <= CursorCount; ++id) {
    if (loadCursor(id, report)) set.cursors[id] = world().CursorImage;
  }
  checkPicture(set, report);
  return set;
}

}  // namespace quillmere
