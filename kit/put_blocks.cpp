// Many puts as one call. Drawn one by one, a frame of four layers writes most pixels of the view four
// times, each time a read, a blend and a write of the page; composed a grid cell at a time, the layers
// of a cell meet in registers and the page is written once. Anything that is not a grid of tile-sized
// blocks is drawn one by one.
#include <algorithm>
#include <array>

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
// Keyed blocks a cell gathers over its opaque base before it is composed and starts again from the page.
constexpr int MaxLayers = 4;
// Keyed blocks off the grid (the hero among the tiles) are read from a copy with a margin of a cell of
// their key around them, so a grid cell that meets one reads it as a whole layer of its own.
constexpr int MaxOverlays = 2;
constexpr int OverlayStride = 3 * Cell;

// A keyed block as one grid cell sees it: its pixels at the cell's top-left corner.
struct Layer {
  const std::uint8_t* pixels;
  std::int64_t stride;
  std::uint8_t key;
};

struct Stack {
  const std::uint8_t* base;  // the last opaque block put in the cell, or nullptr: the page as it is
  int count;                 // the keyed blocks put over it since, in order
  std::array<Layer, MaxLayers> layers;
};

std::array<Stack, GridColumns * GridRows> stacks;
std::array<std::array<std::uint8_t, OverlayStride * OverlayStride>, MaxOverlays> overlays;

// The grid cell a screen coordinate lies in, and where in it (a right shift of a negative number rounds
// down).
int cellOf(int a) { return a >> CellShift; }
int inCell(int a) { return a & (Cell - 1); }

