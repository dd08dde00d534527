// The map file: width and height, then layer by layer, row by row, the tile number of each cell.
#include "world/map_file.h"

#include <string>

#include "world/text_number_reader.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// A cell outside MapGrid fails with the file and the value it came from.
void storeCell(const TextNumberReader& reader, int column, int row, int layer, std::int16_t value) {
  try {
    world().MapGrid(column, row, layer) = value;
  } catch (const RunError& error) {
    throw RunError(reader.fileName() + ": value " + std::to_string(reader.position()) + ": " + error.what());
  }
}

}  // namespace

void loadMap(std::string_view fileName) {
  TextNumberReader reader(fileName);
  const int mapWidth = reader.next();
  const int mapHeight = reader.next();
  for (int layer = 0; layer < MapLayers; ++layer) {
    for (int row = 0; row < mapHeight; ++row) {
      for (int column = 0; column < mapWidth; ++column) {
        const std::int16_t value = reader.next();
        storeCell(reader, column, row, layer, value);
      }
    }
  }
}

}  // namespace quillmere
