// PCX pictures: decoding, runs across line ends, padded lines, clipping, and files that draw nothing.
#include <filesystem>
#include <fstream>

#include "tests/kit/kit_fixture.h"
#include "tests/support/temp_dir.h"

namespace kit_test {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width, height, bytesPerLine;
  std::vector<std::uint8_t> lines;  // bytesPerLine x height, pad bytes included
};

// A picture whose pixel (x, y) is f(x, y); pad bytes are 0xEE, a colour never drawn.
template <typename F>
Picture pictureOf(int width, int height, int bytesPerLine, F f) {
  Picture p{width, height, bytesPerLine, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < bytesPerLine; ++x) p.lines.push_back(x < width ? std::uint8_t(f(x, y)) : 0xEE);
  }
  return p;
}

// The 128-byte header of a version 5, run-length encoded, 8-bit, one-plane picture at (xmin, ymin).
std::vector<std::uint8_t> header(const Picture& p, int xmin = 3, int ymin = 7) {
  std::vector<std::uint8_t> h(128, 0);
  auto word = [&](int at, int v) {
    h[at] = std::uint8_t(v & 0xFF);
    h[at + 1] = std::uint8_t(v >> 8 & 0xFF);
  };
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 8;
  word(4, xmin);
  word(6, ymin);
  word(8, xmin + p.width - 1);
  word(10, ymin + p.height - 1);
  h[65] = 1;
  word(66, p.bytesPerLine);
  return h;
}

// Encodes all lines as one stream, so runs carry on across line ends, then the trailing palette.
std::vector<std::uint8_t> encode(const Picture& p) {
  auto file = header(p);
  const auto& s = p.lines;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t run = 1;
    while (i + run < s.size() && s[i + run] == s[i] && run < 63) ++run;
    if (run > 1 || s[i] >= 0xC0) file.push_back(std::uint8_t(0xC0 | run));
    file.push_back(s[i]);
    i += run;
  }
  file.push_back(0x0C);
  for (int i = 0; i < 768; ++i) file.push_back(0xAB);
  return file;
}

class PcxTest : public KitTest {
protected:
  const testworld::TempDir scratch;
  const fs::path& root = scratch.path();

  void SetUp() override {
    KitTest::SetUp();
    kit::setDataRoot(root);
    fillPage(0, 3);
  }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  int draw(const std::vector<std::uint8_t>& file, int x, int y) {
    write("pic.pcx", file);
    return kit::drawPcxFile(kit::ModeReplace, x, y, "pic.pcx");
  }
  // The picture's pixels inside the view, the background everywhere else.
  void expectDrawn(const Picture& p, int x, int y) {
    const kit::Rect v = kit::state().view;
    for (int py = 0; py < kit::ScreenHeight; ++py) {
      for (int px = 0; px < kit::ScreenWidth; ++px) {
        const int dx = px - x, dy = py - y;
        const bool inView = v.x1 <= px && px <= v.x2 && v.y1 <= py && py <= v.y2;
        const bool inPicture = 0 <= dx && dx < p.width && 0 <= dy && dy < p.height;
        const std::uint8_t expected = inView && inPicture ? p.lines[dy * p.bytesPerLine + dx] : 3;
        ASSERT_EQ(pixel(px, py), expected) << "at (" << px << ", " << py << ")";
      }
    }
  }
  void expectNothingDrawn() {
    for (std::uint8_t v : kit::state().pages[0]) ASSERT_EQ(v, 3);
  }
};

TEST_F(PcxTest, APictureIsDrawnAtItsPlaceWithoutItsPalette) {
  const auto p = pictureOf(40, 30, 40, [](int x, int y) { return (x / 3 + y * 5) % 250; });
  EXPECT_EQ(draw(encode(p), 10, 20), 1);
  expectDrawn(p, 10, 20);
  EXPECT_EQ(kit::state().dac, (std::array<std::uint8_t, kit::PaletteBytes>{}));
}

TEST_F(PcxTest, RunsCarryOnAcrossLineEnds) {
  // Three lines of one colour: a single run covers all of them.
  const auto p = pictureOf(20, 3, 20, [](int, int) { return 0xC5; });
  const auto file = encode(p);
  ASSERT_EQ(file.size(), 128u + 2 + 769);
  EXPECT_EQ(draw(file, 0, 0), 1);
  expectDrawn(p, 0, 0);
}

