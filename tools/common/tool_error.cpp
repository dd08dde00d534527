// Refusing input, and reading the files the tools take in.
#include "tools/common/tool_error.h"

#include <algorithm>

#include "kit/kit.h"

namespace quillmere {

// Gives the tools their input, from disk or from a mounted memory folder, and turns a failed read
// into a ToolError. The existence test and the listing ask kit::memoryFolderOf first and go to the
// disk only when it finds no such folder.
void refuse(const std::filesystem::path& file, const std::string& why) {
  throw ToolError(file.string() + ": " + why);
}

std::string readInputFile(const std::filesystem::path& file) {
  const kit::FileRead read = kit::readRegularFile(file, kit::DataFileLimit);
  if (!read.bytes) refuse(file, "cannot be opened: " + read.problem);
  return std::string(read.bytes->begin(), read.bytes->end());
}

bool inputExists(const std::filesystem::path& file) {
  std::string inMemory;
  if (const auto folder = kit::memoryFolderOf(file, inMemory)) return folder->contains(inMemory);
  std::error_code error;
  return std::filesystem::exists(file, error);
}

std::vector<std::filesystem::path> inputFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::string inMemory;
  if (const auto memory = kit::memoryFolderOf(folder, inMemory)) {
    // The slash keeps out siblings with a longer name: the prefix "maps/" does not match
    // "maps2/a".
    const std::string prefix = inMemory.empty() ? "" : inMemory + "/";
    for (auto it = memory->lower_bound(prefix); it != memory->end() && it->first.starts_with(prefix); ++it) {
      // A further slash in the rest means the file lies in a subfolder, so it is passed over.
      const std::string_view rest = std::string_view(it->first).substr(prefix.size());
      if (rest.find('/') == std::string_view::npos) files.push_back(folder / std::string(rest));
    }
    return files;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  // Directory iteration has no set order; sorting gives the same list on every run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quillmere
