// Reading sprites drawn as text: a legend of characters naming palette colours, then the sprites, each a
// header line and 32 rows of 32 characters. A mistake names its file and line.
#include <stdexcept>

#include "tools/make-data/world_art.h"

namespace quillmere::art {

namespace {

constexpr char Clear = '.';

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  const auto last = line.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

}  // namespace

// The file reads as sections: "colours" followed by legend lines "c name", where c is one character and
// name a palette colour such as grass.3; and "sprite NAME" or "sprite NAME solid" followed by exactly 32
// rows of 32 legend characters. Blank lines and lines starting with '#' between sections are skipped.
std::vector<DrawnSprite> readDrawnSprites(const std::filesystem::path& file, const Palette& palette) {
  SourceLines lines(file);
  std::array<int, 256> legend;
  legend.fill(-1);
  legend[std::uint8_t(Clear)] = Palette::Transparent;
  std::vector<DrawnSprite> sprites;
  bool inLegend = false;
  std::string line;
  while (lines.next(line)) {
    const std::string text = trimmed(line);
    if (blank(text) || text[0] == '#') continue;
    if (text == "colours") {
      inLegend = true;
    } else if (text.rfind("sprite ", 0) == 0) {
      inLegend = false;
      const auto words = text.substr(7);
      const auto space = words.find(' ');
      DrawnSprite sprite{words.substr(0, space), SpriteImage{}, false};
      if (space != std::string::npos) {
        if (trimmed(words.substr(space)) != "solid") lines.fail("expected: sprite NAME [solid]");
        sprite.solid = true;
      }
      for (int y = 0; y < TileSide; ++y) {
        if (!lines.next(line)) lines.fail("sprite " + sprite.name + " has fewer than 32 rows");
        const std::string row = trimmed(line);
        if (row.size() != TileSide) lines.fail("a sprite row must be 32 characters");
        for (int x = 0; x < TileSide; ++x) {
          const int colour = legend[std::uint8_t(row[std::size_t(x)])];
          if (colour < 0)
            lines.fail(std::string("character '") + row[std::size_t(x)] + "' is not in the legend");
          at(sprite.image, x, y) = std::uint8_t(colour);
        }
      }
      sprites.push_back(sprite);
    } else if (inLegend) {
      const std::string name = text.size() > 2 ? trimmed(text.substr(1)) : std::string();
      if (text.size() < 3 || text[1] != ' ' || name.empty()) lines.fail("expected: CHARACTER COLOUR");
      if (text[0] == Clear) lines.fail("'.' always means clear");
      try {
        legend[std::uint8_t(text[0])] = palette.colour(name);
      } catch (const std::out_of_range& error) {
        lines.fail(error.what());
      }
    } else {
      lines.fail("expected: colours or sprite NAME");
    }
  }
  return sprites;
}

}  // namespace quillmere::art
