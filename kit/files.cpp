// Data files: the game's backslash names mapped under the data root, read whole.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "kit/kit_state.h"

namespace kit {

namespace {

// Counts every opening of a data file under the name the game gave it.
void countRead(std::string_view name) { ++state().stats.fileReads[std::string(name)]; }

std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<char, 16384> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

[[noreturn]] void cannotOpen(std::string_view name) {
  throw RunError(std::string(name) + ": cannot be opened");
}

}  // namespace

void setDataRoot(std::filesystem::path root) { state().dataRoot = std::move(root); }

std::filesystem::path hostPath(std::string_view name) {
  std::string relative(name);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return state().dataRoot / relative;
}

std::vector<std::uint8_t> readDataFile(std::string_view name) {
  countRead(name);
  auto bytes = readWhole(hostPath(name));
  if (!bytes) cannotOpen(name);
  return std::move(*bytes);
}

std::vector<std::uint8_t> readOrCreateDataFile(std::string_view name) {
  countRead(name);
  const auto path = hostPath(name);
  // Only a file that does not exist is created; an existing one is only ever read.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  if (errno != EEXIST) cannotOpen(name);
  auto bytes = readWhole(path);
  if (!bytes) cannotOpen(name);
  return std::move(*bytes);
}

std::optional<std::vector<std::uint8_t>> tryReadDataFile(std::string_view name) {
  countRead(name);
  return readWhole(hostPath(name));
}

}  // namespace kit
