// The recorded session's file over plain descriptors: O_EXCL makes "does not exist yet" and "is mine
// now" one step, and an unbuffered write a line leaves nothing waiting in a buffer when the process dies.
#include "app/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmere {

RecordFile::RecordFile(const std::filesystem::path& path, bool replace) : path_(path) {
  // Never through a link, and never waiting on a FIFO with no reader.
  const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | (replace ? O_TRUNC : O_EXCL);
  fd_ = ::open(path.c_str(), mode, 0644);
  if (fd_ < 0) {
    const int cause = errno;
    const std::string why = cause == EEXIST ? "exists (--force replaces it)"
                            : cause == ELOOP ? "a symbolic link, which is not followed"
                                             : std::strerror(cause);
    throw RecordFileError(path.string() + ": " + why, cause == EEXIST);
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw RecordFileError(path.string() + ": not a regular file", false);
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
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
      failure_ = path_.string() + ": " + (wrote < 0 ? std::strerror(errno) : "nothing could be written");
      return;
    }
    done += std::size_t(wrote);
  }
}

}  // namespace quillmere
