// Indexed-colour PNG files: palette indices exactly as stored, the palette (PLTE), the transparency of
// entries (tRNS) and text notes (tEXt), such as a cursor's hot spot. Written the same on every run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tools/unpack/png_decode.h"

namespace quillmere {

using Rgb = std::array<std::uint8_t, 3>;

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices, row by row
  std::vector<Rgb> palette;          // 8-bit colours
  std::vector<std::uint8_t> alpha;   // tRNS: the alpha of the first entries; the rest are opaque
  std::map<std::string, std::string> notes;

  IndexedImage() = default;
  IndexedImage(int w, int h, std::vector<Rgb> colours)
      : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0), palette(std::move(colours)) {}
  std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Throws ToolError naming the file when it cannot be written.
void writeIndexedPng(const std::filesystem::path& file, const IndexedImage& image);
// Throws ToolError naming the file when it is no PNG, not indexed, or larger than PngSideLimit.
IndexedImage readIndexedPng(const std::filesystem::path& file);

// The game's 6-bit palette as PNG colours, widened as the PCX writer widens them (63 becomes 255), and back.
std::vector<Rgb> widenPalette(std::span<const std::uint8_t> palette6);
std::uint8_t narrow8(std::uint8_t value);

}  // namespace quillmere
