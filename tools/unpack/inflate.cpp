// Inflating DEFLATE: stored, fixed and dynamic Huffman blocks, decoded with canonical code counts.
#include "tools/unpack/inflate.h"

#include <array>

namespace quillmere {

namespace {

// Decodes compressed streams in memory under an output cap and computes the checksums that go with
// them. inflateZlib checks the header, passes the rest to inflateRaw and then compares the
// trailing Adler-32. inflateRaw loops over blocks that share one BitReader and one Output, so the
// bit position carries on from block to block and a copy may reach back into an earlier block's
// output. A failure while decoding is thrown as Broken and ends up as text in Inflated::problem.
constexpr int MaxBits = 15;
constexpr int LiteralCodes = 288;
constexpr int DistanceCodes = 30;

constexpr std::array<std::uint16_t, 29> LengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                   15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                   67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::array<std::uint8_t, 19> CodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// Thrown inside the decoder only; inflateRaw turns it into the result's problem.
struct Broken {
  const char* why;
};

class BitReader {
public:
  explicit BitReader(std::span<const std::uint8_t> input) : input_(input) {}

  // Bits come out lowest first, and a byte is fetched only when the held bits do not suffice.
  // Fewer than 8 bits therefore stay held after a call, which keeps used() exact and lets toByte
  // drop just the rest of the current byte. A count of 0 reads nothing and returns 0.
  unsigned bits(int count) {
    while (held_ < count) {
      if (next_ == input_.size()) throw Broken{"the stream is cut short"};
      buffer_ |= std::uint32_t(input_[next_++]) << held_;
      held_ += 8;
    }
    const unsigned value = buffer_ & ((1u << count) - 1);
    buffer_ >>= count;
    held_ -= count;
    return value;
  }
  void toByte() {
    buffer_ = 0;
    held_ = 0;
  }
  // Bypasses the bit buffer, so toByte has to come first.
  std::uint8_t byte() {
    if (next_ == input_.size()) throw Broken{"the stream is cut short"};
    return input_[next_++];
  }
  std::size_t used() const { return next_; }

private:
  std::span<const std::uint8_t> input_;
  std::size_t next_ = 0;
  std::uint32_t buffer_ = 0;
  int held_ = 0;
};

// A canonical Huffman code: how many codes have each length, and the symbols in code order.
struct Huffman {
  std::array<std::uint16_t, MaxBits + 1> count{};
  std::array<std::uint16_t, LiteralCodes> symbol{};
};

// Builds the code from symbol lengths; an over-full set of lengths is refused. An incomplete one is
// allowed (a stream may use a single distance code) and fails only if a missing code is read.
Huffman buildCode(std::span<const std::uint8_t> lengths) {
  Huffman code;
  for (std::uint8_t length : lengths) ++code.count[length];
  // The codes still free at this length: doubled with each bit, less those taken. Three codes of
  // length 1 give 2 - 3 = -1.
  int left = 1;
  for (int bits = 1; bits <= MaxBits; ++bits) {
    left = (left << 1) - code.count[bits];
    if (left < 0) throw Broken{"a Huffman table is over-full"};
  }
  // Where each length's symbols begin in code.symbol. Lengths 2, 1, 3, 3 for symbols 0 to 3 give
  // the order 1, 0, 2, 3, the sorting by length that decodeSymbol relies on.
  std::array<std::uint16_t, MaxBits + 1> offset{};
  for (int bits = 1; bits < MaxBits; ++bits)
    offset[bits + 1] = std::uint16_t(offset[bits] + code.count[bits]);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) code.symbol[offset[lengths[s]]++] = std::uint16_t(s);
  }
  return code;
}

