// Reading glyph art: a "size WIDTH HEIGHT" line, then per character a "glyph CODE NAME" line and HEIGHT rows
// of WIDTH pixels ("#" ink, "." clear). Outside a glyph, blank lines and lines starting with "#" are notes.
#include "tools/make-data/font.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/common/source_lines.h"

namespace quillmere {

namespace {

// Asked only between glyphs: inside one, a row such as "##..##" also starts with '#' but is ink. A
// line of nothing but spaces counts as blank.
bool isNote(const std::string& line) {
  return line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string::npos;
}

std::uint8_t glyphRow(SourceLines& art, const std::string& line, int width) {
  if (int(line.size()) != width || line.find_first_not_of("#.") != std::string::npos) {
    art.fail("a glyph row is " + std::to_string(width) + " of '#' and '.'");
  }
  std::uint8_t row = 0;
  for (int x = 0; x < width; ++x) {
    // The leftmost pixel goes to bit 7, where Font::ink looks for it with its shift by 7 - x. So
    // "#.#" becomes 0xA0, and a narrow glyph leaves the low bits clear.
    if (line[std::size_t(x)] == '#') row |= std::uint8_t(0x80 >> x);
  }
  return row;
}

}  // namespace

Font loadFont(const std::filesystem::path& file) {
  SourceLines art(file);
  Font font;
  std::array<bool, formats::FontGlyphs> drawn{};
  std::string line;
  while (art.next(line)) {
    if (isNote(line)) continue;
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "size") {
      // Each row is packed into one byte, so a glyph can be at most 8 pixels wide.
      if (!(fields >> font.glyphWidth >> font.glyphHeight) || font.glyphWidth < 1 || font.glyphWidth > 8 ||
          font.glyphHeight < 1 || font.glyphHeight > formats::FontRowsPerGlyph) {
        art.fail("expected: size WIDTH HEIGHT, width 1..8, height 1..16");
      }
      continue;
    }
    int code = -1;
    if (word != "glyph" || !(fields >> code) || code < 0 || code >= formats::FontGlyphs) {
      art.fail("expected: glyph CODE NAME, code 0..255");
    }
    // An accepted width is at least 1, so 0 still means that no size line has been read.
    if (font.glyphWidth == 0) art.fail("a glyph before the size line");
    if (drawn[std::size_t(code)]) art.fail("glyph " + std::to_string(code) + " drawn twice");
    drawn[std::size_t(code)] = true;
    // Rows are read without the isNote test, so a blank line here is a malformed row. Rows below
    // glyphHeight stay zero.
    for (int y = 0; y < font.glyphHeight; ++y) {
      if (!art.next(line)) art.fail("the file ends inside glyph " + std::to_string(code));
      font.glyphs[std::size_t(code)][std::size_t(y)] = glyphRow(art, line, font.glyphWidth);
    }
  }
  if (font.glyphWidth == 0) art.fail("no size line");
  return font;
}

}  // namespace quillmere
