// Hostile input to the tools and the game, a table a class of fault: every case ends with its status and
// one clear line on standard error (bad bytes escaped, no library names), is never killed by the watchdog,
// and changes no file outside its output folder. The files are made small, or sparse, by each case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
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

// The build supplies these paths as macros, so the tables start the programs as separate
// processes. The programs are strings because they become the first word of a command line, while
// the folders are paths that cases extend with `/`.
const std::string DataTool = QUILLMERE_DATA_TOOL;
const std::string MakeData = QUILLMERE_MAKE_DATA;
const std::string Replay = QUILLMERE_REPLAY;
const fs::path DemoData = QUILLMERE_DEMO_DATA;
const fs::path Assets = QUILLMERE_ASSETS;
const fs::path SessionScript = fs::path(QUILLMERE_ROBUST_DIR) / "fault_run.script";

// 3 GiB is 48 times the 64 MiB cap quoted in the messages, so a refusal has to come from the size
// and not from reading the bytes.
constexpr std::uintmax_t Giant = 3ull << 30;  // sparse: no block of it is ever written

// Every entry under a folder, links and special files included and never followed, by relative path: its
// kind, and for a regular file its size with a hash of its bytes (a sparse giant by its size alone).
std::map<std::string, std::string> treeOf(const fs::path& root) {
  // Links to folders are listed but not entered, because recursive_directory_iterator leaves them
  // alone unless it is told to follow them. The result is keyed by path, so two snapshots compare
  // equal whatever order the file system lists entries in.
  std::map<std::string, std::string> tree;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator();
       ++entry) {
    const fs::path relative = fs::relative(entry->path(), root);
    // Looks at the first component of the relative path, so just the top-level `out` is left out;
    // an `out` deeper down, such as `data/out`, would still be recorded. Without
    // disable_recursion_pending the iterator would go on to list what is inside.
    if (*relative.begin() == "out") {
      entry.disable_recursion_pending();
      continue;
    }
    // symlink_status describes the link itself. Plain status would follow it, and a link to
    // /dev/zero would then be recorded as a device, hiding a link that had been replaced by what
    // it points at.
    const fs::file_status status = entry->symlink_status();
    // FIFOs, sockets and devices keep this value and are not opened: opening a FIFO for reading
    // blocks until some writer appears.
    std::string sum = "other";
    if (fs::is_symlink(status)) {
      // The link's text is recorded without resolving it, so a dangling link causes no error and a
      // changed target shows up as a difference.
      sum = "link to " + fs::read_symlink(entry->path()).string();
    } else if (fs::is_directory(status)) {
      sum = "folder";
    } else if (fs::is_regular_file(status)) {
      const std::uintmax_t size = fs::file_size(entry->path());
      sum = "file of " + std::to_string(size);
      // Contents are hashed up to 1 MiB. Above that a change that keeps the size goes unnoticed,
      // which is the price of not reading 3 GB for a sparse file.
      if (size <= (1u << 20)) sum += " hashed " + std::to_string(robust::sumOf(readFile(entry->path())).hash);
    }
    tree[relative.string()] = sum;
  }
  return tree;
}

#ifdef QUILLMERE_PEAKS_UNMEASURED
// With the macro defined, expectEach skips the peak memory comparison and still makes its other
// checks.
constexpr bool PeaksMeasured = false;
#else
constexpr bool PeaksMeasured = true;
#endif

// The tables fill this by position, so the order of the fields matters: a new field belongs at the
// end with a default, or the existing rows change meaning. A row that needs a late field spells
// out the ones before it, hence the runs of `{}, "", 1, 0`.
struct Case {
  std::string name;
  // Makes the case's files in the folder and returns the command line; output goes to folder/out.
  std::function<std::vector<std::string>(const fs::path&)> setUp;
  // The exit status the child must return. -2 cannot be used here, as expectEach reads it as the
  // watchdog's mark.
  int status;
  // An ECMAScript regular expression in multiline mode, so `^` and `$` match at the ends of single
  // lines, and dots and brackets meant literally must be escaped.
  std::string message;  // searched for in standard output and error; empty: standard error stays empty
  robust::ChildLimits limits = {};
  std::string resultEnd = "";  // a replay's result.json must say this end
  // Compared just when `message` is not empty; with an empty message standard error must be empty
  // anyway.
  int lines = 1;  // of standard error: the command line parser adds a hint to its one; 0: a whole usage text
  long peakRssKb = 0;  // the most memory the run may take (a child's peak counts what it was forked from)
  // Receives the case's whole folder, not `out`. It is the place to look into `out`, which the
  // before and after snapshots skip.
  std::function<void(const fs::path&)> verify = {};  // what must hold afterwards inside the output
};

