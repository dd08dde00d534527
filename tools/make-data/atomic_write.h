// Writing files so that a failure part way (a full disk, a size limit) never leaves a damaged file where a
// good one was: every file is written beside its target under a temporary name, flushed, then renamed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quillmere::formats {

// Files that land together. add() writes each one aside at once; commit() renames them all into place.
// A batch that is never committed removes what it wrote aside and leaves every target as it was.
// Failure throws std::runtime_error "<file>: cannot be written: <cause>".
class FileBatch {
public:
  FileBatch() = default;
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  void add(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
  void commit();

private:
  struct Pending {
    std::filesystem::path temporary, target;
  };
  std::vector<Pending> pending_;
};

}  // namespace quillmere::formats
