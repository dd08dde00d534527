// The one failure of the data tools: input they refuse or output they cannot write, with a message that
// names the file and the place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillmere {

class ToolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "<file>: <why>" as a ToolError.
[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why);

// A whole text file that must not be larger than limit bytes (tooLarge says why not).
std::string readSmallText(const std::filesystem::path& file, std::uintmax_t limit, const std::string& tooLarge);

}  // namespace quillmere
