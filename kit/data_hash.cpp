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

// Folds each named file's path and contents into one running 64-bit hash and returns it as
// printable text. The order of the folds is part of the result, so changing it changes every
// fingerprint.
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

class Fnv {
public:
  void add(std::string_view text) {
    hash_ = fnv1a(text, hash_);
    hash_ = fnv1a(std::string_view("\0", 1), hash_);  // so that "ab" + "c" and "a" + "bc" differ
  }
  void add(const std::vector<std::uint8_t>& bytes) {
    // The length goes in first, marking where the contents end without a terminator after them.
    add(std::to_string(bytes.size()));
    hash_ = fnv1a(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hash_);
  }
  std::uint64_t value() const { return hash_; }

private:
  std::uint64_t hash_ = Fnv1aBasis;
};

}  // namespace

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  // The cast stops a negative char from sign-extending into the upper bits; the product wraps
  // modulo 2^64.
  for (const char c : bytes) hash = (hash ^ std::uint8_t(c)) * FnvPrime;
  return hash;
}

std::string dataSetHash(const std::filesystem::path& root, std::vector<std::string> files) {
  // Sorts the function's own copy, so the caller's listing order has no effect.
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
