// Writers of the demo's data file formats; every writer checks its sizes and throws rather than write a
// file the game would misread.
#include "tools/common/formats.h"

#include <algorithm>
#include <stdexcept>

namespace quillmere::formats {

namespace {

// Builds each file as bytes in memory and leaves the disk to writeFile, so a rejected size or
// value throws before a target is touched. A sprite passes through two layers: pixelBlock puts the
// size before the pixels, and rawImageFile wraps that block in a marker and a length. Pictures
// become PCX, encoded line by line with the palette last. Numbers become comma-separated text, and
// palettes and fonts are copied nearly as they are. Words go out low byte first through putWord.
constexpr int PcxLongestRun = 0x3F;
constexpr std::uint8_t PcxRunMarker = 0xC0;
constexpr int PcxLargestSide = 0x10000;

void putWord(FileBytes& out, unsigned value) {
  out.push_back(std::uint8_t(value & 0xFF));
  out.push_back(std::uint8_t(value >> 8 & 0xFF));
}

void checkImage(int width, int height, std::size_t pixelCount, int largestSide) {
  if (width < 1 || height < 1 || width > largestSide || height > largestSide) {
    throw std::invalid_argument("image size out of range: " + std::to_string(width) + " x " +
                                std::to_string(height));
  }
  // Both sides are widened before multiplying, since a product such as 50000 x 50000 overflows a
  // 32-bit int.
  if (pixelCount != std::size_t(width) * std::size_t(height)) {
    throw std::invalid_argument("image of " + std::to_string(width) + " x " + std::to_string(height) +
                                " given " + std::to_string(pixelCount) + " pixels");
  }
}

// A count byte is the marker with the run length in its low six bits, hence the limit of 63. Five
// 7s become C5 07, and 100 equal bytes split into runs of 63 and 37, with count bytes FF and E5. A
// lone C8 becomes C1 C8, or it would be taken for a count.
void encodeLine(FileBytes& out, Pixels line) {
  for (std::size_t at = 0; at < line.size();) {
    const std::uint8_t value = line[at];
    std::size_t run = 1;
    while (at + run < line.size() && run < PcxLongestRun && line[at + run] == value) ++run;
    // A lone byte below the run marker stands for itself; anything else needs a count byte.
    if (run > 1 || value >= PcxRunMarker) out.push_back(std::uint8_t(PcxRunMarker | run));
    out.push_back(value);
    at += run;
  }
}

template <typename Number>
std::string joinValues(std::span<const Number> values, int perLine) {
  // Zero would make the remainder below a division by zero.
  if (perLine < 1) throw std::invalid_argument("values per line must be at least 1");
  std::string text;
  for (std::size_t at = 0; at < values.size(); ++at) {
    text += std::to_string(values[at]);
    // A line end replaces the comma and is never added to it, because TextNumberReader takes a
    // comma before CRLF as an extra 0. Five values at two per line give "1,2", "3,4" and "5", each
    // ended by CRLF; no values give empty text.
    const bool lineEnds = (at + 1) % std::size_t(perLine) == 0 || at + 1 == values.size();
    text += lineEnds ? "\r\n" : ",";
  }
  return text;
}

}  // namespace

FileBytes pixelBlock(int width, int height, Pixels pixels) {
  // Sides up to 0x8000 keep the stored side minus one at 0x7FFF or less, so it stays positive when
  // read as a signed word.
  checkImage(width, height, pixels.size(), 0x8000);
  FileBytes block;
  block.reserve(4 + pixels.size());
  putWord(block, unsigned(width - 1));
  putWord(block, unsigned(height - 1));
  block.insert(block.end(), pixels.begin(), pixels.end());
  return block;
}

FileBytes rawImageFile(std::span<const std::uint8_t> payload) {
  // The length is stored in one word, which holds no more than 65535. A 32 x 32 block has 4 + 1024
  // = 1028 bytes, so its length bytes are 04 04.
  if (payload.size() > 0xFFFF) throw std::invalid_argument("raw image payload over 65535 bytes");
  FileBytes file{RawImageMarker};
  putWord(file, 0);
  putWord(file, 0);
  putWord(file, unsigned(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

void writeSpriteFile(const std::filesystem::path& file, int width, int height, Pixels pixels) {
  writeFile(file, rawImageFile(pixelBlock(width, height, pixels)));
}

std::string textValues(std::span<const int> values, int perLine) { return joinValues(values, perLine); }
std::string textValues(std::span<const std::int16_t> values, int perLine) {
  return joinValues(values, perLine);
}

FileBytes pcx(int width, int height, Pixels pixels, std::span<const std::uint8_t, PaletteBytes> palette) {
  checkImage(width, height, pixels.size(), PcxLargestSide);
  // Lines are padded to an even length: width 5 is stored as 6 bytes.
  const int bytesPerLine = width + width % 2;
  FileBytes file;
  file.push_back(10);  // ZSoft
  file.push_back(5);   // version 5: 256-colour palette at the end
  file.push_back(1);   // run-length encoded
  file.push_back(8);   // bits per pixel in a plane
  putWord(file, 0);
  putWord(file, 0);
  putWord(file, unsigned(width - 1));
  putWord(file, unsigned(height - 1));
  putWord(file, 72);  // dots per inch, horizontal and vertical
  putWord(file, 72);
  file.resize(file.size() + 48, 0);  // the 16-colour header palette, unused at 8 bits
  file.push_back(0);                 // reserved
  file.push_back(1);                 // planes
  putWord(file, unsigned(bytesPerLine));
  putWord(file, 1);  // the palette is colour, not grey
  putWord(file, 0);
  putWord(file, 0);
  // The fields so far take 74 bytes; zeros fill the rest, so the pixel data starts at a fixed
  // offset.
  file.resize(PcxHeaderBytes, 0);

  FileBytes line(std::size_t(bytesPerLine), 0);  // an odd width's pad byte stays 0
  for (int y = 0; y < height; ++y) {
    const auto row = pixels.subspan(std::size_t(y) * std::size_t(width), std::size_t(width));
    std::copy(row.begin(), row.end(), line.begin());
    // Encoding each line separately keeps a run from crossing into the next line.
    encodeLine(file, line);
  }
  // PCX readers look for this marker right before the palette at the end of the file, so nothing
  // may follow the palette.
  file.push_back(PcxPaletteMarker);
  for (const std::uint8_t value : palette) file.push_back(widenSixBits(value));
  return file;
}

void writePcx(const std::filesystem::path& file, int width, int height, Pixels pixels,
              std::span<const std::uint8_t, PaletteBytes> palette) {
  writeFile(file, pcx(width, height, pixels, palette));
}

FileBytes paletteFile(std::span<const std::uint8_t, PaletteBytes> palette) {
  // The values are stored as given, not widened as in pcx, so one above the six-bit range rejects
  // the whole palette.
  for (const std::uint8_t value : palette) {
    if (value > 63) throw std::invalid_argument("palette value above 63: " + std::to_string(value));
  }
  return FileBytes(palette.begin(), palette.end());
}

FileBytes fontFile(int glyphWidth, int glyphHeight, std::span<const GlyphRows, FontGlyphs> glyphs) {
  if (glyphWidth < 1 || glyphWidth > 8 || glyphHeight < 1 || glyphHeight > FontRowsPerGlyph) {
    throw std::invalid_argument("glyph size out of range: " + std::to_string(glyphWidth) + " x " +
                                std::to_string(glyphHeight));
  }
  FileBytes file{std::uint8_t(glyphWidth), std::uint8_t(glyphHeight)};
  // The whole of each GlyphRows is copied whatever glyphHeight says; the height stands only in the
  // second byte.
  for (const GlyphRows& glyph : glyphs) file.insert(file.end(), glyph.begin(), glyph.end());
  return file;
}

}  // namespace quillmere::formats