// Runs each row in a fresh folder: set up, snapshot, run, judge, snapshot again. It returns void
// because the ASSERT macros leave the function with a plain return, so a failed ASSERT also skips
// the rows that follow it in the table.
void expectEach(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const robust::TempDir dir;
    const std::vector<std::string> args = c.setUp(dir.path());
    // Taken after setUp, since setUp creates the hostile files and may itself run a tool; whatever
    // it left behind counts as the state that must survive.
    const auto before = treeOf(dir.path());
    // The logs go below `out`, where the snapshot does not look, so the harness's own files are
    // not taken for a change made by the tool.
    const robust::ChildRun run = robust::runChild(args, dir.path() / "out" / "logs", c.limits);
    // A hang is reported on its own, ahead of the status comparison, because a reader blocked on a
    // FIFO or an endless device would otherwise show up as a puzzling wrong status.
    ASSERT_NE(run.status, -2) << "still running when the watchdog ended it";
    EXPECT_EQ(run.status, c.status) << run.errors;
    if (c.message.empty()) {
      EXPECT_EQ(run.errors, "");
    } else {
      const std::regex message(c.message, std::regex::ECMAScript | std::regex::multiline);
      EXPECT_TRUE(std::regex_search(run.output + run.errors, message)) << run.output << run.errors;
      if (c.lines > 0) {
        // Counts newlines, so the one line expected by default must also end with one; an
        // unfinished last line would count as 0.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), c.lines) << run.errors;
      }
    }
    if (c.peakRssKb > 0 && PeaksMeasured) {
      EXPECT_LE(run.peakRssKb, c.peakRssKb);
    }
    if (c.verify) c.verify(dir.path());
    const std::string shown = run.output + run.errors;
    // Newline is the one control character let through, so a tab fails too. The `ch >= 0` test
    // leaves out bytes from 0x80 up where char is signed, which keeps UTF-8 text in a message from
    // being counted as control characters.
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char ch) {
      return ch != '\n' && ch >= 0 && ch < 0x20;
    })) << "a control character reached the terminal";
    // nlohmann's exception texts begin with `[json.exception.`, so finding it means a library
    // message was passed on unedited.
    EXPECT_EQ(shown.find("json.exception"), std::string::npos) << shown;
    if (!c.resultEnd.empty()) {
      // An ASSERT, since there would be nothing to parse without the file.
      ASSERT_TRUE(fs::exists(dir.path() / "out" / "result.json"));
      EXPECT_EQ(nlohmann::json::parse(readFile(dir.path() / "out" / "result.json"))["end"], c.resultEnd);
    }
    // Catches files that were added, removed or altered, including a temporary file left beside a
    // target that could not be written.
    EXPECT_EQ(treeOf(dir.path()), before) << "a file outside the output changed";
  }
}

// ---- Making the hostile files ----

fs::path demoCopy(const fs::path& dir) {
  // A private copy lets a case damage the data without touching the shared demo folder. Call it
  // once per case: a second copy into the same folder would throw on the first file that already
  // exists.
  fs::copy(DemoData, dir / "data", fs::copy_options::recursive);
  return dir / "data";
}

// mkfifo fails on an existing name, so the file being replaced goes first; removing a name that is
// not there is no error. The function returns void because ASSERT_EQ requires it.
void makeFifo(const fs::path& file) {
  fs::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
}

// The link's own path comes first and its target second, the reverse of create_symlink. The target
// need not exist, which is how the dangling links are made.
void makeLink(const fs::path& file, const fs::path& target) {
  fs::remove(file);
  fs::create_symlink(target, file);
}

void makeSparse(const fs::path& file, std::uintmax_t size) {
  // Creates the empty file that resize_file then extends; the added range is a hole that reads as
  // zeros and takes up no data blocks.
  writeFile(file, "");
  fs::resize_file(file, size);
}

