// The pointer (range, position, picture) and the composed display the player sees, with its dirty flag.
#include <cstring>
#include <memory>

#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using Display = std::array<std::uint32_t, kit::PageBytes>;

// Tests here change the kit's shared state through its public calls, compose into one buffer and
// look at single pixels. Nothing redraws by itself: at() shows the result of the last compose(),
// so each change needs another compose() before it can be checked.
class DisplayTest : public KitTest {
protected:
  // One 32-bit word per pixel comes to 640 * 480 * 4 = 1,228,800 bytes, too much to put on the
  // stack lightly, so the buffer lives on the heap.
  std::unique_ptr<Display> display = std::make_unique<Display>();

  std::uint32_t at(int x, int y) const { return (*display)[y * kit::ScreenWidth + x]; }
  void compose() { kit::composeDisplay(*display); }

  // Colour c shows as (c, 2c, 3c) % 64 in the DAC.
  static void loadTestColours() {
    std::vector<std::uint8_t> palette(kit::PaletteBytes);
    for (int c = 0; c < 256; ++c) {
      for (int k = 0; k < 3; ++k) palette[3 * c + k] = std::uint8_t(c * (k + 1) % 64);
    }
    kit::setPalette(palette, 0, 255);
  }
  // Repeats the DAC's arithmetic independently: each 6-bit level is widened to 8 bits by copying
  // its top two bits into the bottom. Colour 7 has levels 7, 14, 21, which widen to 28, 56, 85,
  // giving 0xFF1C3855. All three levels repeat every 64 colours, so 200 and 8 look the same; a
  // test that tells two colours apart must choose ones that differ modulo 64.
  static std::uint32_t colourOf(int c) {
    auto widen = [](std::uint32_t v) { return v << 2 | v >> 4; };
    return 0xFF000000u | widen(c % 64) << 16 | widen(c * 2 % 64) << 8 | widen(c * 3 % 64);
  }
  // A cursor whose every pixel names its own position, with a transparent hole at (4, 4).
  static std::vector<std::uint8_t> numberedCursor(int hotX, int hotY) {
    // An image is the hot spot's column and row, then the pixels row by row.
    std::vector<std::uint8_t> image{std::uint8_t(hotX), std::uint8_t(hotY)};
    // Values run from 1 to 200 and then start again, so pixel 200 (column 8, row 12) has the same
    // value as pixel 0. Colour 0, the untouched page's, does not occur.
    for (int i = 0; i < kit::CursorWidth * kit::CursorHeight; ++i) image.push_back(std::uint8_t(i % 200 + 1));
    image[2 + 4 * kit::CursorWidth + 4] = kit::CursorTransparent;
    return image;
  }
  // Must stay in step with numberedCursor: column 3, row 5 gives (5 * 16 + 3) % 200 + 1 = 84. It
  // does not know about the hole at (4, 4).
  static int cursorColour(int column, int row) { return (row * kit::CursorWidth + column) % 200 + 1; }
};

TEST_F(DisplayTest, ThePointerStartsHiddenCentredWithTheArrow) {
  // A narrow range set beforehand shows that starting the mouse restores the whole screen as the
  // range and centres the pointer in that.
  kit::setPointerRange(10, 10, 20, 20);
  kit::startMouse();
  const auto& p = kit::state().pointer;
  EXPECT_TRUE(p.handlingOn);
  EXPECT_FALSE(p.visible);
  EXPECT_EQ(p.image, kit::defaultArrow());
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 240);
  EXPECT_EQ(p.range.x2, 639);
  EXPECT_EQ(p.range.y2, 479);
}

