// loadMap: the cells within width x height in all four layers, the rest untouched, and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/map_file.h"
#include "world_fixture.h"

using namespace quillmere;

namespace {

// Cell (3, 2) of layer 1 holds 1023. Values are distinct within a layer only up to ten columns,
// since (10, 0) and (0, 1) both give 10; even the widest maps here stay within 16 bits.
int cellValue(int column, int row, int layer) { return layer * 1000 + row * 10 + column; }

// width, height, then layer by layer one row a line, as the data maker writes it.
std::string mapText(int width, int height) {
  std::string text = std::to_string(width) + "\r\n" + std::to_string(height) + "\r\n";
  for (int layer = 0; layer < MapLayers; ++layer) {
    for (int row = 0; row < height; ++row) {
      std::vector<int> values;
      for (int column = 0; column < width; ++column) values.push_back(cellValue(column, row, layer));
      text += joined(values, ",") + "\r\n";
    }
  }
  return text;
}

TEST_F(WorldFiles, SmallMapFillsItsCornerAndLeavesTheRest) {
  auto& grid = world().MapGrid;
  // Marks outside the 10 x 5 corner: one far away, one in the first column past the right edge.
  // Both must survive the load.
  grid(50, 50, 2) = 9;
  grid(10, 0, 0) = 8;
  // The text after the last cell is not a number, so the load passes only if it stops after the
  // cells that the size calls for.
  write("small.map", mapText(10, 5) + "not read, 99999,\r\n");
  loadMap("small.map");
  for (int layer = 0; layer < MapLayers; ++layer) {
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 10; ++column)
        ASSERT_EQ(grid(column, row, layer), cellValue(column, row, layer));
    }
  }
  EXPECT_EQ(grid(10, 0, 0), 8);
  EXPECT_EQ(grid(0, 5, 3), 0);
  EXPECT_EQ(grid(50, 50, 2), 9);
}

TEST_F(WorldFiles, FullMapFillsEveryCell) {
  std::string text = "96 96\r\n";
  // Commas separate the cells and a line end closes each row of 96. Counting modulo 250 makes cell
  // (0, 1) of layer 0 hold 96 and the last of the 36864 cells 36863 % 250 = 113.
  for (int i = 0; i < 4 * 96 * 96; ++i) text += std::to_string(i % 250) + (i % 96 == 95 ? "\r\n" : ",");
  write(MapFileName, text);
  loadMap(MapFileName);
  const auto& grid = world().MapGrid;
  EXPECT_EQ(grid(0, 0, 0), 0);
  EXPECT_EQ(grid(95, 0, 0), 95);
  EXPECT_EQ(grid(0, 1, 0), 96);
  EXPECT_EQ(grid(95, 95, 3), (4 * 96 * 96 - 1) % 250);
}

TEST_F(WorldFiles, EmptyOrNegativeSizeReadsNoCell) {
  // With no cells to read, the rest does not matter: &H10000 is 65536, too big for a cell, and a
  // width of 97 is past the grid, yet neither is an error here.
  for (const char* text : {"0,5,&H10000", "5,0,1,2", "-1,5", "97,-3"}) {
    SCOPED_TRACE(text);
    write(MapFileName, text);
    EXPECT_EQ(failure([] { loadMap(MapFileName); }), "");
    EXPECT_EQ(world().MapGrid(0, 0, 0), 0);
  }
}

TEST_F(WorldFiles, MapFailuresKeepTheCellsReadBefore) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The size takes values 1 and 2, so column 96 of the first row is value 2 + 97 = 99; with one
  // column, so is row 96. A 10 x 5 map has 2 + 4 * 50 = 202 values, and cutting at the last comma
  // removes the 202nd. In the last case 5 is stored before 40000 fails.
  const std::vector<Case> cases{
      {mapText(97, 1), "demo.map: value 99: index 96 outside MapGrid column (0..95)"},
      {mapText(1, 97), "demo.map: value 99: index 96 outside MapGrid row (0..95)"},
      {mapText(10, 5).substr(0, mapText(10, 5).rfind(',')), "demo.map: value 202: the file ends before it"},
      {"2,1,5,40000", "demo.map: value 4: 40000 is outside -32768..32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // No case stores -1 in the first cell, so any other value afterwards shows that the cells
    // before the failure were kept.
    world().MapGrid(0, 0, 0) = -1;
    write(MapFileName, c.text);
    EXPECT_EQ(failure([] { loadMap(MapFileName); }), c.message);
    EXPECT_NE(world().MapGrid(0, 0, 0), -1);
  }
  EXPECT_EQ(failure([] { loadMap("absent.map"); }), "absent.map: cannot be opened: missing");
}

}  // namespace
