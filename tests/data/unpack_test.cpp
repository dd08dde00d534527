// Our own DEFLATE, PNG and XML readers against what the reference encoders write (zlib, libpng) and
// against hostile input: damaged, cut short, or small but claiming a large output.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <random>

#include "tests/support/zip_writer.h"
#include "tools/unpack/inflate.h"
#include "tools/unpack/png_decode.h"
#include "tools/unpack/zip.h"

using namespace quillmere;

namespace {

using ByteVector = std::vector<std::uint8_t>;
using namespace ziptest;

// Good streams come from zlib, libpng and the zip writer; the tests pass them, whole or spoiled,
// to inflateZlib, decodeIndexedPng and readZip. An empty problem string stands for success, and a
// refusal is matched by its sentence. Damage is done to a copy, so the good stream stays usable
// for the next check. Loops that cut or flip a stream byte by byte look at no result: they pass
// when the calls return.
ByteVector zlibCompress(const ByteVector& data, int level) {
  uLongf size = compressBound(uLong(data.size()));
  ByteVector out(size);
  // compress2 takes size as the room in out and overwrites it with the length written, so the
  // shrinking below has to wait for this call.
  EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), level), Z_OK);
  out.resize(size);
  return out;
}

// Text, runs and noise: every kind of block the encoder chooses between.
ByteVector mixedBytes(std::size_t size) {
  // The seed is fixed and the standard defines what mt19937 yields, so two calls with one size
  // return equal bytes. The zip test relies on this when it builds its expected bytes afresh.
  std::mt19937 random(7);
  ByteVector data;
  while (data.size() < size) {
    const int kind = int(random() % 3);
    // The length is 1 to 300, so each pass adds at least one byte and the outer loop ends.
    const std::size_t run = 1 + random() % 300;
    for (std::size_t i = 0; i < run; ++i) {
      data.push_back(kind == 0   ? std::uint8_t('a' + i % 7)
                     : kind == 1 ? std::uint8_t(9)
                                 : std::uint8_t(random()));
    }
  }
  // The last run may overshoot by up to 299 bytes. For size 0 the loop does not run and the result
  // is empty.
  data.resize(size);
  return data;
}

TEST(Inflate, GivesBackWhatZlibCompressedAtEveryLevel) {
  // The largest size exceeds both the 32 KiB window of DEFLATE and the 65535 bytes one stored
  // block can hold, so level 0 must spread it over several blocks.
  for (std::size_t size : {0u, 1u, 1000u, 200000u}) {
    const ByteVector data = mixedBytes(size);
    for (int level : {0, 1, 6, 9}) {
      // The cap equals the data size, so filling it exactly must be allowed; the next test shows
      // that one byte less is refused.
      const Inflated got = inflateZlib(zlibCompress(data, level), data.size());
      EXPECT_EQ(got.problem, "") << size << " bytes at level " << level;
      EXPECT_EQ(got.bytes, data) << size << " bytes at level " << level;
    }
  }
}

TEST(Inflate, RefusesDamageAndOutputBeyondItsCap) {
  const ByteVector data(100000, 'x');  // compresses a thousandfold
  const ByteVector packed = zlibCompress(data, 9);
  EXPECT_EQ(inflateZlib(packed, data.size() - 1).problem, "it inflates beyond the size allowed");
  // A zlib stream ends in a four-byte checksum. Dropping five bytes takes that and the last byte
  // of compressed data.
  EXPECT_EQ(inflateZlib(ByteVector(packed.begin(), packed.end() - 5), data.size()).problem,
            "the stream is cut short");
  ByteVector wrongSum = packed;
  // The last byte belongs to the checksum, so the data still inflates in full and only the final
  // comparison can fail.
  wrongSum.back() ^= 1;
  EXPECT_EQ(inflateZlib(wrongSum, data.size()).problem, "the data fails its checksum");
  // The low four bits of the first byte give method 1 where DEFLATE is 8, and 1 * 256 + 2 = 258 is
  // not a multiple of 31 as the header requires.
  EXPECT_EQ(inflateZlib(ByteVector{1, 2, 3, 4, 5, 6}, 10).problem, "not a zlib stream");
  // Every cut and every flipped byte of a real stream ends with an answer, never a crash or a hang.
  const ByteVector small = zlibCompress(mixedBytes(3000), 6);
  for (std::size_t i = 0; i < small.size(); ++i) {
    inflateZlib(std::span(small).first(i), 3000);
    // A fresh copy each time keeps the damage to the single byte i.
    ByteVector flipped = small;
    flipped[i] ^= 0x5A;
    inflateZlib(flipped, 3000);
  }
}