// Rows `height` of one step of the cell, the base (or the page) then each layer over it, in registers.
template <typename Pixels, int Layers>
[[gnu::always_inline]] inline void composeStrips(std::uint8_t* dst, const std::uint8_t* base,
                                                 const Layer* layers, int width, int height) {
  // Locals, which the stores to the page cannot alias.
  std::array<Pixels, Layers + 1> keys;
  std::array<std::int64_t, Layers + 1> strides;
  for (int k = 0; k < Layers; ++k) {
    fillLanes(keys[k], layers[k].key);
    strides[k] = layers[k].stride;
  }
  const std::int64_t fromStride = base ? Cell : ScreenWidth;
  stepsAcross<Pixels>(width, [&](int i) {
    std::uint8_t* d = dst + i;
    const std::uint8_t* from = base ? base + i : d;
    std::array<const std::uint8_t*, Layers + 1> sources;
    for (int k = 0; k < Layers; ++k) sources[k] = layers[k].pixels + i;
    for (int row = 0; row < height; ++row, d += ScreenWidth, from += fromStride) {
      Pixels v;
      std::memcpy(&v, from, sizeof v);
      for (int k = 0; k < Layers; ++k) {
        Pixels pixels;
        std::memcpy(&pixels, sources[k], sizeof pixels);
        sources[k] += strides[k];
        v = pixels == keys[k] ? v : pixels;  // the key lets what lies below show through
      }
      std::memcpy(d, &v, sizeof v);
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
          const std::uint8_t over = layers[k].pixels[row * layers[k].stride + x];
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
  Grid(int x, int y, const Rect& view)
      : offsetX_(inCell(x)),
        offsetY_(inCell(y)),
        firstColumn_(cellOf(view.x1 - offsetX_)),
        firstRow_(cellOf(view.y1 - offsetY_)),
        columns_(cellOf(view.x2 - offsetX_) - firstColumn_ + 1),
        rows_(cellOf(view.y2 - offsetY_) - firstRow_ + 1) {
    for (int i = 0; i < columns_ * rows_; ++i) stacks[i].base = nullptr, stacks[i].count = 0;
  }

  bool onGrid(const Put& put) const { return inCell(put.x) == offsetX_ && inCell(put.y) == offsetY_; }

  // A put of the grid.
  void put(const Put& put) {
    Stack* s = stackAt(cellOf(put.x - offsetX_), cellOf(put.y - offsetY_));
    if (!s) return;  // wholly outside the view
    const std::uint8_t* pixels = put.block.data() + BlockHeaderBytes;
    if (put.transparent == Opaque) {
      s->base = pixels;
      s->count = 0;
    } else {
      push(*s, {pixels, Cell, std::uint8_t(put.transparent)});
    }
  }

  // A keyed put off the grid, given a copy of its own to read.
  void putOver(const Put& put, int overlay) {
    const std::uint8_t* pixels = put.block.data() + BlockHeaderBytes;
    // The copy with its margin: the block's pixel (0, 0) at (Cell, Cell).
    auto& copy = overlays[overlay];
    const std::uint8_t key = std::uint8_t(put.transparent);
    copy.fill(key);
    for (int row = 0; row < Cell; ++row) {
      std::memcpy(copy.data() + (Cell + row) * OverlayStride + Cell, pixels + row * Cell, Cell);
    }
    const int firstColumn = cellOf(put.x - offsetX_);
    const int firstRow = cellOf(put.y - offsetY_);
    const int lastColumn = cellOf(put.x + Cell - 1 - offsetX_);
    const int lastRow = cellOf(put.y + Cell - 1 - offsetY_);
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int column = firstColumn; column <= lastColumn; ++column) {
        Stack* s = stackAt(column, row);
        if (!s) continue;
        const int dx = offsetX_ + Cell * column - put.x;  // the cell's corner in the block, -Cell < dx < Cell
        const int dy = offsetY_ + Cell * row - put.y;
        push(*s, {copy.data() + (Cell + dy) * OverlayStride + Cell + dx, OverlayStride, key});
      }
    }
  }

  // Composes what each cell gathered; true when anything was drawn, here or by a cell composed early.
  // The one function built for AVX2, so that each cell's kernel is inlined into the loop over them.
  friend KIT_AVX2_CLONES bool composeAll(Grid& grid) {
    for (int row = 0; row < grid.rows_; ++row) {
      for (int column = 0; column < grid.columns_; ++column) {
        grid.compose(stacks[row * grid.columns_ + column], grid.firstColumn_ + column, grid.firstRow_ + row);
      }
    }
    return grid.drawn_;
  }

private:
  Stack* stackAt(int column, int row) {
    column -= firstColumn_;
    row -= firstRow_;
    if (unsigned(column) >= unsigned(columns_) || unsigned(row) >= unsigned(rows_)) return nullptr;
    return &stacks[row * columns_ + column];
  }

  void push(Stack& s, const Layer& layer) {
    if (s.count == MaxLayers) composeEarly(s);
    s.layers[s.count++] = layer;
  }

  // A cell holding as many layers as it can is composed at once and goes on from the page.
  [[gnu::noinline]] void composeEarly(Stack& s) {
    compose(s, columnOf(s), rowOf(s));
    s.base = nullptr;
    s.count = 0;
  }

  // The blocks a cell reads come from anywhere in the tile bank: asked for while the cell before is
  // composed, they are in the cache when their turn comes.
  static void prefetch(const Stack& s) {
    constexpr int Line = 64;
    const auto block = [](const std::uint8_t* p, std::int64_t stride) {
      for (int row = 0; row < Cell; row += Line / Cell) __builtin_prefetch(p + row * stride);
    };
    if (s.base) block(s.base, Cell);
    for (int k = 0; k < s.count; ++k) block(s.layers[k].pixels, s.layers[k].stride);
  }

  int columnOf(const Stack& s) const { return firstColumn_ + int(&s - stacks.data()) % columns_; }
  int rowOf(const Stack& s) const { return firstRow_ + int(&s - stacks.data()) / columns_; }

  [[gnu::always_inline]] void compose(const Stack& s, int column, int row) {
    if (!s.base && s.count == 0) return;
    const std::int64_t x = offsetX_ + std::int64_t(Cell) * column;
    const std::int64_t y = offsetY_ + std::int64_t(Cell) * row;
    const Rect& view = state().view;
    if (x >= view.x1 && x + Cell - 1 <= view.x2 && y >= view.y1 && y + Cell - 1 <= view.y2) {
      composeCell(drawRow(int(y)) + x, s.base, s.layers.data(), s.count, Cell,
                  Cell);  // wholly inside the view
      drawn_ = true;
      return;
    }
    const auto c = clipToView(x, y, Cell, Cell);
    if (!c) return;
    std::array<Layer, MaxLayers> layers;
    for (int k = 0; k < s.count; ++k) {
      layers[k] = s.layers[k];
      layers[k].pixels += c->skipY * layers[k].stride + c->skipX;
    }
    const std::uint8_t* base = s.base ? s.base + c->skipY * Cell + c->skipX : nullptr;
    composeCell(drawRow(c->y) + c->x, base, layers.data(), s.count, c->width, c->height);
    drawn_ = true;
  }

  int offsetX_, offsetY_;
  int firstColumn_, firstRow_;
  int columns_, rows_;
  bool drawn_ = false;
};

// Whether the batch can be composed on the grid of its first put: every block a cell's size, and at
// most MaxOverlays keyed ones off that grid.
bool composable(std::span<const Put> puts, const Grid& grid) {
  int offGrid = 0;
  for (const Put& put : puts) {
    if (!isCellBlock(put.block)) return false;
    if (grid.onGrid(put)) continue;
    if (put.transparent == Opaque || ++offGrid > MaxOverlays) return false;
  }
  return true;
}

}  // namespace

void putBlocks(std::span<const Put> puts) {
  const Rect& view = state().view;
  if (puts.empty() || view.x1 > view.x2 || view.y1 > view.y2) return;  // nothing can be drawn
  Grid grid(puts.front().x, puts.front().y, view);
  if (!composable(puts, grid)) {
    for (const Put& put : puts) {
      if (put.transparent == Opaque) {
        putBlock(ModeReplace, put.x, put.y, put.block);
      } else {
        putSprite(ModeReplace, put.transparent, put.x, put.y, put.block);
      }
    }
    return;
  }
  int overlay = 0;
  for (const Put& put : puts) {
    if (grid.onGrid(put)) {
      grid.put(put);
    } else {
      grid.putOver(put, overlay++);
    }
  }
  if (composeAll(grid)) markDrawn();
}

}  // namespace kit