TEST_F(DisplayTest, PointerRangeCentresAndConfinesThePointer) {
  kit::startMouse();
  struct Case {
    int x1, y1, x2, y2;
    kit::Rect range;
    int x, y;
  };
  // The centre is rounded up when a range has an even number of pixels: 96 to 479 has its middle
  // at 287.5 and gives 288, and 0 to 639 gives 320. The range is put in order and clamped to the
  // screen before the centre is taken.
  const Case cases[] = {
      {96, 96, 479, 351, {96, 96, 479, 351}, 288, 224},
      {100, 100, 200, 150, {100, 100, 200, 150}, 150, 125},
      {200, 150, 100, 100, {100, 100, 200, 150}, 150, 125},  // corners swapped
      {-50, -50, 1000, 1000, {0, 0, 639, 479}, 320, 240},
      {5, 5, 5, 5, {5, 5, 5, 5}, 5, 5},
  };
  for (const auto& c : cases) {
    kit::setPointerRange(c.x1, c.y1, c.x2, c.y2);
    const auto& p = kit::state().pointer;
    EXPECT_EQ(p.range.x1, c.range.x1);
    EXPECT_EQ(p.range.y1, c.range.y1);
    EXPECT_EQ(p.range.x2, c.range.x2);
    EXPECT_EQ(p.range.y2, c.range.y2);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  kit::setPointerRange(100, 100, 200, 150);
  // Each axis is confined by itself: x = 0 rises to 100 and y = 1000 drops to 150. The relative
  // move below starts from this confined position, not from the one asked for.
  kit::placePointer(0, 1000);
  EXPECT_EQ(kit::state().pointer.x, 100);
  EXPECT_EQ(kit::state().pointer.y, 150);
  kit::pointerMoveBy(50, -20);
  EXPECT_EQ(kit::state().pointer.x, 150);
  EXPECT_EQ(kit::state().pointer.y, 130);
  // The sums, such as 150 + 2,000,000,000, still fit a 32-bit int, and the pointer stops at the
  // range's edges.
  kit::pointerMoveBy(2000000000, -2000000000);
  EXPECT_EQ(kit::state().pointer.x, 200);
  EXPECT_EQ(kit::state().pointer.y, 100);
  kit::pointerMoveTo(-5, 175);
  EXPECT_EQ(kit::state().pointer.x, 100);
  EXPECT_EQ(kit::state().pointer.y, 150);
}

TEST_F(DisplayTest, ReadPointerTakesTheBackendsInputFirst) {
  kit::startMouse();
  // The hook runs inside readPointer, so the values it reports must already be in that same
  // reading, after exactly one pump.
  backend.onPump = [] {
    kit::pointerMoveTo(17, 33);
    kit::pointerButtons(3);
  };
  std::int16_t x = 0, y = 0, buttons = 0;
  kit::readPointer(x, y, buttons);
  EXPECT_EQ(backend.pumps, 1);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 33);
  EXPECT_EQ(buttons, 3);
}

