// Data files: the game's backslash names mapped under the data root, read whole. Only regular files within
// the size limit are read, so a device or a FIFO named as a data file ends as a clear error, never a hang.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "kit/kit_state.h"

namespace kit {

namespace {

// Counts every opening of a data file under the name the game gave it.
void countRead(std::string_view name) { ++state().stats.fileReads[std::string(name)]; }

std::string causeOf(int error) {
  switch (error) {
    case ENOENT:
      return "missing";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ELOOP:
      return "a link that leads round in a circle";
    default: {
      std::string text = std::strerror(error);
      if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

// A name that is a link to nothing reads as missing to open(); say what it is.
FileRead openFailure(const std::filesystem::path& path, int error) {
  struct stat link {};
  if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    return {{}, "a dangling link"};
  return {{}, causeOf(error), error == ENOENT};
}

class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

[[noreturn]] void cannotOpen(std::string_view name, const std::string& cause) {
  throw RunError(std::string(name) + ": cannot be opened: " + cause);
}

std::string cannotCreate(int error) { return "missing and cannot be created (" + causeOf(error) + ")"; }

}  // namespace

// A read under a mounted memory folder: a file of it, one of its folders, or nothing.
FileRead readMemoryFile(const MemoryFolder& folder, const std::string& name, std::uintmax_t limit) {
  if (const auto found = folder.find(name); found != folder.end()) {
    if (found->second.size() > limit)
      return {{}, "larger than " + std::to_string(limit >> 20) + " MiB, far beyond any file it could be"};
    return {found->second, ""};
  }
  const auto below = folder.lower_bound(name + "/");
  if (name.empty() || (below != folder.end() && below->first.starts_with(name + "/")))
    return {{}, "a folder, not a file"};
  return {{}, causeOf(ENOENT), true};
}

FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t limit) {
  std::string inMemory;
  if (const auto folder = memoryFolderOf(path, inMemory)) return readMemoryFile(*folder, inMemory, limit);
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return openFailure(path, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return {{}, causeOf(errno)};
  if (S_ISDIR(info.st_mode)) return {{}, "a folder, not a file"};
  if (!S_ISREG(info.st_mode)) return {{}, "not a regular file (a device, a FIFO or a socket)"};
  if (std::uintmax_t(info.st_size) > limit) {
    return {{}, "larger than " + std::to_string(limit >> 20) + " MiB, far beyond any file it could be"};
  }
  std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {{}, causeOf(errno)};
    if (got == 0) break;  // the file shrank while it was read: what is there is the file
    done += std::size_t(got);
  }
  bytes.resize(done);
  return {std::move(bytes), ""};
}

void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one found closed, as every lower one is open by now.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

void setDataRoot(std::filesystem::path root) { state().dataRoot = std::move(root); }

void setCreatedRoot(std::filesystem::path root) { state().createdRoot = std::move(root); }

void setCreatesFiles(bool creates) { state().createsFiles = creates; }

std::string hostRelative(std::string_view name) {
  std::string relative(name);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

std::filesystem::path hostPath(std::string_view name) { return state().dataRoot / hostRelative(name); }

std::vector<std::uint8_t> readDataFile(std::string_view name) {
  FileRead file = openDataFile(name);
  if (!file.bytes) cannotOpen(name, file.problem);
  return std::move(*file.bytes);
}

FileRead openDataFile(std::string_view name) {
  countRead(name);
  return probeDataFile(name);
}

FileRead openOrCreateDataFile(std::string_view name) {
  countRead(name);
  const std::filesystem::path path = hostPath(name);
  FileRead file = readRegularFile(path, DataFileLimit);
  if (file.bytes || !file.missing) return file;
  const FileRead created{std::vector<std::uint8_t>{}, "", true};
  std::string inMemory;
  const bool inMemoryFolder = memoryFolderOf(path, inMemory) != nullptr;
  if (!state().createsFiles) {
    // What the game would meet: the folder decides whether the file could be made.
    if (inMemoryFolder) return created;
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return created;
    return {{}, cannotCreate(errno), true};
  }
  if (state().createdRoot.empty() && inMemoryFolder) return created;  // never written: reads as made empty
  // A missing file is created empty; with a folder for created files, there instead of the data root.
  const std::filesystem::path& createdRoot = state().createdRoot;
  const std::filesystem::path target = createdRoot.empty() ? path : createdRoot / path.filename();
  if (!createdRoot.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(createdRoot, ignored);
  }
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    if (!createdRoot.empty()) state().stats.createdFiles.push_back(target.filename().string());
    return created;
  }
  if (errno != EEXIST) return {{}, cannotCreate(errno), true};
  // Made meanwhile, or by an earlier run in the folder for created files: an existing file is only read.
  file = readRegularFile(target, DataFileLimit);
  if (file.bytes) file.missing = true;
  return file;
}

FileRead probeDataFile(std::string_view name) { return readRegularFile(hostPath(name), DataFileLimit); }

}  // namespace kit
