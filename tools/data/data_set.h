// A data directory loaded the way the game loads it, by the game's own loaders in the game's order (into
// the one WorldState), with a sink that collects, so that every problem is found.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "kit/quiet_backend.h"
#include "tools/data/report.h"
#include "world/data_files.h"
#include "world/session.h"
#include "world/world_state.h"

namespace quillmere {

// The kit on a backend with nothing behind it, a fresh WorldState and the data root, for as long as it
// lives. No file is ever created: a file the game would create reads as created.
class DataSession {
public:
  explicit DataSession(const std::filesystem::path& dataDir);

private:
  kit::QuietBackend backend_;
  Session session_;
};

using CursorImage = std::array<std::uint8_t, CursorBytes>;

// What loaded. The contents are in world(): PaletteString, FontImage, TileFileNumbers, TileBank,
// HeroFrames, SolidByFileNumber, SolidFlags, MapGrid.
struct DataSet {
  bool paletteFound = false;  // the file exists (the game creates a missing one empty)
  bool fontFound = false;
  bool tileListRead = false;
  std::array<bool, TileCount> tileLoaded{};
  std::array<bool, HeroFrameCount> heroLoaded{};
  bool solidsRead = false;
  bool mapRead = false;
  int mapWidth = 0;
  int mapHeight = 0;
  std::vector<int> mapLines;                                        // the line of each value of the map file
  std::array<std::optional<CursorImage>, CursorCount + 1> cursors;  // by cursor number, 0 unused
  bool pictureDrawable = false;
};

// Loads everything within the session's data root and checks the map's cells against the hero's reach;
// every problem goes to the report.
DataSet loadDataSet(Report& report);

}  // namespace quillmere
