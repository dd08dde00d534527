// The replay binary as a child process (its exit status, standard error and peak memory), temporary
// directories and file snapshots.
#include "tests/robust/replay_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace robust {

namespace fs = std::filesystem;

namespace {

// FNV-1a: enough to tell any change of a file's bytes in a test.
std::uint64_t hashBytes(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Runs argv with standard output and error sent to files; waits for it and takes its resource use.
ReplayRun spawnAndWait(std::vector<std::string> args, const fs::path& stdoutFile, const fs::path& stderrFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);

  int wstatus = 0;
  rusage usage{};
  if (wait4(pid, &wstatus, 0, &usage) != pid) throw std::runtime_error("lost the child " + args[0]);
  ReplayRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.peakRssKb = usage.ru_maxrss;
  return run;
}

}  // namespace

ReplayRun runReplay(const fs::path& data, const fs::path& script, const fs::path& out) {
  fs::create_directories(out);
  ReplayRun run = spawnAndWait({QUILLMERE_REPLAY, "--data", data.string(), "--script", script.string(),
                                "--out", out.string()},
                               out / "stdout.txt", out / "stderr.txt");
  run.errors = readFile(out / "stderr.txt");
  if (fs::exists(out / "result.json")) run.result = nlohmann::json::parse(readFile(out / "result.json"));
  return run;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quillmere-robust-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

FileSum sumOf(const std::string& bytes) { return {bytes.size(), hashBytes(bytes)}; }

Snapshot snapshot(const fs::path& dir) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = readFile(entry.path());
    files[fs::relative(entry.path(), dir).string()] = sumOf(bytes);
  }
  return files;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace robust