TEST_F(PcxTest, OddWidthsWithPaddedLines) {
  const auto p = pictureOf(5, 4, 7, [](int x, int y) { return x + 10 * y + 1; });
  EXPECT_EQ(draw(encode(p), 100, 100), 1);
  expectDrawn(p, 100, 100);
}

TEST_F(PcxTest, APictureIsClippedToTheView) {
  const auto p = pictureOf(50, 40, 51, [](int x, int y) { return x + y; });
  kit::setView(20, 30, 60, 45);
  EXPECT_EQ(draw(encode(p), 0, 10), 1);
  expectDrawn(p, 0, 10);
  fillPage(0, 3);
  kit::setView(0, 0, 639, 479);
  EXPECT_EQ(draw(encode(p), 620, -20), 1);
  expectDrawn(p, 620, -20);
}

TEST_F(PcxTest, AMissingFileDrawsNothing) {
  EXPECT_EQ(kit::drawPcxFile(kit::ModeReplace, 0, 0, "stat2.pcx"), 0);
  expectNothingDrawn();
}

TEST_F(PcxTest, DataEndingEarlyDrawsNothingAtAll) {
  const auto p = pictureOf(30, 20, 30, [](int x, int y) { return (x * y) % 7; });
  const auto whole = encode(p);
  const std::size_t dataEnd = whole.size() - 769;
  // Cut inside the last lines, between a run byte and its value, and right after the header.
  for (std::size_t keep : {dataEnd - 1, dataEnd - 40, std::size_t(129), std::size_t(128)}) {
    SCOPED_TRACE("kept " + std::to_string(keep) + " bytes");
    EXPECT_EQ(draw(std::vector<std::uint8_t>(whole.begin(), whole.begin() + keep), 0, 0), 0);
    expectNothingDrawn();
  }
  auto runCut = header(pictureOf(4, 1, 4, [](int, int) { return 1; }));
  runCut.push_back(0xC4);  // a run whose value is missing
  EXPECT_EQ(draw(runCut, 0, 0), 0);
  expectNothingDrawn();
}

TEST_F(PcxTest, HeadersOfOtherKindsDrawNothing) {
  const auto p = pictureOf(8, 8, 8, [](int, int) { return 9; });
  struct Case {
    const char* what;
    int at, value;
  };
  const Case cases[] = {
      {"not a PCX maker", 0, 11},       {"version 3", 1, 3},         {"version 0", 1, 0},
      {"not run-length encoded", 2, 0}, {"4 bits per pixel", 3, 4},  {"3 planes", 65, 3},
      {"xmax before xmin", 8, 0},       {"ymax before ymin", 10, 0}, {"lines shorter than the width", 66, 7},
  };
  for (const auto& c : cases) {
    auto file = encode(p);
    file[c.at] = std::uint8_t(c.value);
    if (c.at == 8 || c.at == 10 || c.at == 66) file[c.at + 1] = 0;
    EXPECT_EQ(draw(file, 0, 0), 0) << c.what;
  }
  const auto full = header(p);
  EXPECT_EQ(draw(std::vector<std::uint8_t>(full.begin(), full.begin() + 100), 0, 0), 0) << "short header";
  // A header claiming 65536 x 65536 pixels over a few bytes of data.
  auto huge = header(p, 0, 0);
  huge[8] = huge[9] = huge[10] = huge[11] = huge[66] = huge[67] = 0xFF;
  huge.insert(huge.end(), 64, 0xFF);
  EXPECT_EQ(draw(huge, 0, 0), 0) << "huge";
  expectNothingDrawn();
}

TEST_F(PcxTest, ALastRunReachingPastThePictureIsCut) {
  const auto p = pictureOf(4, 2, 4, [](int, int) { return 6; });
  auto file = header(p);
  file.push_back(0xCA);  // ten pixels of colour 6 for a picture of eight
  file.push_back(6);
  EXPECT_EQ(draw(file, 0, 0), 1);
  expectDrawn(p, 0, 0);
}

}  // namespace
}  // namespace kit_test
