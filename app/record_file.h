// The file a recorded session goes to: made new (an existing file is replaced only when asked), each
// line written to it at once, so whatever ends the game leaves a whole script up to that moment.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmere {

// The file cannot be opened for recording; what() names it and the cause.
class RecordFileError : public std::runtime_error {
public:
  RecordFileError(const std::string& message, bool exists) : std::runtime_error(message), exists_(exists) {}
  // It was refused because it exists and replacing it was not asked for.
  bool exists() const { return exists_; }

private:
  bool exists_;
};

class RecordFile {
public:
  // Creates the file; with replace, an existing regular file is emptied instead.
  RecordFile(const std::filesystem::path& path, bool replace);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Writes the line and its line break with one write. After a failed write nothing more is written,
  // and the cause is in failure().
  void writeLine(std::string_view line);
  const std::string& failure() const { return failure_; }

private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::string failure_;
};

}  // namespace quillmere
