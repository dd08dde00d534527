// The display's PNG encoder over libpng. libpng reports failures by longjmp, so the part that calls it
// keeps to plain C objects and appends to a buffer its caller owns.
#include "kit/display_png.h"

#include <png.h>

#include <stdexcept>

namespace kit {

namespace {

constexpr int CompressionLevel = 1;  // most of a short replay went into compressing its pictures

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void noFlush(png_structp) {}

// False when libpng failed.
bool encode(png_bytep* rows, std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append, noFlush);
  png_set_compression_level(png, CompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> displayPng(std::span<const std::uint32_t, PageBytes> picture) {
  std::vector<png_byte> rgb(picture.size() * 3);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    rgb[3 * i] = png_byte(picture[i] >> 16);
    rgb[3 * i + 1] = png_byte(picture[i] >> 8);
    rgb[3 * i + 2] = png_byte(picture[i]);
  }
  std::vector<png_bytep> rows(ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) rows[y] = rgb.data() + std::size_t(y) * ScreenWidth * 3;
  std::vector<std::uint8_t> out;
  if (!encode(rows.data(), out)) throw std::runtime_error("the picture cannot be encoded as PNG");
  return out;
}

}  // namespace kit
