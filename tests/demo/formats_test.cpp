// The file writers and the palette table: the bytes the game's readers expect, and refusals of what they
// could not read.
#include "tools/common/formats.h"

#include <functional>
#include <stdexcept>

#include "demo_files.h"
#include "kit/kit.h"
#include "tests/kit/kit_fixture.h"
#include "tools/common/palette.h"
#include "world/text_number_reader.h"

using namespace quillmere;

namespace {

using namespace demo_test;
using formats::FileBytes;

// Both sizes are stored less one, low byte first: 3 by 2 opens the block with 2, 0, 1, 0. The raw
// image file then puts 0xFD, four zeros and the block's length (4 + 6 = 10) in front. Width 300 is
// stored as 299, or 0x012B, which shows that the high byte is used too.
TEST(Formats, PixelBlockAndRawImageFileHoldTheirSizesLittleEndian) {
  const FileBytes pixels{1, 2, 3, 4, 5, 6};
  const FileBytes block = formats::pixelBlock(3, 2, pixels);
  EXPECT_EQ(block, (FileBytes{2, 0, 1, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(formats::rawImageFile(block), (FileBytes{0xFD, 0, 0, 0, 0, 10, 0, 2, 0, 1, 0, 1, 2, 3, 4, 5, 6}));
  const FileBytes wide(300, 9);
  const FileBytes big = formats::pixelBlock(300, 1, wide);
  EXPECT_EQ(FileBytes(big.begin(), big.begin() + 4), (FileBytes{0x2B, 0x01, 0, 0}));
}

TEST(Formats, TextValuesEndEveryLineWithCrLfAndReadBackThroughTheGamesReader) {
  // The ends of the 16-bit range must survive the round trip. Five values at two a line leave a
  // short last line, which still gets its CRLF.
  const std::vector<int> values{1, -2, 32767, -32768, 0};
  const std::string text = formats::textValues(values, 2);
  EXPECT_EQ(text, "1,-2\r\n32767,-32768\r\n0\r\n");
  TextNumberReader reader("values", FileBytes(text.begin(), text.end()));
  for (const int value : values) EXPECT_EQ(reader.next(), value);
  // Three values at three a line fill the line exactly, so no empty line may follow.
  const std::vector<std::int16_t> words{5, 6, 7};
  EXPECT_EQ(formats::textValues(words, 3), "5,6,7\r\n");
}

TEST(Formats, WritersRefuseWhatTheGameCouldNotRead) {
  // One byte short of the four that a 2 by 2 picture needs.
  const FileBytes three(3, 1);
  std::array<std::uint8_t, 768> badPalette{};
  // One above 63, the highest 6-bit colour value.
  badPalette[100] = 64;
  const std::array<formats::GlyphRows, 256> glyphs{};
  // Each call breaks one limit; 65536 bytes, for one, is just more than a 16-bit length can hold.
  const std::function<void()> refused[] = {
      [&] { formats::pixelBlock(0, 3, {}); },
      [&] { formats::pixelBlock(2, 2, three); },
      [&] { formats::rawImageFile(FileBytes(65536, 0)); },
      [&] { formats::textValues(std::vector<int>{1}, 0); },
      [&] { formats::paletteFile(badPalette); },
      [&] { formats::fontFile(9, 16, glyphs); },
      [&] { formats::fontFile(8, 17, glyphs); },
      [&] { formats::pcx(2, 2, three, std::array<std::uint8_t, 768>{}); },
  };
  for (std::size_t k = 0; k < std::size(refused); ++k) EXPECT_THROW(refused[k](), std::invalid_argument) << k;
}

class PcxThroughTheKit : public kit_test::KitTest {};

TEST_F(PcxThroughTheKit, AnOddWidthPictureWithLongRunsAndHighValuesDecodesExactly) {
  constexpr int width = 101, height = 4;
  // Row 0 is 101 equal bytes, more than the 63 one PCX run can count, so it has to be split. The
  // values in rows 1 and 3 have both top bits set, as a run count has, so even a lone one must be
  // written as a run.
  FileBytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A long run, lone bytes at and above the run marker, and changing values.
      pixels.push_back(std::uint8_t(y == 0 ? 7 : y == 1 ? (x % 2 ? 0xC0 : 0xFF) : y == 2 ? x : 200));
    }
  }
  std::array<std::uint8_t, 768> palette{};
  // Entry 1 gets red 63 and green 21; in the file they are widened to 8 bits, 255 and 85.
  palette[3] = 63;
  palette[4] = 21;
  const FileBytes file = formats::pcx(width, height, pixels, palette);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[66] | file[67] << 8, 102) << "bytes per line are even";
  // The palette is the last 768 bytes, with its marker just before it, so palette[3] is found at
  // size - 765.
  ASSERT_EQ(file[file.size() - 769], formats::PcxPaletteMarker);
  EXPECT_EQ(file[file.size() - 765], 255);
  EXPECT_EQ(file[file.size() - 764], 85);

  const TempDir root;
  formats::writeFile(root.path() / "picture.pcx", file);
  kit::setDataRoot(root.path());
  // A known background, so that column 111, just right of the picture, shows whether the pad byte
  // was drawn.
  fillPage(0, 1);
  ASSERT_EQ(kit::drawPcxFile(kit::ModeReplace, 10, 20, "picture.pcx"), 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(pixel(0, 10 + x, 20 + y), pixels[std::size_t(y * width + x)]) << x << ", " << y;
  }
  EXPECT_EQ(pixel(0, 10 + width, 20), 1) << "the pad byte is not drawn";
}

TEST(PaletteTable, NamesLeadToTheirEntries) {
  const Palette palette = Palette::load(AssetsDir / "palette.txt");
  EXPECT_EQ(palette.colour("black"), 0);
  EXPECT_EQ(palette.colour("blue"), 1);
  EXPECT_EQ(palette.colour("lightgrey"), 7);
  EXPECT_EQ(palette.colour("white"), 15);
  EXPECT_EQ(palette.colour("gold.5"), 57);
  EXPECT_EQ(palette.colour("gold", 5), 57);
  // A ramp's shades lie in consecutive entries, so first entry plus count less one is the last
  // shade.
  EXPECT_EQ(palette.colour("grass.0") + palette.shades("grass") - 1,
            palette.colour("grass", palette.shades("grass") - 1));
  for (const char* name : {"teak", "grass.99", "grass.-1", "grass.x", "grass."}) {
    EXPECT_THROW(palette.colour(name), std::out_of_range) << name;
  }
  // Three bytes an entry, so this is the red of entry 15, white, at full 6-bit strength.
  EXPECT_EQ(palette.dac()[3 * 15], 63);
}

TEST(PaletteTable, AMalformedTableIsRefusedWithItsLine) {
  struct Case {
    const char* table;
    const char* line;
  };
  const Case cases[] = {
      {"0 black 0 0 0\n1 blue 0 0\n", ":2:"},        // a value missing
      {"0 black 0 0 0\n1 blue 0 0 42 7\n", ":2:"},   // one too many
      {"# note\n\n1 red 64 0 0\n", ":3:"},           // above 6 bits
      {"5 red 42 0 0\n4 green 0 42 0\n", ":2:"},     // out of order
      {"255 clear 0 0 0\n", ":1:"},                  // the cursors' clear value
      {"1 a 0 0 1\n2 b 0 0 2\n3 a 0 0 3\n", ":3:"},  // a ramp split in two
  };
  for (const Case& c : cases) {
    const TempDir dir;
    // The unnamed stream closes at the end of this statement, so the table is on disk before it is
    // loaded.
    std::ofstream(dir.path() / "palette.txt") << c.table;
    try {
      Palette::load(dir.path() / "palette.txt");
      ADD_FAILURE() << "accepted: " << c.table;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.line), std::string::npos) << error.what();
    }
  }
}

}  // namespace
