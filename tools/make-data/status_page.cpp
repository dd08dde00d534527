// Drawing the status page from its layout: one drawing command a line, colours by palette name.
//   rect COLOUR X1 Y1 X2 Y2          filled rectangle, corners included
//   frame COLOUR X1 Y1 X2 Y2         one-pixel outline
//   line COLOUR X1 Y1 X2 Y2          one-pixel line
//   dots COLOUR X Y [X Y ...]        single pixels
//   poly COLOUR X Y X Y X Y [...]    filled polygon (the pixels whose centres lie inside)
//   ellipse COLOUR CX CY RX RY       filled ellipse
//   panel X1 Y1 X2 Y2                a framed wooden panel with a parchment face
//   slot X1 Y1 X2 Y2                 a sunken colour-0 box, the ground of a text the game writes
//   button X1 Y1 X2 Y2 "LABEL"       a raised button lettered in the page's font
//   picture X Y SCALE WIDTH HEIGHT   the commands up to "end" draw on a small picture of WIDTH x HEIGHT,
//   end                              then set at (X, Y) with every pixel a SCALE x SCALE square
// "#" starts a note.
#include "tools/make-data/status_page.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "kit/kit.h"
#include "tools/common/source_lines.h"

namespace quillmere {

namespace {

// Every shape below ends in set, so a Canvas can be the whole page or a small picture with no
// change to the drawing code. Pixels are palette indexes stored row by row, (x, y) at y * width +
// x.
struct Canvas {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;

  Canvas(int w, int h, int colour)
      : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), std::uint8_t(colour)) {}

  // The one place that checks bounds: shapes may run past an edge and are clipped pixel by pixel.
  // Without the test on x, a pixel beyond the right edge would land at the start of the next row.
  void set(int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[std::size_t(y * width + x)] = std::uint8_t(colour);
  }
  // Both ends are included, so x1 == x2 gives a column one pixel wide. Corners given in reverse
  // order draw nothing.
  void rect(int colour, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) set(x, y, colour);
    }
  }
  void frame(int colour, int x1, int y1, int x2, int y2) {
    rect(colour, x1, y1, x2, y1);
    rect(colour, x1, y2, x2, y2);
    rect(colour, x1, y1, x1, y2);
    rect(colour, x2, y1, x2, y2);
  }
};

// Bresenham's line in whole numbers, both end points included. From (0, 0) to (4, 2) it sets (0,
// 0), (1, 1), (2, 1), (3, 2) and (4, 2).
void drawLine(Canvas& canvas, int colour, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  for (int error = dx + dy;;) {
    canvas.set(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    // Taken once, before either step changes error, so both tests judge the same position and a
    // diagonal move can happen in one pass.
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x1 += stepX;
    if (twice <= dx) error += dx, y1 += stepY;
  }
}

// Scanline fill by the even-odd rule: each row is cut at its pixel centres, and the spans between
// pairs of crossings are filled. The lists must not be empty, since top and bottom are read from
// them; command asks for at least three points.
void fillPolygon(Canvas& canvas, int colour, const std::vector<int>& xs, const std::vector<int>& ys) {
  const auto [top, bottom] = std::minmax_element(ys.begin(), ys.end());
  for (int y = *top; y < *bottom; ++y) {
    const double centre = y + 0.5;
    std::vector<double> crossings;
    for (std::size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++) {
      // An edge counts only when its ends lie on different sides of the centre line. This skips
      // level edges, which would divide by zero below, and as corners are whole numbers and
      // centres end in .5, no corner falls on the line.
      if ((ys[i] <= centre) == (ys[j] <= centre)) continue;
      crossings.push_back(xs[i] + (centre - ys[i]) * (xs[j] - xs[i]) / double(ys[j] - ys[i]));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Picks the pixels whose centres lie between the crossings, the right end left out, so
      // polygons sharing an edge do not overlap. Crossings at 2.0 and 5.0 give first 2 and last 5:
      // pixels 2, 3 and 4.
      const int first = int(std::ceil(crossings[k] - 0.5)), last = int(std::ceil(crossings[k + 1] - 0.5));
      for (int x = first; x < last; ++x) canvas.set(x, y, colour);
    }
  }
}

// The ellipse equation multiplied out by both squared radii, which avoids division and lets a
// radius of 0 draw a straight line. With radii 4 and 2 the limit is 64: offset (3, 1) gives 36 +
// 16 = 52 and is drawn, (4, 1) gives 64 + 16 = 80 and is not.
void fillEllipse(Canvas& canvas, int colour, int cx, int cy, int rx, int ry) {
  const long long limit = 1LL * rx * rx * ry * ry;
  for (int y = cy - ry; y <= cy + ry; ++y) {
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const long long dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx <= limit) canvas.set(x, y, colour);
    }
  }
}