// A listening-free Unix socket left in the file system, as a server that died leaves one.
void makeSocket(const fs::path& file) {
  // bind is what creates the entry in the file system, and closing the descriptor does not remove
  // it, so the socket file outlives its owner.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the terminating NUL that strcpy writes into the fixed-size
  // sun_path.
  ASSERT_LT(file.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, file.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// The demo data exported once for every test that imports it.
const fs::path& exportedDemo() {
  // Both statics are initialised on the first call, in this order, so the folder exists before the
  // export runs into it. Later calls reuse the result but repeat the EXPECT, so a failed export is
  // reported in each test that relies on it.
  static const robust::TempDir exported;
  static const bool made = robust::runChild({DataTool, "export", DemoData.string(), exported.path().string()},
                                            exported.path() / "logs")
                               .status == 0;
  EXPECT_TRUE(made);
  return exported.path();
}

std::string nested(int depth) {
  // nested(3) gives `[[[]]]`: valid JSON, so depth is its one fault.
  return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// A one-cell map whose ground layer holds `data` and whose layer name is `name` (JSON text for both).
std::string mapJson(const std::string& data, const std::string& name = "\"ground\"") {
  // Both arguments are pasted in as raw JSON, so a text name must bring its own quotes:
  // `"\"ground\""` is a text and `"7"` a number. The tileset list is empty, which the importer
  // also refuses, but only once the layer's own faults are past.
  return R"({"width":1,"height":1,"tilesets":[],"layers":[{"type":"tilelayer",)"
         R"("name":)" +
         name + R"(,"width":1,"height":1,"data":)" + data + "}]}";
}

std::vector<std::string> importMap(const fs::path& dir, const std::string& in) {
  // The map would be written below `out`, so these cases judge the refusal by status and message
  // and not by the snapshot.
  return {DataTool, "import", "map", (dir / in).string(), (dir / "out" / "demo.map").string()};
}

// The form for cases that choose `--out` themselves; `replay` below fixes it to the case's `out`
// folder, where expectEach looks for result.json.
std::vector<std::string> replayTo(const fs::path& data, const fs::path& script, const fs::path& out,
                                  std::vector<std::string> more = {}) {
  std::vector<std::string> args{Replay,          "--data", data.string(), "--script",
                                script.string(), "--out",  out.string()};
  // Extra options go last, after the three that these runs share.
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<std::string> replay(const fs::path& data, const fs::path& script, const fs::path& dir,
                                std::vector<std::string> more = {}) {
  return replayTo(data, script, dir / "out", std::move(more));
}

std::vector<std::string> check(const fs::path& data) { return {DataTool, "check", data.string()}; }

// ---- The tables ----

TEST(HostileInput, TheImportersRefuseDeepNestingAndFilesNoMapCouldBe) {
  expectEach({
      {"a layer's data nested 100,000 deep",
       [](const fs::path& d) {
         // A parser or destructor that recursed once per level could exhaust the stack here and
         // die on a signal; the limit of 64 has to stop it long before 100,000.
         writeFile(d / "deep.tmj", mapJson(nested(100000)));
         return importMap(d, "deep.tmj");
       },
       1, "deep\\.tmj: values nested more than 64 deep$"},
      {"a tileset property nested 100,000 deep",
       [](const fs::path& d) {
         // The same depth placed in a property's value, a part of the file unrelated to the tile
         // data, so the limit must hold for the whole document and not just for layers.
         writeFile(d / "deep.tsj",
                   R"({"tilecount":250,"properties":[{"name":"madeBy","value":)" + nested(100000) + "}]}");
         return std::vector<std::string>{DataTool, "import", "tileset", (d / "deep.tsj").string(),
                                         (d / "out").string()};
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
         // /dev/zero has no end and reports no useful size, so a size check alone would let a
         // read-to-the-end loop run on for ever.
         makeLink(d / "zero.tmx", "/dev/zero");
         return importMap(d, "zero.tmx");
       },
       1, "zero\\.tmx: cannot be opened: not a regular file"},
      {"a FIFO as the map",
       [](const fs::path& d) {
         // Nothing writes to this FIFO, so an ordinary blocking open for reading would wait until
         // the watchdog ended the run.
         makeFifo(d / "pipe.tmj");
         return importMap(d, "pipe.tmj");
       },
       1, "pipe\\.tmj: cannot be opened: not a regular file"},
      {"a FIFO as a sprite picture",
       [](const fs::path& d) {
         makeFifo(d / "pipe.png");
         return std::vector<std::string>{DataTool, "import", "sprite", (d / "pipe.png").string(),
                                         (d / "out" / "x.spr").string()};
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
         // 5,000 nines are far beyond a double's range of about 1.8e308, so parsing fails with an
         // overflow that quotes the number. The pattern wants that quote cut short with its length
         // given, not all 5,000 digits.
         writeFile(d / "long.tmj", mapJson("[" + std::string(5000, '9') + "]"));
         return importMap(d, "long.tmj");
       },
       1, R"(not a JSON file that can be read: number overflow parsing '9+\.\.\. \(\d+ bytes\)$)"},
  });
}

// The same kinds of fault as for the importers, now met through the replay and through `check`.
// The replay rows also expect result.json to end in `error`, so a data file that cannot be opened
// must still leave a written result.
TEST(HostileInput, TheGamesReadersTakeOnlyRegularFilesWithinTheCap) {
  const std::string cannotOpen = "^quillmere: demo\\.map: cannot be opened: ";
  expectEach({
      {"demo.map linked to the zero device",
       [](const fs::path& d) {
         // demoCopy runs first as part of the argument, so the link replaces the copied map and
         // not the shared one.
         makeLink(demoCopy(d) / "demo.map", "/dev/zero");
         return replay(d / "data", SessionScript, d);
       },
       1,
       cannotOpen + "not a regular file",
       {},
       "error"},
      {"demo.map a FIFO, replayed",
       [](const fs::path& d) {
         makeFifo(demoCopy(d) / "demo.map");
         return replay(d / "data", SessionScript, d);
       },
       1,
       cannotOpen + "not a regular file",
       {},
       "error"},
      {"demo.map a FIFO, checked",
       [](const fs::path& d) {
         // `check` must refuse the FIFO for the same reason the replay gives, so the two do not
         // disagree about a data folder.
         makeFifo(demoCopy(d) / "demo.map");
         return check(d / "data");
       },
       1, "demo\\.map: cannot be opened: not a regular file"},
      {"demo.map of 3 GB",
       [](const fs::path& d) {
         makeSparse(demoCopy(d) / "demo.map", Giant);
         return replay(d / "data", SessionScript, d);
       },
       1,
       cannotOpen + "larger than 64 MiB",
       {},
       "error"},
      {"a tile file that is a folder",
       [](const fs::path& d) {
         const fs::path data = demoCopy(d);
         // A folder can be opened for reading on Linux and fails only at the read, so it needs its
         // own wording. Four backslashes in the pattern match one in the message, which names the
         // file as `tiles\0.spr`.
         fs::remove(data / "tiles" / "0.spr");
         fs::create_directory(data / "tiles" / "0.spr");
         return replay(data, SessionScript, d);
       },
       1,
       "^quillmere: tiles\\\\0\\.spr: cannot be opened: a folder, not a file",
       {},
       "error"},
      {"the palette a dangling link, replayed",
       [](const fs::path& d) {
         // The link exists and its target does not. That must be an error, unlike a palette that
         // is missing altogether, which a later row lets the game create.
         makeLink(demoCopy(d) / "newpal2.pal", d / "nowhere.pal");
         return replay(d / "data", SessionScript, d);
       },
       1,
       "^quillmere: newpal2\\.pal: cannot be opened: a dangling link",
       {},
       "error"},
      {"the palette a dangling link, checked",
       [](const fs::path& d) {
         makeLink(demoCopy(d) / "newpal2.pal", d / "nowhere.pal");
         return check(d / "data");
       },
       1, "newpal2\\.pal: cannot be opened: a dangling link  \\[error\\]"},
      {"the palette missing: made in the output, never in the data",
       [](const fs::path& d) {
         // The snapshot is taken after the palette is removed, so a palette created in the data
         // folder would appear as a new entry and fail the row, even though the replay itself
         // succeeds.
         fs::remove(demoCopy(d) / "newpal2.pal");
         return replay(d / "data", SessionScript, d);
       },
       0,
       "",
       {},
       "gesture"},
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
  // Permission bits do not hold root back, so the folder would not really be read-only and the
  // expected message could not appear.
  if (geteuid() == 0) GTEST_SKIP() << "root may create files in a read-only folder, as the game would";
  expectEach({
      {"a read-only folder without the palette",
       [](const fs::path& d) {
         const fs::path data = demoCopy(d);
         fs::remove(data / "newpal2.pal");
         // Creating a file needs write permission on its folder, so taking it away is enough; the
         // files in it can still be read.
         fs::permissions(data, fs::perms::owner_write, fs::perm_options::remove);
         return check(data);
       },
       1, "newpal2\\.pal: cannot be opened: missing and cannot be created \\(permission denied\\)"},
  });
}

// The days are virtual, so these runs have to finish within the watchdog's real time: by stopping
// at the limit with status 4, or, when frames are asked for, by refusing beforehand with status 2.
TEST(HostileInput, AReplaysVirtualTimeAndFramesAreBounded) {
  const auto days = [](const fs::path& d) {
    std::string script = "key\n";
    // One day is 86,400,000 ms, so a hundred make 8,640,000,000 ms: 600 times the default limit of
    // 14,400,000 ms, and more than 32 bits can hold.
    for (int day = 0; day < 100; ++day) script += "wait 86400000\n";
    writeFile(d / "days.txt", script);
    return d / "days.txt";
  };
  expectEach({
      {"a hundred virtual days",
       [=](const fs::path& d) { return replay(DemoData, days(d), d); },
       4,
       "reached --max-virtual-ms 14400000 without ending$",
       {},
       "time-limit"},
      {"a lower time limit",
       [=](const fs::path& d) {
         return replay(DemoData, days(d), d, {"--max-virtual-ms", "5000"});
       },
       4,
       "reached --max-virtual-ms 5000 without ending$",
       {},
       "time-limit"},
      {"a hundred virtual days of frames",
       [=](const fs::path& d) { return replay(DemoData, days(d), d, {"--frames"}); }, 2,
       "may show \\d+ frames, more than --max-frames 18000"},
      {"no frames allowed at all",
       [=](const fs::path& d) {
         // Zero is rejected by the option's own range check, so the two lines of a usage error are
         // expected and no result.json is asked for.
         return replay(DemoData, days(d), d, {"--frames", "--max-frames", "0"});
       },
       2,
       "--max-frames: Value 0 not in range",
       {},
       "",
       2},
  });
}

// The final snapshot does the real work here: after each failed write the data folder must match
// its earlier state, with no half-replaced set and no temporary file left behind.
TEST(HostileInput, AWriteThatFailsPartWayLeavesTheOldFilesWhole) {
  const robust::TempDir exported;
  ASSERT_EQ(robust::runChild({DataTool, "export", DemoData.string(), exported.path().string()},
                             exported.path() / "logs")
                .status,
            0);
  // 64 << 10 is 65,536 bytes. Choosing it between the sizes of the files lets some writes succeed
  // before one fails, which is the part-way state being tested.
  constexpr long SmallerThanTheMap = 64
                                     << 10;  // demo.map is larger, every other file but the picture smaller
  // Stands in for a full disk without filling one: a write past a process's file size limit fails
  // with `File too large`.
  const robust::ChildLimits full{.fileSizeLimit = SmallerThanTheMap};
  expectEach({
      {"the maker over an earlier data set",
       [](const fs::path& d) {
         return std::vector<std::string>{MakeData, Assets.string(), demoCopy(d).string()};
       },
       1, "^quillmere-make-data: .*: cannot be written: File too large$", full},
      {"one map import over the data's map",
       [&](const fs::path& d) {
         // The returned path is not needed; the call is made to put an existing map where the
         // import will try to write.
         demoCopy(d);
         return std::vector<std::string>{DataTool, "import", "map", (exported.path() / "demo.tmj").string(),
                                         (d / "data" / "demo.map").string()};
       },
       1, "^quillmere-data: .*demo\\.map: cannot be written: File too large$", full},
      {"a whole import over the data",
       [&](const fs::path& d) {
         return std::vector<std::string>{DataTool, "import", "all", exported.path().string(),
                                         demoCopy(d).string()};
       },
       1, "^quillmere-data: .*: cannot be written: File too large$", full},
      {"a whole import onto a data set whose map is a folder",
       [&](const fs::path& d) {
         // No size limit is set in this row: a file cannot replace a folder of the same name, so
         // the map's place fails by itself, and the other files of the set must still be left as
         // they were.
         const fs::path data = demoCopy(d);
         fs::remove(data / "demo.map");
         fs::create_directory(data / "demo.map");
         return std::vector<std::string>{DataTool, "import", "all", exported.path().string(), data.string()};
       },
       1, "^quillmere-data: .*demo\\.map: cannot be written: Is a directory$"},
      {"a whole import whose map is refused after the rest was read",
       [&](const fs::path& d) {
         // Edits a copy of the export, because the rows above read the original and changing it
         // would make the result depend on the order of the table.
         fs::copy(exported.path(), d / "export", fs::copy_options::recursive);
         // A valid 1 x 1 map with an empty tileset list, so it parses and is refused on its
         // content. The refusal has to come before the first file of the data set is replaced.
         writeFile(d / "export" / "demo.tmj", mapJson("[0]"));
         return std::vector<std::string>{DataTool, "import", "all", (d / "export").string(),
                                         demoCopy(d).string()};
       },
       1, "^quillmere-data: .*demo\\.tmj: uses 0 tilesets; the world has one, demo\\.tsj$"},
  });
}

// A usage error must give status 2 in all three programs, kept apart from the 1 that the importers
// return for bad input files.
TEST(HostileInput, EveryToolExitsTwoOnAUsageErrorAndDocumentsItsStatuses) {
  // Wraps a fixed command line as a setUp that ignores its folder, as these rows need no files.
  const auto command = [](std::vector<std::string> args) { return [=](const fs::path&) { return args; }; };
  expectEach({
      {"an unknown data command", command({DataTool, "bogus"}), 2, "A subcommand is required", {}, "", 2},
      {"an import without its output",
       command({DataTool, "import", "map", "in.tmj"}),
       2,
       "out is required",
       {},
       "",
       2},
      {"a hot spot of one number",
       command({DataTool, "import", "cursor", "a.png", "b.mos", "--hot", "1"}),
       2,
       "hot",
       {},
       "",
       2},
      {"the maker without its folders", command({MakeData}), 2, "ASSETS_DIR is required", {}, "", 2},
      {"the replay without its script",
       command({Replay, "--data", DemoData.string()}),
       2,
       "script",
       {},
       "",
       2},
  });
  for (const std::string& tool : {DataTool, MakeData, Replay}) {
    SCOPED_TRACE(tool);
    const robust::TempDir dir;
    // Help is a success and not an error, so it must return 0 and be found on standard output.
    const robust::ChildRun help = robust::runChild({tool, "--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Exit status"), std::string::npos) << help.output;
  }
}

// The targets lie outside `out` except for result.json, so the snapshot shows whether a special
// file was replaced by a regular one or gained a neighbour.
TEST(HostileInput, AToolWritesOnlyOverARegularFileOrWhereNothingIs) {
  const fs::path exported = exportedDemo();
  const std::string notRegular = ": cannot be written: not a regular file$";
  // Held in a variable, unlike most tables, because one more row is added below when the test runs
  // as root.
  std::vector<Case> cases{
      {"a map imported onto a FIFO",
       [&](const fs::path& d) {
         // Opening a FIFO for writing blocks while nobody reads it, so the kind of the target has
         // to be known before it is opened.
         makeFifo(d / "pipe.map");
         return std::vector<std::string>{DataTool, "import", "map", (exported / "demo.tmj").string(),
                                         (d / "pipe.map").string()};
       },
       1, "pipe\\.map" + notRegular},
      {"a sprite imported onto a link to the null device",
       [&](const fs::path& d) {
         // The message names the link itself: when writing, a link is refused as a link, whereas
         // the readers above judge what it points at.
         makeLink(d / "null.spr", "/dev/null");
         return std::vector<std::string>{DataTool, "import", "sprite",
                                         (exported / "tiles" / "0.png").string(), (d / "null.spr").string()};
       },
       1, "null\\.spr: cannot be written: a symbolic link, not a regular file$"},
      {"a palette imported onto a socket",
       [&](const fs::path& d) {
         makeSocket(d / "s.pal");
         return std::vector<std::string>{DataTool, "import", "palette", (exported / "newpal2.gpl").string(),
                                         (d / "s.pal").string()};
       },
       1, "s\\.pal" + notRegular},
      {"the tile lists imported where solids.txt is a FIFO",
       [&](const fs::path& d) {
         // One bad target among several lists. The others must not appear in the folder either, or
         // the snapshot would show new files.
         fs::create_directory(d / "lists");
         makeFifo(d / "lists" / "solids.txt");
         return std::vector<std::string>{DataTool, "import", "tileset", (exported / "demo.tsj").string(),
                                         (d / "lists").string()};
       },
       1, "solids\\.txt" + notRegular},
      {"the maker onto a data set whose map is a FIFO",
       [](const fs::path& d) {
         makeFifo(demoCopy(d) / "demo.map");
         return std::vector<std::string>{MakeData, Assets.string(), (d / "data").string()};
       },
       1, "^quillmere-make-data: .*demo\\.map" + notRegular},
      {"the maker over a map made by hand",
       [](const fs::path& d) {
         fs::create_directory(d / "made");
         // A map the maker did not produce counts as the user's own work, so it must be refused
         // and left in place.
         writeFile(d / "made" / "demo.map", "96 96\n");
         return std::vector<std::string>{MakeData, Assets.string(), (d / "made").string()};
       },
       1, "made/demo\\.map: is not as quillmere-make-data made it; move it away or delete it"},
      {"the maker over a map imported by hand over its own",
       [&](const fs::path& d) {
         const std::vector<std::string> make{MakeData, Assets.string(), (d / "made").string()};
         // EXPECT and not ASSERT, because this lambda returns a value and ASSERT can only leave a
         // void function.
         EXPECT_EQ(robust::runChild(make, d / "earlier-logs").status, 0);
         fs::remove_all(d / "earlier-logs");
         // A single added newline is enough to make the map no longer the maker's own, even in a
         // folder the maker filled a moment earlier.
         writeFile(d / "made" / "demo.map", readFile(d / "made" / "demo.map") + "\n");
         return make;
       },
       1, "made/demo\\.map: is not as quillmere-make-data made it"},
      {"a replay whose result.json is a FIFO",
       [](const fs::path& d) {
         // result.json lies in `out`, which the snapshot skips, so this row needs `verify` to see
         // that the FIFO is still there and that console.txt was not written without it.
         fs::create_directories(d / "out");
         makeFifo(d / "out" / "result.json");
         return replay(DemoData, SessionScript, d);
       },
       2,
       "result\\.json" + notRegular,
       {},
       "",
       1,
       0,
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_fifo(d / "out" / "result.json"));
         EXPECT_FALSE(fs::exists(d / "out" / "console.txt")) << "the three land together or not at all";
       }},
  };
  // Making a device node needs root's rights, so the row is added only then, not skipped with the
  // whole test.
  if (geteuid() == 0) {
    cases.push_back({"a palette imported onto a character device",
                     [&](const fs::path& d) {
                       EXPECT_EQ(mknod((d / "device.pal").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
                       return std::vector<std::string>{DataTool, "import", "palette",
                                                       (exported / "newpal2.gpl").string(),
                                                       (d / "device.pal").string()};
                     },
                     1, "device\\.pal" + notRegular});
  }
  expectEach(cases);
}

TEST(HostileInput, TheReplaysOutputNeverLandsInTheDataNorMixesTwoRuns) {
  // Gives a case the files of a finished run. Being a void lambda it may use ASSERT, but a failure
  // there leaves only the lambda, and the case goes on to run.
  const auto earlierRun = [](const fs::path& out, std::vector<std::string> more = {}) {
    ASSERT_EQ(robust::runChild(replayTo(DemoData, SessionScript, out, std::move(more)), out / "earlier-logs")
                  .status,
              0);
  };
  std::vector<Case> cases{
      {"--out the data folder",
       [](const fs::path& d) { return replayTo(demoCopy(d), SessionScript, d / "data"); }, 2,
       "--out is inside the data folder"},
      {"--out a link to the data folder",
       [](const fs::path& d) {
         // The path given to `--out` does not look as if it were in the data; the refusal depends
         // on resolving the link first.
         makeLink(d / "link", demoCopy(d));
         return replayTo(d / "data", SessionScript, d / "link");
       },
       2, "link: --out is inside the data folder"},
      {"--out a new folder inside the data",
       [](const fs::path& d) { return replayTo(demoCopy(d), SessionScript, d / "data" / "tiles" / "run"); },
       2, "--out is inside the data folder"},
      {"--data where the run puts what the game creates",
       [](const fs::path& d) {
         // A run puts the files the game creates into `created` below `--out`, so using that
         // folder as the data would have the run write into its own input. This is the reverse of
         // the rows above: the data lies inside the output.
         fs::create_directories(d / "run");
         fs::copy(DemoData, d / "run" / "created", fs::copy_options::recursive);
         return replayTo(d / "run" / "created", SessionScript, d / "run");
       },
       2, "created: the data folder is where the run writes into --out"},
      {"a refused --frames run makes no folder",
       [](const fs::path& d) {
         // Neither `a` nor its subfolders may appear in the snapshot, so the frame limit has to be
         // checked before the output folder is made.
         return replayTo(DemoData, SessionScript, d / "a" / "b" / "c", {"--frames", "--max-frames", "1"});
       },
       2, "more than --max-frames 1"},
      {"a picture of the user's named like a frame",
       [](const fs::path& d) {
         fs::create_directories(d / "mine" / "frames");
         // It has a frame's name but not a frame's content. A run that cleared the folder by name
         // alone would delete it.
         writeFile(d / "mine" / "frames" / "000001.png", "mine");
         return replayTo(DemoData, SessionScript, d / "mine", {"--frames"});
       },
       2, "000001\\.png: a picture quillmere-replay did not write; move it away, or choose another --out"},
      {"frames/ a link to another folder",
       [](const fs::path& d) {
         // Writing frames through the link would fill a folder the user did not name; `elsewhere`
         // starts empty, so any file landing there is noticed.
         fs::create_directories(d / "elsewhere");
         fs::create_directories(d / "run");
         makeLink(d / "run" / "frames", d / "elsewhere");
         return replayTo(DemoData, SessionScript, d / "run", {"--frames"});
       },
       2, "run/frames: cannot be written: not a folder$"},
      {"created/ a link to another folder",
       [](const fs::path& d) {
         fs::create_directories(d / "elsewhere");
         fs::create_directories(d / "run");
         makeLink(d / "run" / "created", d / "elsewhere");
         fs::copy(DemoData, d / "data", fs::copy_options::recursive);
         // Without the palette the game has to create one, which is what makes `created` matter in
         // this run.
         fs::remove(d / "data" / "newpal2.pal");
         return replayTo(d / "data", SessionScript, d / "run");
       },
       2, "run/created: cannot be written: not a folder$"},
      {"a run that fails on a full disk leaves none of an earlier run's files",
       [=](const fs::path& d) {
         // The earlier run succeeds and leaves its three files, then the new one fails at 4,096
         // bytes. Old files left standing could be mistaken for the failed run's result, so
         // `verify` wants none of the three, old or new.
         earlierRun(d / "out");
         return replay(DemoData, SessionScript, d);
       },
       2,
       "cannot be written: File too large$",
       {.fileSizeLimit = 4096},
       "",
       1,
       0,
       [](const fs::path& d) {
         for (const char* file : {"console.txt", "last.png", "result.json"})
           EXPECT_FALSE(fs::exists(d / "out" / file)) << file;
       }},
      {"a run without --frames removes the earlier film, and only it",
       [=](const fs::path& d) {
         earlierRun(d / "out", {"--frames"});
         // Not a picture of the run, so it must outlive the clean-up; with it still there the
         // `frames` folder has to stay too.
         writeFile(d / "out" / "frames" / "notes.txt", "mine");
         return replay(DemoData, SessionScript, d);
       },
       0,
       "",
       {},
       "gesture",
       1,
       0,
       [](const fs::path& d) {
         std::vector<std::string> left;
         for (const auto& entry : fs::directory_iterator(d / "out" / "frames"))
           left.push_back(entry.path().filename());
         EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
       }},
  };
  // The first value is the largest signed 64-bit number, the third does not fit in 64 bits at all,
  // and -1 and 0 lie just below the smallest allowed value of 1. A wrapped or clamped value would
  // be let in or quoted differently, and the pattern wants it exactly as typed.
  for (const char* limit :
       {"9223372036854775807", "307445734561825861", "99999999999999999999999", "-1", "0"}) {
    cases.push_back({std::string("--max-virtual-ms ") + limit,
                     [=](const fs::path& d) {
                       return replay(DemoData, SessionScript, d, {"--max-virtual-ms", limit});
                     },
                     2,
                     std::string("^--max-virtual-ms: Value ") + limit + " not in range 1 to 1000000000000$",
                     {},
                     "",
                     2});
  }
  expectEach(cases);
}

// A PNG of a 16 x 16 sprite carrying `notes` compressed text chunks that each inflate to 15 MB.
std::string pngWithTextBombs(int notes) {
  // A PNG chunk is the data length, a four-letter type, the data and a CRC. The length counts the
  // data alone, while the CRC covers type and data together, hence `typed`.
  const auto chunk = [](const std::string& type, const std::string& data) {
    const auto bigEndian = [](std::uint32_t value) {
      // Most significant byte first, as PNG requires: 13 becomes 0, 0, 0, 13.
      return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    const std::string typed = type + data;
    return bigEndian(std::uint32_t(data.size())) + typed +
           bigEndian(
               std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  };
  const auto deflated = [](const std::string& text) {
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites `size`
    // with the length really used, and the substr below cuts the rest off.
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), 9);
    return packed.substr(0, size);
  };
  constexpr int Side = 16;
  std::string rows;
  // Each row is a filter byte of 0 and 16 one-byte pixels, 17 bytes, so the 16 rows make 272.
  for (int y = 0; y < Side; ++y) rows += std::string(Side + 1, '\0');
  std::string png = "\x89PNG\r\n\x1a\n";
  // Width 16, height 16, 8 bits a pixel, colour type 3 (palette), then three zeros for
  // compression, filter and interlace. A list of characters is used because a string literal would
  // end at its first NUL.
  png += chunk("IHDR", std::string{0, 0, 0, Side, 0, 0, 0, Side, 8, 3, 0, 0, 0});
  png += chunk("PLTE", std::string(768, '\0'));
  // Deflate shrinks a run of one letter about a thousandfold, so 15 MB becomes roughly 15 KB. It
  // is packed once and reused for each chunk.
  const std::string bomb = deflated(std::string(15'000'000, 'a'));
  // A zTXt chunk holds a keyword, a NUL that ends it, a method byte of 0 and the compressed text,
  // hence the two NULs. The numbered keywords `note0`, `note1` and so on keep the chunks distinct.
  for (int i = 0; i < notes; ++i)
    png += chunk("zTXt", "note" + std::to_string(i) + std::string(2, '\0') + bomb);
  png += chunk("IDAT", deflated(rows));
  return png + chunk("IEND", "");
}

// The inputs are cheap to store and costly to handle carelessly. Some rows must be refused on a
// count before the work is done; others must succeed, or fail, within a stated peak of memory.
TEST(HostileInput, ASmallInputCostsOnlyWhatItsWorkNeeds) {
  constexpr long Megabytes = 1024;  // in the kilobytes of a peak resident set
  // Builds a map of an allowed size with `count` layers of one type; the comma goes before each
  // entry but the first, to keep the JSON valid.
  const auto layers = [](const std::string& type, int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
      list += (i ? ",{\"type\":\"" : "{\"type\":\"") + type + "\",\"name\":\"l\"}";
    return R"({"width":96,"height":96,"tilesets":[],"layers":[)" + list + "]}";
  };
  expectEach({
      {"600,000 tile layers",
       [=](const fs::path& d) {
         writeFile(d / "layers.tmj", layers("tilelayer", 600000));
         return importMap(d, "layers.tmj");
       },
       1, "layers\\.tmj: more than 4 tile layers; the world has 4"},
      {"600,000 object layers",
       [=](const fs::path& d) {
         // Object layers do not count towards the four tile layers, so this file gets past that
         // check and is refused for its empty tileset list.
         writeFile(d / "objects.tmj", layers("objectgroup", 600000));
         return importMap(d, "objects.tmj");
       },
       1, "objects\\.tmj: uses 0 tilesets"},
      {"a tileset of 700,000 tile entries",
       [](const fs::path& d) {
         std::string tiles;
         // The ids run from 0 to 249 and start again, so each one is valid by itself and only the
         // number of entries is at fault.
         for (int i = 0; i < 700000; ++i)
           tiles += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i % 250) + "}";
         writeFile(d / "tiles.tsj", R"({"tilecount":250,"tiles":[)" + tiles + "]}");
         return std::vector<std::string>{DataTool, "import", "tileset", (d / "tiles.tsj").string(),
                                         (d / "out").string()};
       },
       1, "tiles\\.tsj: more than 250 tile entries; the world has 250 tiles"},
      {"one external tileset named 28,000 times",
       [](const fs::path& d) {
         std::string references;
         for (int i = 0; i < 28000; ++i)
           references += (i ? "," : "") + std::string(R"({"firstgid":1,"source":"demo.tsj"})");
         // Here the tileset exists, so the importer could load it 28,000 times; the refusal must
         // come from there being more than one reference.
         fs::copy_file(exportedDemo() / "demo.tsj", d / "demo.tsj");
         writeFile(d / "many.tmj", R"({"width":96,"height":96,"layers":[],"tilesets":[)" + references + "]}");
         return importMap(d, "many.tmj");
       },
       1, "many\\.tmj: uses more than one tileset; the world has one, demo\\.tsj"},
      {"one external tileset named 28,000 times in XML",
       [](const fs::path& d) {
         std::string references;
         for (int i = 0; i < 28000; ++i) references += R"(<tileset firstgid="1" source="demo.tsx"/>)";
         // No demo.tsx is placed beside this map, and the message expected is still the one about
         // the number of tilesets, not one about a file that cannot be opened.
         writeFile(d / "many.tmx", R"(<map width="96" height="96">)" + references + "</map>");
         return importMap(d, "many.tmx");
       },
       1, "many\\.tmx: uses more than one tileset"},
      {"a layer of a million cells",
       [](const fs::path& d) {
         std::string cells = "0";
         // A million cells against the 96 x 96 = 9,216 that the largest world holds. The layer
         // claims to be 1 x 1, so the declared size cannot be relied on to limit the list.
         for (int i = 1; i < 1000000; ++i) cells += ",0";
         writeFile(d / "cells.tmj", mapJson("[" + cells + "]"));
         return importMap(d, "cells.tmj");
       },
       1, "cells\\.tmj: a layer of more than 9216 cells; the world is at most 96 x 96"},
      {"a sprite with 240 compressed text chunks of 15 MB each",
       [](const fs::path& d) {
         // The notes would inflate to 240 x 15 MB = 3.6 GB, against a peak of 200 MB. The import
         // must still succeed, so the text has to be passed over and not treated as a fault.
         writeFile(d / "bombs.png", pngWithTextBombs(240));
         return std::vector<std::string>{DataTool, "import", "sprite", (d / "bombs.png").string(),
                                         (d / "out" / "x.spr").string()};
       },
       0,
       "",
       {},
       "",
       1,
       200 * Megabytes},
      {"40 MB of key lines",
       [](const fs::path& d) {
         std::string keys;
         // Ten million lines of four bytes. A peak of 300 MB leaves about 31 bytes a line, the
         // file's own text included, so a script cannot be held as one string object per line.
         for (int i = 0; i < 10'000'000; ++i) keys += "key\n";
         writeFile(d / "keys.txt", keys);
         return replay(DemoData, d / "keys.txt", d);
       },
       3,
       "",
       {},
       "script-ended",
       1,
       300 * Megabytes},
      {"a line of ten million words",
       [](const fs::path& d) {
         std::string line = "key";
         // The line is 20 MB and the peak 100 MB, about 10 bytes a word, so the words have to be
         // counted for the message without a string being built for each.
         for (int i = 0; i < 10'000'000; ++i) line += " a";
         writeFile(d / "words.txt", line + "\n");
         return replay(DemoData, d / "words.txt", d);
       },
       2,
       "words\\.txt: line 1: key takes 0 arguments, 10000000 given$",
       {},
       "",
       1,
       100 * Megabytes},
      {"a 5 MB bad token",
       [](const fs::path& d) {
         // The message may quote the first 40 characters and must give the full length, so a 5 MB
         // token does not become a 5 MB error line.
         writeFile(d / "token.txt", "key\n" + std::string(5'000'000, 'x') + "\n");
         return replay(DemoData, d / "token.txt", d);
       },
       2, R"re(token\.txt: line 2: unknown command "x{40}\.\.\. \(5000000 bytes\)")re"},
      {"a 5 MB data set hash in the header",
       [](const fs::path& d) {
         // A recording made on other data earns a one-line warning and still plays to its end, so
         // the status is 0; the oversized hash is shortened like any other quoted text.
         writeFile(d / "hash.txt", "# data " + std::string(5'000'000, 'f') + "\n" + readFile(SessionScript));
         return replay(DemoData, d / "hash.txt", d);
       },
       0,
       R"re(recorded on another data set \(f{40}\.\.\. \(5000000 bytes\), this one is)re",
       {},
       "gesture"},
  });
}

TEST(HostileInput, MessagesQuoteBadBytesEscapedAndScriptsMayStartWithAByteOrderMark) {
  // Raw control bytes that would retitle and clear a terminal. `shown` is the pattern for the same
  // bytes written out as visible `\x1b` and `\x07`.
  const std::string escapes = "\x1b]0;owned\x07\x1b[2J";
  const std::string shown = R"(\\x1b\]0;owned\\x07\\x1b\[2J)";
  expectEach({
      {"check's summary of a folder named with escapes",
       [=](const fs::path& d) {
         // Linux allows any byte but `/` and NUL in a file name, so a path has to be escaped in
         // messages just as file contents are.
         fs::copy(DemoData, d / escapes, fs::copy_options::recursive);
         return check(d / escapes);
       },
       0, shown + ": 0 errors, 0 warnings$"},
      {"an unexpected argument to the data tool",
       [=](const fs::path&) {
         // This text is composed by the command line parser and not by the tool, so the parser's
         // messages need the same escaping.
         return std::vector<std::string>{DataTool, "check", "a", escapes};
       },
       2,
       "argument was not expected: " + shown,
       {},
       "",
       2},
      {"a --script that does not exist",
       [=](const fs::path& d) { return replay(DemoData, d / escapes, d); },
       2,
       "--script: File does not exist: .*" + shown,
       {},
       "",
       2},
      {"a --data that does not exist",
       [=](const fs::path& d) { return replay(d / escapes, SessionScript, d); },
       2,
       "--data: Path does not exist: .*" + shown,
       {},
       "",
       2},
      {"the maker's sources in a folder named with escapes",
       [=](const fs::path& d) {
         // The folder does not exist, yet the status is 1 and not 2: the maker finds out when it
         // opens palette.txt, not while reading its command line.
         return std::vector<std::string>{MakeData, (d / escapes).string(), (d / "out").string()};
       },
       1, "^quillmere-make-data: .*" + shown + "/palette\\.txt"},
      {"a NUL byte in a script line",
       [](const fs::path& d) {
         // The length is given because the text contains a NUL: 4 bytes for `key` and its newline
         // and 10 for the second line. Without it the string would end after `mo`.
         writeFile(d / "nul.txt", std::string("key\nmo\0ve 1 2\n", 14));
         return replay(DemoData, d / "nul.txt", d);
       },
       2,
       R"re(nul\.txt: line 2: unknown command "mo\\x00ve" \(expected key, move, by, down, up, wait or retraces\)$)re"},
      {"a script that starts with a byte-order mark",
       [](const fs::path& d) {
         writeFile(d / "marked.txt", "\xEF\xBB\xBF" + readFile(SessionScript));
         return replay(DemoData, d / "marked.txt", d);
       },
       0,
       "",
       {},
       "gesture"},
  });
}

// Started with standard input, output and error closed: they are opened on the null device before
// anything else, so the next file opened never takes one of them.
TEST(HostileInput, ClosedStandardDescriptorsAreOpenedOnTheNullDeviceFirst) {
  const robust::TempDir dir;
  // The descriptors are closed in a forked child, so the test program keeps its own output.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
    kit::openStandardDescriptors();
    // open returns the lowest free descriptor. Had 0, 1 and 2 stayed closed this file would become
    // one of them, and text printed later could be written into it.
    const int file = open((dir.path() / "file").c_str(), O_WRONLY | O_CREAT, 0644);
    struct stat output {
    }, null{};
    // Equal st_rdev values mean that descriptor 1 refers to the same device as /dev/null.
    const bool onNull =
        fstat(1, &output) == 0 && stat("/dev/null", &null) == 0 && output.st_rdev == null.st_rdev;
    // `file > 2` also covers a failed open, which returns -1. _exit ends the child at once,
    // without running destructors or flushing buffers copied from the parent, and the status
    // carries the verdict because the child's own assertions would not reach the parent.
    _exit(file > 2 && onNull ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal fails here as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
