// Writers of the demo's data file formats: sprite files, pixel blocks, text value lists, PCX pictures,
// palette and font images. Used by the data maker, the data tools and the test worlds; output is the same
// bytes on every run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tools/common/atomic_write.h"

namespace quillmere::formats {

// A whole file's bytes, owned: what a writer makes (the kit's read-only view is kit::ByteView).
using FileBytes = std::vector<std::uint8_t>;
using Pixels = std::span<const std::uint8_t>;

inline constexpr std::uint8_t RawImageMarker = 0xFD;
inline constexpr int RawImageHeaderBytes = 7;
inline constexpr int PaletteBytes = kit::PaletteBytes;
inline constexpr int FontGlyphs = 256;
inline constexpr int FontRowsPerGlyph = 16;
static_assert(2 + FontGlyphs * FontRowsPerGlyph == kit::FontBytes);
inline constexpr int PcxHeaderBytes = 128;
inline constexpr std::uint8_t PcxPaletteMarker = 0x0C;

// The data maker's list, in its output directory, of the files it wrote there, one name a line: the only
// files a later run of the maker removes. It is no data file of the game's.
inline constexpr const char* MadeListingFile = ".made-by-quillmere-make-data";

// A 6-bit DAC value widened to 8 bits, as image files hold colours.
constexpr std::uint8_t widenSixBits(std::uint8_t value) {
  return static_cast<std::uint8_t>((value * 255 + 31) / 63);
}

// A PixelBlock: word width - 1, word height - 1 (signed 16-bit little-endian), then the pixels row by row.
// `pixels` holds exactly width x height bytes.
FileBytes pixelBlock(int width, int height, Pixels pixels);

// A RawImageFile: marker 0xFD, two zero words (the ignored load segment and offset), the payload length,
// then the payload.
FileBytes rawImageFile(std::span<const std::uint8_t> payload);

// A sprite file: a RawImageFile whose payload is the PixelBlock of the image.
void writeSpriteFile(const std::filesystem::path& file, int width, int height, Pixels pixels);

// Values as decimal text, `perLine` to a line separated by commas, every line ended by carriage return and
// line feed (the line end the game's number reader wants).
std::string textValues(std::span<const int> values, int perLine);
std::string textValues(std::span<const std::int16_t> values, int perLine);

// A ZSoft version 5 PCX picture: run-length encoded, 8 bits per pixel, one plane, an even number of bytes per
// line, and the 256-colour palette (6-bit values, widened to 8 bits) after the 0x0C marker at the end.
FileBytes pcx(int width, int height, Pixels pixels, std::span<const std::uint8_t, PaletteBytes> palette);
void writePcx(const std::filesystem::path& file, int width, int height, Pixels pixels,
              std::span<const std::uint8_t, PaletteBytes> palette);

// The palette file: 768 bytes of 6-bit red, green, blue, colour 0 first.
FileBytes paletteFile(std::span<const std::uint8_t, PaletteBytes> palette);

// The font image: glyph width, glyph height, then 256 glyphs of 16 row bytes, bit 7 the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, FontRowsPerGlyph>;
FileBytes fontFile(int glyphWidth, int glyphHeight, std::span<const GlyphRows, FontGlyphs> glyphs);

}  // namespace quillmere::formats