// The page's furniture, in the palette's wood, gold and parchment.
struct Style {
  int outline, woodDark, wood, woodLight, trim, face, faceShadow, faceLight, rivet, label, labelShadow;
};

// The values are matched to Style's fields by position, so a field added or moved there must be
// added or moved here too.
Style pageStyle(const Palette& palette) {
  return Style{palette.colour("wood.0"),      palette.colour("wood.2"),      palette.colour("wood.4"),
               palette.colour("wood.6"),      palette.colour("gold.4"),      palette.colour("parchment.6"),
               palette.colour("parchment.3"), palette.colour("parchment.7"), palette.colour("gold.6"),
               palette.colour("gold.6"),      palette.colour("wood.0")};
}

// The rings of a panel's frame, counted inward from 0: outline at 0, bevel at 1, plain wood at 2
// and 3, trim at 4. The face starts at 5.
constexpr int PanelBorder = 5;

void drawPanel(Canvas& canvas, const Style& style, int x1, int y1, int x2, int y2) {
  canvas.rect(style.wood, x1, y1, x2, y2);
  for (int k = 1; k < PanelBorder - 1; ++k) {
    // Light falls from the top left: the frame's upper and left edges catch it.
    canvas.rect(style.woodLight, x1 + k, y1 + k, x2 - k, y1 + k);
    canvas.rect(style.woodLight, x1 + k, y1 + k, x1 + k, y2 - k);
    canvas.rect(style.woodDark, x1 + k, y2 - k, x2 - k, y2 - k);
    canvas.rect(style.woodDark, x2 - k, y1 + k, x2 - k, y2 - k);
    if (k == 1) continue;
    canvas.rect(style.wood, x1 + k, y1 + k, x2 - k, y2 - k);
  }
  canvas.frame(style.outline, x1, y1, x2, y2);
  canvas.frame(style.trim, x1 + PanelBorder - 1, y1 + PanelBorder - 1, x2 - PanelBorder + 1,
               y2 - PanelBorder + 1);
  canvas.rect(style.face, x1 + PanelBorder, y1 + PanelBorder, x2 - PanelBorder, y2 - PanelBorder);
  // The rivets sit on the plain wood, two pixels in from each corner, and come last so that no
  // fill covers them.
  for (const int x : {x1 + 2, x2 - 2}) {
    for (const int y : {y1 + 2, y2 - 2}) canvas.set(x, y, style.rivet);
  }
}

// The shadow above and to the left and the light below and to the right make the box look sunken,
// the reverse of a button. These edges lie one pixel outside the given corners, so the whole given
// area stays colour 0.
void drawSlot(Canvas& canvas, const Style& style, int x1, int y1, int x2, int y2) {
  canvas.rect(style.faceShadow, x1 - 1, y1 - 1, x2, y1 - 1);
  canvas.rect(style.faceShadow, x1 - 1, y1 - 1, x1 - 1, y2);
  canvas.rect(style.faceLight, x1 - 1, y2 + 1, x2 + 1, y2 + 1);
  canvas.rect(style.faceLight, x2 + 1, y1 - 1, x2 + 1, y2 + 1);
  canvas.rect(0, x1, y1, x2, y2);
}

