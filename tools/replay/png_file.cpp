// The PNG writer: fixed compression and filter settings and no time or text chunks, so the same picture
// always gives the same file.
#include "tools/replay/png_file.h"

#include <png.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "tools/make-data/atomic_write.h"

namespace quillmere {

namespace {

constexpr int CompressionLevel = 1;  // most of a short replay went into compressing its picture

// libpng reports failures by longjmp, so this part keeps to plain C objects; false when it failed.
bool writeRows(std::FILE* file, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, CompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, kit::ScreenWidth, kit::ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> pngBytes(const kit::DisplayImage& image) {
  std::vector<png_byte> rgb(image.size() * 3);
  for (std::size_t i = 0; i < image.size(); ++i) {
    rgb[3 * i] = png_byte(image[i] >> 16);
    rgb[3 * i + 1] = png_byte(image[i] >> 8);
    rgb[3 * i + 2] = png_byte(image[i]);
  }
  std::vector<png_bytep> rows(kit::ScreenHeight);
  for (int y = 0; y < kit::ScreenHeight; ++y) rows[y] = rgb.data() + std::size_t(y) * kit::ScreenWidth * 3;

  auto bytes = formats::encodeInMemory([&](std::FILE* stream) { return writeRows(stream, rows.data()); });
  if (!bytes) throw OutputError("a picture cannot be encoded");
  return std::move(*bytes);
}

void writePng(const std::filesystem::path& path, const kit::DisplayImage& image, formats::Flush flush) {
  const std::vector<std::uint8_t> bytes = pngBytes(image);
  try {
    formats::writeFile(path, bytes, flush);
  } catch (const std::runtime_error& error) {
    throw OutputError(error.what());
  }
}

}  // namespace quillmere
