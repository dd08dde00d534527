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

// The texts the lists are meant to hold: a signed decimal, &H hexadecimal, &O (or &) octal, nothing more.
bool allDigits(std::string_view text, int base) {
  return !text.empty() && digitRun(text, base) == text.size();
}

bool wholeNumber(std::string_view text) {
  if (text.starts_with("&H") || text.starts_with("&h")) return allDigits(text.substr(2), 16);
  if (text.starts_with("&O") || text.starts_with("&o")) return allDigits(text.substr(2), 8);
  if (text.starts_with('&')) return allDigits(text.substr(1), 8);
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  return allDigits(text, 10);
}

bool joins(char c) { return c == '\t' || c == '\n'; }  // left out of a value's text

// The pieces of a value's text between its tabs and line feeds.
std::vector<std::string> piecesOf(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (!joins(c)) {
      piece.push_back(c);
    } else if (!piece.empty()) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The first joining character that stands between two other characters of the text, or 0.
char joiningCharacter(std::string_view text) {
  const std::size_t first = text.find_first_not_of("\t\n");
  const std::size_t last = text.find_last_not_of("\t\n");
  if (first == std::string_view::npos) return 0;
  for (std::size_t i = first; i < last; ++i) {
    if (joins(text[i])) return text[i];
  }
  return 0;
}

std::string quoted(const std::vector<std::string>& pieces) {
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += i + 1 == pieces.size() ? " and " : ", ";
    text += "\"" + pieces[i] + "\"";
  }
  return text;
}

bool isSeparatorOrBlank(std::uint8_t c) {
  return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace

TextNumberReader::TextNumberReader(std::string_view fileName)
    : TextNumberReader(fileName, kit::readDataFile(fileName)) {}

TextNumberReader::TextNumberReader(std::string_view fileName, std::vector<std::uint8_t> bytes)
    : fileName_(fileName), bytes_(std::move(bytes)) {
  // Code 26 is the end of the file: it and everything after it are never read.
  if (const void* mark =
          bytes_.empty() ? nullptr : std::memchr(bytes_.data(), EndOfFileMark, bytes_.size())) {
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

// Most values of a file take only this path: inlined into next, so that reading costs no call more.
[[gnu::always_inline]] inline bool TextNumberReader::scan(std::int16_t& value) {
  ++position_;
  const std::uint8_t* const start = bytes_.data();
  const std::uint8_t* p = skipBlanks(start + at_);
  at_ = textBegin_ = static_cast<std::size_t>(p - start);
  if (at_ == size_) return atEnd();
  p = plainDecimal(p, value);
  if (!p) return slowValue(value);
  textEnd_ = static_cast<std::size_t>(p - start);
  at_ = static_cast<std::size_t>(afterSeparator(p) - start);
  return true;
}

bool TextNumberReader::atEnd() {
  textEnd_ = at_;
  return fail("the file ends before it");
}

bool TextNumberReader::slowValue(std::int16_t& value) {
  textEnd_ = valueEnd();
  if (!convertSlowly(textEnd_, value)) return false;
  at_ = static_cast<std::size_t>(afterSeparator(bytes_.data() + textEnd_) - bytes_.data());
  return true;
}

bool TextNumberReader::read(std::int16_t& value) { return scan(value); }

std::int16_t TextNumberReader::next() {
  std::int16_t value = 0;
  if (!scan(value)) failHere();
  return value;
}

void TextNumberReader::failHere() const { throw kit::RunError(runErrorMessage(problemHere("", problem_))); }

std::size_t TextNumberReader::valueEnd() const {
  std::size_t end = at_;
  while (end < size_ && !endsValue(bytes_[end])) ++end;
  return end;
}

// The value's text from at_ to textEnd, tabs and line feeds left out, converted as far as it is a number.
bool TextNumberReader::convertSlowly(std::size_t textEnd, std::int16_t& value) {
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
      return fail(written + " is outside " + (hex ? "&H0..&HFFFF" : "&O0..&O177777"));
    }
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
    return true;
  }
  const bool negative = view.starts_with('-');
  const std::size_t from = negative || view.starts_with('+') ? 1 : 0;
  const std::size_t digitCount = digitRun(view.substr(from), 10);
  const long magnitude = digitsValue(view.substr(from, digitCount), 10, -WordMin);
  const long number = negative ? -magnitude : magnitude;
  if (number < WordMin || number > WordMax) {
    return fail(shortened(view.substr(0, from + digitCount)) + " is outside -32768..32767");
  }
  value = static_cast<std::int16_t>(number);
  return true;
}

bool TextNumberReader::fail(const std::string& cause) {
  problem_ = cause;
  return false;
}

int TextNumberReader::lineAt(std::size_t offset) const {
  if (lineStarts_.empty()) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < size_; ++i) {
      if (bytes_[i] == '\r' && bytes_[i + 1] == '\n') ++i;  // the NUL after the end stops this too
      if (bytes_[i] == '\r' || bytes_[i] == '\n') lineStarts_.push_back(i + 1);
    }
  }
  return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

