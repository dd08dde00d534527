// The kit's pixel kernels' shared parts: reading a PixelBlock's header, the GCC vector types the kernels
// step through pixels with, and the AVX2 clones. Nothing outside kit/ includes this.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "kit/kit.h"

namespace kit::detail {

inline constexpr std::uint64_t LowBits = 0x0101010101010101ULL;
inline constexpr int BlockHeaderBytes = 4;

// A PixelBlock's size and pixels, if its header fits and its pixels are all in the span.
struct BlockView {
  int width, height;
  const std::uint8_t* pixels;
};

inline std::optional<BlockView> readBlock(Block block) {
  if (block.size() < BlockHeaderBytes) return std::nullopt;
  const int width = std::int16_t(block[0] | block[1] << 8) + 1;
  const int height = std::int16_t(block[2] | block[3] << 8) + 1;
  if (width <= 0 || height <= 0) return std::nullopt;
  if (std::int64_t(width) * height > std::int64_t(block.size()) - BlockHeaderBytes) return std::nullopt;
  return BlockView{width, height, block.data() + BlockHeaderBytes};
}

// The kernels step through pixels in vectors of 32 bytes (one AVX2 register; two SSE2 registers on a
// machine without AVX2; two wasm SIMD registers in the browser), of 16 bytes for rows narrower than 32
// and of 8 for rows narrower than 16 (the tiles cut by the view's edge); rows narrower than 8 go pixel by
// pixel. 32-byte vectors only ever live in locals: how a function would pass one depends on whether AVX
// is there.
using Pixels32 = std::uint8_t __attribute__((vector_size(32)));
using Pixels16 = std::uint8_t __attribute__((vector_size(16)));
using Pixels8 = std::uint8_t __attribute__((vector_size(8)));

// Every lane of v set to value. GCC builds `Pixels{} + value` one byte at a time, and a memset through
// memory in halves that the vector's load then waits on; a vector of 64-bit words it fills at once.
using Words32 = std::uint64_t __attribute__((vector_size(32)));
using Words16 = std::uint64_t __attribute__((vector_size(16)));
template <typename Pixels>
[[gnu::always_inline]] inline void fillLanes(Pixels& v, std::uint8_t value) {
  const std::uint64_t word = LowBits * value;
  if constexpr (sizeof(Pixels) == sizeof(Words32)) {
    const Words32 words = Words32{} + word;
    std::memcpy(&v, &words, sizeof v);
  } else if constexpr (sizeof(Pixels) == sizeof(Words16)) {
    const Words16 words = Words16{} + word;
    std::memcpy(&v, &words, sizeof v);
  } else {
    std::memcpy(&v, &word, sizeof v);
  }
}

// Whether any lane of a comparison's result is set.
template <typename Pixels>
[[gnu::always_inline]] inline bool anyLane(const Pixels& v) {
  if constexpr (sizeof(Pixels) == sizeof(Words32)) {
    Words32 words;
    std::memcpy(&words, &v, sizeof v);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
  } else if constexpr (sizeof(Pixels) == sizeof(Words16)) {
    Words16 words;
    std::memcpy(&words, &v, sizeof v);
    return (words[0] | words[1]) != 0;
  } else {
    std::uint64_t word;
    std::memcpy(&word, &v, sizeof v);
    return word != 0;
  }
}

// The kernels that take whole tiles are built twice, for AVX2 and for the x86-64 baseline, and the
// loader picks the one the processor runs best.
#if defined(__x86_64__)
#define KIT_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KIT_AVX2_CLONES
#endif

// Calls stepAt(i) for every step one vector wide across `width` (at least one vector): the last step
// ends at the right edge and so overlaps the one before it. That is sound for every operation here, as
// a pixel copied, key-copied, composed or tested twice gives the same result as once. The puts go down
// a whole strip of rows for each step, which keeps their inner loop to a handful of instructions.
template <typename Pixels, typename StepAt>
[[gnu::always_inline]] inline void stepsAcross(int width, StepAt stepAt) {
  constexpr int step = sizeof(Pixels);
  for (int i = 0; i + step < width; i += step) stepAt(i);
  stepAt(width - step);
}

}  // namespace kit::detail
