// quillmere-make-data ASSETS_DIR OUT_DIR [ICONS_DIR]: makes the demo's complete data directory from the
// readable sources under ASSETS_DIR, and the desktop icons. The same sources give the same bytes on every
// run.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/help_layout.h"
#include "kit/kit.h"
#include "tools/common/atomic_write.h"
#include "tools/common/formats.h"
#include "tools/common/palette.h"
#include "tools/make-data/cursors.h"
#include "tools/make-data/font.h"
#include "tools/make-data/icons.h"
#include "tools/make-data/status_page.h"
#include "tools/make-data/world_art.h"
#include "world/world_state.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr int UsageStatus = 2;
constexpr const char* Description =
    "Makes the demo's data files in OUT_DIR from the sources under ASSETS_DIR. Every file is written aside\n"
    "first and lands only when all are made. A file it did not make, or one changed since, is never removed\n"
    "nor written over: the run is refused instead. Given ICONS_DIR, also makes the desktop icons from the\n"
    "hero's art there, as ICONS_DIR/NxN/apps/quillmere.png.\n"
    "Exit status: 0 made, 1 a source that cannot be read or a file that cannot be written, 2 usage.";

// The data set as it will be written: file names relative to OUT, with their bytes.
using DataFiles = std::vector<std::pair<std::string, formats::FileBytes>>;

formats::FileBytes asBytes(const std::string& text) { return formats::FileBytes(text.begin(), text.end()); }

formats::FileBytes spriteFile(const SpriteImage& image) {
  return formats::rawImageFile(formats::pixelBlock(TileSide, TileSide, image.pixels));
}

// The art must give the game only what it can load: every listed tile file made, every map cell a tile
// number 0..249. Anything else would surface as a run-time error in the game, far from its cause.
void checkWorldArt(const WorldArt& art) {
  std::vector<bool> made(TileFileCount, false);
  for (const TileFile& tile : art.tileFiles) {
    if (tile.fileNumber < 0 || tile.fileNumber >= TileFileCount || made[std::size_t(tile.fileNumber)]) {
      throw std::runtime_error("tile file number " + std::to_string(tile.fileNumber) + " outside 0.." +
                               std::to_string(LastTileFileNumber) + " or made twice");
    }
    made[std::size_t(tile.fileNumber)] = true;
  }
  for (int tile = 0; tile < TileCount; ++tile) {
    const int fileNumber = art.tileFileNumbers[std::size_t(tile)];
    if (fileNumber < 0 || fileNumber >= TileFileCount || !made[std::size_t(fileNumber)]) {
      throw std::runtime_error("tile " + std::to_string(tile) + " names tile file " +
                               std::to_string(fileNumber) + ", which is not made");
    }
  }
  if (art.map.size() != std::size_t(MapLayers * MapSize * MapSize)) {
    throw std::runtime_error("the map holds " + std::to_string(art.map.size()) + " cells, not 4 x 96 x 96");
  }
  // Empty cells of the upper layers hold tile 0 too: one rule for every cell.
  for (std::size_t cell = 0; cell < art.map.size(); ++cell) {
    const int tile = art.map[cell];
    if (tile < 0 || tile >= TileCount) {
      const int column = int(cell % MapSize), row = int(cell / MapSize % MapSize),
                layer = int(cell / MapSize / MapSize);
      throw std::runtime_error("map cell " + std::to_string(column) + ", " + std::to_string(row) +
                               " of layer " + std::to_string(layer) + " holds " + std::to_string(tile) +
                               ", not a tile number");
    }
  }
}

void addWorld(const WorldArt& art, DataFiles& files) {
  for (const TileFile& tile : art.tileFiles) {
    files.emplace_back(kit::hostRelative(tileFileName(tile.fileNumber)), spriteFile(tile.image));
  }
  for (int frame = 0; frame < HeroFrameCount; ++frame) {
    files.emplace_back(kit::hostRelative(heroFrameFileName(frame + 1)),
                       spriteFile(art.hero[std::size_t(frame)]));
  }
  files.emplace_back(TileListFileName, asBytes(formats::textValues(art.tileFileNumbers, 10)));

  std::vector<int> solids(TileFileCount, 0);
  for (const TileFile& tile : art.tileFiles) solids[std::size_t(tile.fileNumber)] = tile.solid ? 1 : 0;
  files.emplace_back(SolidListFileName, asBytes(formats::textValues(solids, 10)));

  const std::vector<int> size{MapSize, MapSize};
  files.emplace_back(MapFileName,
                     asBytes(formats::textValues(size, 2) + formats::textValues(art.map, MapSize)));
}

void addCursors(const Palette& palette, DataFiles& files) {
  for (int id = 1; id <= CursorCount; ++id) {
    const Cursor cursor = makeCursor(id, palette);
    const std::vector<int> hotSpot{cursor.hotX, cursor.hotY};
    const std::vector<int> pixels(cursor.pixels.begin(), cursor.pixels.end());
    files.emplace_back(cursorFileName(id), asBytes(formats::textValues(hotSpot, 2) +
                                                   formats::textValues(pixels, kit::CursorWidth)));
  }
}