void drawLetters(Canvas& canvas, const Font& font, int colour, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < font.glyphHeight; ++row) {
      for (int column = 0; column < font.glyphWidth; ++column) {
        // Only inked pixels are set, so the ground shows through the rest of each glyph. The cast
        // keeps character codes above 127 from turning negative where char is signed.
        if (font.ink(static_cast<unsigned char>(text[i]), column, row)) {
          canvas.set(x + int(i) * font.glyphWidth + column, y + row, colour);
        }
      }
    }
  }
}

void drawButton(Canvas& canvas, const Style& style, const Font& font, int x1, int y1, int x2, int y2,
                const std::string& label) {
  canvas.rect(style.wood, x1, y1, x2, y2);
  canvas.rect(style.woodLight, x1 + 1, y1 + 1, x2 - 1, y1 + 2);
  canvas.rect(style.woodLight, x1 + 1, y1 + 1, x1 + 2, y2 - 1);
  canvas.rect(style.woodDark, x1 + 1, y2 - 2, x2 - 1, y2 - 1);
  canvas.rect(style.woodDark, x2 - 2, y1 + 1, x2 - 1, y2 - 1);
  canvas.frame(style.outline, x1, y1, x2, y2);
  // Centres the label; the + 1 is there because x2 is included in the button. From 10 to 89 with
  // four letters 8 wide: (100 - 32) / 2 = 34, which leaves 24 pixels on either side.
  const int textX = (x1 + x2 + 1 - font.glyphWidth * int(label.size())) / 2;
  const int textY = (y1 + y2 + 1 - font.glyphHeight) / 2;
  // The shadow goes first, one pixel down and right, so the letters lie over it.
  drawLetters(canvas, font, style.labelShadow, textX + 1, textY + 1, label);
  drawLetters(canvas, font, style.label, textX, textY, label);
}

struct Picture {
  int x, y, scale;
  Canvas canvas;
};

// Reads the layout line by line and carries out each command at once, so later commands paint over
// earlier ones. Between lines the only state is the page, the reading position and the picture
// being drawn, if there is one.
class Layout {
public:
  Layout(const std::filesystem::path& file, const Palette& palette, const Font& font)
      : lines_(file),
        palette_(palette),
        font_(font),
        style_(pageStyle(palette)),
        page_(kit::ScreenWidth, kit::ScreenHeight, 0) {}

  std::vector<std::uint8_t> draw() {
    std::string line;
    while (lines_.next(line)) {
      // The note is cut off before the command is parsed, so a "#" inside a button's label starts
      // a note too.
      command(line.substr(0, line.find('#')));
    }
    // An open picture has not reached the page yet: only "end" copies it there.
    if (picture_) fail("a picture without its end");
    return page_.pixels;
  }

private:
  [[noreturn]] void fail(const std::string& why) const { lines_.fail(why); }

  // Decides where a command draws. While a picture is open, coordinates count from that picture's
  // own top left corner.
  Canvas& target() { return picture_ ? picture_->canvas : page_; }

  int colour(std::istringstream& fields) {
    std::string name;
    if (!(fields >> name)) fail("a colour name is missing");
    try {
      return palette_.colour(name);
    } catch (const std::out_of_range& error) {
      // Turns the palette's exception into a failure reported through the layout's reader, like
      // every other bad field.
      fail(error.what());
    }
  }

  std::vector<int> numbers(std::istringstream& fields, std::size_t least) {
    std::vector<int> values;
    for (int value = 0; fields >> value;) values.push_back(value);
    // The loop stops at the end of the text or at something that is not a number; only the first
    // sets eof. "3 4 x" stops at the x and is refused.
    if (!fields.eof()) fail("expected numbers");
    if (values.size() < least) fail("expected " + std::to_string(least) + " numbers");
    return values;
  }

  std::vector<int> exactly(std::istringstream& fields, std::size_t count) {
    auto values = numbers(fields, count);
    if (values.size() != count) fail("expected " + std::to_string(count) + " numbers");
    return values;
  }

