// The real game under hostile conditions, a table a class: its recording's file (old files, links, data
// files, a second game, a full disk), recordings cut short and replayed, signals, displays SDL can open
// and ones it cannot, memory limits, an X server or window that goes away, a window resized past any
// display, no display at all. Every case ends by the game's own path: its status, at most one line on
// standard error naming the cause (no library's raw text), a recording that ends whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/robust/replay_run.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using robust::readFile;
using robust::writeFile;

const std::string Game = QUILLMERE_GAME;
const std::string Replay = QUILLMERE_REPLAY;
const fs::path DemoData = QUILLMERE_DEMO_DATA;
constexpr int WatchdogSeconds = 60;
const std::string CheckFailedText =
    "VGA card is not supported\nExiting program\n\n\nSTOP in checkEnvironment\n";

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

bool installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// How the game is started: its environment (a value of nullopt removes the variable), working folder,
// limits; `whileRunning` acts on it (the pid) and returns once it has.
struct Launch {
  std::map<std::string, std::optional<std::string>> env = {};
  fs::path cwd = {};
  bool removeCwd = false;  // the working folder is deleted under the game before it starts
  rlim_t addressSpace = RLIM_INFINITY;
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t files = RLIM_INFINITY;
  std::function<void(pid_t)> whileRunning = nullptr;
};

struct Ended {
  int status = -1;  // the exit status; -1 a signal ended it (`signal`); -2 the watchdog did
  int signal = 0;
  std::string output;
  std::string errors;
};

// Not ended yet; the ended child is left to be reaped by runGame.
bool running(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Takes what the pipe holds now.
void drain(int fd, std::string& into) {
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, std::size_t(got));
}

// Standard output and error are pipes, out of reach of a file size limit.
Ended runGame(const std::vector<std::string>& args, const Launch& setup) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!setup.env.contains(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [name, value] : setup.env) {
    if (value) envText.push_back(name + "=" + *value);
  }
  std::vector<char*> envp, argv;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start the game");
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) _exit(126);
    if (setup.removeCwd && rmdir(setup.cwd.c_str()) != 0) _exit(126);
    signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the game must ignore it itself
    const rlimit as{setup.addressSpace, setup.addressSpace}, fsize{setup.fileSize, setup.fileSize};
    setrlimit(RLIMIT_AS, &as);
    setrlimit(RLIMIT_FSIZE, &fsize);
    if (setup.files != RLIM_INFINITY) {
      const rlimit files{setup.files, setup.files};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  Ended ended;
  if (setup.whileRunning) setup.whileRunning(pid);
  int wstatus = 0;
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(WatchdogSeconds);
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    drain(out[0], ended.output);
    drain(err[0], ended.errors);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  drain(out[0], ended.output);
  drain(err[0], ended.errors);
  close(out[0]);
  close(err[0]);
  ended.status = killed ? -2 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  ended.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return ended;
}

// An X server of the test's own: Xvfb picks a free display number and tells it on a pipe.
class XServer {
public:
  explicit XServer(int depth, const fs::path& log) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeFds[0]);
      const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(logFd, 1), dup2(logFd, 2);
      const std::string fd = std::to_string(pipeFds[1]), screen = "1024x768x" + std::to_string(depth);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    char text[16] = "";
    std::size_t got = 0;
    while (got < sizeof text - 1) {
      const ssize_t n = read(pipeFds[0], text + got, 1);
      if (n <= 0 || text[got] == '\n') break;
      got += std::size_t(n);
    }
    close(pipeFds[0]);
    text[got] = '\0';
    if (got > 0) {
      display_ = ':';
      display_ += text;
    }
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string commandOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

std::string xdotool(const std::string& display, const std::string& arguments) {
  return commandOutput("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
}

// Polls until the condition holds or the game has ended.
void untilOrEnded(pid_t game, const std::function<bool()>& condition) {
  while (running(game) && !condition()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The game's window, once it exists; empty when the game ended first.
std::string gameWindow(const std::string& display, pid_t game) {
  for (;;) {
    const std::string found = xdotool(display, "search --name '^Quillmere$'");
    if (!found.empty()) return found.substr(0, found.find('\n'));
    if (!running(game)) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern, std::regex::ECMAScript | std::regex::multiline));
}

// Text that reached the terminal: no control characters but line breaks.
bool printable(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c != '\n' && c >= 0 && c < 0x20; });
}

