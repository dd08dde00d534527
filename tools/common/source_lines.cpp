// Reading a source file by lines, with the place of each for its messages.
#include "tools/common/source_lines.h"

#include <stdexcept>

namespace quillmere {

void sourceError(const std::filesystem::path& file, int line, const std::string& why) {
  throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + why);
}

SourceLines::SourceLines(const std::filesystem::path& file) : file_(file), in_(file) {
  if (!in_) throw std::runtime_error("cannot read " + file.string());
}

bool SourceLines::next(std::string& line) {
  if (!std::getline(in_, line)) return false;
  ++lineNumber_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace quillmere
