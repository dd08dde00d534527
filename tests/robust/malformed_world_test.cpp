// The demo data broken one fault at a time, each broken copy played through quillmere-replay: every
// fault ends the documented way (a run-time error with one clear line naming the file, or a game that
// goes on as if nothing were wrong), always back in the text mode, and no run changes any data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_state.h"
#include "tests/robust/replay_run.h"
#include "tests/support/test_world.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

namespace fs = std::filesystem;
using robust::readFile;
using robust::writeFile;

const fs::path DemoData = QUILLMERE_DEMO_DATA;
const fs::path FaultScript = fs::path(QUILLMERE_ROBUST_DIR) / "fault_run.script";

// The cursor the script's walk loads first (the west zone beside the hero).
constexpr const char* WalkCursor = "mouse22.mos";

// The byte ranges of the numbers of a text data file as the data maker writes them (decimal, signed).
std::vector<std::pair<std::size_t, std::size_t>> numberSpans(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find_first_of("-0123456789", at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(text.find_first_not_of("-0123456789", start), text.size());
    spans.emplace_back(start, end - start);
    at = end;
  }
  return spans;
}

// A copy of the demo data with the edits a player might make by hand. Names use the host separator.
class DataCopy {
public:
  explicit DataCopy(fs::path dir) : dir_(std::move(dir)) {
    fs::copy(DemoData, dir_, fs::copy_options::recursive);
  }
  const fs::path& dir() const { return dir_; }

  std::string read(const std::string& name) const { return readFile(dir_ / name); }
  void write(const std::string& name, const std::string& bytes) const { writeFile(dir_ / name, bytes); }
  void remove(const std::string& name) const { fs::remove_all(dir_ / name); }
  void copy(const std::string& from, const std::string& to) const { fs::copy_file(dir_ / from, dir_ / to); }

  // The first half of the file.
  void cut(const std::string& name) const {
    const std::string bytes = read(name);
    write(name, bytes.substr(0, bytes.size() / 2));
  }
  // The text of value `position` (counting from 1) replaced.
  void setValue(const std::string& name, std::size_t position, const std::string& text) const {
    std::string bytes = read(name);
    const auto spans = numberSpans(bytes);
    if (position == 0 || position > spans.size()) {
      throw std::runtime_error(name + " has no value " + std::to_string(position));
    }
    const auto [at, length] = spans[position - 1];
    write(name, bytes.replace(at, length, text));
  }
  void setMapCell(int column, int row, int layer, const std::string& text) const {
    setValue("demo.map", 3 + (layer * MapSize + row) * MapSize + column, text);
  }
  void replaceAll(const std::string& name, const std::string& from, const std::string& to) const {
    std::string bytes = read(name);
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
      bytes.replace(at, from.size(), to);
    }
    write(name, bytes);
  }
  void insertMiddle(const std::string& name, const std::string& text) const {
    std::string bytes = read(name);
    write(name, bytes.insert(bytes.size() / 2, text));
  }
  void setByte(const std::string& name, std::size_t offset, int value) const {
    std::string bytes = read(name);
    bytes.at(offset) = static_cast<char>(value);
    write(name, bytes);
  }
  void setWord(const std::string& name, std::size_t offset, int value) const {
    setByte(name, offset, value & 0xFF);
    setByte(name, offset + 1, (value >> 8) & 0xFF);
  }
  void resize(const std::string& name, std::size_t size) const {
    std::string bytes = read(name);
    bytes.resize(size);
    write(name, bytes);
  }

private:
  fs::path dir_;
};

struct Fault {
  std::string name;
  std::function<void(const DataCopy&)> apply;
  std::string error;  // the error line after "quillmere: ", as a regular expression; empty: none
  std::string created =
      "";  // the one file the game creates (in the replay's output), a missing palette or font
};

std::string escaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)");
}

const std::string EndsEarly = R"(value \d+: the file ends before it)";
const std::string EndsEarlyOrOverflows =
    R"(value \d+: (-?\d+(\.\.\. \(\d+ characters\))? is outside -32768\.\.32767|the file ends before it))";

