// The map file: width and height, then layer by layer, row by row, the tile number of each cell.
#include "world/map_file.h"

#include <string>

#include "world/text_number_reader.h"
#include "world/world_state.h"

namespace quillmere {

// Reads a map in two steps from one reader: the two size values, then the cells of all the layers,
// with cell n at value index n + 2. The size read first governs the rest: how many cells are read,
// how an index unpacks into column, row and layer, and how a problem's place is named.
// mapValueIndex and mapValueDetail use the same order, column fastest and layer slowest.
MapFileRead loadMap(std::string_view fileName, ProblemSink& sink) {
  MapFileRead read;
  auto reader = openValues(fileName, sink);
  if (!reader) return read;
  const auto detail = [&](std::size_t index) { return mapValueDetail(read.width, read.height, index); };
  const auto noteLine = [&] {
    if (sink.collects()) read.lines.push_back(reader->line());
  };
  const bool sized = readValues(*reader, 0, 2, sink, detail, [&](std::size_t index, std::int16_t value) {
    (index == 0 ? read.width : read.height) = value;
    noteLine();
    return true;
  });
  if (!sized) return read;
  // Zero when either side is not positive: the cell read then asks for no values, so store never
  // divides by zero.
  const std::size_t perLayer =
      read.width > 0 && read.height > 0 ? std::size_t(read.width) * std::size_t(read.height) : 0;
  if (perLayer == 0 && sink.collects()) {
    sink.report(fileProblem(reader->fileName(),
                            "a " + std::to_string(read.width) + " x " + std::to_string(read.height) +
                                " map: no cell is read and every cell stays 0",
                            Severity::Warning, read.lines[0]));
  }
  const auto store = [&](std::size_t index, std::int16_t value) {
    // On a 96 x 96 map index 9320 is cell 9318: column 6, row 1, layer 1.
    const std::size_t cell = index - 2;
    const int column = int(cell % std::size_t(read.width));
    const int row = int(cell / std::size_t(read.width) % std::size_t(read.height));
    const int layer = int(cell / perLayer);
    noteLine();
    // A cell outside MapGrid fails with the file and the value it came from.
    try {
      world().MapGrid(column, row, layer) = value;
    } catch (const kit::RunError& error) {
      sink.report(reader->problemHere(detail(index), error.what()));
      // Stops the read, so even a collecting sink hears of only the first cell outside the grid.
      return false;
    }
    return true;
  };
  read.complete = readValues(*reader, 2, MapLayers * perLayer, sink, detail, store);
  if (read.complete) noteUnreadText(*reader, sink);
  return read;
}

void loadMap(std::string_view fileName) {
  FirstErrorEnds sink;
  loadMap(fileName, sink);
}

std::size_t mapValueIndex(int width, int height, int column, int row, int layer) {
  return 2 + (std::size_t(layer) * std::size_t(height) + std::size_t(row)) * std::size_t(width) +
         std::size_t(column);
}

std::string mapValueDetail(int width, int height, std::size_t index) {
  if (index == 0) return "width";
  if (index == 1) return "height";
  const std::size_t cell = index - 2;
  // From index 2 on, width and height must be positive, because both divisors come from them.
  const std::size_t perLayer = std::size_t(width) * std::size_t(height);
  return "cell " + std::to_string(cell % std::size_t(width)) + ", " +
         std::to_string(cell % perLayer / std::size_t(width)) + ", layer " + std::to_string(cell / perLayer);
}

}  // namespace quillmere
