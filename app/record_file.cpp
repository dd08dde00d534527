// The recorded session's file over plain descriptors: O_EXCL makes "does not exist yet" and "is mine
// now" one step, a rename puts a replacement in place whole, an flock keeps a second game out, and an
// unbuffered write a line leaves nothing waiting in a buffer when the process dies.
#include "app/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// Never through a symbolic link, never waiting on a FIFO with no reader, never the controlling terminal.
constexpr int SafeOpen = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

[[noreturn]] void refuse(const fs::path& path, const std::string& why, bool usage = false) {
  throw RecordFileError(path.string() + ": " + why, usage);
}

[[noreturn]] void refuseFor(const fs::path& path, int cause) {
  if (cause == EEXIST) refuse(path, "exists (--force replaces it)", true);
  if (cause == ELOOP) refuse(path, "a symbolic link, which is not followed");
  refuse(path, std::strerror(cause));
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

fs::path resolved(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return {};
  const fs::path real = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : real;
}

// Recording over a file the game is about to read would change the session being recorded.
void refuseDataFiles(const fs::path& path, const std::vector<fs::path>& keepOff) {
  const fs::path target = resolved(path);
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  for (const fs::path& file : keepOff) {
    struct stat dataInfo {};
    const bool sameName = !target.empty() && target == resolved(file);
    if (sameName || (exists && ::stat(file.c_str(), &dataInfo) == 0 && sameFile(info, dataInfo))) {
      refuse(path, "a file of the data set being played (record to a file outside it)", true);
    }
  }
}

// Regular files only; whoever holds the lock is recording into the file.
void checkRegularAndLock(int fd, const fs::path& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    refuse(path, folder ? std::strerror(EISDIR) : "not a regular file");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int cause = errno;
    ::close(fd);
    refuse(path, cause == EWOULDBLOCK ? "another game is recording to it" : std::strerror(cause));
  }
}

}  // namespace

RecordFile::RecordFile(const fs::path& path, bool replace, const std::vector<fs::path>& keepOff)
    : path_(path) {
  refuseDataFiles(path, keepOff);
  if (!replace) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | SafeOpen, 0644);
    if (fd_ < 0) refuseFor(path, errno);
    checkRegularAndLock(fd_, path);
    return;
  }
  oldFd_ = ::open(path.c_str(), O_RDONLY | SafeOpen);
  if (oldFd_ < 0 && errno != ENOENT) refuseFor(path, errno);
  if (oldFd_ >= 0) checkRegularAndLock(oldFd_, path);
  std::string hidden = ".";
  hidden += path.filename().string();
  temporary_ = path.parent_path() / (hidden + ".recording");
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | SafeOpen, 0644);
  if (fd_ < 0) {
    const int cause = errno;
    if (oldFd_ >= 0) ::close(oldFd_);
    refuse(temporary_, std::strerror(cause));
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && info.st_nlink > 1) {
    ::close(fd_);
    if (oldFd_ >= 0) ::close(oldFd_);
    refuse(temporary_, "has another name (a hard link), which is not written through");
  }
  try {
    checkRegularAndLock(fd_, temporary_);
  } catch (const RecordFileError&) {
    if (oldFd_ >= 0) ::close(oldFd_);
    throw;
  }
  // Left by a game that was killed before its session began.
  if (::ftruncate(fd_, 0) != 0) fail(std::strerror(errno));
}

RecordFile::~RecordFile() {
  if (pending()) {
    // Nothing was there to keep: the lines are the recording, as a new file's would be.
    if (oldFd_ < 0 && ::link(temporary_.c_str(), path_.c_str()) != 0) {
      // A file that appeared there meanwhile is someone else's: it stays, and these lines go.
    }
    ::unlink(temporary_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
  if (oldFd_ >= 0) ::close(oldFd_);
}

void RecordFile::begin() {
  if (!pending()) return;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    fail(std::string("cannot take the old file's place: ") + std::strerror(errno));
    return;
  }
  temporary_.clear();
  if (oldFd_ >= 0) ::close(oldFd_);
  oldFd_ = -1;
}

void RecordFile::fail(const std::string& cause) {
  if (failure_.empty()) failure_ = path_.string() + ": " + cause;
}

void RecordFile::writeLine(std::string_view line) {
  if (!failure_.empty()) return;
  std::string text(line);
  text.push_back('\n');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      fail(wrote < 0 ? std::strerror(errno) : "nothing could be written");
      // A torn line would make the whole recording unreadable; the lines before it still replay.
      if (done > 0 && ::ftruncate(fd_, size_) != 0) failure_ += " (and its last line is torn)";
      return;
    }
    done += std::size_t(wrote);
  }
  size_ += std::int64_t(text.size());
}

}  // namespace quillmere
