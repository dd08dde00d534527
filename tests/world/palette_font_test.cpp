// loadPalette and loadFont: the leading bytes of the file, zeros after a short one, an empty file for a
// missing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "world/palette_font.h"
#include "world_fixture.h"

using namespace quillmere;

namespace {

// True for an empty span as well, so the callers pass spans that have bytes in them.
bool allZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](int b) { return b == 0; });
}

TEST_F(WorldFiles, ThreeBytePaletteSetsColourZeroAndBlackensTheRest) {
  ASSERT_EQ(kit::setMode640x480(), 1);
  auto& palette = world().PaletteString;
  // Old contents that differ from zero, so bytes the load failed to clear would show up below.
  std::fill(palette.begin(), palette.end(), 0x3F);
  write(PaletteFileName, std::string("\x01\x02\x03", 3));
  loadPalette();
  EXPECT_EQ(palette[0], 1);
  EXPECT_EQ(palette[2], 3);
  // Three bytes make only colour 0; the other 765 must be zero, not the old 0x3F.
  EXPECT_TRUE(allZero(std::span(palette).subspan(3)));
  const auto& dac = kit::state().dac;
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), dac.begin()));
  EXPECT_EQ(kit::state().stats.paletteLoads, 1);
}

TEST_F(WorldFiles, LongPaletteReadsOnly768Bytes) {
  ASSERT_EQ(kit::setMode640x480(), 1);
  std::string bytes(800, '\x05');
  // Byte 767 is the last of 256 * 3 and differs from its neighbours, so a load that stops early or
  // is shifted by one gives another value there.
  bytes[767] = '\x06';
  write(PaletteFileName, bytes);
  loadPalette();
  EXPECT_EQ(world().PaletteString[767], 6);
  EXPECT_EQ(kit::state().dac[767], 6);
  // Loading must not shorten the file to the part it reads.
  EXPECT_EQ(std::filesystem::file_size(kit::hostPath(PaletteFileName)), 800u);
}

TEST_F(WorldFiles, MissingPaletteAndFontAreCreatedEmptyAndReadAsZeros) {
  ASSERT_EQ(kit::setMode640x480(), 1);
  // The file must be absent at the start, or its existence after the load would prove nothing.
  ASSERT_FALSE(exists(PaletteFileName));
  loadPalette();
  loadFont();
  for (const char* name : {PaletteFileName, FontFileName}) {
    ASSERT_TRUE(exists(name)) << name;
    EXPECT_EQ(std::filesystem::file_size(kit::hostPath(name)), 0u) << name;
  }
  EXPECT_TRUE(allZero(world().PaletteString));
  EXPECT_TRUE(allZero(world().FontImage));
  // An all-zero palette is still handed on to the kit, once; loading the font adds nothing to this
  // count.
  EXPECT_EQ(kit::state().stats.paletteLoads, 1);
}

TEST_F(WorldFiles, ShortFontIsZeroFilledAndNotMadeCurrent) {
  auto& font = world().FontImage;
  // Filled beforehand so that the zeros after the four bytes from the file must come from
  // loadFont.
  std::fill(font.begin(), font.end(), 0x77);
  write(FontFileName, std::string("\x08\x0e\xff\x81", 4));
  loadFont();
  EXPECT_EQ(font[0], 8);
  EXPECT_EQ(font[1], 14);
  EXPECT_EQ(font[3], 0x81);
  EXPECT_TRUE(allZero(std::span(font).subspan(4)));
  // loadFont only fills FontImage; the kit still draws with its built-in font afterwards.
  EXPECT_EQ(kit::state().font, kit::builtinFont());
}

}  // namespace
