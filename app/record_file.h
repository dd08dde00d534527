// The file a recorded session goes to: made new, or, when asked, put in the old file's place once the
// session has begun; held locked against a second game; each line written to it at once, so whatever
// ends the game leaves a whole script up to that moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The file cannot be opened for recording; what() names it and the cause.
class RecordFileError : public std::runtime_error {
public:
  RecordFileError(const std::string& message, bool usage) : std::runtime_error(message), usage_(usage) {}
  // It was refused for what the command line asked (an existing file without --force, a data file),
  // not for what the system said.
  bool usage() const { return usage_; }

private:
  bool usage_;
};

class RecordFile {
public:
  // A new file is created at once. With replace, an existing regular file stays as it is until begin():
  // the lines go to a temporary file beside it meanwhile. None of `keepOff` (the data set's files) is
  // ever taken, under any name or link.
  RecordFile(const std::filesystem::path& path, bool replace,
             const std::vector<std::filesystem::path>& keepOff = {});
  // A session that never began leaves the old file as it was and its own lines nowhere.
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The session has begun: the lines so far take the old file's place (its other links keep the old
  // contents). A failure to do so is in failure().
  void begin();
  // Lines are written to a temporary file that begin() has not yet put in place.
  bool pending() const { return !temporary_.empty(); }
  // The session has not begun and an old file is there: it is left as it was.
  bool keepsOldFile() const { return pending() && oldFd_ >= 0; }

  // Writes the line and its line break with one write. After a failed write the file is cut back to its
  // last whole line and nothing more is written; the cause is in failure().
  void writeLine(std::string_view line);
  const std::string& failure() const { return failure_; }

private:
  void fail(const std::string& cause);

  std::filesystem::path path_;
  std::filesystem::path temporary_;  // empty once in place, or when made new
  int fd_ = -1;
  int oldFd_ = -1;         // the old file, locked until it is replaced
  std::int64_t size_ = 0;  // bytes of whole lines written
  std::string failure_;
};

}  // namespace quillmere
