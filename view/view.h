// The view engine: one frame of the map around the hero, and moving the view with pixel-exact collision.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "kit/kit.h"
#include "world/data_files.h"

namespace quillmere {

inline constexpr int CellSize = TileSide;  // a map cell on screen is one tile
inline constexpr int ViewColumns = 18;     // grid columns drawn, 0..17
inline constexpr int ViewRows = 14;        // grid rows drawn, 0..13
inline constexpr int ViewColumnLast = 78;  // the view grid stays inside the map up to here
inline constexpr int ViewRowLast = 82;
inline constexpr kit::Rect ViewWindow{32, 32, 576, 448};
inline constexpr kit::Rect WholeScreen{0, 0, kit::ScreenWidth - 1, kit::ScreenHeight - 1};
inline constexpr int HeroX = 288;
inline constexpr int HeroY = 224;
inline constexpr int HeroGridColumn = 9;  // the grid cell the hero covers at zero offsets
inline constexpr int HeroGridRow = 7;
inline constexpr int StandingFrameBase = 1;  // the frameBase of a redraw that moves nothing

// The four layer-1 cells beside the hero that collision tests (A, B, C, D: offsets from the view
// origin), and where each tile is placed for the test of a vertical and of a horizontal pixel step,
// before adding the pixel offsets: 2 pixels toward the hero along the axis of the step.
struct CollisionCell {
  int column, row;
  int verticalX, verticalY;
  int horizontalX, horizontalY;
};
inline constexpr std::array<CollisionCell, 4> CollisionCells{{
    {8, 6, 256, 194, 258, 192},
    {9, 6, 288, 194, 286, 192},
    {8, 7, 256, 222, 258, 224},
    {9, 7, 288, 222, 286, 224},
}};

void drawView(int frameBase);
void moveView(int dx, int dy, int frameBase);

// A map cell's tile number, and its tile image; a number outside the tile bank is a RunError naming the
// map file and the cell.
int cellTileNumber(int column, int row, int layer);
std::span<const std::uint8_t> cellTile(int column, int row, int layer);

}  // namespace quillmere
