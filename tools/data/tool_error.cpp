// Refusing input, and reading the files the tools take in.
#include "tools/data/tool_error.h"

#include "kit/kit.h"

namespace quillmere {

void refuse(const std::filesystem::path& file, const std::string& why) {
  throw ToolError(file.string() + ": " + why);
}

std::string readInputFile(const std::filesystem::path& file) {
  const kit::FileRead read = kit::readRegularFile(file, kit::DataFileLimit);
  if (!read.bytes) refuse(file, "cannot be opened: " + read.problem);
  return std::string(read.bytes->begin(), read.bytes->end());
}

}  // namespace quillmere