std::string firstValue(const fs::path& file) {
  const std::string text = readFile(file);
  const auto [at, length] = numberSpans(text).at(0);
  return text.substr(at, length);
}

// The tile list's first entry names the tile file every tile fault below breaks.
std::vector<Fault> faults() {
  const std::string tileNumber = firstValue(DemoData / "demo.lis");
  const std::string tile = "tiles/" + tileNumber + ".spr";
  const std::string tileName = escaped("tiles\\" + tileNumber + ".spr");
  const auto outsideTiles = [](int column, int row, int layer, const std::string& value) {
    return "demo\\.map: cell \\(" + std::to_string(column) + ", " + std::to_string(row) + "\\) of layer " +
           std::to_string(layer) + " holds " + value + ", outside the tile numbers 0\\.\\.249";
  };
  return {
      {"the clean data", [](const DataCopy&) {}, ""},
      // Short files, one for each reader.
      {"demo.lis cut in half", [](const DataCopy& d) { d.cut("demo.lis"); }, "demo\\.lis: " + EndsEarly},
      {"solids.txt cut in half", [](const DataCopy& d) { d.cut("solids.txt"); },
       "solids\\.txt: " + EndsEarly},
      {"demo.map cut in half", [](const DataCopy& d) { d.cut("demo.map"); }, "demo\\.map: " + EndsEarly},
      {"a cursor cut in half", [](const DataCopy& d) { d.cut(WalkCursor); }, "mouse22\\.mos: " + EndsEarly},
      {"a tile file shorter than its header", [=](const DataCopy& d) { d.resize(tile, 5); },
       tileName + ": 5 bytes is shorter than the 7-byte header"},
      // 16-bit overflow.
      {"40000 in demo.lis", [](const DataCopy& d) { d.setValue("demo.lis", 1, "40000"); },
       "demo\\.lis: value 1: 40000 is outside -32768\\.\\.32767"},
      {"40000 in solids.txt", [](const DataCopy& d) { d.setValue("solids.txt", 5, "40000"); },
       "solids\\.txt: value 5: 40000 is outside -32768\\.\\.32767"},
      {"40000 in demo.map", [](const DataCopy& d) { d.setValue("demo.map", 3, "40000"); },
       "demo\\.map: value 3: 40000 is outside -32768\\.\\.32767"},
      {"40000 in a cursor", [](const DataCopy& d) { d.setValue(WalkCursor, 3, "40000"); },
       "mouse22\\.mos: value 3: 40000 is outside -32768\\.\\.32767"},
      // Separators that do not separate, and the end mark.
      {"demo.lis saved with lone line feeds",
       [](const DataCopy& d) { d.replaceAll("demo.lis", "\r\n", "\n"); },
       "demo\\.lis: " + EndsEarlyOrOverflows},
      {"demo.map with tabs for commas", [](const DataCopy& d) { d.replaceAll("demo.map", ",", "\t"); },
       "demo\\.map: " + EndsEarlyOrOverflows},
      {"a cursor with tabs for commas", [](const DataCopy& d) { d.replaceAll(WalkCursor, ",", "\t"); },
       "mouse22\\.mos: " + EndsEarlyOrOverflows},
      {"code 26 halfway through demo.map", [](const DataCopy& d) { d.insertMiddle("demo.map", "\x1a"); },
       "demo\\.map: " + EndsEarly},
      // Tile file numbers and sprite files.
      {"tile file number -3, no such file", [](const DataCopy& d) { d.setValue("demo.lis", 1, "-3"); },
       escaped("tiles\\-3.spr") + ": cannot be opened: missing"},
      {"tile file number -3 with tiles/-3.spr",
       [=](const DataCopy& d) {
         d.setValue("demo.lis", 1, "-3");
         d.copy(tile, "tiles/-3.spr");
       },
       "demo\\.lis: tile 0: file number -3 is outside 0\\.\\.313"},
      {"tile file number 400", [](const DataCopy& d) { d.setValue("demo.lis", 1, "400"); },
       escaped("tiles\\400.spr") + ": cannot be opened: missing"},
      {"a missing tile file", [=](const DataCopy& d) { d.remove(tile); },
       tileName + ": cannot be opened: missing"},
      {"a missing hero file", [](const DataCopy& d) { d.remove("char/wizard7.spr"); },
       escaped("char\\wizard7.spr") + ": cannot be opened: missing"},
      {"the hero directory missing", [](const DataCopy& d) { d.remove("char"); },
       escaped("char\\wizard1.spr") + ": cannot be opened: missing"},
      {"a payload longer than its file", [=](const DataCopy& d) { d.setWord(tile, 5, 2000); },
       tileName + ": the payload of 2000 bytes ends after \\d+"},
      {"a payload larger than the load buffer",
       [=](const DataCopy& d) {
         d.setWord(tile, 5, 65535);
         d.resize(tile, 7 + 65535);
       },
       tileName + ": a payload of 65535 bytes does not fit the 65534-byte load buffer"},
      {"a hero block too large for a slot", [](const DataCopy& d) { d.setWord("char/wizard1.spr", 7, 40); },
       escaped("char\\wizard1.spr") + ": a 41 x 32 block does not fit the 1030 bytes of a sprite slot"},
      // The map's size and cells.
      {"a map 97 wide", [](const DataCopy& d) { d.setValue("demo.map", 1, "97"); },
       "demo\\.map: value 99: index 96 outside MapGrid column \\(0\\.\\.95\\)"},
      {"a map 97 high", [](const DataCopy& d) { d.setValue("demo.map", 2, "97"); },
       "demo\\.map: value 9219: index 96 outside MapGrid row \\(0\\.\\.95\\)"},
      {"ground tile 250 in the first view", [](const DataCopy& d) { d.setMapCell(30, 30, 0, "250"); },
       outsideTiles(30, 30, 0, "250")},
      {"layer-2 tile 300 in the first view", [](const DataCopy& d) { d.setMapCell(35, 28, 2, "300"); },
       outsideTiles(35, 28, 2, "300")},
      {"layer-1 tile -1 under the hero, tested as the walk begins",
       [](const DataCopy& d) { d.setMapCell(33, 31, 1, "-1"); }, outsideTiles(33, 31, 1, "-1")},
      {"ground tile 250 where the view never reaches",
       [](const DataCopy& d) { d.setMapCell(95, 95, 0, "250"); }, ""},
      {"demo.map missing", [](const DataCopy& d) { d.remove("demo.map"); },
       "demo\\.map: cannot be opened: missing"},
      // Cursor values.
      {"cursor value 256", [](const DataCopy& d) { d.setValue(WalkCursor, 3, "256"); },
       "mouse22\\.mos: value 3: 256 is outside 0\\.\\.255"},
      {"cursor value -1", [](const DataCopy& d) { d.setValue(WalkCursor, 3, "-1"); },
       "mouse22\\.mos: value 3: -1 is outside 0\\.\\.255"},
      {"hot spot x 16, refused by the kit", [](const DataCopy& d) { d.setValue(WalkCursor, 1, "16"); }, ""},
      {"hot spot y 24, refused by the kit", [](const DataCopy& d) { d.setValue(WalkCursor, 2, "24"); }, ""},
      // The status picture: nothing drawn, the screen works as usual.
      {"stat2.pcx missing", [](const DataCopy& d) { d.remove("stat2.pcx"); }, ""},
      {"stat2.pcx cut in half", [](const DataCopy& d) { d.cut("stat2.pcx"); }, ""},
      {"stat2.pcx of version 3", [](const DataCopy& d) { d.setByte("stat2.pcx", 1, 3); }, ""},
      // Palette and font: short or missing files read as zeros.
      {"a palette of 3 bytes", [](const DataCopy& d) { d.resize("newpal2.pal", 3); }, ""},
      {"the palette missing", [](const DataCopy& d) { d.remove("newpal2.pal"); }, "", "newpal2.pal"},
      {"the font missing", [](const DataCopy& d) { d.remove("highseas.fon"); }, "", "highseas.fon"},
  };
}