// What the backend reports between readings (button masks in order), and what the next readings see.
TEST_F(DisplayTest, APressBetweenTwoReadingsIsReadOnce) {
  // A reading is the buttons held now together with those pressed since the last reading. With
  // left held, the masks 3 then 1 read as 3, and the next reading is back to 1. Both lists need
  // the same length, since one index walks them together.
  struct Case {
    const char* name;
    std::vector<std::vector<int>> masksBeforeEachReading;
    std::vector<int> readings;
  };
  const std::vector<Case> cases = {
      {"click between readings", {{1, 0}, {}}, {1, 0}},
      {"held across readings", {{1}, {}, {0}}, {1, 1, 0}},
      {"two clicks are one", {{1, 0, 1, 0}, {}}, {1, 0}},
      {"released then pressed again", {{1}, {0, 1}, {}}, {1, 1, 1}},
      {"right clicked while left held", {{1}, {3, 1}, {}}, {1, 3, 1}},
      {"release alone", {{2}, {0}, {}}, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    kit::startMouse();
    // The cases share the kit's state, and some end with a button still down; reporting none held
    // keeps that out of the next case.
    kit::pointerButtons(0);
    std::size_t reading = 0;
    // The index is captured by reference, so the one hook replays the masks belonging to whichever
    // reading is under way.
    backend.onPump = [&] {
      for (int mask : c.masksBeforeEachReading[reading]) kit::pointerButtons(mask);
    };
    for (; reading < c.readings.size(); ++reading) {
      std::int16_t x = 0, y = 0, buttons = 0;
      kit::readPointer(x, y, buttons);
      EXPECT_EQ(buttons, c.readings[reading]) << c.name << ", reading " << reading;
    }
  }
}

// The click is over before the mouse starts, so without the reset the first reading would still
// deliver it as 1.
TEST_F(DisplayTest, StartingTheMouseForgetsEarlierPresses) {
  kit::pointerButtons(1);
  kit::pointerButtons(0);
  kit::startMouse();
  std::int16_t x = 0, y = 0, buttons = 0;
  kit::readPointer(x, y, buttons);
  EXPECT_EQ(buttons, 0);
}

TEST_F(DisplayTest, CursorImagesOutOfRangeAreRefused) {
  kit::startMouse();
  // Column 15 and row 23 are the last of a 16 x 24 cursor, so this is the furthest hot spot
  // accepted. The refused images go one past it on each axis, far past on both, or lack one byte.
  ASSERT_EQ(kit::setCursorImage(numberedCursor(15, 23)), 1);
  // Taken as a copy, so that a refused image which still altered the stored one would be noticed.
  const auto accepted = kit::state().pointer.image;
  const std::vector<std::vector<std::uint8_t>> refused = {numberedCursor(16, 0), numberedCursor(0, 24),
                                                          numberedCursor(255, 255),
                                                          std::vector<std::uint8_t>(kit::CursorBytes - 1, 1)};
  for (const auto& image : refused) {
    EXPECT_EQ(kit::setCursorImage(image), 0);
    EXPECT_EQ(kit::state().pointer.image, accepted);
  }
  kit::useDefaultCursor();
  EXPECT_EQ(kit::state().pointer.image, kit::defaultArrow());
  EXPECT_EQ(kit::state().stats.defaultCursorSets, 1);
}

TEST(DefaultArrow, PointsWithItsOutlinedTipAtTheHotSpot) {
  const auto& arrow = kit::defaultArrow();
  // The tip is looked up at (1, 2) below, which is the hot spot only if these two bytes hold.
  ASSERT_EQ(arrow[0], 1);
  ASSERT_EQ(arrow[1], 2);
  auto px = [&](int x, int y) { return arrow[2 + y * kit::CursorWidth + x]; };
  EXPECT_EQ(px(1, 2), 0);                       // the tip, black
  EXPECT_EQ(px(0, 0), kit::CursorTransparent);  // around it, nothing
  EXPECT_EQ(px(2, 2), kit::CursorTransparent);
  EXPECT_EQ(px(2, 5), 15);  // white inside
  int outline = 0, fill = 0;
  // Starts at 2 to pass over the hot spot bytes, which are not colours.
  for (int i = 2; i < kit::CursorBytes; ++i) {
    outline += arrow[i] == 0;
    fill += arrow[i] == 15;
    EXPECT_TRUE(arrow[i] == 0 || arrow[i] == 15 || arrow[i] == kit::CursorTransparent);
  }
  EXPECT_GT(outline, 20);
  EXPECT_GT(fill, 20);
}

TEST_F(DisplayTest, TheShownPageIsComposedThroughTheDac) {
  loadTestColours();
  fillPage(1, 7);
  kit::setDrawPage(1);
  kit::fillBox(kit::ModeReplace, 200, 0, 0, 9, 0);
  kit::setDrawPage(0);
  // The draw page is covered in another colour, so composing from it instead of the shown page
  // would fail the checks.
  kit::fillBox(kit::ModeReplace, 63, 0, 0, 639, 479);
  kit::showPage(0, 0, 1);
  compose();
  EXPECT_EQ(at(0, 0), colourOf(200));
  EXPECT_EQ(at(10, 0), colourOf(7));
  EXPECT_EQ(at(639, 479), colourOf(7));
  // Full 6-bit intensity widens to full 8-bit: (63 << 2) | (63 >> 4) = 255.
  EXPECT_EQ(colourOf(21) & 0xFF, 0xFFu);
  // Shown from (5, 2): the page moves left and up, black beyond its edge.
  kit::showPage(5, 2, 1);
  // Display pixel (x, y) now comes from page pixel (x + 5, y + 2). Column 639 would need page
  // column 644 and row 478 page row 480, both past the edge.
  compose();
  EXPECT_EQ(at(0, 0), colourOf(7));
  EXPECT_EQ(at(4, 0), colourOf(7));
  EXPECT_EQ(at(639, 0), 0xFF000000u);
  EXPECT_EQ(at(0, 478), 0xFF000000u);
  // A new DAC reaches the next composition.
  std::vector<std::uint8_t> black(kit::PaletteBytes, 0);
  kit::setPalette(black, 0, 255);
  kit::showPage(0, 0, 1);
  compose();
  EXPECT_EQ(at(0, 0), 0xFF000000u);
}

// A canvas takes red, green, blue, alpha bytes: the same frame, pointer and black edge included.
TEST_F(DisplayTest, BothPixelOrdersComposeTheSameFrame) {
  loadTestColours();
  // Colours change from row to row, so a frame composed from the wrong row would show.
  for (int y = 0; y < kit::ScreenHeight; ++y) kit::fillBox(kit::ModeReplace, y % 256, 0, y, 639, y);
  kit::showPage(3, 1, 0);
  kit::startMouse();
  ASSERT_EQ(kit::setCursorImage(numberedCursor(0, 0)), 1);
  kit::showPointer();
  // With its hot spot at (0, 0) the cursor runs past the right and bottom edges and over the black
  // strips that the shifted page leaves at column 637 and row 479.
  kit::placePointer(630, 470);
  compose();
  const auto bytes = std::make_unique<Display>();
  kit::composeDisplay(*bytes, kit::PixelOrder::RgbaBytes);
  int differing = 0;
  for (int i = 0; i < kit::PageBytes; ++i) {
    const std::uint32_t argb = (*display)[i];
    std::uint8_t rgba[4];
    // Copying the bytes out reads them in memory order, so the check holds whatever the machine's
    // byte order.
    std::memcpy(rgba, &(*bytes)[i], 4);
    const std::uint32_t back = std::uint32_t(rgba[3]) << 24 | rgba[0] << 16 | rgba[1] << 8 | rgba[2];
    differing += back != argb;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(at(635, 475), colourOf(cursorColour(5, 5)));
  EXPECT_EQ(at(638, 0), 0xFF000000u);
}

TEST_F(DisplayTest, ThePointerIsDrawnOverThePageNeverIntoIt) {
  loadTestColours();
  fillPage(0, 7);
  kit::startMouse();
  kit::setCursorImage(numberedCursor(3, 5));
  // With the hot spot at (3, 5), the image's top-left pixel lands on (97, 195) and its last on
  // (112, 218).
  kit::placePointer(100, 200);
  compose();
  EXPECT_EQ(at(97, 195), colourOf(7));  // hidden: not drawn
  kit::showPointer();
  compose();
  EXPECT_EQ(at(97, 195), colourOf(cursorColour(0, 0)));
  EXPECT_EQ(at(100, 200), colourOf(cursorColour(3, 5)));
  EXPECT_EQ(at(97 + 15, 195 + 23), colourOf(cursorColour(15, 23)));
  EXPECT_EQ(at(97 + 4, 195 + 4), colourOf(7));  // transparent pixel shows the page
  EXPECT_EQ(at(96, 195), colourOf(7));
  EXPECT_EQ(at(97 + 16, 195), colourOf(7));
  EXPECT_TRUE(
      std::all_of(kit::state().pages[0].begin(), kit::state().pages[0].end(), [](auto v) { return v == 7; }));
  kit::stopMouse();
  compose();
  EXPECT_EQ(at(97, 195), colourOf(7));
}

TEST_F(DisplayTest, ThePointerIsClippedAtTheScreenEdges) {
  loadTestColours();
  kit::startMouse();
  kit::setCursorImage(numberedCursor(3, 5));
  kit::showPointer();
  // The image starts at (-3, -5), so its first three columns and five rows are cut. Column 15 and
  // row 23 land on (12, 18), and x = 13 is already page.
  kit::placePointer(0, 0);
  compose();
  EXPECT_EQ(at(0, 0), colourOf(cursorColour(3, 5)));
  EXPECT_EQ(at(12, 18), colourOf(cursorColour(15, 23)));
  EXPECT_EQ(at(13, 0), colourOf(0));
  kit::placePointer(639, 479);
  compose();
  EXPECT_EQ(at(639, 479), colourOf(cursorColour(3, 5)));
  EXPECT_EQ(at(636, 474), colourOf(cursorColour(0, 0)));
  EXPECT_EQ(at(0, 0), colourOf(0));
}

TEST_F(DisplayTest, OutsideTheGraphicsModeTheDisplayIsBlack) {
  loadTestColours();
  fillPage(0, 9);
  kit::startMouse();
  kit::showPointer();
  // Page and pointer both have something to show, so only the mode can make the display black.
  kit::setBiosVideoMode(kit::TextVideoMode);
  compose();
  EXPECT_TRUE(std::all_of(display->begin(), display->end(), [](auto v) { return v == 0xFF000000u; }));
}

TEST_F(DisplayTest, StopMouseLetsTheBackendSeeThePointerFirst) {
  kit::startMouse();
  kit::showPointer();
  kit::stopMouse();
  // The flag below records whether the pointer was still visible during this call, so the backend
  // has to be told before the pointer is hidden.
  EXPECT_EQ(backend.calls, std::vector<std::string>{"displayEnding"});
  EXPECT_TRUE(backend.pointerVisibleAtEnding);
  EXPECT_FALSE(kit::state().pointer.visible);
  EXPECT_FALSE(kit::state().pointer.handlingOn);
  kit::setBiosVideoMode(kit::TextVideoMode);
  // Empties the record so that it holds only what the second stopMouse adds.
  backend.calls.clear();
  kit::stopMouse();  // no picture left: nothing to tell
  EXPECT_TRUE(backend.calls.empty());
}

TEST_F(DisplayTest, TheDisplayIsDirtyExactlyWhenItWouldLookDifferent) {
  kit::startMouse();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool dirty;
  };
  // The cases run in order, each on the state the last one left. The hidden pointer is moved to x
  // = 0 so that a later move by -5 goes nowhere, and the small view set by the clipped drawing
  // stays in force, so a drawing case added after it would be clipped too.
  const Case cases[] = {
      {"drawing on the hidden page",
       [] {
         kit::setDrawPage(1);
         kit::fillBox(1, 5, 0, 0, 9, 9);
       },
       false},
      {"drawing on the shown page",
       [] {
         kit::setDrawPage(0);
         kit::putBlock(1, 0, 0, makeBlock(1, 1, {4}));
       },
       true},
      {"text on the shown page", [] { kit::drawText(1, 15, 0, "Use", 125, 465); }, true},
      {"drawing clipped away",
       [] {
         kit::setView(0, 0, 9, 9);
         kit::fillBox(1, 5, 100, 100, 110, 110);
       },
       false},
      {"showing a page", [] { kit::showPage(0, 0, 0); }, true},
      {"a DAC load", [] { kit::setPalette(std::vector<std::uint8_t>(3, 1), 0, 0); }, true},
      {"moving the hidden pointer", [] { kit::pointerMoveTo(0, 10); }, false},
      {"showing the pointer", [] { kit::showPointer(); }, true},
      {"moving the shown pointer", [] { kit::pointerMoveBy(0, 1); }, true},
      {"a move stopped at the range edge", [] { kit::pointerMoveBy(-5, 0); }, false},
      {"buttons only", [] { kit::pointerButtons(1); }, false},
      {"a new picture on screen", [] { kit::useDefaultCursor(); }, true},
      {"hiding the pointer", [] { kit::hidePointer(); }, true},
      {"a new picture while hidden", [] { kit::useDefaultCursor(); }, false},
      {"leaving the graphics mode", [] { kit::setBiosVideoMode(kit::TextVideoMode); }, true},
  };
  for (const auto& c : cases) {
    // Composing clears the flag, so what is read after the change is due to that change alone.
    compose();
    ASSERT_FALSE(kit::displayDirty());
    c.change();
    EXPECT_EQ(kit::displayDirty(), c.dirty) << c.what;
  }
}

}  // namespace
}  // namespace kit_test
