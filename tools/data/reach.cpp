// The hero's reach over the map, and the cells that would end the game when a view looks them up.
//
// How reach is decided: a view is the 18 x 14 grid whose top-left map cell is its origin; origins run
// 0..78 by 0..82, since walking never carries the view past the map. From the start view (24, 24) the
// hero can move to the view one cell north, south, east or west when the cell he would then stand on (the
// origin + (9, 7), layer 1) holds a tile number whose tile is not solid. This flood fill is close to the
// game's pixel-exact collision but not the same: a solid tile whose shape leaves room to squeeze past
// counts as a wall, and a cell the hero only reaches by sliding diagonally between two solid cells is not
// reached. A cell that is not a tile number counts as a wall too: the game ends before the hero is there.
#include "tools/data/reach.h"

#include <string>

#include "shell/shell.h"
#include "tools/common/flood_fill.h"
#include "view/view.h"
#include "world/map_file.h"

namespace quillmere {

namespace {

constexpr int OriginColumns = ViewColumnLast + 1;
constexpr int OriginRows = ViewRowLast + 1;

bool isTileNumber(int value) { return value >= 0 && value < TileCount; }

bool heroMayStandOn(int column, int row) {
  const int tile = world().MapGrid(column, row, 1);
  return isTileNumber(tile) && world().SolidFlags[tile] <= 0;
}

std::size_t cellIndex(int column, int row) { return std::size_t(row) * MapSize + std::size_t(column); }
std::size_t originIndex(int column, int row) {
  return std::size_t(row) * OriginColumns + std::size_t(column);
}

// The flood fill over view origins from the start view.
std::vector<bool> reachableOrigins() {
  std::vector<bool> seen(OriginColumns * OriginRows);
  floodFill(
      OriginColumns, OriginRows, StartViewColumn, StartViewRow,
      [](int c, int r) { return heroMayStandOn(c + HeroGridColumn, r + HeroGridRow); }, seen);
  return seen;
}

// How many reachable origins lie in columns 0..c-1, rows 0..r-1, for every c, r: a cell is drawn when
// some reachable origin lies within the 18 x 14 cells up and to the left of it.
std::vector<int> originSums(const std::vector<bool>& origins) {
  std::vector<int> sums((OriginColumns + 1) * (OriginRows + 1), 0);
  const auto at = [](int c, int r) { return std::size_t(r) * (OriginColumns + 1) + std::size_t(c); };
  for (int r = 0; r < OriginRows; ++r) {
    for (int c = 0; c < OriginColumns; ++c) {
      sums[at(c + 1, r + 1)] =
          sums[at(c, r + 1)] + sums[at(c + 1, r)] - sums[at(c, r)] + (origins[originIndex(c, r)] ? 1 : 0);
    }
  }
  return sums;
}

// Why a cell value would end the game, or empty when the game never looks it up as a tile number.
std::string lookedUpAs(int layer, int value, bool viewed, bool collided) {
  if (layer == 0 && !isTileNumber(value)) return viewed ? "a view draws it" : "";
  if (layer > 0 && value >= TileCount) return viewed ? "a view draws it" : "";
  if (layer == 1 && value < 0) return collided ? "the collision test beside the hero looks it up" : "";
  return "";
}

bool suspicious(int layer, int value) { return layer == 0 ? !isTileNumber(value) : value >= TileCount; }

}  // namespace

MapReach reachOfMap() {
  const std::vector<bool> origins = reachableOrigins();
  const std::vector<int> sums = originSums(origins);
  const auto originsIn = [&](int c1, int r1, int c2, int r2) {  // inclusive, cut to the origin grid
    c1 = std::max(c1, 0), r1 = std::max(r1, 0), c2 = std::min(c2, OriginColumns - 1),
    r2 = std::min(r2, OriginRows - 1);
    if (c1 > c2 || r1 > r2) return 0;
    const auto at = [](int c, int r) { return std::size_t(r) * (OriginColumns + 1) + std::size_t(c); };
    return sums[at(c2 + 1, r2 + 1)] - sums[at(c1, r2 + 1)] - sums[at(c2 + 1, r1)] + sums[at(c1, r1)];
  };
  MapReach reach{std::vector<bool>(MapSize * MapSize), std::vector<bool>(MapSize * MapSize),
                 originsIn(0, 0, 95, 95)};
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      reach.viewed[cellIndex(column, row)] =
          originsIn(column - (ViewColumns - 1), row - (ViewRows - 1), column, row) > 0;
    }
  }
  for (int r = 0; r < OriginRows; ++r) {
    for (int c = 0; c < OriginColumns; ++c) {
      if (!origins[originIndex(c, r)]) continue;
      for (const CollisionCell& cell : CollisionCells)
        reach.collided[cellIndex(c + cell.column, r + cell.row)] = true;
    }
  }
  return reach;
}

void checkMapCells(const DataSet& set, Report& report) {
  if (!set.mapRead || set.mapWidth <= 0 || set.mapHeight <= 0) return;
  const MapReach reach = reachOfMap();
  const int width = std::min(set.mapWidth, MapSize);
  const int height = std::min(set.mapHeight, MapSize);
  for (int layer = 0; layer < MapLayers; ++layer) {
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const int value = world().MapGrid(column, row, layer);
        const std::size_t at = cellIndex(column, row);
        const std::string why = lookedUpAs(layer, value, reach.viewed[at], reach.collided[at]);
        if (why.empty() && !suspicious(layer, value)) continue;
        const std::size_t index = mapValueIndex(set.mapWidth, set.mapHeight, column, row, layer);
        const std::string what = std::to_string(value) + " is not a tile number (0..249); " +
                                 (why.empty() ? "no view the hero can reach draws it" : why);
        const std::string place = "value " + std::to_string(index + 1);
        report.report({MapFileName, set.mapLines[index],
                       place + " (" + mapValueDetail(set.mapWidth, set.mapHeight, index) + ")", what,
                       why.empty() ? Severity::Warning : Severity::Error, place});
      }
    }
  }
}

}  // namespace quillmere
