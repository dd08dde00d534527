// The text mode as a screen of its own: 80 x 25 cells of the built-in font, light grey on black, with a
// cursor and lines that scroll up as a text mode's do, drawn row by row into the 640 x 480 picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace kit {

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
// The built-in glyphs are 8 x 14. A cell is 8 x 16, the glyph with a blank line above and below as a
// VGA's 16-line cells hold its 14-line glyphs, so the 25 rows take 400 lines, centred in the 480.
inline constexpr int TextCellWidth = 8;
inline constexpr int TextCellHeight = 16;
inline constexpr int TextGlyphTop = 1;  // the glyph's first line inside its cell
inline constexpr int TextTop = (ScreenHeight - TextRows * TextCellHeight) / 2;
// The underline cursor covers lines 13 and 14 of its cell, the VGA's start-up cursor shape.
inline constexpr int TextCursorFirstLine = 13;
inline constexpr int TextCursorLastLine = 14;
// The cursor is shown for 8 retraces and hidden for 8, the VGA's blink.
inline constexpr int TextCursorBlinkRetraces = 8;
// Colour indices of the text mode's attribute 7: light grey on black.
inline constexpr std::uint8_t TextForeground = 7;
inline constexpr std::uint8_t TextBackground = 0;

class TextScreen {
public:
  TextScreen() { clear(); }

  // Blank cells, the cursor top left: what a video mode set leaves.
  void clear();
  // The characters from the cursor on, then a line break. A line longer than the row goes on in the
  // next row; a line break from the last row moves every row up one and blanks the last.
  void writeLine(std::string_view line);

  std::string rowText(int row) const;  // the row's 80 characters, blanks included
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }

  // Picture line y (0..479) as colour indices: blank above and below the text, glyphs and the cursor
  // (when on) in the text colour.
  void renderLine(int y, std::span<std::uint8_t, ScreenWidth> line, bool cursorOn) const;

private:
  void put(char c);
  void lineBreak();

  std::array<char, TextColumns * TextRows> cells_{};
  int column_ = 0;
  int row_ = 0;
};

}  // namespace kit
