// Bitmap text in the current font: the box it covers, clipping, custom and refused fonts, the built-in font.
#include <string>

#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using Font = std::array<std::uint8_t, kit::FontBytes>;

// The pixel a font gives character c at column x, row y: foreground or background.
bool fontBit(const Font& font, unsigned char c, int x, int y) { return font[2 + 16 * c + y] >> (7 - x) & 1; }

// The whole text box against the font, and the page around it untouched.
void expectText(const Font& font, const std::string& text, int x, int y, int fg, int bg,
                std::uint8_t around) {
  const int width = font[0], height = font[1];
  const auto& page = kit::state().pages[0];
  for (int py = std::max(0, y - 2); py < std::min(kit::ScreenHeight, y + height + 2); ++py) {
    for (int px = std::max(0, x - 2); px < std::min(kit::ScreenWidth, x + width * int(text.size()) + 2);
         ++px) {
      std::uint8_t expected = around;
      const int dx = px - x, dy = py - y;
      if (dx >= 0 && dy >= 0 && dx < width * int(text.size()) && dy < height) {
        expected = fontBit(font, text[dx / width], dx % width, dy) ? fg : bg;
      }
      ASSERT_EQ(page[py * kit::ScreenWidth + px], expected) << "at (" << px << ", " << py << ")";
    }
  }
}

// A 5 x 7 font whose glyphs carry stray bits beyond their width and rows beyond their height.
Font narrowFont() {
  Font font{};
  font[0] = 5;
  font[1] = 7;
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r) font[2 + 16 * c + r] = std::uint8_t((c * 37 + r * 11) | 0x07);
  }
  return font;
}

TEST_F(KitTest, TextCoversItsWholeBoxInForegroundAndBackground) {
  fillPage(0, 99);
  kit::drawText(kit::ModeReplace, 15, 3, "Walk Talk", 5, 465);
  expectText(kit::builtinFont(), "Walk Talk", 5, 465, 15, 3, 99);
}

TEST_F(KitTest, TextWithACustomFontUsesOnlyItsWidthAndHeight) {
  ASSERT_EQ(kit::setFont(narrowFont()), 1);
  fillPage(0, 99);
  kit::drawText(kit::ModeReplace, 15, 0, "Str = 12", 442, 20);
  expectText(narrowFont(), "Str = 12", 442, 20, 15, 0, 99);
  kit::restoreDefaultFont();
  EXPECT_EQ(kit::state().font, kit::builtinFont());
}

TEST_F(KitTest, FontsThatCannotBeDrawnAreRefused) {
  ASSERT_EQ(kit::setFont(narrowFont()), 1);
  struct Case {
    const char* what;
    int width, height;
    std::size_t size;
  };
  const Case cases[] = {
      {"width 0", 0, 14, kit::FontBytes},         {"width 9", 9, 14, kit::FontBytes},
      {"height 0", 8, 0, kit::FontBytes},         {"height 17", 8, 17, kit::FontBytes},
      {"short image", 8, 14, kit::FontBytes - 1},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> font(c.size, 0xFF);
    font[0] = std::uint8_t(c.width);
    font[1] = std::uint8_t(c.height);
    EXPECT_EQ(kit::setFont(font), 0) << c.what;
    EXPECT_EQ(kit::state().font, narrowFont()) << c.what;
  }
  // The largest drawable cell is accepted.
  Font wide{};
  wide[0] = 8;
  wide[1] = 16;
  EXPECT_EQ(kit::setFont(wide), 1);
}

TEST_F(KitTest, TextIsClippedToTheView) {
  fillPage(0, 99);
  kit::setView(103, 51, 120, 60);
  kit::drawText(kit::ModeReplace, 15, 3, "ABCDEFGH", 100, 50);  // cut on every side
  const auto& font = kit::builtinFont();
  for (int y = 45; y < 70; ++y) {
    for (int x = 95; x < 170; ++x) {
      std::uint8_t expected = 99;
      if (103 <= x && x <= 120 && 51 <= y && y <= 60) {
        expected = fontBit(font, "ABCDEFGH"[(x - 100) / 8], (x - 100) % 8, y - 50) ? 15 : 3;
      }
      ASSERT_EQ(pixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
  // A text starting far left of the screen shows only its part on screen; nothing breaks.
  kit::setView(0, 0, 639, 479);
  kit::drawText(kit::ModeReplace, 15, 3, std::string(200, 'W'), -1500, 0);
  EXPECT_EQ(pixel(0, 5), fontBit(font, 'W', 4, 5) ? 15 : 3);
}

TEST(BuiltinFont, PrintableCharactersAreDrawnAndOtherCodesBlank) {
  const auto& font = kit::builtinFont();
  EXPECT_EQ(font[0], 8);
  EXPECT_EQ(font[1], 14);
  for (int c = 0; c < 256; ++c) {
    int set = 0;
    for (int r = 0; r < 16; ++r) set += font[2 + 16 * c + r] != 0;
    if (c > ' ' && c < 127) {
      EXPECT_GT(set, 0) << "character " << c << " is blank";
    } else {
      EXPECT_EQ(set, 0) << "code " << c << " is not blank";
    }
    for (int r = 14; r < 16; ++r) EXPECT_EQ(font[2 + 16 * c + r], 0) << "code " << c << " row " << r;
  }
}

}  // namespace
}  // namespace kit_test
