// Running the real quillmere-replay binary as a child process, and the data directory snapshots that
// show a run changed no file: what the robustness tests share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace robust {

// One finished replay: its exit status, its standard error, what it wrote, and its peak memory.
struct ReplayRun {
  int status = -1;        // the exit status, or -1 when it did not exit on its own (a signal)
  std::string errors;     // standard error, whole
  nlohmann::json result;  // result.json, or null when it was not written
  long peakRssKb = 0;     // the child's peak resident set
};

// quillmere-replay --data data --script script --out out, with its standard output and error kept in
// out (which is made first).
ReplayRun runReplay(const std::filesystem::path& data, const std::filesystem::path& script,
                    const std::filesystem::path& out);

// Any of the programs run as a child, as every test runs one.
using testworld::ChildLimits;
using testworld::ChildRun;
using testworld::runChild;
using testworld::TempDir;

// Every regular file under a directory, by path relative to it, with its size and a hash of its bytes.
struct FileSum {
  std::uintmax_t size;
  std::uint64_t hash;
  bool operator==(const FileSum&) const = default;
};
FileSum sumOf(const std::string& bytes);
using Snapshot = std::map<std::string, FileSum>;
Snapshot snapshot(const std::filesystem::path& dir);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace robust
