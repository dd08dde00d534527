// The replay binary as a child process (its exit status, standard error and peak memory) and file
// snapshots.
#include "tests/robust/replay_run.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "kit/data_hash.h"

namespace robust {

namespace fs = std::filesystem;

// The result is looked for in out once the child has ended, so each run needs a folder of its own:
// a result.json left by an earlier run would be read as this one's.
ReplayRun runReplay(const fs::path& data, const fs::path& script, const fs::path& out) {
  fs::create_directories(out);
  const testworld::ChildRun child = testworld::runChild(
      {QUILLMERE_REPLAY, "--data", data.string(), "--script", script.string(), "--out", out.string()}, out);
  ReplayRun run{child.status == -2 ? -1 : child.status, child.errors, nullptr, child.peakRssKb};
  // Without the file, result stays null, which the tests check before they read its fields.
  if (fs::exists(out / "result.json")) run.result = nlohmann::json::parse(readFile(out / "result.json"));
  return run;
}

FileSum sumOf(const std::string& bytes) { return {bytes.size(), kit::fnv1a(bytes)}; }

// Keys are relative to dir, so a copy and its source compare equal; empty directories leave no
// entry.
Snapshot snapshot(const fs::path& dir) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = readFile(entry.path());
    files[fs::relative(entry.path(), dir).string()] = sumOf(bytes);
  }
  return files;
}

// Binary mode keeps "\r\n" intact for the edits and hashes.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed open is caught here too, since it leaves the stream in a failed state.
  if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace robust