// Here first is the lowest code of the current length and index the place of its symbol. With
// lengths 2, 1, 3, 3 the bits 1, 1, 0 make value 1 against first 0, then 3 against 2, then 6
// against 6, which selects entry 2, symbol 2.
int decodeSymbol(BitReader& in, const Huffman& code) {
  int value = 0, first = 0, index = 0;
  for (int bits = 1; bits <= MaxBits; ++bits) {
    value |= int(in.bits(1));
    const int count = code.count[bits];
    if (value - first < count) return code.symbol[std::size_t(index + value - first)];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  throw Broken{"a code that the block's table does not hold"};
}

class Output {
public:
  Output(std::vector<std::uint8_t>& bytes, std::size_t cap) : bytes_(bytes), cap_(cap) {}
  void put(std::uint8_t b) {
    room(1);
    bytes_.push_back(b);
  }
  // Goes byte by byte because the length may exceed the distance, and the copy then reads bytes it
  // has just written: after "ab", distance 2 and length 5 append "ababa".
  void copy(std::size_t distance, std::size_t length) {
    if (distance > bytes_.size()) throw Broken{"a distance reaches back before the start"};
    room(length);
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint8_t earlier = bytes_[bytes_.size() - distance];
      bytes_.push_back(earlier);
    }
  }

private:
  // Runs before each write, so the size never passes cap_ and the subtraction cannot wrap.
  void room(std::size_t more) {
    if (more > cap_ - bytes_.size()) throw Broken{"it inflates beyond the size allowed"};
  }
  std::vector<std::uint8_t>& bytes_;
  std::size_t cap_;
};

void storedBlock(BitReader& in, Output& out) {
  in.toByte();
  const unsigned length = in.byte() | unsigned(in.byte()) << 8;
  const unsigned check = in.byte() | unsigned(in.byte()) << 8;
  // The check is the length with its 16 bits flipped: 5 goes with 0xFFFA.
  if ((length ^ 0xFFFFu) != check) throw Broken{"a stored block's length fails its check"};
  for (unsigned i = 0; i < length; ++i) out.put(in.byte());
}

void codedBlock(BitReader& in, Output& out, const Huffman& literals, const Huffman& distances) {
  for (;;) {
    const int symbol = decodeSymbol(in, literals);
    if (symbol < 256) {
      out.put(std::uint8_t(symbol));
      continue;
    }
    if (symbol == 256) return;
    const std::size_t lengthCode = std::size_t(symbol - 257);
    if (lengthCode >= LengthBase.size()) throw Broken{"a length code beyond the table"};
    // Symbol 266 is entry 9: base 13 and one extra bit, so 13 or 14. These bits precede the
    // distance symbol in the stream and must be read first.
    const std::size_t length = LengthBase[lengthCode] + in.bits(LengthExtra[lengthCode]);
    const std::size_t distanceCode = std::size_t(decodeSymbol(in, distances));
    if (distanceCode >= DistanceBase.size()) throw Broken{"a distance code beyond the table"};
    const std::size_t distance = DistanceBase[distanceCode] + in.bits(DistanceExtra[distanceCode]);
    out.copy(distance, length);
  }
}

