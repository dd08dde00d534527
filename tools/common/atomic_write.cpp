// Files written aside and renamed into place, one at a time or as a batch.
#include "tools/common/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace quillmere::formats {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotWrite(const fs::path& file, const std::string& cause) {
  throw std::runtime_error(file.string() + ": cannot be written: " + cause);
}
[[noreturn]] void cannotWrite(const fs::path& file, int error) { cannotWrite(file, std::strerror(error)); }

// A replaced file keeps its permissions; a new one gets what the umask allows, as a plain open would.
mode_t modeFor(const fs::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the bytes to a new file beside target, flushed to the disk; returns its name.
fs::path writeAside(const fs::path& target, std::span<const std::uint8_t> bytes, Flush flush) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string name = (folder / hidden).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) cannotWrite(target, errno);
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(name.c_str());
    cannotWrite(target, error);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) fail(errno);
    done += std::size_t(wrote);
  }
  if (::fchmod(fd, modeFor(target)) != 0 || (flush == Flush::ToDisk && ::fsync(fd) != 0)) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(name.c_str());
    cannotWrite(target, error);
  }
  return name;
}

}  // namespace

// Renaming over a device, a FIFO, a socket or a link would put a plain file in its place (as root, over
// the system's own devices), and a folder in the way would fail only at its rename, after other files of
// a batch had landed.
void checkTarget(const fs::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    cannotWrite(target, errno);
  }
  if (S_ISREG(info.st_mode)) return;
  if (S_ISDIR(info.st_mode)) cannotWrite(target, EISDIR);
  cannotWrite(target, S_ISLNK(info.st_mode) ? "a symbolic link, not a regular file" : "not a regular file");
}

FileBatch::~FileBatch() {
  for (const Pending& file : pending_) ::unlink(file.temporary.c_str());
}

void FileBatch::add(const fs::path& file, std::span<const std::uint8_t> bytes, Flush flush) {
  checkTarget(file);
  pending_.push_back({writeAside(file, bytes, flush), file});
}

void FileBatch::commit() {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (std::rename(pending_[i].temporary.c_str(), pending_[i].target.c_str()) != 0) {
      const int error = errno;
      pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(i));
      cannotWrite(pending_.front().target, error);
    }
  }
  pending_.clear();
}

void writeFile(const fs::path& file, std::span<const std::uint8_t> bytes, Flush flush) {
  FileBatch batch;
  batch.add(file, bytes, flush);
  batch.commit();
}

void writeFile(const fs::path& file, const std::string& text) {
  writeFile(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> encodeInMemory(const std::function<bool(std::FILE*)>& encode) {
  char* encoded = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&encoded, &size);
  if (stream == nullptr) return std::nullopt;
  const bool written = encode(stream);
  const bool closed = std::fclose(stream) == 0;
  const std::unique_ptr<char, decltype(&std::free)> owned(encoded, std::free);
  if (!written || !closed) return std::nullopt;
  return std::vector<std::uint8_t>(encoded, encoded + size);
}

void writeEncoded(const fs::path& file, const std::function<bool(std::FILE*)>& encode, Flush flush) {
  const std::optional<std::vector<std::uint8_t>> bytes = encodeInMemory(encode);
  if (!bytes) throw std::runtime_error(file.string() + ": cannot be written: it could not be encoded");
  writeFile(file, *bytes, flush);
}

}  // namespace quillmere::formats
