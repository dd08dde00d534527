// The text screen: lines at the cursor, wrapping and scrolling, its picture of the built-in font, the
// cursor's blink, and the kit's console writing into it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/kit/kit_fixture.h"

namespace {

using kit::TextScreen;

// Tests bare TextScreen objects first, then the kit's shared state behind a fake backend. There,
// printLine, blinkTextCursor and mode sets change the state, and a compose call turns it into
// pixels in the fixture's buffer and clears the dirty flag. Expected pixels are worked out
// separately from the font bytes. Order matters, since a partial compose builds on the picture
// already in the buffer.
constexpr std::uint32_t Grey = 0xFFAAAAAAu;
constexpr std::uint32_t Black = 0xFF000000u;

// The text must not be longer than TextColumns, or the unsigned subtraction wraps round.
std::string row(const std::string& text) { return text + std::string(kit::TextColumns - text.size(), ' '); }

TEST(TextScreen, LinesFollowTheCursorWrapAndScroll) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::pair<int, std::string>> rows;  // row, its text without trailing blanks
    int cursorRow;
  };
  const std::string full(kit::TextColumns, 'x');
  std::vector<std::string> numbered;
  for (int i = 0; i < 27; ++i) numbered.push_back("line " + std::to_string(i));
  const std::vector<Case> cases = {
      {"one line", {"VGA Card check:"}, {{0, "VGA Card check:"}, {1, ""}}, 1},
      {"an empty line is a line break", {"a", "", "b"}, {{0, "a"}, {1, ""}, {2, "b"}}, 3},
      {"a full row wraps, then breaks", {full, "y"}, {{0, full}, {1, ""}, {2, "y"}}, 3},
      {"a long line goes on below", {full + "zz"}, {{0, full}, {1, "zz"}}, 2},
      {"past the last row all move up",
       numbered,
       {{0, "line 3"}, {21, "line 24"}, {23, "line 26"}, {24, ""}},
       24},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    for (const auto& line : c.lines) screen.writeLine(line);
    for (const auto& [index, text] : c.rows)
      EXPECT_EQ(screen.rowText(index), row(text)) << c.name << ", row " << index;
    EXPECT_EQ(screen.cursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(screen.cursorColumn(), 0) << c.name;
  }
}

class TextPicture : public ::testing::Test {
protected:
  kit_test::FakeBackend backend;
  std::unique_ptr<std::array<std::uint32_t, kit::PageBytes>> out =
      std::make_unique<std::array<std::uint32_t, kit::PageBytes>>();