  void command(const std::string& text) {
    std::istringstream fields(text);
    std::string word;
    if (!(fields >> word)) return;
    if (word == "rect" || word == "frame" || word == "line") {
      const int c = colour(fields);
      const auto v = exactly(fields, 4);
      if (word == "rect") target().rect(c, v[0], v[1], v[2], v[3]);
      if (word == "frame") target().frame(c, v[0], v[1], v[2], v[3]);
      if (word == "line") drawLine(target(), c, v[0], v[1], v[2], v[3]);
    } else if (word == "dots" || word == "poly") {
      const int c = colour(fields);
      // One point is enough for dots; a polygon needs three.
      const auto v = numbers(fields, word == "dots" ? 2 : 6);
      if (v.size() % 2 != 0) fail("coordinates come in pairs");
      std::vector<int> xs, ys;
      for (std::size_t i = 0; i < v.size(); i += 2) xs.push_back(v[i]), ys.push_back(v[i + 1]);
      if (word == "poly") fillPolygon(target(), c, xs, ys);
      for (std::size_t i = 0; word == "dots" && i < xs.size(); ++i) target().set(xs[i], ys[i], c);
    } else if (word == "ellipse") {
      const int c = colour(fields);
      const auto v = exactly(fields, 4);
      fillEllipse(target(), c, v[0], v[1], v[2], v[3]);
    } else if (word == "panel" || word == "slot") {
      const auto v = exactly(fields, 4);
      if (word == "panel") drawPanel(target(), style_, v[0], v[1], v[2], v[3]);
      if (word == "slot") drawSlot(target(), style_, v[0], v[1], v[2], v[3]);
    } else if (word == "button") {
      // The label is cut from the raw text, because reading it word by word would lose its blanks.
      // Using the first and last quote keeps any quotes between them in the label.
      const auto open = text.find('"'), close = text.rfind('"');
      if (open == std::string::npos || close == open) fail("a button's label goes in double quotes");
      std::istringstream corners(text.substr(0, open));
      // Steps over the command word, which is still at the front of this second stream, so that
      // only the corners remain.
      corners >> word;
      const auto v = exactly(corners, 4);
      drawButton(target(), style_, font_, v[0], v[1], v[2], v[3], text.substr(open + 1, close - open - 1));
    } else if (word == "picture") {
      if (picture_) fail("a picture inside a picture");
      const auto v = exactly(fields, 5);
      // Checked before the Canvas is made, where a negative size would turn into a huge unsigned
      // one.
      if (v[2] < 1 || v[3] < 1 || v[4] < 1) fail("a picture's scale and size are at least 1");
      picture_.emplace(Picture{v[0], v[1], v[2], Canvas(v[3], v[4], 0)});
    } else if (word == "end") {
      if (!picture_) fail("an end without its picture");
      // The copy must come before the reset, which destroys the picture and sends later commands
      // to the page again.
      setPicture(*picture_);
      picture_.reset();
    } else {
      fail("unknown command " + word);
    }
  }

  // Walks the enlarged area and finds the source pixel by whole division. At scale 3 and width 10,
  // position (7, 4) reads row 1, column 2, index 12. Pixels of colour 0 are copied too, so the
  // picture covers its whole rectangle.
  void setPicture(const Picture& picture) {
    for (int y = 0; y < picture.canvas.height * picture.scale; ++y) {
      for (int x = 0; x < picture.canvas.width * picture.scale; ++x) {
        const int source = (y / picture.scale) * picture.canvas.width + x / picture.scale;
        page_.set(picture.x + x, picture.y + y, picture.canvas.pixels[std::size_t(source)]);
      }
    }
  }

  SourceLines lines_;
  // Held by reference, like the font: both must outlive the Layout.
  const Palette& palette_;
  const Font& font_;
  Style style_;
  Canvas page_;
  std::optional<Picture> picture_;
};

}  // namespace

std::vector<std::uint8_t> drawStatusPage(const std::filesystem::path& layout, const Palette& palette,
                                         const Font& font) {
  // The Layout lives for this one call, as its reader runs through the file once and its page
  // starts blank.
  return Layout(layout, palette, font).draw();
}

}  // namespace quillmere
