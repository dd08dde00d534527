// The data set's fingerprint: 64-bit FNV-1a over the named files in path order.
#include "kit/data_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace kit {

namespace {

constexpr std::uint64_t FnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

class Fnv {
public:
  void add(std::string_view text) {
    for (const char c : text) byte(std::uint8_t(c));
    byte(0);  // so that "ab" + "c" and "a" + "bc" differ
  }
  void add(const std::vector<std::uint8_t>& bytes) {
    add(std::to_string(bytes.size()));
    for (const std::uint8_t b : bytes) byte(b);
  }
  std::uint64_t value() const { return hash_; }

private:
  void byte(std::uint8_t b) { hash_ = (hash_ ^ b) * FnvPrime; }
  std::uint64_t hash_ = FnvOffset;
};

}  // namespace

std::string dataSetHash(const std::filesystem::path& root, std::vector<std::string> files) {
  std::sort(files.begin(), files.end());
  Fnv fnv;
  for (const std::string& file : files) {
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
