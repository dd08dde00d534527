// Indexed PNG files read with our own decoder (no library, so the page's world tools share it), and the
// palette's widening. The libpng writer is in indexed_png_write.cpp.
#include "tools/common/indexed_png.h"

#include "tools/common/formats.h"
#include "tools/common/tool_error.h"
#include "tools/unpack/png_decode.h"

namespace quillmere {

// Turns an indexed PNG into an IndexedImage and converts colours between the palette's 6-bit and
// PNG's 8-bit values. readIndexedPng reads the whole file, decodes it in memory and moves the
// decoded parts across; a picture that is not indexed is tested for first and gets its own
// message.
IndexedImage readIndexedPng(const std::filesystem::path& path) {
  const std::string bytes = readInputFile(path);
  PngDecoded read =
      decodeIndexedPng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (read.notIndexed) {
    throw ToolError(path.string() +
                    ": not an indexed-colour PNG; keep the picture indexed in the game's palette");
  }
  if (!read.problem.empty()) {
    throw ToolError(path.string() + ": not a PNG file that can be read (" + read.problem +
                    "); pictures are read up to " + std::to_string(PngSideLimit) + " pixels a side");
  }
  IndexedImage image;
  image.width = read.picture.width;
  image.height = read.picture.height;
  image.pixels = std::move(read.picture.pixels);
  image.palette = std::move(read.picture.palette);
  image.alpha = std::move(read.picture.alpha);
  image.notes = std::move(read.picture.notes);
  return image;
}

// Rounds to the nearest 6-bit value, so a widened colour comes back unchanged: 32 widens to 130,
// and (130 * 63 + 127) / 255 gives 32 again.
std::uint8_t narrow8(std::uint8_t value) { return std::uint8_t((value * 63 + 127) / 255); }

std::vector<Rgb> widenPalette(std::span<const std::uint8_t> palette6) {
  std::vector<Rgb> colours;
  // Steps by whole triples; one or two bytes left over at the end give no colour.
  for (std::size_t i = 0; i + 2 < palette6.size(); i += 3) {
    colours.push_back({formats::widenSixBits(palette6[i] & 0x3F),
                       formats::widenSixBits(palette6[i + 1] & 0x3F),
                       formats::widenSixBits(palette6[i + 2] & 0x3F)});
  }
  return colours;
}

}  // namespace quillmere
