// PNG decoding for palette pictures: chunks checked by their CRC, the picture data inflated to exactly
// the size its header implies, the five row filters undone, Adam7 passes put back in place and packed
// indices of 1, 2 or 4 bits widened to a byte each.
#include "tools/unpack/png_decode.h"

#include <algorithm>
#include <cstdlib>

#include "tools/unpack/inflate.h"

namespace quillmere {

namespace {

// Turns the bytes of an indexed PNG into one palette index per pixel, with the palette,
// transparency and text notes beside them. decode walks the chunks, gathers the IDAT data into one
// buffer and inflates it once the end chunk is reached; placeRows then unfilters each row in that
// buffer and spreads its pixels over the picture. inflatedSize and placeRows must step through the
// passes alike, since the first fixes the buffer size that the second reads without further
// checks. Failures are thrown as Broken and caught in decodeIndexedPng.
constexpr std::array<std::uint8_t, 8> Signature{137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t NoteLimit = 64;  // text notes kept; the pictures we read carry one or two

struct Header {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
};

// Owns its text, unlike the inflater's type of the same name, because one message is put together
// at run time.
struct Broken {
  std::string why;
};

std::uint32_t bigEndian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// One Adam7 pass (or the whole picture): where it starts and how far apart its pixels lie.
struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> Adam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// Rounds up: side 13, start 4 and step 8 give (9 + 7) / 8 = 2 pixels, at 4 and 12. The test keeps
// the unsigned subtraction from wrapping when the pass starts outside the picture.
std::uint32_t passSide(std::uint32_t side, std::uint32_t start, std::uint32_t step) {
  return side > start ? (side - start + step - 1) / step : 0;
}

std::size_t rowBytes(std::uint32_t width, int depth) {
  return (std::size_t(width) * std::size_t(depth) + 7) / 8;
}

std::vector<Pass> passesOf(const Header& h) {
  if (h.interlace == 0) return {{0, 0, 1, 1}};
  return {Adam7.begin(), Adam7.end()};
}

std::size_t inflatedSize(const Header& h) {
  std::size_t total = 0;
  for (const Pass& p : passesOf(h)) {
    const std::uint32_t w = passSide(h.width, p.x0, p.dx), rows = passSide(h.height, p.y0, p.dy);
    // A pass without columns has no filter bytes either, so its rows must not be counted.
    if (w != 0) total += std::size_t(rows) * (1 + rowBytes(w, h.depth));
  }
  return total;
}

// Works in int because p can fall below 0 or rise above 255. Ties go to a, then b: a = 10, b = 20,
// c = 12 give p = 18 and distances 8, 2 and 6, so b.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return std::uint8_t(a);
  return std::uint8_t(pb <= pc ? b : c);
}

// Undoes one row's filter in place; `above` is the previous row of the pass, unfiltered (or zeros).
void unfilter(int type, std::span<std::uint8_t> row, std::span<const std::uint8_t> above) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    // The left byte is already restored, so the loop has to run forwards. One byte back is the
    // right distance because an indexed pixel takes at most one byte. Sums wrap at 256: 200 + 100
    // is stored as 44.
    const int left = i > 0 ? row[i - 1] : 0, up = above[i], corner = i > 0 ? above[i - 1] : 0;
    switch (type) {
      case 0:
        break;
      case 1:
        row[i] = std::uint8_t(row[i] + left);
        break;
      case 2:
        row[i] = std::uint8_t(row[i] + up);
        break;
      case 3:
        row[i] = std::uint8_t(row[i] + (left + up) / 2);
        break;
      case 4:
        row[i] = std::uint8_t(row[i] + paeth(left, up, corner));
        break;
      default:
        throw Broken{"a row with an unknown filter"};
    }
  }
}

std::uint8_t packedIndex(std::span<const std::uint8_t> row, std::uint32_t x, int depth) {
  if (depth == 8) return row[x];
  const std::size_t bit = std::size_t(x) * std::size_t(depth);
  // The leftmost pixel sits in the highest bits. At depth 2, x = 5 starts at bit 10, so it is in
  // byte 1 with a shift of 8 - 2 - 2 = 4.
  const int shift = 8 - depth - int(bit % 8);
  return std::uint8_t((row[bit / 8] >> shift) & ((1 << depth) - 1));
}

void placeRows(const Header& h, std::span<std::uint8_t> data, PngPicture& out) {
  std::size_t at = 0;
  for (const Pass& p : passesOf(h)) {
    const std::uint32_t w = passSide(h.width, p.x0, p.dx), rows = passSide(h.height, p.y0, p.dy);
    if (w == 0) continue;
    const std::size_t length = rowBytes(w, h.depth);
    // Each pass starts again from a row of zeros; the last row of the pass before does not count
    // as its neighbour.
    std::vector<std::uint8_t> zeros(length, 0);
    std::span<const std::uint8_t> above = zeros;
    for (std::uint32_t r = 0; r < rows; ++r) {
      const auto row = data.subspan(at + 1, length);
      unfilter(data[at], row, above);
      for (std::uint32_t x = 0; x < w; ++x) {
        // In the pass {4, 0, 8, 8} of a picture 16 wide, r = 1 and x = 1 land on row 8, column 12:
        // 8 * 16 + 12 = 140.
        const std::size_t target = std::size_t(p.y0 + r * p.dy) * h.width + p.x0 + x * p.dx;
        out.pixels[target] = packedIndex(row, x, h.depth);
      }
      above = row;
      at += 1 + length;
    }
  }
}