TEST(Inflate, CrcIsTheOnePngAndZipUse) {
  const std::string text = "123456789";
  // This is the published check value of CRC-32 for these nine digits. zlib.h declares a crc32
  // too, but with three arguments, so the single span selects ours.
  EXPECT_EQ(crc32(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())), 0xCBF43926u);
}

// The bytes libpng writes into memory, write given the structures to fill and write.
ByteVector libpngBytes(const std::function<void(png_structp, png_infop)>& write) {
  char* memory = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&memory, &size);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  write(png, info);
  png_destroy_write_struct(&png, &info);
  // memory and size are only sure to be set once the stream is flushed or closed, so closing comes
  // before the copy. The buffer then belongs to the caller, hence the free.
  std::fclose(file);
  ByteVector bytes(memory, memory + size);
  std::free(memory);
  return bytes;
}

// A palette picture written by libpng, with the given depth and interlace, and text notes of either kind.
ByteVector libpngPicture(int width, int height, int depth, bool interlaced, const ByteVector& indices,
                         const std::vector<png_text>& notes = {}) {
  return libpngBytes([&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_PALETTE,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette is full for its depth, 4 colours at depth 2, so any index that fits the depth is
    // legal. The red value equals the index and keeps the entries distinct, while the blue one
    // wraps: 100 * 3 is stored as 44.
    std::vector<png_color> colours(std::size_t(1) << depth);
    for (std::size_t i = 0; i < colours.size(); ++i)
      colours[i] = {png_byte(i), png_byte(255 - i), png_byte(i * 3)};
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
    if (!notes.empty()) png_set_text(png, info, notes.data(), int(notes.size()));
    // By default libpng leaves palette rows unfiltered. Allowing all filters lets it choose row by
    // row, so the decoder has to undo them.
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_write_info(png, info);
    // The indices come one to a byte, and this makes libpng pack them, eight to a byte at depth 1.
    // Without it the rows would be taken as packed already.
    png_set_packing(png);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
      rows.push_back(const_cast<png_bytep>(indices.data()) + std::size_t(y) * width);
    // png_write_image makes the seven Adam7 passes itself when the header asks for interlacing, so
    // the same row pointers serve both cases.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
  });
}

TEST(PngDecode, ReadsEveryDepthAndInterlaceAsLibpngWroteThem) {
  for (int depth : {1, 2, 4, 8}) {
    for (bool interlaced : {false, true}) {
      // At 1 x 1 six of the seven interlace passes are empty, and at 3 wide the pass starting at
      // column 4 is. A row of 37 pixels at depth 1 fills 4 bytes and 5 bits of a fifth, so padding
      // must be skipped.
      for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {37, 29}}) {
        ByteVector indices(std::size_t(w) * h);
        // The remainder keeps each index inside the palette: at depth 2, i = 5 gives 35 + 1 = 36,
        // and 36 % 4 = 0.
        for (std::size_t i = 0; i < indices.size(); ++i)
          indices[i] = std::uint8_t((i * 7 + i / 5) % (1u << depth));
        const PngDecoded got = decodeIndexedPng(libpngPicture(w, h, depth, interlaced, indices));
        ASSERT_EQ(got.problem, "") << depth << "-bit " << w << " x " << h
                                   << (interlaced ? " interlaced" : "");
        EXPECT_EQ(got.picture.pixels, indices) << depth << "-bit " << w << " x " << h;
        EXPECT_EQ(got.picture.palette.size(), std::size_t(1) << depth);
      }
    }
  }
}

