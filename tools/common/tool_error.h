// The one failure of the data tools: input they refuse or output they cannot write, with a message that
// names the file and the place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace quillmere {

// Deeper nesting than any Tiled file has (JSON values, XML elements) is refused while reading, so that no
// document can exhaust the stack of a recursive walk later.
inline constexpr int NestingLimit = 64;

class ToolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "<file>: <why>" as a ToolError.
[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why);

// A short, printable quotation of bad input (kit's, shared with the game's script reader).
using kit::excerpt;

// A whole input file: a regular file within the data file limit, else a ToolError with the cause.
std::string readInputFile(const std::filesystem::path& file);
// Whether `file` is there to be read, on disk or in a mounted memory folder.
bool inputExists(const std::filesystem::path& file);
// The files directly inside `folder` (on disk or in a mounted memory folder), in name order.
std::vector<std::filesystem::path> inputFilesIn(const std::filesystem::path& folder);

}  // namespace quillmere
