// Many puts as one call. Drawn one by one, a frame of four layers writes most pixels of the view four
// times, each time a read, a blend and a write of the page; composed a grid cell at a time, the layers
// of a cell meet in registers, the page is written once, and the rows of a cell whose top layer has no
// key pixel there are copied from that layer alone. Anything that is not a grid of tile-sized blocks is
// drawn one by one.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "kit/kit_internal.h"
#include "kit/pixel_vectors.h"

namespace kit {

namespace {

using namespace detail;

constexpr int CellShift = 5;
constexpr int Cell = 1 << CellShift;  // the blocks composed are this size, a tile's
// The grid cells a view of the whole screen meets, at any offset of the grid.
constexpr int GridColumns = ScreenWidth / Cell + 1;
constexpr int GridRows = ScreenHeight / Cell + 1;
// Keyed blocks a cell composes over its last opaque one; a batch that puts more on a cell goes one by one.
constexpr int MaxLayers = 4;
// Keyed blocks off the grid (the hero among the tiles): each cell one meets gets its own copy of the part
// it covers, the rest of the copy its key, so that every layer of every cell is a cell-sized block.
constexpr int MaxOverlays = 2;
constexpr int OverlayCells = 4;
// Rows of the top layer copied at a time while they hold no key pixel.
constexpr int TopRows = 8;

// A keyed block as one grid cell sees it, rows Cell bytes apart.
struct Layer {
  const std::uint8_t* pixels;
  std::uint8_t key;
};

struct Stack {
  const std::uint8_t* base;  // the last opaque block put in the cell, or nullptr: the page as it is
  int count;                 // the keyed blocks put over it since, in order
  std::array<Layer, MaxLayers> layers;
};

std::array<Stack, GridColumns * GridRows> stacks;
std::array<std::array<std::uint8_t, Cell * Cell>, MaxOverlays * OverlayCells> overlayCells;

// The grid cell a screen coordinate lies in, and where in it (a right shift of a negative number rounds
// down).
int cellOf(int a) { return a >> CellShift; }
int inCell(int a) { return a & (Cell - 1); }

// Rows `row` to `height` - 1 of one step of a cell, every layer over the base (or the page) in
// registers: a row is read from each, blended and written once.
template <typename Pixels, int Layers>
[[gnu::always_inline]] inline void composeRows(std::uint8_t* dst, const std::uint8_t* from,
                                               std::int64_t fromStride,
                                               const std::array<const std::uint8_t*, MaxLayers>& sources,
                                               const std::array<Pixels, MaxLayers>& keys, int row,
                                               int height) {
  for (; row < height; ++row) {
    Pixels v;
    std::memcpy(&v, from + row * fromStride, sizeof v);
    for (int k = 0; k < Layers; ++k) {
      Pixels pixels;
      std::memcpy(&pixels, sources[k] + row * Cell, sizeof pixels);
      v = pixels == keys[k] ? v : pixels;  // the key lets what lies below show through
    }
    std::memcpy(dst + row * ScreenWidth, &v, sizeof v);
  }
}

// Over an opaque base, the rows are first taken TopRows at a time from the top layer alone, as long as
// none of them holds its key: a roof, a tile without holes, hides the rest of its cell unread. The
// first such group with a key pixel is composed again in full, with every row after it. (Over the page
// the rows written first would be read back as what lies below them.) The step is inlined by force: as a
// call it was not, and a 32-byte vector does not stay in registers across a call of the baseline build.
template <typename Pixels, int Layers>
[[gnu::always_inline]] inline void composeStrips(std::uint8_t* dst, const std::uint8_t* base,
                                                 const Layer* layers, int width, int height) {
  // Locals, which the stores to the page cannot alias.
  std::array<Pixels, MaxLayers> keys;
  for (int k = 0; k < Layers; ++k) fillLanes(keys[k], layers[k].key);
  stepsAcross<Pixels>(
      width, [&](int i) __attribute__((always_inline)) {
        std::uint8_t* d = dst + i;
        std::array<const std::uint8_t*, MaxLayers> sources;
        for (int k = 0; k < Layers; ++k) sources[k] = layers[k].pixels + i;
        int row = 0;
        if constexpr (Layers > 0) {
          for (; base && row + TopRows <= height; row += TopRows) {
            Pixels holes{};
            for (int r = row; r < row + TopRows; ++r) {
              Pixels v;
              std::memcpy(&v, sources[Layers - 1] + r * Cell, sizeof v);
              holes |= v == keys[Layers - 1];
              std::memcpy(d + r * ScreenWidth, &v, sizeof v);
            }
            if (anyLane(holes)) break;
          }
        }
        if (base) {
          composeRows<Pixels, Layers>(d, base + i, Cell, sources, keys, row, height);
        } else {
          composeRows<Pixels, Layers>(d, d, ScreenWidth, sources, keys, row, height);
        }
      });
}

template <int Layers>
[[gnu::always_inline]] inline void composeRect(std::uint8_t* dst, const std::uint8_t* base,
                                               const Layer* layers, int width, int height) {
  if (width >= int(sizeof(Pixels32))) {
    composeStrips<Pixels32, Layers>(dst, base, layers, width, height);
  } else if (width >= int(sizeof(Pixels16))) {
    composeStrips<Pixels16, Layers>(dst, base, layers, width, height);
  } else if (width >= int(sizeof(Pixels8))) {
    composeStrips<Pixels8, Layers>(dst, base, layers, width, height);
  } else {
    for (int row = 0; row < height; ++row, dst += ScreenWidth) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t pixel = base ? base[row * Cell + x] : dst[x];
        for (int k = 0; k < Layers; ++k) {
          const std::uint8_t over = layers[k].pixels[row * Cell + x];
          if (over != layers[k].key) pixel = over;
        }
        dst[x] = pixel;
      }
    }
  }
}

