// Whole files and problem lines for the data tool tests.
#include "tests/data/data_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/common/formats.h"

using namespace quillmere;

namespace datatest {

std::vector<std::uint8_t> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // istreambuf_iterator hands over each byte untouched, whitespace included, and binary mode
  // leaves line ends as they are, so the result suits a byte for byte comparison.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> problemLines(const Report& report) {
  std::vector<std::string> lines;
  for (const Problem& problem : report.problems()) lines.push_back(formatProblem(problem));
  return lines;
}

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty: an empty string is found at every position and the loop would
  // not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void editFile(const fs::path& file, const std::function<std::string(std::string)>& edit) {
  testworld::writeText(file, edit(testworld::readText(file)));
}

std::vector<int> values(const fs::path& file) {
  std::vector<int> result;
  // Line ends become separators, so "20,30\r\n1,2\r\n" is read as "20,30,1,2,". The comma left at
  // the end closes the last number and starts no new one.
  const std::string text = replaceAll(testworld::readText(file), "\r\n", ",");
  for (std::size_t at = 0; at < text.size();) {
    // With no comma left, find gives npos and min cuts it to the text's end, so a last number
    // without a separator counts too.
    const std::size_t end = std::min(text.find(',', at), text.size());
    result.push_back(std::stoi(text.substr(at, end - at)));
    at = end + 1;
  }
  return result;
}

std::string cursorText(const std::vector<int>& values) {
  // The first two values are the hot spot and must be there; the rest are pixels, row after row.
  const std::vector<int> hotSpot(values.begin(), values.begin() + 2);
  const std::vector<int> pixels(values.begin() + 2, values.end());
  return formats::textValues(hotSpot, 2) + formats::textValues(pixels, kit::CursorWidth);
}

std::string mapText(int width, int height, const std::vector<int>& cells) {
  const std::vector<int> size{width, height};
  return formats::textValues(size, 2) + formats::textValues(cells, width);
}

}  // namespace datatest
