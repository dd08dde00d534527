// TextNumberReader: splitting a text data file into signed 16-bit values, one at a time.
#include "world/text_number_reader.h"

#include <algorithm>
#include <utility>

#include "kit/kit.h"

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

}  // namespace

TextNumberReader::TextNumberReader(std::string_view fileName)
    : TextNumberReader(fileName, kit::readDataFile(fileName)) {}

TextNumberReader::TextNumberReader(std::string_view fileName, std::vector<std::uint8_t> bytes)
    : fileName_(fileName), bytes_(std::move(bytes)) {
  // Code 26 is the end of the file: it and everything after it are never read.
  bytes_.erase(std::find(bytes_.begin(), bytes_.end(), EndOfFileMark), bytes_.end());
  // NULs are dropped as if they were not there.
  bytes_.erase(std::remove(bytes_.begin(), bytes_.end(), std::uint8_t{0}), bytes_.end());
}

std::int16_t TextNumberReader::next() {
  ++position_;
  while (at_ < bytes_.size() && bytes_[at_] == ' ') ++at_;
  if (at_ == bytes_.size()) fail("the file ends before it");
  std::int16_t value;
  if (!readPlainDecimal(value)) {
    const std::size_t end = valueEnd();
    value = convertSlowly(end);
    at_ = end;
  }
  skipSeparator();
  return value;
}

// The common case, a short decimal number right up to its separator, read in one pass. Anything else
// (tabs, line feeds, other text, long or out-of-range numbers) is left to convertSlowly.
bool TextNumberReader::readPlainDecimal(std::int16_t& value) {
  const std::uint8_t* const start = bytes_.data();
  const std::uint8_t* const end = start + bytes_.size();
  const std::uint8_t* p = start + at_;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  const std::uint8_t* const digits = p;
  long magnitude = 0;
  while (p < end && p - digits < PlainDigitsMax && isDigit(*p)) magnitude = magnitude * 10 + (*p++ - '0');
  if (p == digits || (p < end && !endsValue(*p))) return false;
  const long signedValue = negative ? -magnitude : magnitude;
  if (signedValue < WordMin || signedValue > WordMax) return false;
  value = static_cast<std::int16_t>(signedValue);
  at_ = static_cast<std::size_t>(p - start);
  return true;
}

std::size_t TextNumberReader::valueEnd() const {
  std::size_t end = at_;
  while (end < bytes_.size() && !endsValue(bytes_[end])) ++end;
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
    fail(std::string(view.substr(0, from + digitCount)) + " is outside -32768..32767");
  }
  return static_cast<std::int16_t>(value);
}

// After a value: a run of blanks, then at most one comma or one carriage return with its line feed.
void TextNumberReader::skipSeparator() {
  const std::size_t size = bytes_.size();
  while (at_ < size && bytes_[at_] == ' ') ++at_;
  if (at_ == size) return;
  if (bytes_[at_] == ',') {
    ++at_;
  } else if (bytes_[at_] == '\r') {
    ++at_;
    if (at_ < size && bytes_[at_] == '\n') ++at_;
  }
}

void TextNumberReader::fail(const std::string& cause) const {
  throw RunError(fileName_ + ": value " + std::to_string(position_) + ": " + cause);
}