void expectErrors(const Ended& ended, const std::string& pattern, int lines = 1) {
  if (pattern.empty()) {
    EXPECT_EQ(ended.errors, "");
    return;
  }
  EXPECT_TRUE(matches(ended.errors, pattern)) << ended.errors;
  EXPECT_EQ(std::count(ended.errors.begin(), ended.errors.end(), '\n'), lines) << ended.errors;
  EXPECT_TRUE(printable(ended.errors)) << ended.errors;
}

std::string lastLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return "(torn: " + text.substr(text.rfind('\n') + 1) + ")";
  const std::size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1, text.size() - start - 2);
}

const std::map<std::string, std::optional<std::string>> NoDisplay{{"DISPLAY", std::nullopt},
                                                                  {"WAYLAND_DISPLAY", std::nullopt}};

// ---- The recording's file ----

struct FileCase {
  std::string name;
  // Makes the case's files in the folder and returns --record's arguments.
  std::function<std::vector<std::string>(const fs::path& dir, const fs::path& data)> setUp;
  int status;
  std::string message;                 // standard error, one line; empty: none
  std::vector<std::string> unchanged;  // files (relative to the folder) that must keep their contents
};

TEST(HostileGame, ARecordingNeverTakesAFileBeforeTheSessionBeginsNorADataFileNorAnotherGamesFile) {
  const std::string old = "an earlier session\n";
  const auto oldFile = [&](const fs::path& dir) { writeFile(dir / "old.txt", old); };
  int heldLock = -1;
  const std::vector<FileCase> cases{
      {"an old recording stays when the check fails",
       [&](const fs::path& dir, const fs::path&) {
         oldFile(dir);
         return std::vector<std::string>{"--record", (dir / "old.txt").string(), "--force"};
       },
       1,
       "^quillmere: no display for the game: .*\nquillmere: the recording is not kept: the game ended before "
       "its picture opened, so .*old\\.txt is as it was\n$",
       {"old.txt"}},
      {"another name of a hard link keeps its contents",
       [&](const fs::path& dir, const fs::path&) {
         oldFile(dir);
         fs::create_hard_link(dir / "old.txt", dir / "other.txt");
         return std::vector<std::string>{"--record", (dir / "other.txt").string(), "--force"};
       },
       1,
       "the recording is not kept",
       {"old.txt", "other.txt"}},
      {"the data set's tile list",
       [](const fs::path&, const fs::path& data) {
         return std::vector<std::string>{"--record", (data / "demo.lis").string(), "--force"};
       },
       2,
       "^quillmere: cannot record: .*demo\\.lis: a file of the data set being played",
       {"data/demo.lis"}},
      {"a data file through a link to its folder",
       [](const fs::path& dir, const fs::path& data) {
         fs::create_directory_symlink(data, dir / "alias");
         return std::vector<std::string>{"--record", (dir / "alias" / "tiles" / "3.spr").string(), "--force"};
       },
       2,
       "a file of the data set being played",
       {"data/tiles/3.spr"}},
      {"a hard link to a data file outside the data folder",
       [](const fs::path& dir, const fs::path& data) {
         fs::create_hard_link(data / "demo.map", dir / "map.txt");
         return std::vector<std::string>{"--record", (dir / "map.txt").string(), "--force"};
       },
       2,
       "a file of the data set being played",
       {"data/demo.map", "map.txt"}},
      {"a data file that is missing (the game would create it)",
       [](const fs::path&, const fs::path& data) {
         fs::remove(data / "newpal2.pal");
         return std::vector<std::string>{"--record", (data / "newpal2.pal").string()};
       },
       2,
       "a file of the data set being played",
       {}},
      {"a file another game records into",
       [&](const fs::path& dir, const fs::path&) {
         oldFile(dir);
         heldLock = open((dir / "old.txt").c_str(), O_RDONLY);
         flock(heldLock, LOCK_EX);
         return std::vector<std::string>{"--record", (dir / "old.txt").string(), "--force"};
       },
       1,
       "^quillmere: cannot record: .*old\\.txt: another game is recording to it$",
       {"old.txt"}},
      {"a file another game is about to replace",
       [&](const fs::path& dir, const fs::path&) {
         oldFile(dir);
         writeFile(dir / ".old.txt.recording", "# a session under way\n");
         heldLock = open((dir / ".old.txt.recording").c_str(), O_RDONLY);
         flock(heldLock, LOCK_EX);
         return std::vector<std::string>{"--record", (dir / "old.txt").string(), "--force"};
       },
       1,
       "^quillmere: cannot record: .*\\.old\\.txt\\.recording: another game is recording to it$",
       {"old.txt", ".old.txt.recording"}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const robust::TempDir dir;
    fs::copy(DemoData, dir.path() / "data", fs::copy_options::recursive);
    std::vector<std::string> args{Game, "--data", (dir.path() / "data").string()};
    const std::vector<std::string> record = c.setUp(dir.path(), dir.path() / "data");
    args.insert(args.end(), record.begin(), record.end());
    std::map<std::string, std::string> before;
    for (const std::string& file : c.unchanged) before[file] = readFile(dir.path() / file);
    const Ended ended = runGame(args, {.env = NoDisplay});
    EXPECT_EQ(ended.status, c.status) << ended.errors;
    EXPECT_TRUE(matches(ended.errors, c.message)) << ended.errors;
    for (const std::string& file : c.unchanged) EXPECT_EQ(readFile(dir.path() / file), before[file]) << file;
    EXPECT_FALSE(fs::exists(dir.path() / ".old.txt.recording") && heldLock < 0)
        << "the temporary file was left";
    if (heldLock >= 0) close(heldLock);
    heldLock = -1;
  }
}

// ---- Recordings of sessions without a display, cut short ----

TEST(HostileGame, ASessionWithoutADisplayIsRecordedSoThatItReplaysToTheSameEnd) {
  const robust::TempDir dir;
  fs::copy(DemoData, dir.path() / "data", fs::copy_options::recursive);
  const fs::path data = dir.path() / "data";
  // Recorded inside the data folder, as `cd DATA; quillmere --record s.txt` does: no false warning.
  const Ended ended = runGame({Game, "--record", "s.txt"}, {.env = NoDisplay, .cwd = data});
  EXPECT_EQ(ended.status, 1) << ended.errors;
  EXPECT_EQ(ended.output, CheckFailedText);
  const std::string script = readFile(data / "s.txt");
  EXPECT_NE(script.find("# no supported display adapter was found: quillmere-replay --no-card"),
            std::string::npos)
      << script;
  EXPECT_EQ(lastLine(script), "# the session ended: check-failed, status 1");
  const testworld::ChildRun replay =
      testworld::runChild({Replay, "--data", data.string(), "--script", (data / "s.txt").string(), "--out",
                           (dir.path() / "out").string(), "--no-card"},
                          dir.path() / "logs");
  EXPECT_EQ(replay.status, 1) << replay.errors;
  EXPECT_EQ(replay.errors, "") << "no warning of another data set";
  EXPECT_EQ(nlohmann::json::parse(readFile(dir.path() / "out" / "result.json"))["end"], "check-failed");

  // Cut at every byte, as a full disk or a killed game leaves it: the whole lines replay; a torn last
  // line is left off with a warning.
  for (std::size_t cut = 0; cut < script.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    writeFile(dir.path() / "cut.txt", script.substr(0, cut));
    const testworld::ChildRun run =
        testworld::runChild({Replay, "--data", data.string(), "--script", (dir.path() / "cut.txt").string(),
                             "--out", (dir.path() / "out").string(), "--no-card"},
                            dir.path() / "logs");
    EXPECT_TRUE(run.status == 1 || run.status == 3) << run.status << run.errors;
    const bool torn =
        cut > 0 && script[cut - 1] != '\n' && script.substr(0, cut).find("\n# data ") != std::string::npos;
    EXPECT_EQ(run.errors.find("cut short") != std::string::npos, torn) << run.errors;
  }
}

TEST(HostileGame, AFileSizeLimitStopsTheRecordingAtAWholeLineAndNeverTheGame) {
  for (const rlim_t limit : {rlim_t(1), rlim_t(100), rlim_t(150)}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const robust::TempDir dir;
    const Ended ended =
        runGame({Game, "--data", DemoData.string(), "--record", (dir.path() / "s.txt").string()},
                {.env = NoDisplay, .fileSize = limit});
    EXPECT_EQ(ended.status, 1) << "killed by signal " << ended.signal;
    EXPECT_TRUE(matches(ended.errors, "^quillmere: the recording stops: .*s\\.txt: File too large$"))
        << ended.errors;
    const std::string script = readFile(dir.path() / "s.txt");
    EXPECT_TRUE(script.empty() || script.back() == '\n') << script;
  }
}

// ---- Without a display ----

TEST(HostileGame, WithoutADisplayTheCheckFailsAsAlwaysAndOneLineSaysWhy) {
  const robust::TempDir dir;
  fs::create_directory(dir.path() / "gone");
  struct Case {
    std::string name;
    Launch launch;
    std::string cause;
  };
  const std::vector<Case> cases{
      {"no display variable", {.env = NoDisplay}, "^quillmere: no display for the game: "},
      {"a display nobody serves",
       {.env = {{"DISPLAY", ":32700"}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}}},
       "^quillmere: no display for the game: "},
      {"a deleted working folder",
       {.env = NoDisplay, .cwd = dir.path() / "gone", .removeCwd = true},
       "^quillmere: no display for the game: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended ended = runGame({Game, "--data", DemoData.string()}, c.launch);
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.output, CheckFailedText);
    expectErrors(ended, c.cause);
    EXPECT_EQ(ended.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << ended.errors;
  }
}

// ---- On X displays ----

// The game as it runs under an X server of the test's own.
struct Running {
  XServer& server;
  std::string window;
  pid_t pid;
  fs::path home;
};

struct DisplayCase {
  std::string name;
  int depth = 24;
  rlim_t addressSpaceKb = 0;  // 0: no limit
  rlim_t files = RLIM_INFINITY;
  // Done to the running game once its window exists; nothing: the game is sent SIGTERM.
  std::function<void(const Running&)> act = nullptr;
  int status = 128 + SIGTERM;
  std::string message = "";                                                 // standard error; empty: none
  int lines = 1;                                                            // of standard error
  std::string trailer = "# the session ended: signal SIGTERM, status 143";  // empty: the old file kept
  std::string home = "home";                                                // the name of HOME's folder
};

void expectDisplayCases(const std::vector<DisplayCase>& cases) {
  if (!installed("Xvfb") || !installed("xdotool"))
    GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup.sh test)";
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const robust::TempDir dir;
    XServer server(c.depth, dir.path() / "xvfb.log");
    ASSERT_FALSE(server.display().empty()) << readFile(dir.path() / "xvfb.log");
    const fs::path home = dir.path() / c.home;
    fs::create_directory(home);
    // The GL drivers a display run loads leak as they please (as window_test.sh, leaks are not looked for).
    const char* asan = std::getenv("ASAN_OPTIONS");
    Launch setup{.env = {{"DISPLAY", server.display()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"HOME", home.string()},
                         {"XDG_CONFIG_HOME", home.string()},
                         {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}},
                 .files = c.files,
                 .whileRunning = [&](pid_t game) {
                   // The session has begun (its picture is open) when the recording takes the old file's
                   // place.
                   untilOrEnded(game, [&] { return readFile(dir.path() / "old.txt").starts_with("# "); });
                   const std::string window = gameWindow(server.display(), game);
                   if (window.empty()) return;
                   if (c.act) {
                     c.act({server, window, game, home});
                   } else {
                     kill(game, SIGTERM);
                   }
                 }};
    if (c.addressSpaceKb > 0) setup.addressSpace = c.addressSpaceKb * 1024;
    writeFile(dir.path() / "old.txt", "an earlier session\n");
    fs::create_hard_link(dir.path() / "old.txt", dir.path() / "link.txt");
    const Ended ended = runGame({Game, "--data", DemoData.string(), "--window", "--console", "terminal",
                                 "--record", (dir.path() / "old.txt").string(), "--force"},
                                setup);
    EXPECT_EQ(ended.status, c.status) << "signal " << ended.signal << "\n" << ended.errors;
    expectErrors(ended, c.message, c.lines);
    // The old file was replaced when the picture opened, not written through its other name; without
    // the picture it stays.
    EXPECT_EQ(lastLine(readFile(dir.path() / "old.txt")),
              c.trailer.empty() ? "an earlier session" : c.trailer);
    EXPECT_EQ(readFile(dir.path() / "link.txt"), "an earlier session\n");
  }
}

