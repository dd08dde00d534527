// Folders held in memory, mounted at paths that the reads of data files look up first, and the word
// that the data under the data root was replaced.
#include <atomic>
#include <mutex>

#include "kit/kit.h"

namespace kit {

namespace {

struct Mount {
  std::filesystem::path at;
  std::shared_ptr<const MemoryFolder> files;
};

// Mounted before a run and looked up from the run, perhaps while a watcher mounts the next version.
std::mutex mountsLock;
std::vector<Mount> mounts;
std::atomic<bool> dataChanged{false};

std::filesystem::path normal(const std::filesystem::path& path) { return path.lexically_normal(); }

}  // namespace

void mountMemoryFolder(const std::filesystem::path& at, std::shared_ptr<const MemoryFolder> files) {
  const std::lock_guard lock(mountsLock);
  std::erase_if(mounts, [&](const Mount& m) { return m.at == normal(at); });
  mounts.push_back({normal(at), std::move(files)});
}

void unmountMemoryFolder(const std::filesystem::path& at) {
  const std::lock_guard lock(mountsLock);
  std::erase_if(mounts, [&](const Mount& m) { return m.at == normal(at); });
}

std::shared_ptr<const MemoryFolder> memoryFolderOf(const std::filesystem::path& path, std::string& relative) {
  const std::filesystem::path wanted = normal(path);
  const std::lock_guard lock(mountsLock);
  for (const Mount& m : mounts) {
    const std::filesystem::path inside = wanted.lexically_relative(m.at);
    if (inside.empty() || *inside.begin() == "..") continue;
    relative = inside == "." ? "" : inside.generic_string();
    return m.files;
  }
  return nullptr;
}

bool takeDataChange() { return dataChanged.exchange(false); }

void announceDataChange() { dataChanged = true; }

}  // namespace kit