// A file's fingerprint in the listing (FNV-1a, 64 bits, in hex): enough to tell that someone changed it.
std::string fingerprint(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// What an earlier run listed: "NAME FINGERPRINT" a line (a listing of an older maker has the names
// alone). Only names this maker could have made are taken (a plain name, or one inside tiles/ or char/),
// so an edited listing can never reach outside OUT.
using Listing = std::map<std::string, std::string>;  // name -> fingerprint, empty when not known

Listing earlierFiles(const fs::path& out) {
  Listing names;
  const kit::FileRead read = kit::readRegularFile(out / formats::MadeListingFile, kit::DataFileLimit);
  std::istringstream in(read.bytes ? std::string(read.bytes->begin(), read.bytes->end()) : std::string());
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const fs::path path(name);
    const bool inFolder = std::distance(path.begin(), path.end()) == 2 &&
                          (*path.begin() == TileFolder || *path.begin() == HeroFolder);
    const bool plain = std::distance(path.begin(), path.end()) == 1;
    if ((plain || inFolder) && name.find("..") == std::string::npos &&
        !path.filename().string().starts_with('.')) {
      names[name] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
  }
  return names;
}

// A file in OUT is the maker's when an earlier run listed it and nobody changed it since: only such a
// file is replaced or removed. A file made by hand (a map imported over the maker's) is kept.
bool madeHere(const fs::path& out, const std::string& name, const Listing& earlier) {
  const auto listed = earlier.find(name);
  if (listed == earlier.end()) return false;
  if (listed->second.empty()) return true;
  const kit::FileRead read = kit::readRegularFile(out / name, kit::DataFileLimit);
  return read.bytes && fingerprint(*read.bytes) == listed->second;
}

// A file in the way that is not the maker's is never overwritten, unless it already holds exactly what
// this run would write.
void checkOwnFiles(const fs::path& out, const DataFiles& files, const Listing& earlier) {
  for (const auto& [name, bytes] : files) {
    formats::checkTarget(out / name);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(out / name, error)) || madeHere(out, name, earlier)) continue;
    const kit::FileRead read = kit::readRegularFile(out / name, kit::DataFileLimit);
    if (read.bytes && std::equal(read.bytes->begin(), read.bytes->end(), bytes.begin(), bytes.end()))
      continue;
    throw std::runtime_error(
        (out / name).string() +
        ": is not as quillmere-make-data made it; move it away or delete it, then make the data again");
  }
}

// Every file is written aside before any lands, so a failure leaves the earlier set whole; then the files
// an earlier run made and this one did not are removed. Files the maker never made, or that were changed
// since, are left alone.
void writeDataSet(const fs::path& out, const DataFiles& files) {
  const Listing earlier = earlierFiles(out);
  checkOwnFiles(out, files, earlier);
  std::vector<std::string> stale;
  for (const auto& [name, known] : earlier) {
    const bool madeNow =
        std::any_of(files.begin(), files.end(), [&](const auto& file) { return file.first == name; });
    if (!madeNow && madeHere(out, name, earlier)) stale.push_back(name);
  }
  for (const char* folder : {TileFolder, HeroFolder}) fs::create_directories(out / folder);
  std::string listing;
  formats::FileBatch batch;
  for (const auto& [name, bytes] : files) {
    batch.add(out / name, bytes);
    listing += name + " " + fingerprint(bytes) + "\n";
  }
  batch.add(out / formats::MadeListingFile, asBytes(listing));
  batch.commit();
  for (const std::string& name : stale) {
    std::error_code ignored;
    fs::remove(out / name, ignored);
  }
}

}  // namespace

// The command line; main below only enters the namespace.
int runTool(int argc, char** argv) {
  CLI::App app(Description, "quillmere-make-data");
  useManualHelp(app);
  fs::path assets, out, icons;
  app.add_option("ASSETS_DIR", assets, "the readable sources (assets/ of the source tree)")->required();
  app.add_option("OUT_DIR", out, "where the data files go")->required();
  app.add_option("ICONS_DIR", icons, "where the desktop icons go");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : UsageStatus;  // help asked for, or a usage error
  }
  try {
    const Palette palette = Palette::load(assets / "palette.txt");
    const WorldArt art = makeWorldArt(palette, assets);
    checkWorldArt(art);
    const Font font = loadFont(assets / "fonts" / "storybook.txt");
    const auto statusPage = drawStatusPage(assets / "status" / "page.txt", palette, font);

    DataFiles files;
    files.emplace_back(PaletteFileName, formats::paletteFile(palette.dac()));
    files.emplace_back(FontFileName, formats::fontFile(font.glyphWidth, font.glyphHeight, font.glyphs));
    addWorld(art, files);
    addCursors(palette, files);
    files.emplace_back(StatPictureFileName,
                       formats::pcx(kit::ScreenWidth, kit::ScreenHeight, statusPage, palette.dac()));
    writeDataSet(out, files);
    if (!icons.empty()) writeIcons(icons, art.hero[0], palette);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillmere-make-data: %s\n", kit::printable(error.what()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace quillmere

int main(int argc, char** argv) {
  kit::openStandardDescriptors();
  return quillmere::runTool(argc, argv);
}
