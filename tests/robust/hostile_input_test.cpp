// Hostile input to the tools and the game, a table a class of fault: every case ends with its status and
// one clear line on standard error (bad bytes escaped, no library names), is never killed by the watchdog,
// and changes no file outside its output folder. The files are made small, or sparse, by each case.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/kit.h"
#include "tests/robust/replay_run.h"

namespace {

namespace fs = std::filesystem;
using robust::readFile;
using robust::writeFile;

const std::string DataTool = QUILLMERE_DATA_TOOL;
const std::string MakeData = QUILLMERE_MAKE_DATA;
const std::string Replay = QUILLMERE_REPLAY;
const fs::path DemoData = QUILLMERE_DEMO_DATA;
const fs::path Assets = QUILLMERE_ASSETS;
const fs::path SessionScript = fs::path(QUILLMERE_ROBUST_DIR) / "fault_run.script";

constexpr std::uintmax_t Giant = 3ull << 30;  // sparse: no block of it is ever written

// Every entry under a folder, links and special files included and never followed, by relative path: its
// kind, and for a regular file its size with a hash of its bytes (a sparse giant by its size alone).
std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
    const fs::path relative = fs::relative(entry->path(), root);
    if (*relative.begin() == "out") {
      entry.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = entry->symlink_status();
    std::string sum = "other";
    if (fs::is_symlink(status)) {
      sum = "link to " + fs::read_symlink(entry->path()).string();
    } else if (fs::is_directory(status)) {
      sum = "folder";
    } else if (fs::is_regular_file(status)) {
      const std::uintmax_t size = fs::file_size(entry->path());
      sum = "file of " + std::to_string(size);
      if (size <= (1u << 20)) sum += " hashed " + std::to_string(robust::sumOf(readFile(entry->path())).hash);
    }
    tree[relative.string()] = sum;
  }
  return tree;
}

struct Case {
  std::string name;
  // Makes the case's files in the folder and returns the command line; output goes to folder/out.
  std::function<std::vector<std::string>(const fs::path&)> setUp;
  int status;
  std::string message;  // searched for in standard output and error; empty: standard error stays empty
  robust::ChildLimits limits = {};
  std::string resultEnd = "";  // a replay's result.json must say this end
  int lines = 1;  // of standard error: the command line parser adds a hint to its one; 0: a whole usage text
};

void expectEach(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const robust::TempDir dir;
    const std::vector<std::string> args = c.setUp(dir.path());
    const auto before = treeOf(dir.path());
    const robust::ChildRun run = robust::runChild(args, dir.path() / "out" / "logs", c.limits);
    ASSERT_NE(run.status, -2) << "still running when the watchdog ended it";
    EXPECT_EQ(run.status, c.status) << run.errors;
    if (c.message.empty()) {
      EXPECT_EQ(run.errors, "");
    } else {
      const std::regex message(c.message, std::regex::ECMAScript | std::regex::multiline);
      EXPECT_TRUE(std::regex_search(run.output + run.errors, message)) << run.output << run.errors;
      if (c.lines > 0) {
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), c.lines) << run.errors;
      }
    }
    const std::string shown = run.output + run.errors;
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char ch) { return ch != '\n' && ch >= 0 && ch < 0x20; }))
        << "a control character reached the terminal";
    EXPECT_EQ(shown.find("json.exception"), std::string::npos) << shown;
    if (!c.resultEnd.empty()) {
      ASSERT_TRUE(fs::exists(dir.path() / "out" / "result.json"));
      EXPECT_EQ(nlohmann::json::parse(readFile(dir.path() / "out" / "result.json"))["end"], c.resultEnd);
    }
    EXPECT_EQ(treeOf(dir.path()), before) << "a file outside the output changed";
  }
}

// ---- Making the hostile files ----

fs::path demoCopy(const fs::path& dir) {
  fs::copy(DemoData, dir / "data", fs::copy_options::recursive);
  return dir / "data";
}

void makeFifo(const fs::path& file) {
  fs::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
}

void makeLink(const fs::path& file, const fs::path& target) {
  fs::remove(file);
  fs::create_symlink(target, file);
}

void makeSparse(const fs::path& file, std::uintmax_t size) {
  writeFile(file, "");
  fs::resize_file(file, size);
}

