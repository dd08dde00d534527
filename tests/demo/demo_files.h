// Reading the generated demo files in the tests, strictly: exact value lists, whole files, temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace demo_test {

inline const std::filesystem::path DataDir = QUILLMERE_DEMO_DATA;
inline const std::filesystem::path AssetsDir = QUILLMERE_ASSETS;

inline std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values of a text data file as the maker writes them: decimal numbers separated by commas, every
// line ended by carriage return and line feed. Any other shape fails the calling test.
inline std::vector<int> valuesOf(const std::filesystem::path& file) {
  const auto bytes = bytesOf(file);
  std::vector<int> values;
  std::string number;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char c = char(bytes[at]);
    if (c == '-' || (c >= '0' && c <= '9')) {
      number += c;
      continue;
    }
    const bool lineEnd = c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
    if ((c != ',' && !lineEnd) || number.empty()) {
      ADD_FAILURE() << file << ": unexpected byte " << int(bytes[at]) << " at " << at;
      return {};
    }
    values.push_back(std::stoi(number));
    number.clear();
    at += lineEnd ? 1 : 0;
  }
  if (!number.empty()) ADD_FAILURE() << file << ": the last line has no CRLF";
  return values;
}

using testworld::TempDir;

}  // namespace demo_test
