// TextNumberReader: how every text data file (tile and solid lists, the map, the cursors) is split into
// signed 16-bit values. Each error names the file and the position of the value being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

  // The next value; a RunError such as "demo.map: value 3: 40000 is outside -32768..32767".
  std::int16_t next();
  // How many values have been asked for so far (the failed one included).
  std::size_t position() const { return position_; }
  const std::string& fileName() const { return fileName_; }

private:
  std::int16_t convertSlowly(std::size_t textEnd) const;
  std::size_t valueEnd() const;
  [[noreturn]] void fail(const std::string& cause) const;

  std::string fileName_;
  std::vector<std::uint8_t> bytes_;  // NULs removed, cut at the first code 26, then one NUL after the end
  std::size_t size_ = 0;             // the bytes before that NUL
  std::size_t at_ = 0;
  std::size_t position_ = 0;
};

}  // namespace quillmere
