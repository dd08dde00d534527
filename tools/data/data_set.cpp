// Loading a data directory as the game does: the palette and font, the tile list and every sprite, the
// solid list, the map, the cursors and the status picture, each problem noted with its file and place.
#include "tools/data/data_set.h"

#include <map>
#include <string>
#include <utility>

#include "tools/data/exchange.h"
#include "tools/data/reach.h"
#include "world/cursor_file.h"
#include "world/palette_font.h"
#include "world/raw_image.h"
#include "world/sprite_catalogue.h"
#include "world/text_number_reader.h"

namespace quillmere {

using exchange::BlockHeaderBytes;
using exchange::TileSide;

namespace {

constexpr int ByteMax = 255;

// A RunError's message without the "<file>: value N: " or "<file>: " it starts with.
std::string causeOf(const RunError& error, const std::string& file, std::size_t position) {
  std::string message = error.what();
  for (const std::string& prefix : {file + ": value " + std::to_string(position) + ": ", file + ": "}) {
    if (message.starts_with(prefix)) return message.substr(prefix.size());
  }
  return message;
}

// A text data file's first `count` values through the game's reader, until the first failure.
struct TextValues {
  std::vector<std::int16_t> values;
  bool complete = false;
  ValueTexts texts{std::vector<std::uint8_t>{}};
};

// Why the game could not open the file, as it would say it.
std::string unreadable(const std::string& file) { return "cannot be opened: " + kit::probeDataFile(file).problem; }

std::optional<TextValues> readTextValues(const std::string& file, std::size_t count, const ValueWhere& where,
                                         Report& report) {
  auto bytes = kit::tryReadDataFile(file);
  if (!bytes) {
    report.error(file, unreadable(file));
    return std::nullopt;
  }
  TextValues result;
  result.texts = ValueTexts(*bytes);
  result.texts.locate(count);
  TextNumberReader reader(file, std::move(*bytes));
  try {
    while (result.values.size() < count) result.values.push_back(reader.next());
    result.complete = true;
  } catch (const RunError& error) {
    const std::size_t index = result.values.size();
    report.add({file, result.texts.lineOf(index), where(index), causeOf(error, file, index + 1), Severity::Error});
  }
  warnAboutTexts(result.texts, result.values, file, where, report);
  if (result.complete) {
    if (const int line = result.texts.trailingTextLine()) {
      report.add({file, line, "", "text after value " + std::to_string(count) + " is never read", Severity::Warning});
    }
  }
  return result;
}

// The palette and the font: a missing file is created empty by the game and reads as zeros.
std::optional<std::vector<std::uint8_t>> readBinaryStart(const char* file, std::size_t size, const char* missing,
                                                         Report& report) {
  kit::FileRead read = kit::probeDataFile(file);
  if (!read.bytes) {
    // A missing file is only a warning while the game could create it.
    const std::string problem = read.missing ? kit::createProblem(file) : read.problem;
    if (read.missing && problem.empty()) {
      report.warning(file, std::string("missing: the game creates it empty, so ") + missing);
    } else {
      report.error(file, "cannot be opened: " + problem);
    }
    return std::nullopt;
  }
  auto bytes = std::move(read.bytes);
  if (bytes->size() < size) {
    report.warning(file, std::to_string(bytes->size()) + " bytes, not " + std::to_string(size) +
                             ": the game reads zeros for the rest");
  }
  bytes->resize(size, 0);
  return bytes;
}

void loadPaletteFile(DataSet& set, Report& report) {
  const auto bytes = readBinaryStart(PaletteFileName, kit::PaletteBytes, "every colour is black", report);
  if (!bytes) return;
  set.paletteFound = true;
  std::copy(bytes->begin(), bytes->end(), world().PaletteString.begin());
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] > 63) {
      report.warning(PaletteFileName, "byte " + std::to_string(i) + " (colour " + std::to_string(i / 3) + ") is " +
                                          std::to_string((*bytes)[i]) + ", above 63: the DAC takes its low 6 bits");
    }
  }
}

void loadFontFile(DataSet& set, Report& report) {
  const auto bytes = readBinaryStart(FontFileName, kit::FontBytes, "the stat screen texts use the built-in font",
                                     report);
  if (!bytes) return;
  set.fontFound = true;
  std::copy(bytes->begin(), bytes->end(), world().FontImage.begin());
  if (kit::setFont(world().FontImage) == 0) {
    report.warning(FontFileName, "glyphs of " + std::to_string((*bytes)[0]) + " x " + std::to_string((*bytes)[1]) +
                                     " pixels cannot be drawn (1..8 x 1..16): the stat screen uses the built-in font");
  }
  kit::restoreDefaultFont();
}

int wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }
int signedWordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) { return std::int16_t(wordAt(bytes, at)); }

