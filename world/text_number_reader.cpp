// TextNumberReader: splitting a text data file into signed 16-bit values, one at a time.
#include "world/text_number_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kit/kit.h"

namespace quillmere {

namespace {

constexpr std::uint8_t EndOfFileMark = 26;
constexpr long WordMin = -32768;
constexpr long WordMax = 32767;
constexpr long PatternMax = 0xFFFF;  // the largest 16-bit pattern a hexadecimal or octal value may give
constexpr int PlainDigitsMax = 5;    // 32767 has five digits; longer texts take the careful path

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// A comma, a blank or a carriage return ends a value; a lone line feed and a tab do not.
bool endsValue(std::uint8_t c) { return c == ',' || c == ' ' || c == '\r'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;  // no digit in any base
}

// The length of the run of base digits at the start of text.
std::size_t digitRun(std::string_view text, int base) {
  std::size_t n = 0;
  while (n < text.size() && digitValue(text[n]) < base) ++n;
  return n;
}

// The digits' value, held at limit + 1 once it passes limit so that long runs cannot overflow.
long digitsValue(std::string_view digits, int base, long limit) {
  long value = 0;
  for (char c : digits) value = std::min(value * base + digitValue(c), limit + 1);
  return value;
}

// The bytes end in a NUL, so every scan below stops there at the latest.
const std::uint8_t* skipBlanks(const std::uint8_t* p) {
  while (*p == ' ') ++p;
  return p;
}

// The common case, a short decimal number right up to its separator, read in one pass: the byte after
// it, or nullptr for anything else (tabs, line feeds, other text, long or out-of-range numbers), which
// convertSlowly then reads.
const std::uint8_t* plainDecimal(const std::uint8_t* p, std::int16_t& value) {
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  const std::uint8_t* const digits = p;
  int magnitude = 0;
  while (isDigit(*p) && p - digits < PlainDigitsMax) magnitude = magnitude * 10 + (*p++ - '0');
  if (p == digits || !(endsValue(*p) || *p == 0)) return nullptr;
  const int signedValue = negative ? -magnitude : magnitude;
  if (signedValue < WordMin || signedValue > WordMax) return nullptr;
  value = static_cast<std::int16_t>(signedValue);
  return p;
}

// After a value: a run of blanks, then at most one comma or one carriage return with its line feed.
const std::uint8_t* afterSeparator(const std::uint8_t* p) {
  p = skipBlanks(p);
  if (*p == ',') return p + 1;
  if (*p == '\r') return p[1] == '\n' ? p + 2 : p + 1;
  return p;
}

// Values that ran together (a list saved with lone line feeds) can make hundreds of digits; a message
// shows the first of them and says how many there were.
std::string shortened(std::string_view number) {
  constexpr std::size_t Shown = 20;
  if (number.size() <= Shown + 4) return std::string(number);
  return std::string(number.substr(0, Shown)) + "... (" + std::to_string(number.size()) + " characters)";
}

}  // namespace

TextNumberReader::TextNumberReader(std::string_view fileName)
    : TextNumberReader(fileName, kit::readDataFile(fileName)) {}

TextNumberReader::TextNumberReader(std::string_view fileName, std::vector<std::uint8_t> bytes)
    : fileName_(fileName), bytes_(std::move(bytes)) {
  // Code 26 is the end of the file: it and everything after it are never read.
  if (const void* mark = bytes_.empty() ? nullptr : std::memchr(bytes_.data(), EndOfFileMark, bytes_.size())) {
    bytes_.resize(static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes_.data()));
  }
  // NULs are dropped as if they were not there.
  if (!bytes_.empty() && std::memchr(bytes_.data(), 0, bytes_.size())) {
    bytes_.erase(std::remove(bytes_.begin(), bytes_.end(), std::uint8_t{0}), bytes_.end());
  }
  size_ = bytes_.size();
  // So a NUL, found nowhere else now, marks the end: the scans stop at it without counting.
  bytes_.push_back(0);
}

std::int16_t TextNumberReader::next() {
  ++position_;
  const std::uint8_t* const start = bytes_.data();
  const std::uint8_t* p = skipBlanks(start + at_);
  at_ = static_cast<std::size_t>(p - start);
  if (at_ == size_) fail("the file ends before it");
  std::int16_t value;
  p = plainDecimal(p, value);
  if (!p) {
    const std::size_t end = valueEnd();
    value = convertSlowly(end);
    p = start + end;
  }
  at_ = static_cast<std::size_t>(afterSeparator(p) - start);
  return value;
}

std::size_t TextNumberReader::valueEnd() const {
  std::size_t end = at_;
  while (end < size_ && !endsValue(bytes_[end])) ++end;
  return end;
}

// The value's text from at_ to textEnd, tabs and line feeds left out, converted as far as it is a number.
std::int16_t TextNumberReader::convertSlowly(std::size_t textEnd) const {
  std::string text;
  for (std::size_t i = at_; i < textEnd; ++i) {
    if (bytes_[i] != '\t' && bytes_[i] != '\n') text.push_back(static_cast<char>(bytes_[i]));
  }
  const std::string_view view(text);
  if (view.starts_with('&')) {
    // &H hexadecimal; &O, or & directly before a digit, octal. Anything else after & reads 0.
    const bool hex = view.size() > 1 && (view[1] == 'H' || view[1] == 'h');
    const bool octalLetter = view.size() > 1 && (view[1] == 'O' || view[1] == 'o');
    const std::size_t from = hex || octalLetter ? 2 : 1;
    const int base = hex ? 16 : 8;
    const std::string_view digits = view.substr(from, digitRun(view.substr(from), base));
    const long pattern = digitsValue(digits, base, PatternMax);
    if (pattern > PatternMax) {
      const std::string written(view.substr(0, from + digits.size()));
      fail(written + " is outside " + (hex ? "&H0..&HFFFF" : "&O0..&O177777"));
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
  }
  const bool negative = view.starts_with('-');
  const std::size_t from = negative || view.starts_with('+') ? 1 : 0;
  const std::size_t digitCount = digitRun(view.substr(from), 10);
  const long magnitude = digitsValue(view.substr(from, digitCount), 10, -WordMin);
  const long value = negative ? -magnitude : magnitude;
  if (value < WordMin || value > WordMax) {
    fail(shortened(view.substr(0, from + digitCount)) + " is outside -32768..32767");
  }
  return static_cast<std::int16_t>(value);
}

void TextNumberReader::fail(const std::string& cause) const {
  throw RunError(fileName_ + ": value " + std::to_string(position_) + ": " + cause);
}

}  // namespace quillmere