std::string nested(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

// A one-cell map whose ground layer holds `data` and whose layer name is `name` (JSON text for both).
std::string mapJson(const std::string& data, const std::string& name = "\"ground\"") {
  return R"({"width":1,"height":1,"tilesets":[],"layers":[{"type":"tilelayer",)"
         R"("name":)" + name + R"(,"width":1,"height":1,"data":)" + data + "}]}";
}

std::vector<std::string> importMap(const fs::path& dir, const std::string& in) {
  return {DataTool, "import", "map", (dir / in).string(), (dir / "out" / "demo.map").string()};
}

std::vector<std::string> replay(const fs::path& data, const fs::path& script, const fs::path& dir,
                                std::vector<std::string> more = {}) {
  std::vector<std::string> args{Replay, "--data", data.string(), "--script", script.string(), "--out",
                                (dir / "out").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<std::string> check(const fs::path& data) { return {DataTool, "check", data.string()}; }

// ---- The tables ----

TEST(HostileInput, TheImportersRefuseDeepNestingAndFilesNoMapCouldBe) {
  expectEach({
      {"a layer's data nested 100,000 deep",
       [](const fs::path& d) {
         writeFile(d / "deep.tmj", mapJson(nested(100000)));
         return importMap(d, "deep.tmj");
       },
       1, "deep\\.tmj: values nested more than 64 deep$"},
      {"a tileset property nested 100,000 deep",
       [](const fs::path& d) {
         writeFile(d / "deep.tsj", R"({"tilecount":250,"properties":[{"name":"madeBy","value":)" + nested(100000) + "}]}");
         return std::vector<std::string>{DataTool, "import", "tileset", (d / "deep.tsj").string(), (d / "out").string()};
       },
       1, "values nested more than 64 deep"},
      {"a 3 GB sparse .tmx",
       [](const fs::path& d) {
         makeSparse(d / "huge.tmx", Giant);
         return importMap(d, "huge.tmx");
       },
       1, "huge\\.tmx: cannot be opened: larger than 64 MiB"},
      {"a .tmx linked to the zero device",
       [](const fs::path& d) {
         makeLink(d / "zero.tmx", "/dev/zero");
         return importMap(d, "zero.tmx");
       },
       1, "zero\\.tmx: cannot be opened: not a regular file"},
      {"a FIFO as the map",
       [](const fs::path& d) {
         makeFifo(d / "pipe.tmj");
         return importMap(d, "pipe.tmj");
       },
       1, "pipe\\.tmj: cannot be opened: not a regular file"},
      {"a FIFO as a sprite picture",
       [](const fs::path& d) {
         makeFifo(d / "pipe.png");
         return std::vector<std::string>{DataTool, "import", "sprite", (d / "pipe.png").string(), (d / "out" / "x.spr").string()};
       },
       1, "pipe\\.png: cannot be opened: not a regular file"},
      {"a layer name of terminal escapes over a bad gid",
       [](const fs::path& d) {
         writeFile(d / "escape.tmj", mapJson("[\"x\"]", R"("\u001b]0;owned\u0007\u001b[2J")"));
         return importMap(d, "escape.tmj");
       },
       1, R"(layer "\\x1b\]0;owned\\x07\\x1b\[2J" holds "x", not a gid)"},
      {"a layer name that is a number",
       [](const fs::path& d) {
         writeFile(d / "number.tmj", mapJson("[1]", "7"));
         return importMap(d, "number.tmj");
       },
       1, R"("name" is 7, not text$)"},
      {"a huge number where a gid belongs",
       [](const fs::path& d) {
         writeFile(d / "long.tmj", mapJson("[" + std::string(5000, '9') + "]"));
         return importMap(d, "long.tmj");
       },
       1, R"(not a JSON file that can be read: number overflow parsing '9+\.\.\. \(\d+ bytes\)$)"},
  });
}

TEST(HostileInput, TheGamesReadersTakeOnlyRegularFilesWithinTheCap) {
  const std::string cannotOpen = "^quillmere: demo\\.map: cannot be opened: ";
  expectEach({
      {"demo.map linked to the zero device",
       [](const fs::path& d) {
         makeLink(demoCopy(d) / "demo.map", "/dev/zero");
         return replay(d / "data", SessionScript, d);
       },
       1, cannotOpen + "not a regular file", {}, "error"},
      {"demo.map a FIFO, replayed",
       [](const fs::path& d) {
         makeFifo(demoCopy(d) / "demo.map");
         return replay(d / "data", SessionScript, d);
       },
       1, cannotOpen + "not a regular file", {}, "error"},
      {"demo.map a FIFO, checked",
       [](const fs::path& d) {
         makeFifo(demoCopy(d) / "demo.map");
         return check(d / "data");
       },
       1, "demo\\.map: cannot be opened: not a regular file"},
      {"demo.map of 3 GB",
       [](const fs::path& d) {
         makeSparse(demoCopy(d) / "demo.map", Giant);
         return replay(d / "data", SessionScript, d);
       },
       1, cannotOpen + "larger than 64 MiB", {}, "error"},
      {"a tile file that is a folder",
       [](const fs::path& d) {
         const fs::path data = demoCopy(d);
         fs::remove(data / "tiles" / "0.spr");
         fs::create_directory(data / "tiles" / "0.spr");
         return replay(data, SessionScript, d);
       },
       1, "^quillmere: tiles\\\\0\\.spr: cannot be opened: a folder, not a file", {}, "error"},
      {"the palette a dangling link, replayed",
       [](const fs::path& d) {
         makeLink(demoCopy(d) / "newpal2.pal", d / "nowhere.pal");
         return replay(d / "data", SessionScript, d);
       },
       1, "^quillmere: newpal2\\.pal: cannot be opened: a dangling link", {}, "error"},
      {"the palette a dangling link, checked",
       [](const fs::path& d) {
         makeLink(demoCopy(d) / "newpal2.pal", d / "nowhere.pal");
         return check(d / "data");
       },
       1, "newpal2\\.pal: cannot be opened: a dangling link  \\[error\\]"},
      {"the palette missing: made in the output, never in the data",
       [](const fs::path& d) {
         fs::remove(demoCopy(d) / "newpal2.pal");
         return replay(d / "data", SessionScript, d);
       },
       0, "", {}, "gesture"},
      {"a tile list value of terminal escapes, checked",
       [](const fs::path& d) {
         const fs::path data = demoCopy(d);
         const std::string list = readFile(data / "demo.lis");
         writeFile(data / "demo.lis", "\x1b]0;owned\x07\x1b[2J" + list.substr(list.find(',')));
         return check(data);
       },
       0, R"(demo\.lis:1: value 1 \(tile 0\): "\\x1b\]0;owned\\x07\\x1b\[2J" is not a whole number)"},
      {"the script a FIFO",
       [](const fs::path& d) {
         makeFifo(d / "script.txt");
         return replay(DemoData, d / "script.txt", d);
       },
       2, "script\\.txt: cannot be read: not a regular file"},
      {"a script line of terminal escapes",
       [](const fs::path& d) {
         writeFile(d / "script.txt", "key\n\x1b]0;owned\x07\x1b[2J\n");
         return replay(DemoData, d / "script.txt", d);
       },
       2, R"(line 2: .*\\x1b\]0;owned\\x07\\x1b\[2J)"},
  });
}

TEST(HostileInput, AReadOnlyFolderWithoutThePaletteIsAnErrorTheCheckFinds) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files in a read-only folder, as the game would";
  expectEach({
      {"a read-only folder without the palette",
       [](const fs::path& d) {
         const fs::path data = demoCopy(d);
         fs::remove(data / "newpal2.pal");
         fs::permissions(data, fs::perms::owner_write, fs::perm_options::remove);
         return check(data);
       },
       1, "newpal2\\.pal: cannot be opened: missing and cannot be created \\(permission denied\\)"},
  });
}

TEST(HostileInput, AReplaysVirtualTimeAndFramesAreBounded) {
  const auto days = [](const fs::path& d) {
    std::string script = "key\n";
    for (int day = 0; day < 100; ++day) script += "wait 86400000\n";
    writeFile(d / "days.txt", script);
    return d / "days.txt";
  };
  expectEach({
      {"a hundred virtual days",
       [=](const fs::path& d) { return replay(DemoData, days(d), d); },
       4, "reached --max-virtual-ms 14400000 without ending$", {}, "time-limit"},
      {"a lower time limit",
       [=](const fs::path& d) { return replay(DemoData, days(d), d, {"--max-virtual-ms", "5000"}); },
       4, "reached --max-virtual-ms 5000 without ending$", {}, "time-limit"},
      {"a hundred virtual days of frames",
       [=](const fs::path& d) { return replay(DemoData, days(d), d, {"--frames"}); },
       2, "may show \\d+ frames, more than --max-frames 18000"},
      {"no frames allowed at all",
       [=](const fs::path& d) { return replay(DemoData, days(d), d, {"--frames", "--max-frames", "0"}); },
       2, "--max-frames: Value 0 not in range", {}, "", 2},
  });
}

TEST(HostileInput, AWriteThatFailsPartWayLeavesTheOldFilesWhole) {
  const robust::TempDir exported;
  ASSERT_EQ(robust::runChild({DataTool, "export", DemoData.string(), exported.path().string()},
                            exported.path() / "logs").status, 0);
  constexpr long SmallerThanTheMap = 64 << 10;  // demo.map is larger, every other file but the picture smaller
  const robust::ChildLimits full{.fileSizeLimit = SmallerThanTheMap};
  expectEach({
      {"the maker over an earlier data set",
       [](const fs::path& d) {
         return std::vector<std::string>{MakeData, Assets.string(), demoCopy(d).string()};
       },
       1, "^quillmere-make-data: .*: cannot be written: File too large$", full},
      {"one map import over the data's map",
       [&](const fs::path& d) {
         demoCopy(d);
         return std::vector<std::string>{DataTool, "import", "map", (exported.path() / "demo.tmj").string(),
                                         (d / "data" / "demo.map").string()};
       },
       1, "^quillmere-data: .*demo\\.map: cannot be written: File too large$", full},
      {"a whole import over the data",
       [&](const fs::path& d) {
         return std::vector<std::string>{DataTool, "import", "all", exported.path().string(), demoCopy(d).string()};
       },
       1, "^quillmere-data: .*: cannot be written: File too large$", full},
      {"a whole import onto a data set whose map is a folder",
       [&](const fs::path& d) {
         const fs::path data = demoCopy(d);
         fs::remove(data / "demo.map");
         fs::create_directory(data / "demo.map");
         return std::vector<std::string>{DataTool, "import", "all", exported.path().string(), data.string()};
       },
       1, "^quillmere-data: .*demo\\.map: cannot be written: Is a directory$"},
      {"a whole import whose map is refused after the rest was read",
       [&](const fs::path& d) {
         fs::copy(exported.path(), d / "export", fs::copy_options::recursive);
         writeFile(d / "export" / "demo.tmj", mapJson("[0]"));
         return std::vector<std::string>{DataTool, "import", "all", (d / "export").string(), demoCopy(d).string()};
       },
       1, "^quillmere-data: .*demo\\.tmj: uses 0 tilesets; the world has one, demo\\.tsj$"},
  });
}

TEST(HostileInput, EveryToolExitsTwoOnAUsageErrorAndDocumentsItsStatuses) {
  const auto command = [](std::vector<std::string> args) {
    return [=](const fs::path&) { return args; };
  };
  expectEach({
      {"an unknown data command", command({DataTool, "bogus"}), 2, "A subcommand is required", {}, "", 2},
      {"an import without its output", command({DataTool, "import", "map", "in.tmj"}), 2, "out is required", {}, "", 2},
      {"a hot spot of one number", command({DataTool, "import", "cursor", "a.png", "b.mos", "--hot", "1"}), 2, "hot",
       {}, "", 2},
      {"the maker without its folders", command({MakeData}), 2, "ASSETS_DIR is required", {}, "", 2},
      {"the replay without its script", command({Replay, "--data", DemoData.string()}), 2, "script", {}, "", 2},
  });
  for (const std::string& tool : {DataTool, MakeData, Replay}) {
    SCOPED_TRACE(tool);
    const robust::TempDir dir;
    const robust::ChildRun help = robust::runChild({tool, "--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Exit status"), std::string::npos) << help.output;
  }
}

// Started with standard input, output and error closed: they are opened on the null device before
// anything else, so the next file opened never takes one of them.
TEST(HostileInput, ClosedStandardDescriptorsAreOpenedOnTheNullDeviceFirst) {
  const robust::TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
    kit::openStandardDescriptors();
    const int file = open((dir.path() / "file").c_str(), O_WRONLY | O_CREAT, 0644);
    struct stat output {}, null {};
    const bool onNull = fstat(1, &output) == 0 && stat("/dev/null", &null) == 0 && output.st_rdev == null.st_rdev;
    _exit(file > 2 && onNull ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