TEST(PngDecode, KeepsPlainNotesAndSkipsCompressedOnesUnread) {
  const ByteVector indices(64, 1);
  std::string huge(4 << 20, 'z');  // compressed, a few KiB that would inflate to 4 MiB each
  std::vector<png_text> notes(1 + 20);
  notes[0] = {PNG_TEXT_COMPRESSION_NONE,
              const_cast<char*>("hotspot"),
              const_cast<char*>("3 4"),
              3,
              0,
              nullptr,
              nullptr};
  // The 20 notes share one text, which must live until libpngPicture returns. Inflating them all
  // would yield 80 MiB.
  for (std::size_t i = 1; i < notes.size(); ++i) {
    notes[i] = {PNG_TEXT_COMPRESSION_zTXt,
                const_cast<char*>("Comment"),
                huge.data(),
                huge.size(),
                0,
                nullptr,
                nullptr};
  }
  const PngDecoded got = decodeIndexedPng(libpngPicture(8, 8, 8, false, indices, notes));
  ASSERT_EQ(got.problem, "");
  EXPECT_EQ(got.picture.notes, (std::map<std::string, std::string>{{"hotspot", "3 4"}}));
}

TEST(PngDecode, RefusesWhatIsDamagedOrNotIndexed) {
  const ByteVector good = libpngPicture(16, 16, 8, false, ByteVector(256, 2));
  auto changed = [&](auto edit) {
    ByteVector bytes = good;
    edit(bytes);
    return decodeIndexedPng(bytes);
  };
  EXPECT_EQ(changed([](ByteVector& b) { b[0] = 0; }).problem, "not a PNG signature");
  // The closing IEND chunk is 12 bytes, so the cut also takes 8 from the end of the image data
  // chunk. Some problem is demanded, not a particular one.
  EXPECT_EQ(changed([](ByteVector& b) { b.resize(b.size() - 20); }).problem.empty(), false);
  // Byte 20 is the top byte of the height, after 8 of signature, 8 of chunk length and type, and 4
  // of width. The height becomes 16777232, yet the CRC must be what is reported.
  EXPECT_EQ(changed([](ByteVector& b) { b[20] ^= 1; }).problem, "a chunk fails its CRC");
  // The 33 bytes are the signature (8) and the whole IHDR chunk (25), so the file ends cleanly
  // between two chunks.
  EXPECT_EQ(decodeIndexedPng(ByteVector(good.begin(), good.begin() + 33)).problem, "the file is cut short");
  // Every cut of a real file ends with an answer.
  for (std::size_t i = 0; i < good.size(); ++i) decodeIndexedPng(std::span(good).first(i));

  // A grey picture is readable PNG, but not indexed.
  const ByteVector grey = libpngBytes([](png_structp png, png_infop info) {
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, 0, 0, 0);
    png_write_info(png, info);
    png_byte pixel = 0;
    png_write_row(png, &pixel);
    png_write_end(png, nullptr);
  });
  EXPECT_TRUE(decodeIndexedPng(grey).notIndexed);
}

}  // namespace

// ---- zip archives: a small writer of our own (zip_writer.h) makes both the good and the hostile ones.