struct Played {
  std::string failure;  // what went wrong in making or playing the broken copy
  robust::ReplayRun run;
  robust::Snapshot before;
  robust::Snapshot after;
  robust::Snapshot output;  // what the game created in the replay's output folder
};

Played playBroken(const Fault& fault, const fs::path& root, std::size_t number) {
  const DataCopy copy(root / ("data-" + std::to_string(number)));
  fault.apply(copy);
  Played played;
  played.before = robust::snapshot(copy.dir());
  played.run = robust::runReplay(copy.dir(), FaultScript, root / ("out-" + std::to_string(number)));
  played.after = robust::snapshot(copy.dir());
  const fs::path created = root / ("out-" + std::to_string(number)) / "created";
  if (fs::exists(created)) played.output = robust::snapshot(created);
  return played;
}

// What every broken copy is played with: the session walks, opens the stat screen and leaves it, and
// ends with the exit gesture. Played in-process on the clean data, where the kit's counts show it.
TEST(MalformedWorld, TheSessionWalksVisitsTheStatScreenAndEndsWithTheGesture) {
  const robust::TempDir root;
  const DataCopy copy(root.path() / "data");
  const testworld::Played played = testworld::play(copy.dir(), readFile(FaultScript));
  ASSERT_FALSE(played.scriptEnded);
  EXPECT_EQ(played.result.end, RunEnd::Gesture);
  const auto& reads = kit::state().stats.fileReads;
  EXPECT_EQ(reads.count("stat2.pcx") ? reads.at("stat2.pcx") : 0, 1);
  EXPECT_GE(reads.count(WalkCursor) ? reads.at(WalkCursor) : 0, 1);
  EXPECT_TRUE(world().viewColumn != 24 || world().pixelOffsetX != 0) << "the hero did not walk";
}

