// The check against the game itself: the generated data is clean, and for each broken test world the
// check finds an error exactly when the game, played headless, ends with one.
#include <gtest/gtest.h>

#include <functional>

#include "tests/data/data_fixture.h"
#include "tools/common/formats.h"
#include "tools/data/check.h"
#include "tools/data/reach.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

using namespace datatest;
using namespace testworld;

// Plants known faults in test worlds and compares two verdicts on the same folder: the problem
// lines checkDataDir gives and the way a scripted headless game ends. A Fixture row holds the
// fault, the script that leads the game to it and the expected outcome; writeFixture turns the row
// into a folder. The other tests cover the order of several errors, files that must not be
// created, line and cell numbers, shortened lists, and the reach of the hero, which decides
// whether a bad cell is an error or a warning.
const std::string ExitGesture = "move 0 0\nwait 20\ndown right\nwait 20\n";
// Enough for faults met while loading or in the first view; a fault farther off needs a script
// that goes there.
const std::string StartUp = std::string(PastIntroduction) + ExitGesture;
// Walks east at full speed for 0.7 seconds: about 9 cells, unless a wall stops the hero first.
const std::string WalkEast = std::string(PastIntroduction) +
                             "move 500 240\nwait 20\ndown left\nwait 700\nup left\nwait 50\n" + ExitGesture;
// Puts the pointer in the north zone next to the hero, which loads mouse4.mos.
const std::string NorthCursor = std::string(PastIntroduction) + "move 320 180\nwait 100\n" + ExitGesture;