[[gnu::always_inline]] inline void composeCell(std::uint8_t* dst, const std::uint8_t* base,
                                               const Layer* layers, int count, int width, int height) {
  switch (count) {
    case 0:
      return composeRect<0>(dst, base, layers, width, height);
    case 1:
      return composeRect<1>(dst, base, layers, width, height);
    case 2:
      return composeRect<2>(dst, base, layers, width, height);
    case 3:
      return composeRect<3>(dst, base, layers, width, height);
    default:
      return composeRect<MaxLayers>(dst, base, layers, width, height);
  }
}

// A block of exactly a cell's size: its header says so, and the span holds its pixels.
bool isCellBlock(Block block) {
  constexpr std::uint8_t Header[BlockHeaderBytes] = {Cell - 1, 0, Cell - 1, 0};
  return block.size() >= std::size_t(BlockHeaderBytes + Cell * Cell) &&
         std::memcmp(block.data(), Header, BlockHeaderBytes) == 0;
}

// The grid of one batch: its offset, and the cells of it that meet the view.
class Grid {
public:
  Grid(int x, int y, const Rect& view, std::uint8_t* page)
      : offsetX_(inCell(x)),
        offsetY_(inCell(y)),
        firstColumn_(cellOf(view.x1 - offsetX_)),
        firstRow_(cellOf(view.y1 - offsetY_)),
        columns_(cellOf(view.x2 - offsetX_) - firstColumn_ + 1),
        rows_(cellOf(view.y2 - offsetY_) - firstRow_ + 1),
        view_(view),
        page_(page) {
    for (int i = 0; i < columns_ * rows_; ++i) stacks[i].base = nullptr, stacks[i].count = 0;
  }

  // Each put onto its cell's stack; false, with nothing drawn, for a batch that cannot be composed: a
  // block not of a cell's size, an opaque one off the grid, more than MaxOverlays off it, or more than
  // MaxLayers keyed ones over a cell's opaque one.
  bool gather(std::span<const Put> puts) {
    int overlays = 0;
    for (const Put& put : puts) {
      if (!isCellBlock(put.block)) return false;
      const std::uint8_t* pixels = put.block.data() + BlockHeaderBytes;
      if (inCell(put.x) == offsetX_ && inCell(put.y) == offsetY_) {
        // On the grid, put.x - offsetX_ and put.x lie in the same cell.
        Stack* s = stackAt(cellOf(put.x), cellOf(put.y));
        if (!s) continue;  // wholly outside the view
        if (put.transparent == Opaque) {
          s->base = pixels;
          s->count = 0;
        } else if (!push(*s, {pixels, std::uint8_t(put.transparent)})) {
          return false;
        }
      } else if (put.transparent == Opaque || overlays == MaxOverlays ||
                 !putOver(put, pixels, &overlayCells[overlays++ * OverlayCells])) {
        return false;
      }
    }
    return true;
  }