namespace {

// Eight files, 1 MiB for one member and 2 MiB in all, small enough for the cases below to step
// just over each.
constexpr ZipLimits Limits{8, 1 << 20, 2 << 20};

TEST(Zip, ReadsStoredAndDeflatedMembersAndSkipsFolders) {
  const Unzipped got = readZip(makeZip({{"world/", {}},
                                        {"world/demo.lis", ByteVector(500, '7')},
                                        {"world/tiles/1.spr", mixedBytes(3000), false}}),
                               Limits);
  ASSERT_EQ(got.problem, "");
  ASSERT_EQ(got.members.size(), 2u);
  EXPECT_EQ(got.members[0].name, "world/demo.lis");
  EXPECT_EQ(got.members[0].bytes, ByteVector(500, '7'));
  EXPECT_EQ(got.members[1].bytes, mixedBytes(3000));
}

TEST(Zip, RefusesEveryHostileArchiveWithOneSentence) {
  const ByteVector small(10, 'a');
  ZipEntry link{"a", small};
  // Octal 0120000 is the Unix file type of a symbolic link; 0777 are its permissions.
  link.unixMode = 0120777;
  ZipEntry liar{"a", ByteVector(2 << 20, 0)};
  // The declared 100 bytes are within both limits, so the excess only shows while inflating.
  liar.declaredSize = 100;  // inflates beyond what it declares
  ZipEntry secret{"a", small};
  // Bit 0 of a zip member's flags marks it as encrypted.
  secret.flags = 1;
  std::vector<ZipEntry> many;
  for (int i = 0; i < 9; ++i) many.push_back({"f" + std::to_string(i), small});
  const ByteVector good = makeZip({{"a", mixedBytes(2000)}});
  ByteVector damaged = good;
  damaged[40] ^= 0xFF;  // inside the member's data
  // Several rows sit just past a rule. "w/../../evil" goes one folder down and two up; two members
  // of 1 MiB fill the total exactly, so the 10 bytes of "c" exceed it. Cutting 30 bytes removes
  // the 22-byte end record a reader starts from.
  const struct {
    const char* what;
    ByteVector zip;
    std::string problem;
  } cases[] = {
      {"not a zip", ByteVector(100, 'x'), "it is not a zip archive (or it is cut short)"},
      {"cut short", ByteVector(good.begin(), good.end() - 30),
       "it is not a zip archive (or it is cut short)"},
      {"climbs out", makeZip({{"../evil", small}}),
       "the member \"../evil\" climbs out of the archive's folder"},
      {"climbs out inside", makeZip({{"w/../../evil", small}}),
       "the member \"w/../../evil\" climbs out of the archive's folder"},
      {"absolute", makeZip({{"/etc/passwd", small}}), "the member \"/etc/passwd\" has an absolute name"},
      {"drive", makeZip({{"C:/x", small}}), "the member \"C:/x\" has an absolute name"},
      {"backslash", makeZip({{"..\\evil", small}}),
       "the member \"..\\evil\" has a control character or a backslash in its name"},
      {"not UTF-8", makeZip({{"caf\xE9", small}}), "a member's name is not UTF-8"},
      {"a link", makeZip({link}), "the member \"a\" is a link"},
      {"twice", makeZip({{"a", small}, {"a", small}}), "the member \"a\" is in it twice"},
      {"too many", makeZip(many), "it holds more than 8 files, more than a world has"},
      {"one too large", makeZip({{"a", ByteVector((1 << 20) + 1, 0)}}),
       "the member \"a\" unpacks to more than 1 MiB"},
      {"too large in all",
       makeZip({{"a", ByteVector(1 << 20, 0)}, {"b", ByteVector(1 << 20, 0)}, {"c", small}}),
       "it unpacks to more than 2 MiB in all"},
      {"inflates beyond its size", makeZip({liar}),
       "the member \"a\" is damaged: it inflates beyond the size allowed"},
      {"encrypted", makeZip({secret}), "the member \"a\" is encrypted"},
      {"damaged data", damaged, "the member \"a\" is damaged: "},
  };
  for (const auto& c : cases) {
    const Unzipped got = readZip(c.zip, Limits);
    // Members that were fine before the bad one must not be handed out either, as in the row whose
    // third member breaks the total.
    EXPECT_TRUE(got.members.empty()) << c.what;
    // Only the beginning is compared, because the text for damaged data goes on with a reason that
    // depends on where decoding fails.
    EXPECT_EQ(got.problem.substr(0, c.problem.size()), c.problem) << c.what;
  }
  for (std::size_t i = 0; i < good.size(); ++i) readZip(std::span(good).first(i), Limits);
}

}  // namespace
