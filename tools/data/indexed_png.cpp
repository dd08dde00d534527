// Reading and writing indexed PNG files with libpng. libpng reports failures by longjmp, so the parts
// that call it keep to plain C objects and hand their results to buffers their caller owns.
#include "tools/data/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/data/tool_error.h"
#include "tools/make-data/atomic_write.h"
#include "tools/make-data/formats.h"

namespace quillmere {

namespace {

constexpr int CompressionLevel = 6;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool writeRows(std::FILE* file, const IndexedImage& image, png_bytep* rows, png_colorp colours, png_textp notes,
               int noteCount) {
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

// What reading a PNG gives before it is checked; owned by the caller, filled by readRows.
struct ReadBuffers {
  png_uint_32 width = 0, height = 0;
  int colourType = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> alpha;
  std::map<std::string, std::string> notes;
  std::string error;
};

void takeNotes(png_structp png, png_infop info, ReadBuffers& out) {
  png_textp text = nullptr;
  int count = 0;
  png_get_text(png, info, &text, &count);
  for (int i = 0; i < count; ++i) out.notes[text[i].key] = std::string(text[i].text, text[i].text_length);
}

// libpng's complaint is kept for the message instead of printed; warnings are not needed.
void keepError(png_structp png, png_const_charp message) {
  static_cast<ReadBuffers*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// Of the ancillary chunks only the transparency and the plain text notes mean anything here: every other
// one (compressed text, colour profiles, suggested palettes...) is skipped unread, so none is inflated.
// The notes are few and short; a picture carrying more, or longer ones, keeps only what fits.
void limitChunks(png_structp png) {
  constexpr int AllKnownChunks = -1;  // libpng's "every known ancillary chunk but tRNS"
  constexpr png_byte Kept[] = "tEXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, AllKnownChunks);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, Kept, 1);
  png_set_chunk_cache_max(png, PngNoteLimit);
  png_set_chunk_malloc_max(png, PngChunkByteLimit);
}

bool readRows(std::FILE* file, ReadBuffers& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out, keepError, ignoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
  if (endInfo == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &endInfo);
    return false;
  }
  png_init_io(png, file);
  png_set_user_limits(png, PngSideLimit, PngSideLimit);
  limitChunks(png);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colourType = png_get_color_type(png, info);
  if (out.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.pixels.resize(std::size_t(out.width) * out.height);
    out.rows.resize(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) out.rows[y] = out.pixels.data() + std::size_t(y) * out.width;
    png_read_image(png, out.rows.data());
    png_read_end(png, endInfo);
    png_colorp colours = nullptr;
    int colourCount = 0;
    if (png_get_PLTE(png, info, &colours, &colourCount)) {
      for (int i = 0; i < colourCount; ++i) out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr)) out.alpha.assign(alpha, alpha + alphaCount);
    takeNotes(png, info, out);
    takeNotes(png, endInfo, out);
  }
  png_destroy_read_struct(&png, &info, &endInfo);
  return true;
}

}  // namespace

void writeIndexedPng(const std::filesystem::path& path, const IndexedImage& image) {
  std::vector<png_bytep> rows(std::size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[std::size_t(y)] = const_cast<png_bytep>(image.pixels.data()) + std::size_t(y) * std::size_t(image.width);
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

IndexedImage readIndexedPng(const std::filesystem::path& path) {
  const std::string bytes = readInputFile(path);
  File file(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  if (!file) throw ToolError(path.string() + ": cannot be opened: " + std::strerror(errno));
  ReadBuffers read;
  if (!readRows(file.get(), read)) {
    throw ToolError(path.string() + ": not a PNG file that can be read (" + read.error + "); pictures are read up to " +
                    std::to_string(PngSideLimit) + " pixels a side");
  }
  if (read.colourType != PNG_COLOR_TYPE_PALETTE) {
    throw ToolError(path.string() + ": not an indexed-colour PNG; keep the picture indexed in the game's palette");
  }
  IndexedImage image;
  image.width = int(read.width);
  image.height = int(read.height);
  image.pixels = std::move(read.pixels);
  image.palette = std::move(read.palette);
  image.alpha = std::move(read.alpha);
  image.notes = std::move(read.notes);
  return image;
}

std::uint8_t narrow8(std::uint8_t value) { return std::uint8_t((value * 63 + 127) / 255); }

std::vector<Rgb> widenPalette(std::span<const std::uint8_t> palette6) {
  std::vector<Rgb> colours;
  for (std::size_t i = 0; i + 2 < palette6.size(); i += 3) {
    colours.push_back({formats::widenSixBits(palette6[i] & 0x3F), formats::widenSixBits(palette6[i + 1] & 0x3F), formats::widenSixBits(palette6[i + 2] & 0x3F)});
  }
  return colours;
}

}  // namespace quillmere
