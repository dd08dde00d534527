// Indexed-colour PNG pictures decoded from their bytes: the palette indices as stored, the palette,
// the transparency of its entries and the uncompressed text notes. Compressed text and every other
// ancillary chunk are skipped unread, and the picture data may inflate only to the size the header
// gives, so no chunk can cost more than its picture.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// The largest picture read, per side: the whole map is 3072 pixels wide.
inline constexpr int PngSideLimit = 8192;

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices, row by row
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> alpha;           // tRNS: the alpha of the first entries
  std::map<std::string, std::string> notes;  // tEXt
};

struct PngDecoded {
  PngPicture picture;
  std::string problem;      // why the bytes are no PNG that can be read; empty when they are
  bool notIndexed = false;  // a readable PNG, but not in indexed colour
};

PngDecoded decodeIndexedPng(std::span<const std::uint8_t> bytes);

}  // namespace quillmere
