// PCX pictures (run-length encoded, 8 bits per pixel, one plane), drawn on the draw page without their
// palette. The whole picture is decoded and checked before any pixel is drawn.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/kit_internal.h"

namespace kit {

namespace {

constexpr std::size_t HeaderBytes = 128;
constexpr std::uint8_t Manufacturer = 10;
constexpr std::uint8_t Version = 5;
constexpr std::uint8_t RunLengthEncoding = 1;
constexpr std::uint8_t BitsPerPixel = 8;
constexpr std::uint8_t Planes = 1;
constexpr std::uint8_t RunMarker = 0xC0;  // a byte at or above this starts a run
constexpr std::uint8_t RunCountBits = 0x3F;
constexpr std::size_t LongestRun = RunCountBits;

struct PcxSize {
  std::int64_t width, height, bytesPerLine;
};

unsigned word(const std::vector<std::uint8_t>& file, std::size_t at) { return file[at] | file[at + 1] << 8; }

std::optional<PcxSize> readHeader(const std::vector<std::uint8_t>& file) {
  if (file.size() < HeaderBytes) return std::nullopt;
  if (file[0] != Manufacturer || file[1] != Version || file[2] != RunLengthEncoding ||
      file[3] != BitsPerPixel || file[65] != Planes) {
    return std::nullopt;
  }
  const unsigned xmin = word(file, 4), ymin = word(file, 6), xmax = word(file, 8), ymax = word(file, 10);
  if (xmax < xmin || ymax < ymin) return std::nullopt;
  const PcxSize size{std::int64_t(xmax) - xmin + 1, std::int64_t(ymax) - ymin + 1, word(file, 66)};
  if (size.bytesPerLine < size.width) return std::nullopt;
  return size;
}

// Decodes exactly `out.size()` bytes of the run-length stream starting after the header, runs freely
// crossing line ends. False when the data ends first; a last run reaching past the picture is cut.
bool decode(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out) {
  const std::uint8_t* in = file.data() + HeaderBytes;
  const std::uint8_t* const inEnd = file.data() + file.size();
  std::uint8_t* dst = out.data();
  std::uint8_t* const dstEnd = dst + out.size();
  while (dst < dstEnd) {
    if (in == inEnd) return false;
    const std::uint8_t byte = *in++;
    if (byte < RunMarker) {
      *dst++ = byte;
      continue;
    }
    if (in == inEnd) return false;
    const std::size_t count = std::min<std::size_t>(byte & RunCountBits, dstEnd - dst);
    std::memset(dst, *in++, count);
    dst += count;
  }
  return true;
}

// Reused between pictures, so drawing the same picture again allocates nothing.
std::vector<std::uint8_t>& scratch() {
  static std::vector<std::uint8_t> buffer;
  return buffer;
}

}  // namespace

int drawPcxFile(int, int x, int y, std::string_view name) {
  const auto file = openDataFile(name).bytes;
  if (!file) return 0;
  const auto size = readHeader(*file);
  if (!size) return 0;
  // No file this short can hold the picture it claims: each stream byte gives at most a run's worth.
  const std::int64_t bytes = size->bytesPerLine * size->height;
  if (bytes > std::int64_t(LongestRun * (file->size() - HeaderBytes))) return 0;
  auto& pixels = scratch();
  pixels.resize(std::size_t(bytes));
  if (!decode(*file, pixels)) return 0;
  detail::copyToDrawPage(pixels.data(), size->bytesPerLine, x, y, size->width, size->height);
  return 1;
}

}  // namespace kit
