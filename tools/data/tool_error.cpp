// Refusing input, and reading the small text files the tools take in.
#include "tools/data/tool_error.h"

#include <fstream>
#include <iterator>

namespace quillmere {

void refuse(const std::filesystem::path& file, const std::string& why) {
  throw ToolError(file.string() + ": " + why);
}

std::string readSmallText(const std::filesystem::path& file, std::uintmax_t limit, const std::string& tooLarge) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) refuse(file, "cannot be opened");
  if (size > limit) refuse(file, tooLarge);
  std::ifstream in(file, std::ios::binary);
  if (!in) refuse(file, "cannot be opened");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quillmere
