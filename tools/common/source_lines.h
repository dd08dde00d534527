// The data maker's readable sources read line by line, and their mistakes reported as "file:line: why".
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace quillmere {

// Throws std::runtime_error "<file>:<line>: <why>".
[[noreturn]] void sourceError(const std::filesystem::path& file, int line, const std::string& why);

class SourceLines {
public:
  // Throws std::runtime_error "cannot read <file>" when the file cannot be opened.
  explicit SourceLines(const std::filesystem::path& file);

  // The next line, the carriage return of a CRLF line end removed; false at the end of the file.
  bool next(std::string& line);
  // The number of the line next() gave last, counting from 1; 0 before the first.
  int lineNumber() const { return lineNumber_; }
  const std::filesystem::path& file() const { return file_; }
  // A mistake on the line next() gave last.
  [[noreturn]] void fail(const std::string& why) const { sourceError(file_, lineNumber_, why); }

private:
  std::filesystem::path file_;
  std::ifstream in_;
  int lineNumber_ = 0;
};

}  // namespace quillmere
