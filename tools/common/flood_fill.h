// The one flood fill of the tools: the map maker's houses and bridges, the data check's reachable views,
// the world art's tests of where the hero can walk.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace quillmere {

// The cells of a width x height grid reached from (x, y) by steps to side neighbours that `passes`
// allows, (x, y) first; the first cell is taken as it is. `seen` (width x height bools, row by row) marks
// each cell reached, so that calls over one grid never take a cell twice.
std::vector<std::pair<int, int>> floodFill(int width, int height, int x, int y,
                                           const std::function<bool(int, int)>& passes,
                                           std::vector<bool>& seen);

}  // namespace quillmere
