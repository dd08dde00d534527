// Which map cells the game looks up as tile numbers, from the views the hero can walk to, and the
// problems of the cells that are not tile numbers: errors where the game looks them up, warnings elsewhere.
#pragma once

#include <vector>

#include "tools/data/data_set.h"
#include "tools/data/report.h"

namespace quillmere {

struct MapReach {
  std::vector<bool> viewed;    // column + row * 96: drawn by some reachable view
  std::vector<bool> collided;  // column + row * 96: a layer-1 cell the collision tests beside the hero
  int views = 0;               // how many view origins the hero can reach
};

// The views the hero can reach from the start view, by the map and solid flags now in world().
MapReach reachOfMap();

// Every cell of the loaded map that is not a tile number where the game would look it up.
void checkMapCells(const DataSet& set, Report& report);

}  // namespace quillmere
