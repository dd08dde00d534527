// The map file: width, height, then four layers of tile numbers into MapGrid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "world/data_problem.h"

namespace quillmere {

// What the map's load found: its size, and for a collecting sink the line of every value it read.
struct MapFileRead {
  bool complete = false;  // every value read and stored
  int width = 0;
  int height = 0;
  std::vector<int> lines;  // by value index (0 the width, 1 the height, then the cells)
};

// Writes the cells with column < width and row < height in all four layers and leaves every other cell
// as it was; a width or height of 0 or less reads no cell. A width or height above 96 fails at the first
// cell that falls outside MapGrid. Cell values are not checked here.
MapFileRead loadMap(std::string_view fileName, ProblemSink& sink);
// The game's: the first problem is a RunError.
void loadMap(std::string_view fileName);

// The value (0-based) of the map file that holds cell (column, row, layer) of a width x height map.
std::size_t mapValueIndex(int width, int height, int column, int row, int layer);
// "width", "height" or "cell 5, 0, layer 0": what value `index` of a width x height map file is.
std::string mapValueDetail(int width, int height, std::size_t index);

}  // namespace quillmere
