// Shared by the data tool tests: a temporary copy of the test world to break, files read and written
// whole, and the problem lines a check prints.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_world.h"
#include "tools/data/report.h"

using namespace quillmere;

namespace datatest {

namespace fs = std::filesystem;

using testworld::TempDir;

std::vector<std::uint8_t> readBytes(const fs::path& file);
std::vector<std::string> problemLines(const Report& report);
// Whether some line contains `part`.
bool mentions(const std::vector<std::string>& lines, const std::string& part);
std::string joined(const std::vector<std::string>& lines);

std::string replaceAll(std::string text, const std::string& from, const std::string& to);
void editFile(const fs::path& file, const std::function<std::string(std::string)>& edit);
// The values of a file of decimal numbers separated by commas and line ends.
std::vector<int> values(const fs::path& file);

// The map file of a width x height map in the data maker's layout: the size on a line, then a line a row.
std::string mapText(int width, int height, const std::vector<int>& cells);
// A cursor file in the data maker's layout: the hot spot on a line, then a line a pixel row.
std::string cursorText(const std::vector<int>& values);

}  // namespace datatest
