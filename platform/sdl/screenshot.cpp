// The F12 picture: where it goes (the desktop's own pictures folder), a fresh numbered name claimed
// atomically, and the display's PNG bytes written into it.
#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "kit/display_png.h"

namespace kit {

namespace {

constexpr int MaxPictureNumber = 99999;
constexpr std::string_view PicturesKey = "XDG_PICTURES_DIR=";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::filesystem::path homeFolder() {
  std::string home = environment("HOME");
  if (home.empty()) {
    if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
  }
  return home.empty() ? std::filesystem::path(".") : std::filesystem::path(home);
}

bool isFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

// The value of XDG_PICTURES_DIR: a quoted absolute path or one starting with $HOME; empty when absent.
std::filesystem::path xdgPicturesFolder(const std::filesystem::path& home) {
  std::string configHome = environment("XDG_CONFIG_HOME");
  const std::filesystem::path config =
      configHome.empty() ? home / ".config" : std::filesystem::path(configHome);
  std::ifstream file(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    if (!line.starts_with(PicturesKey)) continue;
    std::string value = line.substr(PicturesKey.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME")) return home.string() + value.substr(5);
    if (value.starts_with("/")) return value;
    return {};
  }
  return {};
}

std::string pictureName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "quillmere-%04d.png", number);
  return name;
}

// Claims the first free number with an exclusive create, so no earlier picture is ever replaced.
int createNumbered(const std::filesystem::path& folder, std::filesystem::path& path) {
  for (int number = 1; number <= MaxPictureNumber; ++number) {
    path = folder / pictureName(number);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
  }
  throw std::runtime_error(folder.string() + ": every picture number is taken");
}

// Empty on success, else what went wrong. The descriptor is closed either way.
std::string writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::string reason;
  for (std::size_t done = 0; done < bytes.size() && reason.empty();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
    } else if (n == 0) {
      reason = "no byte could be written";
    } else if (errno != EINTR) {
      reason = std::strerror(errno);
    }
  }
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

}  // namespace

std::filesystem::path picturesFolder() {
  const std::filesystem::path home = homeFolder();
  const std::filesystem::path xdg = xdgPicturesFolder(home);
  if (!xdg.empty() && isFolder(xdg)) return xdg;
  if (isFolder(home / "Pictures")) return home / "Pictures";
  return home;
}

std::filesystem::path savePicture(const std::filesystem::path& folder,
                                  std::span<const std::uint32_t, PageBytes> picture) {
  const std::vector<std::uint8_t> png = displayPng(picture);
  std::filesystem::path path;
  const int fd = createNumbered(folder, path);
  const std::string failure = writeAll(fd, png);
  if (failure.empty()) return path;
  unlink(path.c_str());
  throw std::runtime_error(path.string() + ": " + failure);
}

}  // namespace kit