// What loads without error but does not show what the file seems to hold.
void warnAboutSprite(const std::string& file, const std::vector<std::uint8_t>& bytes, Report& report) {
  const int payloadLength = wordAt(bytes, PayloadLengthOffset);
  if (payloadLength < BlockHeaderBytes) {
    report.warning(file, "a payload of " + std::to_string(payloadLength) +
                             " bytes holds no block header: the slot's header and pixels are left over from earlier files");
    return;
  }
  const int width = signedWordAt(bytes, RawHeaderBytes) + 1;
  const int height = signedWordAt(bytes, RawHeaderBytes + 2) + 1;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) {
    report.warning(file, "a " + size + " block draws nothing");
    return;
  }
  const int needed = BlockHeaderBytes + width * height;
  if (payloadLength < needed) {
    report.warning(file, "a payload of " + std::to_string(payloadLength) + " bytes is shorter than its " + size +
                             " block (" + std::to_string(needed) +
                             " bytes): the rest of the slot is left over from earlier files");
  }
  if (width != TileSide || height != TileSide) report.warning(file, "a " + size + " block, not 32 x 32");
}

// A sprite file's bytes, read once however many tile numbers name it.
using SpriteFiles = std::map<std::string, std::optional<std::vector<std::uint8_t>>>;

// One sprite file into a slot through the game's raw image load; problems are noted the first time only.
bool loadSpriteFile(const std::string& file, std::span<std::uint8_t, SpriteSlotBytes> slot, SpriteFiles& files,
                    Report& report) {
  const auto [known, firstTime] = files.try_emplace(file);
  if (firstTime) known->second = kit::tryReadDataFile(file);
  const auto& bytes = known->second;
  if (!bytes) {
    if (firstTime) report.error(file, unreadable(file));
    return false;
  }
  try {
    loadRawImage(file, *bytes);
    copyLoadBufferTo(file, slot);
  } catch (const RunError& error) {
    if (firstTime) report.error(file, causeOf(error, file, 0));
    return false;
  }
  if (firstTime) warnAboutSprite(file, *bytes, report);
  return true;
}

// The catalogue in the game's order, so that LoadBuffer's leftovers are the game's too.
void loadCatalogue(DataSet& set, Report& report) {
  auto& w = world();
  const auto tileWhere = [](std::size_t i) { return plainWhere(i) + " (tile " + std::to_string(i) + ")"; };
  const auto tileList = readTextValues(TileListFileName, TileCount, tileWhere, report);
  set.tileListRead = tileList && tileList->complete;
  SpriteFiles files;
  if (set.tileListRead) {
    for (int t = 0; t < TileCount; ++t) {
      w.TileFileNumbers[t] = tileList->values[t];
      set.tileLoaded[t] = loadSpriteFile(tileFileName(w.TileFileNumbers[t]), w.TileBank[t], files, report);
    }
  }
  for (int frame = 1; frame <= HeroFrameCount; ++frame) {
    set.heroLoaded[frame - 1] = loadSpriteFile(heroFrameFileName(frame), w.HeroFrames[frame - 1], files, report);
  }
  const auto fileWhere = [](std::size_t i) { return plainWhere(i) + " (file " + std::to_string(i) + ")"; };
  const auto solids = readTextValues(SolidListFileName, TileFileCount, fileWhere, report);
  set.solidsRead = solids && solids->complete;
  if (set.solidsRead) {
    for (int n = 0; n < TileFileCount; ++n) w.SolidByFileNumber[n] = solids->values[n];
  }
  if (!set.tileListRead) return;
  // The game fails here, after every sprite file has been loaded.
  for (int t = 0; t < TileCount; ++t) {
    const int fileNumber = w.TileFileNumbers[t];
    if (fileNumber < 0 || fileNumber >= TileFileCount) {
      report.add({TileListFileName, tileList->texts.lineOf(t), tileWhere(t),
                  "file number " + std::to_string(fileNumber) + " is outside 0..313", Severity::Error});
    } else if (set.solidsRead) {
      w.SolidFlags[t] = w.SolidByFileNumber[fileNumber];
    }
  }
}

