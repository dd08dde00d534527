// TextNumberReader: how every text data file (tile and solid lists, the map, the cursors) is split into
// signed 16-bit values. Each error names the file and the position of the value being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/data_problem.h"

namespace quillmere {

// Values are separated by a comma, by blanks, by a comma with blanks around it, or by a carriage return
// (with the line feed after it). Inside a value, tabs and lone line feeds are ignored, so "1<tab>2" and
// "1<lf>2" both read 12; NUL bytes are dropped wherever they stand; code 26 ends the file.
//
// A value is an optional sign and decimal digits (-32768..32767, or an error), "&H" and hexadecimal
// digits, or "&O" (or "&" and a digit) and octal digits. Hexadecimal and octal give a 16-bit pattern:
// &HFFFF and &O177777 read -1, &H8000 reads -32768, anything above &HFFFF is an error. Conversion stops
// at the first character that cannot continue the number, so a fraction or an exponent is cut off
// ("1.9" and "1e3" read 1), and a text without a number reads 0. Reading past the end is an error.
class TextNumberReader {
public:
  // The whole data file, read through the kit; a file that cannot be opened is a RunError.
  explicit TextNumberReader(std::string_view fileName);
  // Bytes already in memory, reported under fileName.
  TextNumberReader(std::string_view fileName, std::vector<std::uint8_t> bytes);

  // The next value; false when there is none, problem() saying why: "40000 is outside -32768..32767".
  bool read(std::int16_t& value);
  // The next value; a RunError such as "demo.map: value 3: 40000 is outside -32768..32767".
  std::int16_t next();
  // How many values have been asked for so far (the failed one included).
  std::size_t position() const { return position_; }
  const std::string& fileName() const { return fileName_; }
  const std::string& problem() const { return problem_; }

  // Where the value last asked for stands: its line (a line ends at a carriage return with a line feed,
  // or either alone, as an editor shows it), or for a value past the end, the line where the file ends.
  int line() const;
  // Why the text of the value last read reads otherwise than it looks, or empty: an empty value, a tab
  // or lone line feed joining numbers, a text that is no whole number.
  std::string oddity(std::int16_t value) const;
  // The line where something other than separators follows the values read so far, or 0.
  int unreadTextLine() const;

  // A problem at the value last asked for: "value 3" in the game's message, "value 3 (detail)" in a check's.
  DataProblem problemHere(const std::string& detail, const std::string& what,
                          Severity severity = Severity::Error) const;

private:
  bool scan(std::int16_t& value);
  bool atEnd();
  bool slowValue(std::int16_t& value);
  [[noreturn, gnu::cold]] void failHere() const;
  bool convertSlowly(std::size_t textEnd, std::int16_t& value);
  std::size_t valueEnd() const;
  bool fail(const std::string& cause);
  int lineAt(std::size_t offset) const;

  std::string fileName_;
  std::vector<std::uint8_t> bytes_;  // NULs removed, cut at the first code 26, then one NUL after the end
  std::size_t size_ = 0;             // the bytes before that NUL
  std::size_t at_ = 0;
  std::size_t position_ = 0;
  std::size_t textBegin_ = 0;  // the text of the value last asked for
  std::size_t textEnd_ = 0;
  std::string problem_;
  mutable std::vector<std::size_t> lineStarts_;  // found on the first question about lines
};

// How every loader reads a text data file: the file opened (one that cannot be is reported: nothing),
std::optional<TextNumberReader> openValues(std::string_view fileName, ProblemSink& sink);

// then values first..first+count-1 handed one by one to take(index, value), which may report a problem
// of its own and returns whether to go on. A value that cannot be read is reported at detail(index) and
// ends the reading. A collecting sink also hears each value whose text reads otherwise than it looks.
// True when every value was read and taken.
using ValueDetail = std::function<std::string(std::size_t index)>;
using TakeValue = std::function<bool(std::size_t index, std::int16_t value)>;
bool readValues(TextNumberReader& reader, std::size_t first, std::size_t count, ProblemSink& sink,
                const ValueDetail& detail, const TakeValue& take);

// After the last value a file holds: a collecting sink hears of any text after it, which is never read.
void noteUnreadText(const TextNumberReader& reader, ProblemSink& sink);

}  // namespace quillmere
