// Indexed PNG files written with libpng, which reports failures by longjmp, so the writer keeps to plain C
// objects. The reader beside it needs no library; the page's world tools build it without this file.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "tools/common/atomic_write.h"
#include "tools/common/formats.h"
#include "tools/common/indexed_png.h"

namespace quillmere {

namespace {

constexpr int CompressionLevel = 6;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool writeRows(std::FILE* file, const IndexedImage& image, png_bytep* rows, png_colorp colours,
               png_textp notes, int noteCount) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, CompressionLevel);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, int(image.palette.size()));
  if (!image.alpha.empty()) {
    png_set_tRNS(png, info, const_cast<png_bytep>(image.alpha.data()), int(image.alpha.size()), nullptr);
  }
  if (noteCount > 0) png_set_text(png, info, notes, noteCount);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writeIndexedPng(const std::filesystem::path& path, const IndexedImage& image) {
  std::vector<png_bytep> rows(std::size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[std::size_t(y)] =
        const_cast<png_bytep>(image.pixels.data()) + std::size_t(y) * std::size_t(image.width);
  }
  std::vector<png_color> colours;
  for (const Rgb& c : image.palette) colours.push_back({c[0], c[1], c[2]});
  std::vector<png_text> notes;
  for (const auto& [key, text] : image.notes) {
    png_text note{};
    note.compression = PNG_TEXT_COMPRESSION_NONE;
    note.key = const_cast<char*>(key.c_str());
    note.text = const_cast<char*>(text.c_str());
    note.text_length = text.size();
    notes.push_back(note);
  }
  // Encoded in memory, then written aside and renamed into place like every file the tools write.
  formats::writeEncoded(path, [&](std::FILE* stream) {
    return writeRows(stream, image, rows.data(), colours.data(), notes.data(), int(notes.size()));
  });
}

}  // namespace quillmere
