// The game's data file names, from the data files' header and the pointer zones' cursors.
#include "report/game_files.h"

#include <algorithm>

#include "kit/data_hash.h"
#include "view/cursor_zones.h"
#include "world/data_files.h"

namespace quillmere {

// Gathers into one sorted list the names the game may open, then turns that list into host paths
// or into a single hash. gameFilesIn and dataSetHash both start from gameFileNames, so the files
// listed as paths and the files the hash covers cannot drift apart.
std::vector<std::string> gameFileNames() {
  std::vector<std::string> names{TileListFileName, SolidListFileName, MapFileName,
                                 PaletteFileName,  FontFileName,      StatPictureFileName};
  for (int number = 0; number < TileFileCount; ++number) names.push_back(tileFileName(number));
  for (int frame = 1; frame <= HeroFrameCount; ++frame) names.push_back(heroFrameFileName(frame));
  for (const PointerZone& zone : PointerZones) names.push_back(cursorFileName(zone.cursorId));
  std::sort(names.begin(), names.end());
  // unique drops a name only when its equal stands right before it, so the sort has to come first;
  // two zones sharing a cursor then give one entry.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::filesystem::path> gameFilesIn(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const std::string& name : gameFileNames()) files.push_back(root / kit::hostRelative(name));
  return files;
}

std::string dataSetHash(const std::filesystem::path& root) {
  std::vector<std::string> relative;
  for (const std::string& name : gameFileNames()) relative.push_back(kit::hostRelative(name));
  return kit::dataSetHash(root, relative);
}

}  // namespace quillmere
