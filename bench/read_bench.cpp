// Reading rows: the status picture through drawPcxFile against SDL2_image's PCX loader, and demo.map
// through TextNumberReader against a std::from_chars loop over the same bytes.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench_rows.h"
#include "bench_stage.h"
#include "kit/kit_state.h"
#include "stat/stat_screen.h"
#include "world/text_number_reader.h"
#include "world/world_state.h"

using namespace quillmere;

namespace bench {

namespace {

void pcxOurs(benchmark::State& state) {
  setUpStage();
  kit::setDrawPage(0);
  kit::setView(0, 0, kit::ScreenWidth - 1, kit::ScreenHeight - 1);
  for (auto _ : state) {
    if (kit::drawPcxFile(kit::ModeReplace, 0, 0, StatPictureFileName) != 1) {
      state.SkipWithError("stat2.pcx was not drawn");
      break;
    }
    benchmark::ClobberMemory();
  }
}

SDL_Surface* loadWithSdl() {
  return IMG_Load_RW(SDL_RWFromFile((dataDir() / StatPictureFileName).c_str(), "rb"), 1);
}

// The loaders must agree on every pixel, or the comparison means nothing.
bool samePicture(SDL_Surface* picture) {
  if (picture->w != kit::ScreenWidth || picture->h != kit::ScreenHeight ||
      picture->format->BytesPerPixel != 1)
    return false;
  kit::drawPcxFile(kit::ModeReplace, 0, 0, StatPictureFileName);
  const auto& page = kit::state().pages[kit::state().drawPage];
  for (int y = 0; y < picture->h; ++y) {
    if (std::memcmp(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch,
                    page.data() + y * kit::ScreenWidth, kit::ScreenWidth) != 0) {
      return false;
    }
  }
  return true;
}

void pcxSdl(benchmark::State& state) {
  setUpStage();
  SDL_Surface* first = loadWithSdl();
  const bool same = first != nullptr && samePicture(first);
  SDL_FreeSurface(first);
  if (!same) {
    state.SkipWithError("SDL2_image and drawPcxFile disagree on stat2.pcx");
    return;
  }
  for (auto _ : state) {
    SDL_Surface* picture = loadWithSdl();
    benchmark::DoNotOptimize(picture);
    SDL_FreeSurface(picture);
  }
}

std::vector<char> mapBytes() {
  std::ifstream in(dataDir() / MapFileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values demo.map holds: width, height, then four layers of width x height cells.
int valueCount(const std::vector<std::uint8_t>& bytes) {
  TextNumberReader reader(MapFileName, bytes);
  const int width = reader.next();
  const int height = reader.next();
  return 2 + MapLayers * width * height;
}

struct MapText {
  std::vector<std::uint8_t> bytes;
  int values;
};

const MapText& mapText() {
  static const MapText text = [] {
    const auto chars = mapBytes();
    std::vector<std::uint8_t> bytes(chars.begin(), chars.end());
    const int values = valueCount(bytes);
    return MapText{std::move(bytes), values};
  }();
  return text;
}

// The reader owns its bytes, so each pass starts with a copy of the file, as reading the file would.
long sumWithReader(const MapText& text) {
  TextNumberReader reader(MapFileName, text.bytes);
  long sum = 0;
  for (int i = 0; i < text.values; ++i) sum += reader.next();
  return sum;
}

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\r' || c == '\n'; }

// The peer: separators skipped, each value converted by std::from_chars; -1 on a malformed value.
long sumWithFromChars(const MapText& text) {
  const char* p = reinterpret_cast<const char*>(text.bytes.data());
  const char* const end = p + text.bytes.size();
  long sum = 0;
  for (int i = 0; i < text.values; ++i) {
    while (p < end && isSeparator(*p)) ++p;
    std::int16_t value;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc{}) return -1;
    sum += value;
    p = next;
  }
  return sum;
}

template <long (*Sum)(const MapText&)>
void readMap(benchmark::State& state) {
  const MapText& text = mapText();
  if (sumWithReader(text) != sumWithFromChars(text)) {
    state.SkipWithError("the readers disagree on demo.map");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Sum(text));
  state.SetItemsProcessed(state.iterations() * text.values);
  state.SetBytesProcessed(state.iterations() * std::int64_t(text.bytes.size()));
}

const bool registered = [] {
  benchmark::RegisterBenchmark(rows::Pcx, pcxOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(rows::PcxSdl, pcxSdl)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(rows::Numbers, readMap<sumWithReader>)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(rows::NumbersFromChars, readMap<sumWithFromChars>)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace

}  // namespace bench
