// Running a child: fork, the descriptors and limits set with calls that are safe before exec, then a
// wait that polls so the watchdog can act.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace testworld {

namespace {

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ChildRun runChild(const std::vector<std::string>& args, const std::filesystem::path& logs,
                  ChildLimits limits) {
  std::filesystem::create_directories(logs);
  const std::filesystem::path stdoutFile = logs / "child-stdout.txt", stderrFile = logs / "child-stderr.txt";
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A write past the size limit fails with EFBIG instead of ending the child; the child inherits this.
  std::signal(SIGXFSZ, SIG_IGN);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
  if (pid == 0) {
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
  ChildRun run;
  int wstatus = 0;
  rusage usage{};
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.deadlineSeconds);
  pid_t waited = 0;
  while ((waited = wait4(pid, &wstatus, WNOHANG, &usage)) == 0) {
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (waited != pid) throw std::runtime_error("lost the child " + args[0]);
  run.status = killed ? -2 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.output = readAll(stdoutFile);
  run.errors = readAll(stderrFile);
  run.peakRssKb = usage.ru_maxrss;
  return run;
}

}  // namespace testworld