void fixedBlock(BitReader& in, Output& out) {
  // Built at the first fixed block and kept. The 30 distance codes of 5 bits leave two patterns
  // without a symbol, which decodeSymbol refuses.
  static const auto tables = [] {
    std::array<std::uint8_t, LiteralCodes> lengths{};
    for (std::size_t s = 0; s < lengths.size(); ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<std::uint8_t, DistanceCodes> distanceLengths{};
    distanceLengths.fill(5);
    return std::pair{buildCode(lengths), buildCode(distanceLengths)};
  }();
  codedBlock(in, out, tables.first, tables.second);
}

void dynamicBlock(BitReader& in, Output& out) {
  const unsigned literalCount = in.bits(5) + 257;
  const unsigned distanceCount = in.bits(5) + 1;
  const unsigned lengthCodeCount = in.bits(4) + 4;
  // The 5-bit fields can reach 288 and 32, more than the lengths array below has room for.
  if (literalCount > 286 || distanceCount > DistanceCodes) throw Broken{"a block names too many codes"};
  std::array<std::uint8_t, 19> codeLengths{};
  for (unsigned i = 0; i < lengthCodeCount; ++i) codeLengths[CodeLengthOrder[i]] = std::uint8_t(in.bits(3));
  const Huffman lengthCode = buildCode(codeLengths);

  std::array<std::uint8_t, 286 + DistanceCodes> lengths{};
  const unsigned total = literalCount + distanceCount;
  // Literal and distance lengths are one run, so a repeat may cross from the first into the
  // second.
  for (unsigned i = 0; i < total;) {
    const int symbol = decodeSymbol(in, lengthCode);
    if (symbol < 16) {
      lengths[i++] = std::uint8_t(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    unsigned times = 0;
    if (symbol == 16) {
      if (i == 0) throw Broken{"a repeat with nothing before it"};
      repeated = lengths[i - 1];
      times = 3 + in.bits(2);
    } else {
      times = symbol == 17 ? 3 + in.bits(3) : 11 + in.bits(7);
    }
    if (times > total - i) throw Broken{"code lengths run past the table"};
    while (times-- > 0) lengths[i++] = repeated;
  }
  // Without a code for 256, codedBlock could end only by failing.
  if (lengths[256] == 0) throw Broken{"a block without an end code"};
  const Huffman literals = buildCode(std::span(lengths).first(literalCount));
  const Huffman distances = buildCode(std::span(lengths).subspan(literalCount, distanceCount));
  codedBlock(in, out, literals, distances);
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : bytes) {
    // Reducing at each byte keeps both sums within 16 bits. The single byte 97 makes both 98,
    // giving 0x00620062.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

}  // namespace

Inflated inflateRaw(std::span<const std::uint8_t> input, std::size_t cap) {
  Inflated result;
  BitReader in(input);
  Output out(result.bytes, cap);
  try {
    for (bool last = false; !last;) {
      last = in.bits(1) == 1;
      switch (in.bits(2)) {
        case 0:
          storedBlock(in, out);
          break;
        case 1:
          fixedBlock(in, out);
          break;
        case 2:
          dynamicBlock(in, out);
          break;
        default:
          throw Broken{"a block of an unknown type"};
      }
    }
  } catch (const Broken& broken) {
    // Bytes written before the failure stay in the result, so callers must look at problem first.
    result.problem = broken.why;
  }
  // The byte in which the last block ends counts as a whole, so inflateZlib finds the checksum
  // right behind it.
  result.used = in.used();
  return result;
}

Inflated inflateZlib(std::span<const std::uint8_t> input, std::size_t cap) {
  // Six bytes are the header and checksum alone. The two header bytes, taken as a big-endian
  // number, must divide by 31, as 0x78 0x9C does (30876 = 31 * 996). A stream that needs a preset
  // dictionary is refused, as none can be passed in.
  if (input.size() < 6 || (input[0] & 0x0F) != 8 || (input[0] >> 4) > 7 ||
      (input[0] * 256 + input[1]) % 31 != 0 || (input[1] & 0x20) != 0) {
    return {{}, "not a zlib stream", 0};
  }
  Inflated result = inflateRaw(input.subspan(2), cap);
  result.used += 2;
  if (!result.problem.empty()) return result;
  if (input.size() - result.used < 4) return {{}, "the stream is cut short", result.used};
  const auto* tail = input.data() + result.used;
  const std::uint32_t stored =
      std::uint32_t(tail[0]) << 24 | std::uint32_t(tail[1]) << 16 | std::uint32_t(tail[2]) << 8 | tail[3];
  if (stored != adler32(result.bytes)) return {{}, "the data fails its checksum", result.used};
  result.used += 4;
  return result;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // This complement undoes the one on return, so passing the last result as crc continues the sum
  // across pieces.
  crc = ~crc;
  for (std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace quillmere
