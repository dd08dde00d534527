// Sprite files and the sprite catalogue: payloads into LoadBuffer, 1030-byte slot copies, the tile and
// solid lists, and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "world/raw_image.h"
#include "world/sprite_catalogue.h"
#include "world_fixture.h"

using namespace quillmere;

namespace {

using ByteVector = std::vector<std::uint8_t>;

void putWord(ByteVector& bytes, int word) {
  bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

// A PixelBlock header and pixelCount pixels of one colour (pixelCount need not match the header).
ByteVector block(int widthMinus1, int heightMinus1, int pixelCount, std::uint8_t colour) {
  ByteVector bytes;
  putWord(bytes, widthMinus1);
  putWord(bytes, heightMinus1);
  bytes.insert(bytes.end(), static_cast<std::size_t>(pixelCount), colour);
  return bytes;
}

ByteVector tile(std::uint8_t colour) { return block(31, 31, 1024, colour); }

// A RawImageFile; payloadLength is the payload's size unless given.
ByteVector spriteFile(const ByteVector& payload, std::uint8_t marker = 0xFD, int payloadLength = -1) {
  ByteVector bytes{marker, 0x00, 0xA0, 0x00, 0x00};
  putWord(bytes, payloadLength < 0 ? static_cast<int>(payload.size()) : payloadLength);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

using Slot = std::span<std::uint8_t, SpriteSlotBytes>;

TEST_F(WorldFiles, SlotGetsExactly1030BytesWithLoadBufferStaleTail) {
  auto& w = world();
  Slot first = w.TileBank[0];
  Slot second = w.TileBank[1];
  std::fill(first.begin(), first.end(), 0xEE);
  std::fill(second.begin(), second.end(), 0xEE);
  // Bytes beyond the block that an earlier, longer payload left in LoadBuffer.
  ByteVector longer = tile(7);
  longer.insert(longer.end(), {0x55, 0x66, 0x77});
  write("long.spr", spriteFile(longer));
  loadSprite("long.spr", first);
  EXPECT_TRUE(std::equal(longer.begin(), longer.begin() + SpriteCopyBytes, first.begin()));
  EXPECT_EQ(first[1030], 0xEE);  // a slot's last two bytes are never written
  EXPECT_EQ(first[1031], 0xEE);

  // A payload shorter than its block, with a marker other than 0xFD: the rest comes from LoadBuffer.
  const ByteVector shortPayload = block(31, 31, 10, 9);
  write("short.spr", spriteFile(shortPayload, 0x00));
  loadSprite("short.spr", second);
  EXPECT_TRUE(std::equal(shortPayload.begin(), shortPayload.end(), second.begin()));
  EXPECT_TRUE(std::all_of(second.begin() + 14, second.begin() + 1028, [](int b) { return b == 7; }));
  EXPECT_EQ(second[1028], 0x55);
  EXPECT_EQ(second[1029], 0x66);
  EXPECT_EQ(second[1030], 0xEE);
}

TEST_F(WorldFiles, PayloadFillingLoadBufferAndBlocksThatFitASlot) {
  ByteVector full = tile(3);
  full.resize(LoadBufferBytes, 4);
  write("full.spr", spriteFile(full));
  loadRawImage("full.spr");
  EXPECT_EQ(world().LoadBuffer.back(), 4);

  // 2 x 513 + 4 is exactly 1030; zero or negative sizes draw nothing and are fine.
  for (auto [widthMinus1, heightMinus1] : {std::pair{1, 512}, {-1, 5000}, {-32768, 32767}, {700, -1}}) {
    SCOPED_TRACE(std::to_string(widthMinus1) + " x " + std::to_string(heightMinus1));
    write("odd.spr", spriteFile(block(widthMinus1, heightMinus1, 0, 0)));
    EXPECT_EQ(failure([&] { loadSprite("odd.spr", world().HeroFrames[0]); }), "");
  }
}

TEST_F(WorldFiles, BadSpriteFilesAreErrorsNamingTheFile) {
  struct Case {
    ByteVector file;
    std::string message;
  };
  const std::vector<Case> cases{
      {{0xFD, 0, 0, 0, 0, 4}, "bad.spr: 6 bytes is shorter than the 7-byte header"},
      {spriteFile(block(31, 31, 996, 1), 0xFD, 1028), "bad.spr: the payload of 1028 bytes ends after 1000"},
      {spriteFile(ByteVector(65535, 1)),
       "bad.spr: a payload of 65535 bytes does not fit the 65534-byte load buffer"},
      {spriteFile(block(1026, 0, 1027, 1)),
       "bad.spr: a 1027 x 1 block does not fit the 1030 bytes of a sprite slot"},
      {spriteFile(block(32, 31, 1056, 1)),
       "bad.spr: a 33 x 32 block does not fit the 1030 bytes of a sprite slot"},
      {spriteFile(block(32767, 32767, 0, 1)),
       "bad.spr: a 32768 x 32768 block does not fit the 1030 bytes of a sprite slot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write("bad.spr", c.file);
    EXPECT_EQ(failure([] { loadSprite("bad.spr", world().TileBank[5]); }), c.message);
  }
  EXPECT_EQ(failure([] { loadSprite("tiles\\404.spr", world().TileBank[5]); }),
            "tiles\\404.spr: cannot be opened: missing");
}

// A catalogue of five tile files (colour = file number + 1) named over and over by the tile list.
class Catalogue : public WorldFiles {
protected:
  void SetUp() override {
    WorldFiles::SetUp();
    for (int n = 0; n < 5; ++n) write(tileFileName(n), spriteFile(tile(static_cast<std::uint8_t>(n + 1))));
    for (int k = 1; k <= 16; ++k)
      write(heroFrameFileName(k), spriteFile(tile(static_cast<std::uint8_t>(100 + k))));
    for (int t = 0; t < TileCount; ++t) tileList.push_back(t % 5);
    solids.assign(TileFileCount, 0);
    solids[1] = 1;
    solids[2] = -1;
    solids[3] = 2;
  }

  void writeLists() {
    write(TileListFileName, joined(tileList, "\r\n") + "\r\n");
    write(SolidListFileName, joined(solids, ",") + "\r\n");
  }

  std::vector<int> tileList;
  std::vector<int> solids;
};

TEST_F(Catalogue, FillsTilesHeroFramesAndSolidFlags) {
  tileList.push_back(999);  // a 251st value is never read
  writeLists();
  loadSpriteCatalogue();
  const auto& w = world();
  for (int t = 0; t < TileCount; ++t) {
    EXPECT_EQ(w.TileFileNumbers[t], t % 5);
    EXPECT_EQ(w.TileBank[t][4], t % 5 + 1);
    EXPECT_EQ(w.TileBank[t][1027], t % 5 + 1);
    EXPECT_EQ(w.SolidFlags[t], solids[t % 5]);
  }
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(w.HeroFrames[k - 1][500], 100 + k);
  EXPECT_EQ(w.SolidByFileNumber[3], 2);
  EXPECT_EQ(timesRead("tiles\\0.spr"), 50);  // once for every entry that names it
  EXPECT_EQ(timesRead("char\\wizard16.spr"), 1);
}

TEST_F(Catalogue, FileNumberOutsideTheSolidListFailsAfterEverySpriteLoaded) {
  for (int bad : {314, -3}) {
    SCOPED_TRACE(bad);
    tileList[17] = bad;
    write(tileFileName(bad), spriteFile(tile(77)));
    writeLists();
    EXPECT_EQ(failure([] { loadSpriteCatalogue(); }),
              "demo.lis: tile 17: file number " + std::to_string(bad) + " is outside 0..313");
    EXPECT_EQ(world().TileBank[17][4], 77);
    EXPECT_EQ(world().HeroFrames[15][4], 116);
    EXPECT_EQ(world().SolidByFileNumber[3], 2);
  }
  EXPECT_EQ(tileFileName(-3), "tiles\\-3.spr");
}

TEST_F(Catalogue, ShortListsAndMissingFilesAreErrors) {
  tileList.resize(249);
  writeLists();
  EXPECT_EQ(failure([] { loadSpriteCatalogue(); }), "demo.lis: value 250: the file ends before it");

  tileList.push_back(9);
  solids.resize(313);
  writeLists();
  EXPECT_EQ(failure([] { loadSpriteCatalogue(); }), "tiles\\9.spr: cannot be opened: missing");
  EXPECT_EQ(world().TileBank[8][4], 4);  // tables filled before the failure stay filled

  tileList.back() = 4;
  writeLists();
  EXPECT_EQ(failure([] { loadSpriteCatalogue(); }), "solids.txt: value 314: the file ends before it");
}

}  // namespace
