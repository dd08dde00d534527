// A data set's fingerprint, written into a recorded script so that a replay on other data can say so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// 64-bit FNV-1a over bytes, from the offset basis or on from an earlier value: the fingerprint's hash,
// and the tests' sum of a file's bytes.
inline constexpr std::uint64_t Fnv1aBasis = 0xcbf29ce484222325ull;
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = Fnv1aBasis);

// "fnv1a64-" and 16 hex digits over the named files of the folder (paths relative to it): each file's
// path, its length and its bytes, in the order of the paths. A file that cannot be read (a missing one
// too) counts by its path and the cause.
std::string dataSetHash(const std::filesystem::path& root, std::vector<std::string> files);

}  // namespace kit
