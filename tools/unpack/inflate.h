// DEFLATE streams (raw, and in the zlib wrapper PNG uses) inflated with a cap on what they may grow to,
// so a small hostile input can never ask for a large output. Our own decoder: the page has no zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

struct Inflated {
  std::vector<std::uint8_t> bytes;
  std::string problem;   // empty when the stream was whole and within the cap
  std::size_t used = 0;  // input bytes the stream took, up to its last block
};

// A raw DEFLATE stream; more than `cap` bytes of output is a problem, not a larger buffer.
Inflated inflateRaw(std::span<const std::uint8_t> input, std::size_t cap);
// A zlib stream (header, DEFLATE data, Adler-32 of the output, which is checked).
Inflated inflateZlib(std::span<const std::uint8_t> input, std::size_t cap);

// The CRC-32 of zip members and PNG chunks, continued from `crc` (0 to start).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace quillmere
