// The map file: width, height, then four layers of tile numbers into MapGrid.
#pragma once

#include <string_view>

namespace quillmere {

// Writes the cells with column < width and row < height in all four layers and leaves every other cell
// as it was; a width or height of 0 or less reads no cell. A width or height above 96 fails at the first
// cell that falls outside MapGrid. Cell values are not checked here.
void loadMap(std::string_view fileName);

}  // namespace quillmere