Header readHeader(std::span<const std::uint8_t> chunk) {
  if (chunk.size() != 13) throw Broken{"its header chunk has the wrong length"};
  Header h{bigEndian(chunk.data()), bigEndian(chunk.data() + 4), chunk[8], chunk[9], chunk[12]};
  if (h.width == 0 || h.height == 0) throw Broken{"a picture of no pixels"};
  if (h.width > PngSideLimit || h.height > PngSideLimit)
    throw Broken{"a picture larger than the sides allowed"};
  if (chunk[10] != 0 || chunk[11] != 0 || h.interlace > 1)
    throw Broken{"an unknown compression, filter or interlace"};
  return h;
}

void takeNote(std::span<const std::uint8_t> chunk, PngPicture& out) {
  const auto nul = std::find(chunk.begin(), chunk.end(), std::uint8_t(0));
  // A note without a separator, or past the limit, is dropped without failing the picture.
  if (nul == chunk.end() || out.notes.size() >= NoteLimit) return;
  out.notes[std::string(chunk.begin(), nul)] = std::string(nul + 1, chunk.end());
}

PngDecoded decode(std::span<const std::uint8_t> bytes) {
  PngDecoded result;
  PngPicture& out = result.picture;
  if (bytes.size() < Signature.size() || !std::equal(Signature.begin(), Signature.end(), bytes.begin())) {
    throw Broken{"not a PNG signature"};
  }
  Header header;
  bool seenHeader = false, ended = false;
  std::vector<std::uint8_t> data;
  for (std::size_t at = Signature.size(); !ended;) {
    if (bytes.size() - at < 12) throw Broken{"the file is cut short"};
    const std::uint32_t length = bigEndian(bytes.data() + at);
    // Twelve bytes are the length, type and CRC around the data. Subtracting them from what is
    // left, after the check above, avoids an overflow from a huge length.
    if (length > bytes.size() - at - 12) throw Broken{"a chunk runs past the end of the file"};
    // The CRC covers the type and the data but not the length, hence a span of both.
    const auto typed = bytes.subspan(at + 4, 4 + length);
    const auto chunk = typed.subspan(4);
    const std::string type(typed.begin(), typed.begin() + 4);
    if (crc32(typed) != bigEndian(bytes.data() + at + 8 + length)) throw Broken{"a chunk fails its CRC"};
    at += 12 + length;
    if (!seenHeader && type != "IHDR") throw Broken{"the header chunk is not first"};
    if (type == "IHDR") {
      if (seenHeader) throw Broken{"two header chunks"};
      header = readHeader(chunk);
      seenHeader = true;
      // Other colour types are reported by the flag and not as a problem; the remaining chunks are
      // not read.
      if (header.colourType != 3) {
        result.notIndexed = true;
        return result;
      }
      if (header.depth != 1 && header.depth != 2 && header.depth != 4 && header.depth != 8) {
        throw Broken{"an indexed picture of a depth PNG does not have"};
      }
    } else if (type == "PLTE") {
      if (length % 3 != 0 || length == 0 || length / 3 > 256) throw Broken{"a palette of the wrong length"};
      for (std::size_t i = 0; i < length; i += 3)
        out.palette.push_back({chunk[i], chunk[i + 1], chunk[i + 2]});
    } else if (type == "tRNS") {
      out.alpha.assign(chunk.begin(), chunk.end());
    } else if (type == "tEXt") {
      takeNote(chunk, out);
    } else if (type == "IDAT") {
      data.insert(data.end(), chunk.begin(), chunk.end());
    } else if (type == "IEND") {
      ended = true;
    } else if ((type[0] & 0x20) == 0) {
      throw Broken{"a critical chunk it does not know"};
    }
  }
  if (out.palette.empty()) throw Broken{"an indexed picture without a palette"};
  if (out.alpha.size() > out.palette.size()) throw Broken{"more transparency entries than colours"};
  const std::size_t expected = inflatedSize(header);
  // The expected size is also the cap, so surplus data fails in the inflater and the next check
  // but one catches a shortage.
  Inflated inflated = inflateZlib(data, expected);
  if (!inflated.problem.empty()) throw Broken{"its picture data is damaged: " + inflated.problem};
  if (inflated.bytes.size() != expected) throw Broken{"its picture data is cut short"};
  out.width = int(header.width);
  out.height = int(header.height);
  out.pixels.assign(std::size_t(header.width) * header.height, 0);
  placeRows(header, inflated.bytes, out);
  return result;
}

}  // namespace

PngDecoded decodeIndexedPng(std::span<const std::uint8_t> bytes) {
  try {
    return decode(bytes);
  } catch (const Broken& broken) {
    // Starts from an empty result, so nothing of a half-read picture gets out.
    PngDecoded failed;
    failed.problem = broken.why;
    return failed;
  }
}

}  // namespace quillmere