// Puts a seven-byte header before the payload, with the length in its last two bytes, low byte
// first: 1000 is written as E8 03. Two bytes hold at most 65535; a greater length would lose its
// upper bits.
void writeSprite(const fs::path& file, std::vector<std::uint8_t> payload, int payloadLength) {
  std::vector<std::uint8_t> bytes{
      0xFD, 0, 0, 0, 0, std::uint8_t(payloadLength), std::uint8_t(payloadLength >> 8)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  formats::writeFile(file, bytes);
}

// The error flag is used twice, for an "[error]" line from the check and for RunEnd::Error from
// the game, so one row cannot expect the two to disagree. A row may expect a problem line and
// still have error false, as the warnings do.
struct Fixture {
  const char* name;
  std::function<void(TestWorld&)> world;       // changes to the map before it is written
  std::function<void(const fs::path&)> files;  // changes to the written files
  std::string script;
  bool error;
  std::string line;  // a part of a problem line the check must print; empty: no problem at all
};

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> table{
      {"clean", nullptr, nullptr, StartUp, false, ""},
      {"missing map", nullptr, [](const fs::path& d) { fs::remove(d / "demo.map"); }, StartUp, true,
       "demo.map: cannot be opened: missing  [error]"},
      {"short tile list", nullptr,
       [](const fs::path& d) {
         auto list = values(d / "demo.lis");
         list.pop_back();
         writeText(d / "demo.lis", formats::textValues(list, 10));
       },
       StartUp, true, "demo.lis:25: value 250 (tile 249): the file ends before it  [error]"},
      {"ground cell in the first view", [](TestWorld& w) { w.set(40, 30, 0, 250); }, nullptr, StartUp, true,
       "(cell 40, 30, layer 0): 250 is not a tile number (0..249); a view draws it  [error]"},
      {"negative layer-1 cell beside the hero", [](TestWorld& w) { w.set(32, 30, 1, -1); }, nullptr, StartUp,
       true,
       "(cell 32, 30, layer 1): -1 is not a tile number (0..249); the collision test beside the hero looks "
       "it up"},
      {"layer-2 cell above 249", [](TestWorld& w) { w.set(35, 28, 2, 300); }, nullptr, StartUp, true,
       "(cell 35, 28, layer 2): 300 is not a tile number"},
      {"negative upper cells away from the hero are empty",
       [](TestWorld& w) {
         w.set(2, 2, 1, -7);  // never beside the hero: collision looks at columns 8..87, rows 6..89
         // The cell that is an error with 300 in the row above: on the upper layers a negative
         // number stands for an empty cell.
         w.set(35, 28, 2, -5);
         w.set(33, 31, 3, -1);
       },
       nullptr, StartUp, false, ""},
      {"a bad cell the hero walks to", [](TestWorld& w) { w.set(45, 31, 0, 250); }, nullptr, WalkEast, true,
       "(cell 45, 31, layer 0): 250 is not a tile number (0..249); a view draws it  [error]"},
      {"a bad cell beyond a wall",
       [](TestWorld& w) {
         // The wall spans rows 0 to 95, so there is no way round it and column 90 stays out of
         // every view; the same bad number is then only a warning.
         w.fill(40, 0, 40, 95, 1, Wall);  // the hero stops at column 39, his views end at column 47
         w.set(90, 31, 0, 250);
       },
       nullptr, WalkEast, false,
       "(cell 90, 31, layer 0): 250 is not a tile number (0..249); no view the hero can reach draws it  "
       "[warning]"},
      {"cursor byte out of range", nullptr,
       [](const fs::path& d) {
         // The first 104 in the file is its third value, the first pixel after the two numbers of
         // the hot spot.
         editFile(d / "mouse4.mos", [](std::string t) { return t.replace(t.find("104"), 3, "300"); });
       },
       NorthCursor, true, "mouse4.mos:1: value 3 (pixel 0, 0): 300 is outside 0..255  [error]"},
      {"hot spot the kit refuses", nullptr,
       [](const fs::path& d) {
         // Replaces just the first character, turning a one-digit x of the hot spot into 20. The
         // game carries on after the kit's refusal, so no error is expected.
         editFile(d / "mouse4.mos", [](std::string t) { return "20" + t.substr(1); });
       },
       NorthCursor, false, "mouse4.mos: the hot spot (20, 0) lies outside 0..15, 0..23"},
      {"tile file number outside 0..313", nullptr,
       [](const fs::path& d) {
         auto list = values(d / "demo.lis");
         list[10] = 400;
         writeText(d / "demo.lis", formats::textValues(list, 10));
         // Gives number 400 a readable file, so that its range is the fault and not a missing
         // file.
         fs::copy_file(d / "tiles" / "0.spr", d / "tiles" / "400.spr");
       },
       StartUp, true, "demo.lis:2: value 11 (tile 10): file number 400 is outside 0..313  [error]"},
      {"payload larger than the load buffer", nullptr,
       [](const fs::path& d) {
         // 65535 is the longest payload the header's two length bytes can state.
         writeSprite(d / "tiles" / "3.spr", std::vector<std::uint8_t>(65535, 1), 65535);
       },
       StartUp, true, "tiles\\3.spr: a payload of 65535 bytes does not fit"},
      {"block larger than a slot", nullptr,
       [](const fs::path& d) {
         // One column more than the 32 x 32 blocks used elsewhere here.
         formats::writeSpriteFile(d / "tiles" / "3.spr", 33, 32, std::vector<std::uint8_t>(33 * 32, 5));
       },
       StartUp, true, "tiles\\3.spr: a 33 x 32 block does not fit"},
      {"short payload", nullptr,
       [](const fs::path& d) {
         auto block = formats::pixelBlock(32, 32, std::vector<std::uint8_t>(1024, 5));
         // The whole block is 1028 bytes, 1024 of them pixels; this cuts off the last 28. The
         // header states the shortened length, so header and payload still agree.
         block.resize(1000);
         writeSprite(d / "tiles" / "3.spr", block, 1000);
       },
       StartUp, false,
       "tiles\\3.spr: a payload of 1000 bytes is shorter than its 32 x 32 block (1028 bytes)"},
      {"lone line feeds", nullptr,
       [](const fs::path& d) {
         editFile(d / "solids.txt", [](std::string t) { return replaceAll(t, "\r\n", "\n"); });
       },
       StartUp, true,
       "solids.txt:1: value 20 (file 19): a line feed without a carriage return joins \"0\" and \"0\""},
      {"an empty line", nullptr,
       [](const fs::path& d) {
         editFile(d / "demo.lis", [](std::string t) { return t.insert(t.find("\r\n") + 2, "\r\n"); });
       },
       StartUp, false, "demo.lis:2: value 11 (tile 10): an empty value"},
      {"a tab inside the width", nullptr,
       [](const fs::path& d) { editFile(d / "demo.map", [](std::string t) { return "9\t" + t.substr(1); }); },
       StartUp, false,
       "demo.map:1: value 1 (width): a tab joins \"9\" and \"6\" into one value, 96  [warning]"},
      {"missing palette", nullptr, [](const fs::path& d) { fs::remove(d / "newpal2.pal"); }, StartUp, false,
       "newpal2.pal: missing: the game creates it empty, so every colour is black  [warning]"},
      {"font that cannot be drawn", nullptr,
       [](const fs::path& d) {
         // Swaps the first byte for a zero byte, which makes the glyph width 0. The game goes on
         // without this font, so no error is expected.
         editFile(d / "highseas.fon", [](std::string t) { return t.replace(0, 1, 1, '\0'); });
       },
       StartUp, false, "highseas.fon: glyphs of 0 x 10 pixels cannot be drawn"},
      {"missing status picture", nullptr, [](const fs::path& d) { fs::remove(d / "stat2.pcx"); }, StartUp,
       false, "stat2.pcx: missing: the stat screen shows the world view behind its texts  [warning]"},
      {"map wider than the world", nullptr,
       [](const fs::path& d) { editFile(d / "demo.map", [](std::string t) { return "100" + t.substr(2); }); },
       StartUp, true,
       "demo.map:2: value 99 (cell 96, 0, layer 0): index 96 outside MapGrid column (0..95)  [error]"},
  };
  // Built on the first call, from inside a test, when the script strings above are already
  // initialised.
  return table;
}

