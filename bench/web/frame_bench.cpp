// A walking frame's cost in the browser: drawView and the composition into the canvas's RGBA bytes on
// the benchmarks' dense stage, timed with performance.now() over batches of frames. Prints one JSON line
// of medians in microseconds for the runner (bench/web_bench.mjs) to read off the console.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_stage.h"
#include "kit/kit_state.h"
#include "view/view.h"

namespace {

constexpr int Batches = 21;
constexpr int FramesPerBatch = 200;
constexpr int WarmUpFrames = 100;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The mean of one batch of calls in microseconds (performance.now() is coarse, a batch is not).
template <typename Call>
double batchMicros(Call call) {
  const double start = emscripten_get_now();
  for (int i = 0; i < FramesPerBatch; ++i) call();
  return (emscripten_get_now() - start) * 1000 / FramesPerBatch;
}

}  // namespace

int main() {
  bench::setUpStage();
  auto out = std::make_unique<std::array<std::uint32_t, kit::PageBytes>>();
  const auto draw = [] { quillmere::drawView(quillmere::StandingFrameBase); };
  const auto compose = [&] { kit::composeDisplay(*out, kit::PixelOrder::RgbaBytes); };
  for (int i = 0; i < WarmUpFrames; ++i) {
    draw();
    compose();
  }
  std::vector<double> drawTimes, composeTimes;
  for (int batch = 0; batch < Batches; ++batch) {
    drawTimes.push_back(batchMicros(draw));
    composeTimes.push_back(batchMicros(compose));
  }
  std::printf("{\"drawView\": %.2f, \"compose\": %.2f, \"check\": %u}\n", median(drawTimes),
              median(composeTimes), unsigned((*out)[kit::PageBytes / 2]));
}