TEST(HostileGame, TheGameOpensItsPictureOnAnyDisplaySdlCanDrawOnOrSaysWhyInOneLine) {
  std::vector<DisplayCase> cases{
      {.name = "a 24-bit screen"},
      {.name = "a 30-bit screen", .depth = 30},
      {.name = "an 8-bit screen",
       .depth = 8,
       .status = 1,
       .message = "^quillmere: the 640 x 480 display cannot be opened: SDL can draw in no pixel format of "
                  "this display's"
                  ".*\nquillmere: the recording is not kept",
       .lines = 2,
       .trailer = ""},
  };
  // The sanitizers' runtimes need more address space and descriptors than these limits leave.
  if (!sanitized()) {
    cases.push_back(
        {.name = "too few file descriptors for a display connection",
         .files = 7,
         .status = 1,
         .message =
             "^quillmere: no display for the game: .*(too few for a display\\)|: Too many open files)\n"
             "quillmere: the recording is not kept",
         .lines = 2,
         .trailer = ""});
    for (const rlim_t kb : {2000000, 1000000, 300000, 200000}) {
      cases.push_back({.name = "an address space of " + std::to_string(kb) + " KB", .addressSpaceKb = kb});
    }
  }
  expectDisplayCases(cases);
}

TEST(HostileGame, SignalsTheServerOrTheWindowGoingAwayEndTheGameByItsOwnPath) {
  const auto signalled = [](int signal) { return [signal](const Running& game) { kill(game.pid, signal); }; };
  expectDisplayCases({
      {.name = "SIGINT",
       .act = signalled(SIGINT),
       .status = 128 + SIGINT,
       .trailer = "# the session ended: signal SIGINT, status 130"},
      {.name = "SIGHUP",
       .act = signalled(SIGHUP),
       .status = 128 + SIGHUP,
       .trailer = "# the session ended: signal SIGHUP, status 129"},
      {.name = "the X server killed",
       .act = [](const Running& game) { game.server.stop(); },
       .status = 1,
       .message = "^quillmere: the connection to the X server was lost\n$",
       .trailer = "# the session ended: error, status 1"},
      {.name = "the window destroyed by another client",
       .act = [](const Running& game) { xdotool(game.server.display(), "windowclose " + game.window); },
       .status = 1,
       .message = "^quillmere: the game's window was destroyed by another program\n$",
       .trailer = "# the session ended: error, status 1"},
      {.name = "the window resized to 30000 x 30000",
       .act =
           [](const Running& game) {
             xdotool(game.server.display(), "windowsize " + game.window + " 30000 30000");
             // The game puts it back within the display itself.
             untilOrEnded(game.pid, [&] {
               return xdotool(game.server.display(), "getwindowgeometry " + game.window)
                          .find("Geometry: 1024x768") != std::string::npos;
             });
             kill(game.pid, SIGTERM);
           }},
      {.name = "F12 with control characters in the pictures folder's path",
       .act =
           [](const Running& game) {
             xdotool(game.server.display(), "key F12");
             untilOrEnded(game.pid, [&] {
               for (const auto& entry : fs::directory_iterator(game.home)) {
                 if (entry.path().extension() == ".png") return true;
               }
               return false;
             });
             kill(game.pid, SIGTERM);
           },
       .message = "^quillmere: picture saved as .*home\\\\x1b\\[31m/.*\\.png\\n$",
       .home = "home\x1b[31m"},
  });
}

}  // namespace
