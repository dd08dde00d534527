// Drawing rows: a whole drawView against a memcpy of the bytes it stores, the tile puts against SDL's
// 8-bit blits, and the display composition against SDL's 8-bit to ARGB8888 blit.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_rows.h"
#include "bench_stage.h"
#include "kit/kit_state.h"
#include "platform/headless/headless_backend.h"
#include "view/view.h"
#include "world/world_state.h"

using namespace quillmere;

namespace bench {

namespace {

// One put of a frame: where, and which tile.
struct Put {
  int x, y, tile;
};

// The puts of the given layers, cell by cell, exactly where drawView places them.
std::vector<Put> viewPuts(int firstLayer, int lastLayer) {
  const auto& w = world();
  std::vector<Put> puts;
  for (int layer = firstLayer; layer <= lastLayer; ++layer) {
    for (int j = 0; j < ViewRows; ++j) {
      for (int i = 0; i < ViewColumns; ++i) {
        const int tile = w.MapGrid(w.viewColumn + i, w.viewRow + j, layer);
        if (layer > 0 && tile <= 0) continue;
        puts.push_back({CellSize * i + w.pixelOffsetX, CellSize * j + w.pixelOffsetY, tile});
      }
    }
  }
  return puts;
}

void setClip(const kit::Rect& r) { kit::setView(r.x1, r.y1, r.x2, r.y2); }

// ---- drawView against memcpy

// While the hero stands under a roof, drawView hides the whole roof layer. The dense view's roofs have no
// key pixel, so over them nothing below is read; with them hidden every layer below is composed.
class RoofOverHero {
public:
  RoofOverHero()
      : cell_(world().MapGrid(world().viewColumn + HeroGridColumn, world().viewRow + HeroGridRow, 3)) {
    cell_ = std::int16_t(layerTiles(3).front());
  }
  ~RoofOverHero() {
    cell_ = 0;
    drawView(StandingFrameBase);  // the roofs shown again
  }
  RoofOverHero(const RoofOverHero&) = delete;
  RoofOverHero& operator=(const RoofOverHero&) = delete;

private:
  std::int16_t& cell_;
};

// The first frame drawn, and whether its roofs are as the row says; false (the row skipped) if not.
bool firstFrame(benchmark::State& state, bool roofsShown) {
  drawView(StandingFrameBase);
  if ((world().LayerVisible[3] == 1) == roofsShown) return true;
  state.SkipWithError(roofsShown ? "the roofs are hidden" : "the roofs are shown");
  return false;
}

void drawViewTimed(benchmark::State& state, bool roofsShown) {
  if (!firstFrame(state, roofsShown)) return;
  for (auto _ : state) {
    drawView(StandingFrameBase);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * viewPutBytes());
}

// The limit: the same number of bytes copied by memcpy into the same page, a page at a time.
void memcpyTimed(benchmark::State& state, bool roofsShown) {
  if (!firstFrame(state, roofsShown)) return;
  const std::int64_t bytes = viewPutBytes();
  auto& page = kit::state().pages[0];
  const std::vector<std::uint8_t> source(kit::state().pages[1].begin(), kit::state().pages[1].end());
  for (auto _ : state) {
    for (std::int64_t left = bytes; left > 0; left -= kit::PageBytes) {
      std::memcpy(page.data(), source.data(), std::size_t(std::min<std::int64_t>(left, kit::PageBytes)));
    }
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void drawViewOurs(benchmark::State& state) {
  setUpStage();
  drawViewTimed(state, true);
}

void drawViewMemcpy(benchmark::State& state) {
  setUpStage();
  memcpyTimed(state, true);
}

void drawViewRooflessOurs(benchmark::State& state) {
  setUpStage();
  RoofOverHero roof;
  drawViewTimed(state, false);
}

void drawViewRooflessMemcpy(benchmark::State& state) {
  setUpStage();
  RoofOverHero roof;
  memcpyTimed(state, false);
}

// ---- tile puts against SDL

// SDL's side: every tile as a 32 x 32 8-bit surface, the page as a 640 x 480 one, all sharing one palette.
class SdlTiles {
public:
  enum class Key { None, Plain, Rle };

  explicit SdlTiles(Key key) : palette_(SDL_AllocPalette(256)) {
    const auto& dac = kit::state().dac;
    SDL_Color colours[256];
    for (int c = 0; c < 256; ++c)
      colours[c] = {widen(dac[3 * c]), widen(dac[3 * c + 1]), widen(dac[3 * c + 2]), 255};
    SDL_SetPaletteColors(palette_, colours, 0, 256);
    page_ = SDL_CreateRGBSurfaceWithFormat(0, kit::ScreenWidth, kit::ScreenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(page_, palette_);
    const SDL_Rect window{ViewWindow.x1, ViewWindow.y1, ViewWindow.x2 - ViewWindow.x1 + 1,
                          ViewWindow.y2 - ViewWindow.y1 + 1};
    SDL_SetClipRect(page_, &window);
    for (int t = 0; t < TileCount; ++t) tiles_.push_back(makeTile(t, key));
  }
  ~SdlTiles() {
    for (SDL_Surface* s : tiles_) SDL_FreeSurface(s);
    SDL_FreeSurface(page_);
    SDL_FreePalette(palette_);
  }
  SdlTiles(const SdlTiles&) = delete;
  SdlTiles& operator=(const SdlTiles&) = delete;

  void put(const Put& p) {
    SDL_Rect at{p.x, p.y, CellSize, CellSize};
    SDL_BlitSurface(tiles_[p.tile], nullptr, page_, &at);
  }
  SDL_Surface* page() { return page_; }

private:
  // A 6-bit DAC value as the kit's display widens it; the composition row checks that the colours agree.
  static Uint8 widen(std::uint8_t six) { return Uint8((six << 2) | (six >> 4)); }

  SDL_Surface* makeTile(int tile, Key key) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, CellSize, CellSize, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(s, palette_);
    const auto pixels = blockPixels(world().TileBank[tile]);
    for (int row = 0; row < CellSize; ++row) {
      std::memcpy(static_cast<Uint8*>(s->pixels) + row * s->pitch, pixels.data() + row * CellSize, CellSize);
    }
    if (key != Key::None) SDL_SetColorKey(s, SDL_TRUE, 0);
    if (key == Key::Rle) SDL_SetSurfaceRLE(s, 1);
    return s;
  }

  SDL_Palette* palette_;
  SDL_Surface* page_;
  std::vector<SDL_Surface*> tiles_;
};

constexpr int OpaqueLayer = 0;
constexpr int FirstSpriteLayer = 1;
constexpr int LastSpriteLayer = MapLayers - 1;

void setPutItems(benchmark::State& state, std::size_t puts) {
  state.SetItemsProcessed(state.iterations() * std::int64_t(puts));
}

void putBlockOurs(benchmark::State& state) {
  setUpStage();
  const auto puts = viewPuts(OpaqueLayer, OpaqueLayer);
  kit::setDrawPage(0);
  setClip(ViewWindow);
  for (auto _ : state) {
    for (const Put& p : puts) kit::putBlock(kit::ModeReplace, p.x, p.y, world().TileBank[p.tile]);
    benchmark::ClobberMemory();
  }
  setPutItems(state, puts.size());
}

void putSpriteOurs(benchmark::State& state) {
  setUpStage();
  const auto puts = viewPuts(FirstSpriteLayer, LastSpriteLayer);
  kit::setDrawPage(0);
  setClip(ViewWindow);
  for (auto _ : state) {
    for (const Put& p : puts) kit::putSprite(kit::ModeReplace, 0, p.x, p.y, world().TileBank[p.tile]);
    benchmark::ClobberMemory();
  }
  setPutItems(state, puts.size());
}

void sdlPuts(benchmark::State& state, SdlTiles::Key key, int firstLayer, int lastLayer) {
  setUpStage();
  const auto puts = viewPuts(firstLayer, lastLayer);
  SdlTiles sdl(key);
  for (const Put& p : puts) sdl.put(p);  // the run-length encoding is made at the first blit
  for (auto _ : state) {
    for (const Put& p : puts) sdl.put(p);
    benchmark::ClobberMemory();
  }
  setPutItems(state, puts.size());
}

void putBlockSdl(benchmark::State& state) { sdlPuts(state, SdlTiles::Key::None, OpaqueLayer, OpaqueLayer); }
void putSpriteSdlKey(benchmark::State& state) {
  sdlPuts(state, SdlTiles::Key::Plain, FirstSpriteLayer, LastSpriteLayer);
}
void putSpriteSdlRle(benchmark::State& state) {
  sdlPuts(state, SdlTiles::Key::Rle, FirstSpriteLayer, LastSpriteLayer);
}

// ---- composing the display against SDL's 8-bit to 32-bit blit

// A drawn frame on the shown page, and the pointer visible over it.
void stageFrame() {
  setUpStage();
  drawView(StandingFrameBase);
}

void composeOurs(benchmark::State& state) {
  stageFrame();
  const auto out = std::make_unique<kit::DisplayImage>();
  for (auto _ : state) {
    kit::composeDisplay(*out);
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kit::PageBytes);
}

void composeSdl(benchmark::State& state) {
  stageFrame();
  SdlTiles sdl(SdlTiles::Key::None);
  SDL_Surface* page = sdl.page();
  SDL_SetClipRect(page, nullptr);
  const auto& shown = kit::state().pages[kit::state().shownPage];
  for (int row = 0; row < kit::ScreenHeight; ++row) {
    std::memcpy(static_cast<Uint8*>(page->pixels) + row * page->pitch, shown.data() + row * kit::ScreenWidth,
                kit::ScreenWidth);
  }
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, kit::ScreenWidth, kit::ScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_BlitSurface(page, nullptr, out, nullptr);  // SDL builds its colour map at the first blit

  // Both must give the same colours (away from the pointer), or the comparison means nothing.
  const auto ours = std::make_unique<kit::DisplayImage>();
  kit::composeDisplay(*ours);
  const auto& pointer = kit::state().pointer;
  for (int y = 0; y < kit::ScreenHeight; ++y) {
    const auto* theirs =
        reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < kit::ScreenWidth; ++x) {
      const bool underPointer = x >= pointer.x - kit::CursorWidth && x < pointer.x + kit::CursorWidth &&
                                y >= pointer.y - kit::CursorHeight && y < pointer.y + kit::CursorHeight;
      if (!underPointer && theirs[x] != (*ours)[y * kit::ScreenWidth + x]) {
        state.SkipWithError("SDL's colours differ from the kit's");
        SDL_FreeSurface(out);
        return;
      }
    }
  }
  for (auto _ : state) {
    SDL_BlitSurface(page, nullptr, out, nullptr);
    benchmark::DoNotOptimize(out->pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kit::PageBytes);
  SDL_FreeSurface(out);
}

constexpr auto Unit = benchmark::kMicrosecond;

const bool registered = [] {
  benchmark::RegisterBenchmark(rows::DrawView, drawViewOurs)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::DrawViewMemcpy, drawViewMemcpy)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::DrawViewRoofless, drawViewRooflessOurs)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::DrawViewRooflessMemcpy, drawViewRooflessMemcpy)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::PutBlock, putBlockOurs)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::PutBlockSdl, putBlockSdl)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::PutSprite, putSpriteOurs)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::PutSpriteSdlKey, putSpriteSdlKey)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::PutSpriteSdlRle, putSpriteSdlRle)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::Compose, composeOurs)->Unit(Unit);
  benchmark::RegisterBenchmark(rows::ComposeSdl, composeSdl)->Unit(Unit);
  return true;
}();

}  // namespace

}  // namespace bench