  // Composes what each cell gathered; true when anything was drawn.
  // The one function built for AVX2, so that each cell's kernel is inlined into the loop over them.
  friend KIT_AVX2_CLONES bool composeAll(const Grid& grid) {
    bool drawn = false;
    for (int row = 0; row < grid.rows_; ++row) {
      for (int column = 0; column < grid.columns_; ++column) {
        drawn |= grid.compose(stacks[row * grid.columns_ + column], grid.firstColumn_ + column,
                              grid.firstRow_ + row);
      }
    }
    return drawn;
  }

private:
  Stack* stackAt(int column, int row) {
    column -= firstColumn_;
    row -= firstRow_;
    if (unsigned(column) >= unsigned(columns_) || unsigned(row) >= unsigned(rows_)) return nullptr;
    return &stacks[row * columns_ + column];
  }

  static bool push(Stack& s, const Layer& layer) {
    if (s.count == MaxLayers) return false;
    s.layers[s.count++] = layer;
    return true;
  }

  // A keyed put off the grid: each cell it meets gets the part it covers, in a copy of its own.
  bool putOver(const Put& put, const std::uint8_t* pixels, std::array<std::uint8_t, Cell * Cell>* copies) {
    const std::uint8_t key = std::uint8_t(put.transparent);
    for (int row = cellOf(put.y - offsetY_); row <= cellOf(put.y + Cell - 1 - offsetY_); ++row) {
      for (int column = cellOf(put.x - offsetX_); column <= cellOf(put.x + Cell - 1 - offsetX_); ++column) {
        Stack* s = stackAt(column, row);
        if (!s) continue;
        // The cell's corner in the block, -Cell < dx, dy < Cell.
        const int dx = offsetX_ + Cell * column - put.x;
        const int dy = offsetY_ + Cell * row - put.y;
        auto& copy = *copies++;
        copy.fill(key);
        const int width = Cell - std::abs(dx);
        for (int y = std::max(0, -dy); y < std::min(Cell, Cell - dy); ++y) {
          std::memcpy(copy.data() + y * Cell + std::max(0, -dx), pixels + (y + dy) * Cell + std::max(0, dx),
                      std::size_t(width));
        }
        if (!push(*s, {copy.data(), key})) return false;
      }
    }
    return true;
  }

  [[gnu::always_inline]] bool compose(const Stack& s, int column, int row) const {
    if (!s.base && s.count == 0) return false;
    const std::int64_t x = offsetX_ + std::int64_t(Cell) * column;
    const std::int64_t y = offsetY_ + std::int64_t(Cell) * row;
    if (x >= view_.x1 && x + Cell - 1 <= view_.x2 && y >= view_.y1 && y + Cell - 1 <= view_.y2) {
      composeCell(page_ + y * ScreenWidth + x, s.base, s.layers.data(), s.count, Cell, Cell);
      return true;
    }
    const auto c = clipToView(x, y, Cell, Cell);
    if (!c) return false;
    const std::int64_t skip = c->skipY * Cell + c->skipX;
    std::array<Layer, MaxLayers> layers;
    for (int k = 0; k < s.count; ++k) layers[k] = {s.layers[k].pixels + skip, s.layers[k].key};
    const std::uint8_t* base = s.base ? s.base + skip : nullptr;
    composeCell(page_ + c->y * ScreenWidth + c->x, base, layers.data(), s.count, c->width, c->height);
    return true;
  }

  int offsetX_, offsetY_;
  int firstColumn_, firstRow_;
  int columns_, rows_;
  const Rect view_;
  std::uint8_t* page_;
};

}  // namespace

void putBlocks(std::span<const Put> puts) {
  const Rect& view = state().view;
  if (puts.empty() || view.x1 > view.x2 || view.y1 > view.y2) return;  // nothing can be drawn
  Grid grid(puts.front().x, puts.front().y, view, drawRow(0));
  if (!grid.gather(puts)) {
    for (const Put& put : puts) {
      if (put.transparent == Opaque) {
        putBlock(ModeReplace, put.x, put.y, put.block);
      } else {
        putSprite(ModeReplace, put.transparent, put.x, put.y, put.block);
      }
    }
    return;
  }
  if (composeAll(grid)) markDrawn();
}

}  // namespace kit