// The two hooks run in a fixed order: the world's changes go into the map before it is written,
// and the file edits need the written files. A row without file edits leaves them null, which is
// tested here because calling an empty std::function throws.
TempDir writeFixture(const Fixture& fixture) {
  TempDir dir = writeWorld(fixture.world);
  if (fixture.files) fixture.files(dir.path());
  return dir;
}

TEST(Check, TheGeneratedDataIsClean) {
  const Report report = checkDataDir(QUILLMERE_DATA_DIR);
  EXPECT_EQ(report.problems().size(), 0u) << joined(problemLines(report));
}

TEST(Check, FindsAnErrorExactlyWhenTheGameEndsWithOne) {
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    const TempDir dir(writeFixture(fixture));
    const auto lines = problemLines(checkDataDir(dir.path()));
    if (fixture.line.empty()) {
      EXPECT_TRUE(lines.empty()) << joined(lines);
    } else {
      EXPECT_TRUE(mentions(lines, fixture.line)) << joined(lines);
    }
    // Compared in both directions: a row with a mere warning fails if any line says "[error]".
    EXPECT_EQ(mentions(lines, "[error]"), fixture.error) << joined(lines);

    const Played played = play(dir.path(), fixture.script);
    // The game must have ended by itself, through the exit gesture or an error; a script that ran
    // out first would say nothing about the data.
    ASSERT_FALSE(played.scriptEnded);
    EXPECT_EQ(played.result.end == RunEnd::Error, fixture.error) << played.result.message;
  }
}

// One world broken in four files at once, in the order the game loads them.
const std::vector<std::function<void(const fs::path&)>> SeveralFaults{
    [](const fs::path& d) { fs::remove(d / "char" / "wizard3.spr"); },
    [](const fs::path& d) {
      auto solids = values(d / SolidListFileName);
      solids[45] = 40000;
      writeText(d / SolidListFileName, formats::textValues(solids, 20));
    },
    [](const fs::path& d) {
      auto list = values(d / TileListFileName);
      list[10] = 400;
      writeText(d / TileListFileName, formats::textValues(list, 10));
      fs::copy_file(d / "tiles" / "0.spr", d / "tiles" / "400.spr");
    },
    [](const fs::path& d) {
      auto cursor = values(d / "mouse4.mos");
      // Two values precede the pixels, sixteen to a row: index 20 is pixel 18, at (2, 1), and
      // index 100 is pixel 98, at (2, 6).
      cursor[20] = 300;
      cursor[100] = -5;
      writeText(d / "mouse4.mos", formats::textValues(cursor, 16));
    },
};

// The check goes on past each error and names its line; the game ends at the first of them, with the
// same words. Mended one fault at a time, the game always ends at the next error the check lists.
TEST(Check, ListsEveryErrorOfAWorldAndTheGameEndsAtTheFirst) {
  for (std::size_t first = 0; first < SeveralFaults.size(); ++first) {
    SCOPED_TRACE("from fault " + std::to_string(first));
    const TempDir dir(TestWorld().write());
    // Planting only the faults from first onward gives the world as it would be with the earlier
    // ones mended.
    for (std::size_t k = first; k < SeveralFaults.size(); ++k) SeveralFaults[k](dir.path());
    const Report report = checkDataDir(dir.path());
    // The full list is compared once, for the world that has all the faults.
    if (first == 0) {
      EXPECT_EQ(joined(problemLines(report)),
                "char\\wizard3.spr: cannot be opened: missing  [error]\n"
                "solids.txt:3: value 46 (file 45): 40000 is outside -32768..32767  [error]\n"
                "demo.lis:2: value 11 (tile 10): file number 400 is outside 0..313  [error]\n"
                "mouse4.mos:2: value 21 (pixel 2, 1): 300 is outside 0..255  [error]\n"
                "mouse4.mos:7: value 101 (pixel 2, 6): -5 is outside 0..255  [error]\n");
    }
    ASSERT_FALSE(report.problems().empty());
    // NorthCursor is needed for the last fault: mouse4.mos is loaded only once the pointer enters
    // the north zone.
    const Played played = play(dir.path(), NorthCursor);
    // The prefix is what errorExit puts before a message; the rest must match the check's first
    // problem word for word.
    EXPECT_EQ(played.result.message, "quillmere: " + runErrorMessage(report.problems().front()));
  }
}

