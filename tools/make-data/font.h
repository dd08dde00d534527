// The status page's font, read from its glyph art (assets/fonts/storybook.txt) into the FontImage layout.
#pragma once

#include <array>
#include <filesystem>

#include "tools/common/formats.h"

namespace quillmere {

struct Font {
  int glyphWidth = 0;
  int glyphHeight = 0;
  std::array<formats::GlyphRows, formats::FontGlyphs> glyphs{};

  bool ink(unsigned char code, int x, int y) const { return glyphs[code][std::size_t(y)] >> (7 - x) & 1; }
};

// Throws std::runtime_error naming the file and line of a malformed glyph.
Font loadFont(const std::filesystem::path& file);

}  // namespace quillmere
