// A data set's fingerprint, written into a recorded script so that a replay on other data can say so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kit {

// 64-bit FNV-1a over bytes, from the offset basis or on from an earlier value: the fingerprint's hash,
// and the tests' sum of a file's bytes.
inline constexpr std::uint64_t Fnv1aBasis = 0xcbf29ce484222325ull;
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = Fnv1aBasis);

// "fnv1a64-" and 16 hex digits over every file of the folder and its subfolders, hidden ones (a name
// starting with '.') left out: each file's path relative to the folder, its length and its bytes, in
// the order of the paths. A file that cannot be read counts by its path and the cause.
std::string dataSetHash(const std::filesystem::path& root);

}  // namespace kit
