// A data set's fingerprint, written into a recorded script so that a replay on other data can say so.
#pragma once

#include <filesystem>
#include <string>

namespace kit {

// "fnv1a64-" and 16 hex digits over every file of the folder and its subfolders, hidden ones (a name
// starting with '.') left out: each file's path relative to the folder, its length and its bytes, in
// the order of the paths. A file that cannot be read counts by its path and the cause.
std::string dataSetHash(const std::filesystem::path& root);

}  // namespace kit
