// Writing files so that a failure part way (a full disk, a size limit) never leaves a damaged file where a
// good one was: every file is written beside its target under a temporary name, flushed, then renamed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere::formats {

// Whether a file written aside is flushed to the disk before it is renamed into place. Skipping it still
// never shows a half-written file; it only risks the newest files after a power cut. The replay's film
// skips it: a flush for every one of thousands of pictures made a short film three times as slow.
enum class Flush { ToDisk, Skip };

// A whole file, written aside and renamed into place. Failure throws std::runtime_error
// "<file>: cannot be written: <cause>".
void writeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
               Flush flush = Flush::ToDisk);
void writeFile(const std::filesystem::path& file, const std::string& text);

// What encode writes to a stream (it returns false when it fails), gathered in memory; nothing when it
// failed.
std::optional<std::vector<std::uint8_t>> encodeInMemory(const std::function<bool(std::FILE*)>& encode);

// What encode writes to a stream (it returns false when it fails), gathered in memory and then written as
// writeFile does, so an encoder that stops part way leaves no half file. Failure throws as writeFile does.
void writeEncoded(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& encode,
                  Flush flush = Flush::ToDisk);

// A file lands only where nothing is or over a regular file; anything else in its place (a folder, a
// device, a FIFO, a socket, a symbolic link) is refused before anything is written. checkTarget is that
// rule alone, for a file written in place: it throws as writeFile does.
void checkTarget(const std::filesystem::path& file);

// Files that land together. add() writes each one aside at once; commit() renames them all into place.
// A batch that is never committed removes what it wrote aside and leaves every target as it was.
// Failure throws std::runtime_error "<file>: cannot be written: <cause>".
class FileBatch {
public:
  FileBatch() = default;
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  void add(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
           Flush flush = Flush::ToDisk);
  void commit();

private:
  struct Pending {
    std::filesystem::path temporary, target;
  };
  std::vector<Pending> pending_;
};

}  // namespace quillmere::formats
