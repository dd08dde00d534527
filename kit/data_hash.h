// A data set's fingerprint, written into a recorded script so that a replay on other data can say so.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kit {

// "fnv1a64-" and 16 hex digits over the named files of the folder (paths relative to it): each file's
// path, its length and its bytes, in the order of the paths. A file that cannot be read (a missing one
// too) counts by its path and the cause.
std::string dataSetHash(const std::filesystem::path& root, std::vector<std::string> files);

}  // namespace kit
