// The text screen's cells, cursor and scrolling, and its glyphs drawn from the built-in font.
#include "kit/text_screen.h"

#include <algorithm>

#include "kit/kit_state.h"

namespace kit {

void TextScreen::clear() {
  cells_.fill(' ');
  column_ = 0;
  row_ = 0;
}

void TextScreen::writeLine(std::string_view line) {
  // The row wraps as soon as its last column fills, so a line of exactly 80 characters started at
  // column 0 of row 3 ends on row 5 and skips row 4.
  for (char c : line) put(c);
  column_ = 0;
  lineBreak();
}

void TextScreen::put(char c) {
  cells_[row_ * TextColumns + column_] = c;
  if (++column_ < TextColumns) return;
  column_ = 0;
  lineBreak();
}

// Moves only the row; callers reset column_ themselves.
void TextScreen::lineBreak() {
  if (++row_ < TextRows) return;
  // Copying forward is sound although the ranges overlap, because the destination starts before
  // the source.
  std::copy(cells_.begin() + TextColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - TextColumns, cells_.end(), ' ');
  row_ = TextRows - 1;
}

std::string TextScreen::rowText(int row) const {
  const auto first = cells_.begin() + std::clamp(row, 0, TextRows - 1) * TextColumns;
  return std::string(first, first + TextColumns);
}

void TextScreen::renderLine(int y, std::span<std::uint8_t, ScreenWidth> line, bool cursorOn) const {
  std::fill(line.begin(), line.end(), TextBackground);
  const int row = (y - TextTop) / TextCellHeight;
  // Division truncates toward zero, so y = 39 also gives row 0; only the test against TextTop (40)
  // keeps it blank.
  if (y < TextTop || row >= TextRows) return;
  const int cellLine = (y - TextTop) % TextCellHeight;
  const auto& font = builtinFont();
  const int glyphLine = cellLine - TextGlyphTop;
  if (glyphLine >= 0 && glyphLine < font[1]) {
    for (int column = 0; column < TextColumns; ++column) {
      // A plain char may be signed, and a code above 127 would then index before the glyphs.
      const auto code = static_cast<std::uint8_t>(cells_[row * TextColumns + column]);
      const std::uint8_t bits = font[2 + 16 * code + glyphLine];
      for (int x = 0; x < TextCellWidth; ++x) {
        // The top bit is the leftmost pixel.
        if (bits >> (7 - x) & 1) line[column * TextCellWidth + x] = TextForeground;
      }
    }
  }
  // Drawn after the glyphs, so it covers their lowest lines.
  if (cursorOn && row == row_ && cellLine >= TextCursorFirstLine && cellLine <= TextCursorLastLine) {
    std::fill_n(line.begin() + column_ * TextCellWidth, TextCellWidth, TextForeground);
  }
}

}  // namespace kit