void loadMapFile(DataSet& set, Report& report) {
  const std::string file = MapFileName;
  auto bytes = kit::tryReadDataFile(file);
  if (!bytes) {
    report.error(file, unreadable(file));
    return;
  }
  ValueTexts texts(*bytes);
  texts.locate(2);
  TextNumberReader reader(file, std::move(*bytes));
  std::vector<std::int16_t> values;
  int width = 0, height = 0;
  const auto where = [&](std::size_t i) { return mapValueWhere(width, height, i); };
  const auto fail = [&](const std::string& what) {
    report.add({file, texts.lineOf(values.size()), where(values.size()), what, Severity::Error});
  };
  try {
    width = values.emplace_back(reader.next());
    height = values.emplace_back(reader.next());
    const std::size_t cells = width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
    texts.locate(2 + MapLayers * cells);
    if (cells == 0) {
      report.add({file, texts.lineOf(0), "", "a " + std::to_string(width) + " x " + std::to_string(height) +
                                                 " map: no cell is read and every cell stays 0",
                  Severity::Warning});
    }
    for (int layer = 0; layer < MapLayers && cells > 0; ++layer) {
      for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
          const std::int16_t value = reader.next();
          if (column >= MapSize || row >= MapSize) {
            fail("a " + std::to_string(width) + " x " + std::to_string(height) +
                 " map does not fit the 96 x 96 cells of the world");
            warnAboutTexts(texts, values, file, where, report);
            return;
          }
          world().MapGrid(column, row, layer) = value;
          values.push_back(value);
        }
      }
    }
  } catch (const RunError& error) {
    fail(causeOf(error, file, values.size() + 1));
    warnAboutTexts(texts, values, file, where, report);
    return;
  }
  warnAboutTexts(texts, values, file, where, report);
  if (const int line = texts.trailingTextLine()) {
    report.add({file, line, "", "text after value " + std::to_string(values.size()) + " is never read",
                Severity::Warning});
  }
  set.mapRead = true;
  set.mapWidth = width;
  set.mapHeight = height;
  set.mapTexts = std::move(texts);
}

std::string cursorWhere(std::size_t i) {
  if (i == 0) return plainWhere(i) + " (hot spot x)";
  if (i == 1) return plainWhere(i) + " (hot spot y)";
  const std::size_t pixel = i - 2;
  return plainWhere(i) + " (pixel " + std::to_string(pixel % kit::CursorWidth) + ", " +
         std::to_string(pixel / kit::CursorWidth) + ")";
}

void loadCursorFile(DataSet& set, int id, Report& report) {
  const std::string file = cursorFileName(id);
  const auto read = readTextValues(file, kit::CursorBytes, cursorWhere, report);
  if (!read) return;
  bool bytesFit = true;
  for (std::size_t i = 0; i < read->values.size(); ++i) {
    const int value = read->values[i];
    if (value < 0 || value > ByteMax) {
      report.add({file, read->texts.lineOf(i), cursorWhere(i), std::to_string(value) + " is outside 0..255",
                  Severity::Error});
      bytesFit = false;
    }
  }
  if (!read->complete || !bytesFit) return;
  CursorImage image;
  std::copy(read->values.begin(), read->values.end(), image.begin());
  if (kit::setCursorImage(image) == 0) {
    report.warning(file, "the hot spot (" + std::to_string(image[0]) + ", " + std::to_string(image[1]) +
                             ") lies outside 0..15, 0..23: the kit refuses the image and the pointer keeps its "
                             "previous picture");
  }
  set.cursors[id] = image;
}

void checkPicture(DataSet& set, Report& report) {
  const kit::FileRead read = kit::probeDataFile(PictureFileName);
  const auto& bytes = read.bytes;
  const std::string effect = ": the stat screen shows the world view behind its texts";
  if (!read.bytes) {
    report.warning(PictureFileName, (read.missing ? "missing" : "cannot be read: " + read.problem) + effect);
    return;
  }
  if (kit::drawPcxFile(kit::ModeReplace, 0, 0, PictureFileName) == 0) {
    report.warning(PictureFileName,
                   "not a whole run-length encoded version-5 PCX picture of one 8-bit plane" + effect);
    return;
  }
  set.pictureDrawable = true;
  const int width = wordAt(*bytes, 8) - wordAt(*bytes, 4) + 1;
  const int height = wordAt(*bytes, 10) - wordAt(*bytes, 6) + 1;
  if (width != kit::ScreenWidth || height != kit::ScreenHeight) {
    report.warning(PictureFileName, "a " + std::to_string(width) + " x " + std::to_string(height) +
                                        " picture, not 640 x 480: it does not cover the screen exactly");
  }
}

}  // namespace

DataSession::DataSession(const std::filesystem::path& dataDir)
    : backend_(std::vector<kit::ScriptCommand>{}), session_(backend_, dataDir) {}

std::size_t mapValueIndex(int width, int height, int column, int row, int layer) {
  return 2 + (std::size_t(layer) * std::size_t(height) + std::size_t(row)) * std::size_t(width) + std::size_t(column);
}

std::string mapValueWhere(int width, int height, std::size_t index) {
  if (index == 0) return plainWhere(index) + " (width)";
  if (index == 1) return plainWhere(index) + " (height)";
  const std::size_t cell = index - 2;
  const std::size_t perLayer = std::size_t(width) * std::size_t(height);
  return plainWhere(index) + " (cell " + std::to_string(cell % width) + ", " +
         std::to_string(cell % perLayer / width) + ", layer " + std::to_string(cell / perLayer) + ")";
}

DataSet loadDataSet(Report& report) {
  DataSet set;
  loadPaletteFile(set, report);
  loadFontFile(set, report);
  loadCatalogue(set, report);
  loadMapFile(set, report);
  checkMapCells(set, report);
  for (int id = 1; id <= CursorCount; ++id) loadCursorFile(set, id, report);
  checkPicture(set, report);
  return set;
}

}  // namespace quillmere