int TextNumberReader::line() const {
  // The end of a file that ends with a line end belongs to the last line written.
  return lineAt(textBegin_ < size_ ? textBegin_ : (size_ == 0 ? 0 : size_ - 1));
}

std::string TextNumberReader::oddity(std::int16_t value) const {
  const std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + textBegin_,
                              textEnd_ - textBegin_);
  if (wholeNumber(text)) return "";  // nearly every value: nothing to say, and no copies made
  const std::vector<std::string> pieces = piecesOf(text);
  if (pieces.empty()) {
    return "an empty value (an empty line, or a comma with no number after it) reads 0 and moves every later "
           "value one place on";
  }
  if (const char join = joiningCharacter(text)) {
    return std::string(join == '\t' ? "a tab" : "a line feed without a carriage return") + " joins " +
           quoted(pieces) + " into one value, " + std::to_string(value);
  }
  if (!wholeNumber(pieces.front())) {
    return "\"" + pieces.front() + "\" is not a whole number; the game reads it as " + std::to_string(value);
  }
  return "";
}

int TextNumberReader::unreadTextLine() const {
  for (std::size_t i = at_; i < size_; ++i) {
    if (!isSeparatorOrBlank(bytes_[i])) return lineAt(i);
  }
  return 0;
}

DataProblem TextNumberReader::problemHere(const std::string& detail, const std::string& what,
                                          Severity severity) const {
  const std::string place = "value " + std::to_string(position_);
  return {fileName_, line(), detail.empty() ? place : place + " (" + detail + ")", what, severity, place};
}

std::optional<TextNumberReader> openValues(std::string_view fileName, ProblemSink& sink) {
  kit::FileRead file = kit::openDataFile(fileName);
  if (!file.bytes) {
    sink.report(fileProblem(std::string(fileName), "cannot be opened: " + file.problem));
    return std::nullopt;
  }
  return TextNumberReader(fileName, std::move(*file.bytes));
}

bool readValues(TextNumberReader& reader, std::size_t first, std::size_t count, ProblemSink& sink,
                const ValueDetail& detail, const TakeValue& take) {
  for (std::size_t index = first; index < first + count; ++index) {
    std::int16_t value = 0;
    if (!reader.read(value)) {
      sink.report(reader.problemHere(detail(index), reader.problem()));
      return false;
    }
    if (sink.collects()) {
      if (const std::string oddity = reader.oddity(value); !oddity.empty()) {
        sink.report(reader.problemHere(detail(index), oddity, Severity::Warning));
      }
    }
    if (!take(index, value)) return false;
  }
  return true;
}

void noteUnreadText(const TextNumberReader& reader, ProblemSink& sink) {
  if (!sink.collects()) return;
  if (const int line = reader.unreadTextLine()) {
    sink.report(fileProblem(reader.fileName(),
                            "text after value " + std::to_string(reader.position()) + " is never read",
                            Severity::Warning, line));
  }
}

}  // namespace quillmere
