// A data directory loaded the way the game loads it, in the game's order and with the game's own readers
// (into the one WorldState), going on past each problem so that every problem is found.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "tools/data/report.h"
#include "tools/data/value_text.h"
#include "stat/stat_screen.h"
#include "view/cursor_zones.h"
#include "world/session.h"
#include "world/world_state.h"

namespace quillmere {

inline constexpr int CursorCount = int(PointerZones.size());  // a cursor a pointer zone: mouse1.mos .. mouse24.mos
inline constexpr const char* PictureFileName = StatPictureFileName;

// The kit on a headless backend, a fresh WorldState and the data root, for as long as it lives.
class DataSession {
public:
  explicit DataSession(const std::filesystem::path& dataDir);

private:
  kit::HeadlessBackend backend_;
  Session session_;
};

using CursorImage = std::array<std::uint8_t, kit::CursorBytes>;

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
  std::optional<ValueTexts> mapTexts;  // for the lines of the map's cells
  std::array<std::optional<CursorImage>, CursorCount + 1> cursors;  // by cursor number, 0 unused
  bool pictureDrawable = false;
};

// Loads everything within the session's data root and checks the map's cells against the hero's reach;
// every problem goes to the report.
DataSet loadDataSet(Report& report);

// The value (0-based) of the map file that holds cell (column, row, layer) of a width x height map.
std::size_t mapValueIndex(int width, int height, int column, int row, int layer);
// "value 103 (cell 5, 0, layer 0)" for that value.
std::string mapValueWhere(int width, int height, std::size_t index);

}  // namespace quillmere