TEST(Check, ReadsWithoutCreatingTheFilesTheGameWouldCreate) {
  const TempDir dir(TestWorld().write());
  fs::remove(dir.path() / "newpal2.pal");
  fs::remove(dir.path() / "highseas.fon");
  // The report is not looked at; what counts is that reading leaves both files absent.
  checkDataDir(dir.path());
  EXPECT_FALSE(fs::exists(dir.path() / "newpal2.pal"));
  EXPECT_FALSE(fs::exists(dir.path() / "highseas.fon"));
}

TEST(Check, NamesTheLineAndCellOfASmallMap) {
  const TempDir dir(TestWorld().write());
  std::vector<int> cells(4 * 10 * 5, 0);
  // Index 35 is value 38 of the file: width and height come first, and values are counted from 1.
  cells[3 * 10 + 5] = 250;       // cell (5, 3) of layer 0, on the map's fifth line
  // Index 170 is value 173. Its line is 19: the size line, fifteen lines for layers 0 to 2, then
  // the third line of layer 3.
  cells[3 * 50 + 2 * 10] = 251;  // cell (0, 2) of layer 3
  writeText(dir.path() / "demo.map", mapText(10, 5, cells));
  const auto lines = problemLines(checkDataDir(dir.path()));
  EXPECT_EQ(joined(lines),
            "demo.map:5: value 38 (cell 5, 3, layer 0): 250 is not a tile number (0..249); a view draws it  "
            "[error]\n"
            "demo.map:19: value 173 (cell 0, 2, layer 3): 251 is not a tile number (0..249); a view draws it "
            " [error]\n");
}

TEST(Check, ListsAFewLinesOfAMapFullOfOneMistakeAndCountsTheRest) {
  TestWorld world;
  world.fill(0, 0, 95, 95, 2, 260);
  const TempDir dir(world.write());
  std::ostringstream out, summary;
  EXPECT_EQ(runCheck(dir.path(), out, summary), 1);
  // The fill covers 96 x 96 = 9216 cells; 40 are listed one by one and 9176 are counted here.
  EXPECT_NE(out.str().find("demo.map: 9176 more problems not listed (9176 errors, 0 warnings)  [error]\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(summary.str(), dir.path().string() + ": 9216 errors, 0 warnings\n");
}

// The hero boxed in by walls on layer 1 reaches the 5 x 5 views whose hero cell lies inside the box.
TEST(Reach, AWallRingKeepsTheHeroInside) {
  TestWorld world;
  world.fill(30, 28, 36, 34, 1, Wall);
  // Hollows out the solid 7 x 7 block just filled, leaving a ring of wall one cell thick around 5
  // x 5 cells of ground.
  world.fill(31, 29, 35, 33, 1, Ground);
  const TempDir dir(world.write());
  // loadDataSet is given no folder, so the session on this one has to exist first.
  const DataSession session(dir.path());
  Report report;
  loadDataSet(report);
  const MapReach reach = reachOfMap();
  // The hero's cell is the view's origin plus (9, 7). Cells 31..35 by 29..33 inside the ring give
  // origins 22..26 both ways, 5 x 5 = 25 views.
  EXPECT_EQ(reach.views, 25);
  const auto viewed = [&](int column, int row) { return bool(reach.viewed[row * MapSize + column]); };
  EXPECT_TRUE(viewed(22, 22));  // the top-left cell of the view at origin (22, 22)
  EXPECT_TRUE(viewed(26 + 17, 26 + 13));
  // The views together cover columns 22 to 26 + 17 = 43, so 21 and 44 are the nearest columns left
  // out on either side.
  EXPECT_FALSE(viewed(21, 30));
  EXPECT_FALSE(viewed(44, 30));
  EXPECT_TRUE(reach.collided[28 * MapSize + 30]);   // the ring's corner is beside the hero at origin (22, 22)
  EXPECT_FALSE(reach.collided[28 * MapSize + 36]);  // its far side never is
}

}  // namespace
