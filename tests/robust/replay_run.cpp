// The replay binary as a child process (its exit status, standard error and peak memory), temporary
// directories and file snapshots.
#include "tests/robust/replay_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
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

ToolRun runTool(const std::vector<std::string>& args, const fs::path& logs, ToolLimits limits) {
  fs::create_directories(logs);
  const fs::path stdoutFile = logs / "tool-stdout.txt", stderrFile = logs / "tool-stderr.txt";
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A write past the size limit fails with EFBIG instead of ending the child; the child inherits this.
  std::signal(SIGXFSZ, SIG_IGN);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (limits.fileSizeLimit > 0) {
      const rlimit size{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &size);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  ToolRun run;
  int wstatus = 0;
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.deadlineSeconds);
  rusage usage{};
  while (wait4(pid, &wstatus, WNOHANG, &usage) == 0) {
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = killed ? -2 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.peakRssKb = usage.ru_maxrss;
  run.output = readFile(stdoutFile);
  run.errors = readFile(stderrFile);
  return run;
}

ReplayRun runReplay(const fs::path& data, const fs::path& script, const fs::path& out) {
  fs::create_directories(out);
  ReplayRun run = spawnAndWait({QUILLMERE_REPLAY, "--data", data.string(), "--script", script.string(),
                                "--out", out.string()},
                               out / "stdout.txt", out / "stderr.txt");
  run.errors = readFile(out / "stderr.txt");
  if (fs::exists(out / "result.json")) run.result = nlohmann::json::parse(readFile(out / "result.json"));
  return run;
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