  // gtest runs TearDown before it destroys the fixture's members, so the kit is detached while the
  // backend still exists.
  void SetUp() override { kit::attach(backend); }
  void TearDown() override { kit::detach(); }
  std::uint32_t at(int x, int y) const { return (*out)[y * kit::ScreenWidth + x]; }
  // Every lit pixel of the picture, as the built-in glyphs and the cursor predict them.
  void expectPicture(const std::vector<std::string>& rows, int cursorColumn, int cursorRow, bool cursorOn) {
    const auto& font = kit::builtinFont();
    int wrong = 0;
    for (int y = 0; y < kit::ScreenHeight; ++y) {
      for (int x = 0; x < kit::ScreenWidth; ++x) {
        bool lit = false;
        // Division truncates toward zero, so y = TextTop - 1 gives row 0 and line -1; the y >=
        // TextTop test below keeps the top margin out of row 0.
        const int r = (y - kit::TextTop) / kit::TextCellHeight,
                  line = (y - kit::TextTop) % kit::TextCellHeight;
        const int column = x / kit::TextCellWidth;
        if (y >= kit::TextTop && r < kit::TextRows) {
          const std::string text = r < int(rows.size()) ? rows[r] : "";
          const char c = column < int(text.size()) ? text[column] : ' ';
          const int glyphLine = line - kit::TextGlyphTop;
          // Byte 1 is the glyph height; each character has 16 row bytes from offset 2, so 'A' (65)
          // starts at byte 1042. Bit 7 is the leftmost pixel.
          if (glyphLine >= 0 && glyphLine < font[1])
            lit = font[2 + 16 * std::uint8_t(c) + glyphLine] >> (7 - x % 8) & 1;
          // The cursor spans the full cell width and covers any glyph pixels on these lines.
          if (cursorOn && r == cursorRow && column == cursorColumn && line >= 13 && line <= 14) lit = true;
        }
        if (at(x, y) != (lit ? Grey : Black)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(TextPicture, TheConsoleLinesAreDrawnInLightGreyOnBlackWithTheCursor) {
  kit::printLine("VGA Card check:");
  kit::printLine("SUCCESSFUL!");
  kit::composeTextScreen(*out);
  expectPicture({"VGA Card check:", "SUCCESSFUL!"}, 0, 2, true);
  EXPECT_EQ(at(0, kit::TextTop + 2 * kit::TextCellHeight + 13), Grey);  // the cursor's first line
  EXPECT_EQ(at(0, 0), Black);
  EXPECT_EQ(at(0, kit::ScreenHeight - 1), Black);
  EXPECT_FALSE(kit::displayDirty());

  // A blink alone changes the cursor's two lines, and only those are composed again.
  kit::blinkTextCursor(kit::TextCursorBlinkRetraces);
  // The buffer must still hold the previous picture, because the full check below also covers the
  // lines not composed again.
  const kit::PictureLines blinked = kit::composeTextScreenChanges(*out);
  EXPECT_EQ(blinked.first, kit::TextTop + 2 * kit::TextCellHeight + 13);
  EXPECT_EQ(blinked.count, 2);
  expectPicture({"VGA Card check:", "SUCCESSFUL!"}, 0, 2, false);
  // A line printed as well changes more: the whole picture.
  kit::blinkTextCursor(2 * kit::TextCursorBlinkRetraces);
  kit::printLine("Mouse check:");
  const kit::PictureLines printed = kit::composeTextScreenChanges(*out);
  EXPECT_EQ(printed.first, 0);
  EXPECT_EQ(printed.count, kit::ScreenHeight);
  expectPicture({"VGA Card check:", "SUCCESSFUL!", "Mouse check:"}, 0, 3, true);
}

TEST_F(TextPicture, TheCursorBlinksEightRetracesOnAndEightOff) {
  struct Step {
    std::int64_t retrace;
    bool on, dirty;
    std::int64_t nextBlink;  // the retrace a backend sleeps to
  };
  // The cursor is on when retrace / 8 is even: 16009 / 8 is 2001, so it is off, and the next
  // change is at 2002 * 8 = 16016.
  const std::vector<Step> steps = {{0, true, false, 8},  {7, true, false, 8},
                                   {8, false, true, 16}, {15, false, false, 16},
                                   {16, true, true, 24}, {1000 * 16 + 9, false, true, 1000 * 16 + 16}};
  kit::composeTextScreen(*out);
  for (const Step& step : steps) {
    kit::blinkTextCursor(step.retrace);
    EXPECT_EQ(kit::state().textCursorOn, step.on) << step.retrace;
    EXPECT_EQ(kit::displayDirty(), step.dirty) << step.retrace;
    EXPECT_EQ(kit::nextOwnChange(step.retrace), step.nextBlink) << step.retrace;
    // Clears the dirty flag for the next step; without it, retrace 15 would still report the
    // change made at 8.
    kit::composeTextScreen(*out);
  }
  // The graphics picture changes only when the game draws.
  ASSERT_EQ(kit::setMode640x480(), 1);
  EXPECT_EQ(kit::nextOwnChange(5), kit::NoOwnChange);
}

TEST_F(TextPicture, InTheGraphicsModeTheTextGoesOnUnseenAndAModeSetClearsIt) {
  ASSERT_EQ(kit::setMode640x480(), 1);
  // Takes up the change made by the mode set, so the dirty check below sees the effect of
  // printLine alone.
  kit::composeDisplay(*out);
  kit::printLine("late");  // in the graphics mode the text goes on below, unseen
  EXPECT_FALSE(kit::displayDirty());
  EXPECT_EQ(kit::state().text.rowText(0), row("late"));
  kit::setBiosVideoMode(kit::TextVideoMode);
  EXPECT_EQ(kit::state().text.rowText(0), row(""));
  EXPECT_EQ(kit::state().text.cursorRow(), 0);
}

}  // namespace
