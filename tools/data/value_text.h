// Where each value of a text data file stands, split by the same rules as the game's TextNumberReader,
// so that a problem can name its line, and the warnings about texts that read otherwise than they look:
// a tab or lone line feed joining two numbers, an empty value shifting the rest, a text that is no number.
// The values themselves always come from the game's own reader; this only finds their texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data/report.h"

namespace quillmere {

class ValueTexts {
public:
  // The file's bytes as read; cut at code 26 and without NULs, as the reader sees them.
  explicit ValueTexts(std::vector<std::uint8_t> bytes);

  // Finds the texts of the first `count` values (fewer when the file ends first).
  void locate(std::size_t count);
  std::size_t located() const { return texts_.size(); }
  std::string_view text(std::size_t index) const;
  // The line of value `index` (0-based); for a value past the located ones, the line where the file ends.
  int lineOf(std::size_t index) const;
  // The line where something other than separators follows the located values, or 0.
  int trailingTextLine() const;

private:
  struct Span {
    std::size_t begin, end;
  };
  int lineAt(std::size_t offset) const;

  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> lineStarts_;  // offset of the first byte of every line
  std::vector<Span> texts_;
  std::size_t at_ = 0;
};

// Names value `index` (0-based) for a problem line, e.g. "value 103 (cell 5, 0, layer 0)".
using ValueWhere = std::function<std::string(std::size_t index)>;
std::string plainWhere(std::size_t index);

// Warnings about the texts of values[0..n): joins, empty values, texts that are not whole numbers.
void warnAboutTexts(const ValueTexts& texts, const std::vector<std::int16_t>& values, const std::string& file,
                    const ValueWhere& where, Report& report);

}  // namespace quillmere
