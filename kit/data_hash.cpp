// The data set's fingerprint: 64-bit FNV-1a over the folder's files in path order.
#include "kit/data_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "kit/kit.h"

namespace kit {

namespace {

constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

class Fnv {
public:
  void add(std::string_view text) {
    hash_ = fnv1a(text, hash_);
    hash_ = fnv1a(std::string_view("\0", 1), hash_);  // so that "ab" + "c" and "a" + "bc" differ
  }
  void add(const std::vector<std::uint8_t>& bytes) {
    add(std::to_string(bytes.size()));
    hash_ = fnv1a(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hash_);
  }
  std::uint64_t value() const { return hash_; }

private:
  std::uint64_t hash_ = Fnv1aBasis;
};

bool hidden(const std::filesystem::path& relative) {
  return std::any_of(relative.begin(), relative.end(),
                     [](const std::filesystem::path& part) { return part.string().starts_with('.'); });
}

// A world held in memory (an archive or an export converted) is hashed by its files, as a folder is.
std::vector<std::string> filesInMemoryUnder(const MemoryFolder& folder, const std::string& inside) {
  const std::string prefix = inside.empty() ? "" : inside + "/";
  std::vector<std::string> files;
  for (const auto& [name, bytes] : folder) {
    if (!name.starts_with(prefix)) continue;
    const std::string relative = name.substr(prefix.size());
    if (!hidden(relative)) files.push_back(relative);
  }
  return files;
}

std::vector<std::string> filesUnder(const std::filesystem::path& root) {
  std::string inside;
  if (const auto folder = memoryFolderOf(root, inside)) return filesInMemoryUnder(*folder, inside);
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path relative = it->path().lexically_relative(root);
    if (hidden(relative)) {
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory(error)) files.push_back(relative.generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) hash = (hash ^ std::uint8_t(c)) * FnvPrime;
  return hash;
}

std::string dataSetHash(const std::filesystem::path& root) {
  Fnv fnv;
  for (const std::string& file : filesUnder(root)) {
    fnv.add(file);
    const FileRead read = readRegularFile(root / file, DataFileLimit);
    if (read.bytes) {
      fnv.add(*read.bytes);
    } else {
      fnv.add(read.problem);
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "fnv1a64-%016llx", static_cast<unsigned long long>(fnv.value()));
  return text;
}

}  // namespace kit