// Every row played, a few replays at a time (each is a process of its own); the results in table order.
std::vector<Played> playAll(const std::vector<Fault>& table, const fs::path& root) {
  std::vector<Played> played(table.size());
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i = next++; i < table.size(); i = next++) {
      try {
        played[i] = playBroken(table[i], root, i);
      } catch (const std::exception& error) {
        played[i].failure = error.what();
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned n = 0; n < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++n)
    workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return played;
}

TEST(MalformedWorld, EveryFaultEndsAsDocumentedAndChangesNoFile) {
  const robust::TempDir root;
  const auto table = faults();
  const robust::Snapshot clean = robust::snapshot(DemoData);
  const std::vector<Played> results = playAll(table, root.path());
  nlohmann::json controlResult;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Fault& fault = table[i];
    SCOPED_TRACE(fault.name);
    const Played& played = results[i];
    ASSERT_EQ(played.failure, "");
    const robust::ReplayRun& run = played.run;
    ASSERT_FALSE(run.result.is_null()) << run.errors;
    if (i == 0) {
      controlResult = run.result;
    } else {
      EXPECT_NE(played.before, clean) << "the fault changed nothing";
    }

    EXPECT_EQ(run.result["videoMode"], kit::TextVideoMode);
    EXPECT_EQ(run.result["pointerOn"], false);
    if (fault.error.empty()) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.errors, "");
      // The same session as on the clean data: the same end, counts and world.
      nlohmann::json expected = controlResult;
      expected["createdFiles"] =
          fault.created.empty() ? nlohmann::json::array() : nlohmann::json{fault.created};
      EXPECT_EQ(run.result, expected);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.result["end"], "error");
      EXPECT_EQ(run.result["status"], 1);
      const std::string message = run.result["message"];
      EXPECT_TRUE(std::regex_match(message, std::regex("quillmere: " + fault.error))) << message;
      EXPECT_EQ(run.errors, message + "\n");
    }

    // The data folder is only read: what the game creates lands in the output folder instead.
    EXPECT_EQ(played.after, played.before);
    robust::Snapshot created;
    if (!fault.created.empty()) created[fault.created] = robust::sumOf("");
    EXPECT_EQ(played.output, created);
  }
  EXPECT_EQ(controlResult["end"], "gesture");
}

}  // namespace
