// Flood fill with a stack of cells still to look round.
#include "tools/common/flood_fill.h"

#include <cstddef>

namespace quillmere {

// Spreads from (x, y) with its own stack instead of recursion, so a large area cannot exhaust the
// call stack. A cell is marked in seen when it is pushed, not when it is popped, so one with
// several reached neighbours is still listed once. The start is not checked and must lie inside
// the grid.
std::vector<std::pair<int, int>> floodFill(int width, int height, int x, int y,
                                           const std::function<bool(int, int)>& passes,
                                           std::vector<bool>& seen) {
  const auto index = [width](int column, int row) {
    return std::size_t(row) * std::size_t(width) + std::size_t(column);
  };
  std::vector<std::pair<int, int>> cells{{x, y}}, todo{{x, y}};
  seen[index(x, y)] = true;
  while (!todo.empty()) {
    const auto [column, row] = todo.back();
    todo.pop_back();
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int c = column + dx, r = row + dy;
      // The bounds tests must come first: at width 10, column -1 of row 1 would index 9, the last
      // cell of row 0.
      if (c < 0 || r < 0 || c >= width || r >= height || seen[index(c, r)] || !passes(c, r)) continue;
      seen[index(c, r)] = true;
      cells.emplace_back(c, r);
      todo.emplace_back(c, r);
    }
  }
  return cells;
}

}  // namespace quillmere
