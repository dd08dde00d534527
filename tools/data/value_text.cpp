// Locating the texts of a text data file's values, and the warnings about how they read.
#include "tools/data/value_text.h"

#include <algorithm>

namespace quillmere {

namespace {

constexpr std::uint8_t EndOfFileMark = 26;

// The separators of the game's reader: a comma, a blank or a carriage return ends a value.
bool endsValue(std::uint8_t c) { return c == ',' || c == ' ' || c == '\r'; }
bool joins(char c) { return c == '\t' || c == '\n'; }  // ignored inside a value's text

bool isDigitIn(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  if (base == 16) return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  return false;
}

bool allDigits(std::string_view text, int base) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [base](char c) { return isDigitIn(c, base); });
}

// A text the lists are meant to hold: a signed decimal, &H hexadecimal, &O (or &) octal, nothing more.
bool wholeNumber(std::string_view text) {
  if (text.starts_with("&H") || text.starts_with("&h")) return allDigits(text.substr(2), 16);
  if (text.starts_with("&O") || text.starts_with("&o")) return allDigits(text.substr(2), 8);
  if (text.starts_with('&')) return allDigits(text.substr(1), 8);
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  return allDigits(text, 10);
}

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

}  // namespace

ValueTexts::ValueTexts(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  bytes_.erase(std::find(bytes_.begin(), bytes_.end(), EndOfFileMark), bytes_.end());
  bytes_.erase(std::remove(bytes_.begin(), bytes_.end(), std::uint8_t{0}), bytes_.end());
  // Lines as an editor shows them: carriage return with line feed, either alone, each end one line.
  lineStarts_.push_back(0);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    const bool crlf = bytes_[i] == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n';
    if (crlf) ++i;
    if (bytes_[i] == '\r' || bytes_[i] == '\n') lineStarts_.push_back(i + 1);
  }
}

void ValueTexts::locate(std::size_t count) {
  const std::size_t size = bytes_.size();
  while (texts_.size() < count) {
    while (at_ < size && bytes_[at_] == ' ') ++at_;
    if (at_ == size) return;
    const std::size_t begin = at_;
    while (at_ < size && !endsValue(bytes_[at_])) ++at_;
    texts_.push_back({begin, at_});
    // After the value: blanks, then at most one comma or one carriage return with its line feed.
    while (at_ < size && bytes_[at_] == ' ') ++at_;
    if (at_ < size && bytes_[at_] == ',') {
      ++at_;
    } else if (at_ < size && bytes_[at_] == '\r') {
      ++at_;
      if (at_ < size && bytes_[at_] == '\n') ++at_;
    }
  }
}

std::string_view ValueTexts::text(std::size_t index) const {
  const Span& span = texts_.at(index);
  return {reinterpret_cast<const char*>(bytes_.data()) + span.begin, span.end - span.begin};
}

int ValueTexts::lineAt(std::size_t offset) const {
  return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

int ValueTexts::lineOf(std::size_t index) const {
  // An offset at the very end of a file that ends with a line end belongs to the last line written.
  if (index < texts_.size()) return lineAt(texts_[index].begin);
  return lineAt(bytes_.empty() ? 0 : bytes_.size() - 1);
}

int ValueTexts::trailingTextLine() const {
  for (std::size_t i = at_; i < bytes_.size(); ++i) {
    const std::uint8_t c = bytes_[i];
    if (c != ' ' && c != ',' && c != '\r' && c != '\n' && c != '\t') return lineAt(i);
  }
  return 0;
}

std::string plainWhere(std::size_t index) { return "value " + std::to_string(index + 1); }

void warnAboutTexts(const ValueTexts& texts, const std::vector<std::int16_t>& values, const std::string& file,
                    const ValueWhere& where, Report& report) {
  const std::size_t count = std::min(values.size(), texts.located());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = texts.text(i);
    if (wholeNumber(text)) continue;  // nearly every value: nothing to say, and no copies made
    const std::vector<std::string> pieces = piecesOf(text);
    std::string what;
    if (pieces.empty()) {
      what = "an empty value (an empty line, or a comma with no number after it) reads 0 and moves every "
             "later value one place on";
    } else if (const char join = joiningCharacter(text)) {
      what = std::string(join == '\t' ? "a tab" : "a line feed without a carriage return") + " joins " +
             quoted(pieces) + " into one value, " + std::to_string(values[i]);
    } else if (!wholeNumber(pieces.front())) {
      what = "\"" + pieces.front() + "\" is not a whole number; the game reads it as " + std::to_string(values[i]);
    } else {
      continue;
    }
    report.add({file, texts.lineOf(i), where(i), what, Severity::Warning});
  }
}

}  // namespace quillmere
