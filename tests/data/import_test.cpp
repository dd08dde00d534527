// The importer refuses what the game would misread, with a message naming the file and the cause, and
// writes nothing then; the command line gives status 1 for a refusal or a broken data directory.
#include <gtest/gtest.h>
#include <png.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <sstream>

#include "tests/data/data_fixture.h"
#include "tests/support/child_process.h"
#include "tools/common/formats.h"
#include "tools/common/indexed_png.h"
#include "tools/common/tool_error.h"
#include "tools/data/export.h"
#include "tools/data/import.h"

using namespace quillmere;

namespace {

using namespace datatest;
using nlohmann::json;

// The tests share one exported directory and add their changed files to it under names of their
// own, leaving the exported files as they were. The helpers are static, so the capture-free
// lambdas in the refusal tables can call them without a fixture object.
class Import : public ::testing::Test {
protected:
  // One export of the test world, for every test to take files from.
  static void SetUpTestSuite() {
    world_ = new TempDir(testworld::TestWorld().write());
    exported_ = new TempDir();
    std::ostringstream messages;
    // A failed export fails the suite here, with the exporter's own messages as the explanation.
    ASSERT_EQ(runExport(world_->path(), exported_->path(), messages), 0) << messages.str();
  }
  static void TearDownTestSuite() {
    delete exported_;
    delete world_;
  }

  static const fs::path& exported() { return exported_->path(); }
  static json readJson(const char* name) { return json::parse(testworld::readText(exported() / name)); }
  // A changed copy of the exported map beside it, so that its tileset reference still holds.
  static fs::path changedMap(const std::function<void(json&)>& change) {
    json map = readJson("demo.tmj");
    change(map);
    // The counter runs through the whole suite and serves maps and tilesets alike, so no copy
    // overwrites an earlier one: the first is changed1, the next changed2, whichever kind it is.
    const fs::path file = exported() / ("changed" + std::to_string(++changes_) + ".tmj");
    testworld::writeText(file, map.dump());
    return file;
  }
  static fs::path changedTileset(const std::function<void(json&)>& change) {
    json tileset = readJson("demo.tsj");
    change(tileset);
    const fs::path file = exported() / ("changed" + std::to_string(++changes_) + ".tsj");
    testworld::writeText(file, tileset.dump());
    return file;
  }
  static fs::path file(const std::string& name, const std::string& text) {
    // Writes the file and gives back its path, so a case can create its input inside the call that
    // imports it.
    testworld::writeText(exported() / name, text);
    return exported() / name;
  }
  static fs::path picture(const std::string& name, int width, int height) {
    // Only the size and the palette are set, no pixel is drawn. That is enough for cases refused
    // for their size or for a missing argument.
    IndexedImage image(width, height, widenPalette(testworld::palette()));
    writeIndexedPng(exported() / name, image);
    return exported() / name;
  }

private:
  static inline TempDir* world_ = nullptr;
  static inline TempDir* exported_ = nullptr;
  static inline int changes_ = 0;
};

// One row of a refusal table. The work sits in a function so that the input is built and imported
// only when expectRefusals reaches the row, inside its try block; `message` is a part of the
// expected error text.
struct Refusal {
  const char* name;
  std::function<void()> import;
  std::string message;
};

void expectRefusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Only ToolError counts as a refusal. Any other exception leaves this loop and fails the test,
    // and the remaining rows are not run.
    try {
      refusal.import();
      // Reached only if the import returned normally. The failure is not fatal, so the rows after
      // it still run.
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& error) {
      // A part of the text is enough, because the message may also name a file whose number
      // depends on how many copies were made before.
      EXPECT_NE(std::string(error.what()).find(refusal.message), std::string::npos) << error.what();
    }
  }
}

std::string propertiesWithout(const json& properties, const std::string& name, json& out) {
  // `out` is emptied before `properties` is read, so the two must not be the same object. Callers
  // therefore collect into a local value and assign it back afterwards. A name that does not occur
  // leaves a full copy.
  out = json::array();
  for (const json& property : properties) {
    if (property["name"] != name) out.push_back(property);
  }
  return name;
}

TEST_F(Import, RefusesMapsTheGameWouldMisread) {
  // A second tileset that differs from the exported one only by its missing madeBy property. It
  // has to exist before the table runs, as the first case points the map at it.
  testworld::writeText(exported() / "foreign.tsj", [] {
    json tileset = readJson("demo.tsj");
    json kept;
    propertiesWithout(tileset["properties"], "madeBy", kept);
    tileset["properties"] = kept;
    return tileset.dump();
  }());
  const auto map = [](const std::function<void(json&)>& change) {
    // Captured by value, so the returned function owns its copy of the change and does not depend
    // on the argument's lifetime.
    return [=] { importMap(changedMap(change)); };
  };
  // A cell's index is row * 96 + column, so data[5] is cell (5, 0) and data[96] is cell (0, 1).
  // The flipped and rotated cells hold gid 1 with one of the high flag bits of the Tiled format
  // set. The 250 tiles take gids 1 to 250, which makes 251 the first gid without a tile.
  expectRefusals({
      {"a tileset it did not make", map([](json& m) { m["tilesets"][0]["source"] = "foreign.tsj"; }),
       "foreign.tsj was not made by quillmere-data export"},
      {"two tilesets", map([](json& m) {
         // Starts right behind gid 250, so the two ranges do not overlap and the number of
         // tilesets is what is wrong.
         m["tilesets"].push_back({{"firstgid", 251}, {"source", "demo.tsj"}});
       }),
       "uses more than one tileset; the world has one, demo.tsj"},
      {"a gid it cannot map", map([](json& m) { m["layers"][1]["data"][0] = 251; }),
       "layer \"layer 1: under the hero, solid tiles block\" cell (0, 0) holds gid 251, which names no tile"},
      {"a flipped tile", map([](json& m) { m["layers"][0]["data"][5] = 0x80000001u; }),
       "cell (5, 0) holds a flipped or rotated tile"},
      {"a rotated tile", map([](json& m) { m["layers"][2]["data"][96] = 0x10000001u; }),
       "cell (0, 1) holds a flipped or rotated tile"},
      {"a first gid below 1, shifting every tile", map([](json& m) { m["tilesets"][0]["firstgid"] = 0; }),
       "the tileset's firstgid is 0; gids start at 1"},
      {"a layer name that is no text", map([](json& m) { m["layers"][2]["name"] = 7; }),
       "\"name\" is 7, not text"},
      {"a gid nested far too deep", map([](json& m) {
         json deep = 1;
         // Each turn wraps the value in another one-element array, giving 100 levels around the 1,
         // well over the limit of 64.
         for (int i = 0; i < 100; ++i) deep = json::array({deep});
         m["layers"][0]["data"][0] = deep;
       }),
       "values nested more than 64 deep"},
      {"larger than the world", map([](json& m) { m["width"] = 97; }),
       "a 97 x 96 map; the world holds 1..96 x 1..96"},
      {"an infinite map", map([](json& m) { m["infinite"] = true; }), "an infinite map"},
      {"three tile layers", map([](json& m) { m["layers"].erase(3); }), "3 tile layers; the world has 4"},
      {"an empty ground cell", map([](json& m) { m["layers"][0]["data"][7] = 0; }),
       "cell (7, 0) is empty; every ground cell needs a tile"},
      {"a layer of another size", map([](json& m) { m["layers"][2]["width"] = 95; }),
       "does not hold 96 x 96 cells"},
      {"tiles kept as base64", map([](json& m) {
         m["layers"][0]["data"] = "AAAA";
         // The message repeats this value, so the refusal rests on the stated encoding and not on
         // the text in data.
         m["layers"][0]["encoding"] = "base64";
       }),
       "keeps its tiles as base64; save the map with the CSV tile layer format"},
      {"layers in a group", map([](json& m) {
         // The group is added beside the four tile layers, so their number still fits; even an
         // empty group is refused.
         m["layers"].push_back({{"type", "group"}, {"layers", json::array()}});
       }),
       "tile layers inside a group"},
      {"kept cells it cannot read", map([](json& m) {
         // The entry has a column and a row but no "=value"; a complete one looks like
         // "6,0=-32768". The outer braces make a list holding this single property.
         m["layers"][1]["properties"] = {{{"name", "cellValues"}, {"type", "string"}, {"value", "1,2"}}};
       }),
       "\"1,2\" in its cellValues is not column,row=value"},
      {"not JSON", [] { importMap(file("broken.tmj", "{\"width\": 96,")); },
       "not a JSON file that can be read"},
      {"not XML", [] { importMap(file("broken.tmx", "<map width=\"96\"><layer></map>")); },
       "broken.tmx:1: not an XML file"},
      {"TMX tiles kept as base64",
       [] {
         // The TMX form of the base64 case above, cut down to a map of one cell.
         importMap(file("base64.tmx",
                        "<map width=\"1\" height=\"1\"><tileset firstgid=\"1\" source=\"demo.tsj\"/>"
                        "<layer name=\"g\" width=\"1\" height=\"1\"><data encoding=\"base64\">AQAAAA==</data>"
                        "</layer></map>"));
       },
       "keeps its tiles as base64"},
  });
}

TEST_F(Import, RefusesTilesetsItCannotMapBack) {
  const auto tileset = [](const std::function<void(json&)>& change) {
    return [=] { importTileset(changedTileset(change)); };
  };
  // The first property of a tile is its file number, which the cases below overwrite or erase. The
  // solids list has one entry for each of the 314 files, so 313 is the highest number and 400 is
  // out of range.
  expectRefusals({
      {"two tiles of one file disagreeing about solid", tileset([](json& t) {
         t["tiles"][7]["properties"][0]["value"] =
             1;  // tile 7 names file 1, the wall, but says it is not solid
       }),
       "tiles 1 and 7 share file 1 but not its solid flag"},
      {"no solid list", tileset([](json& t) {
         // Leaving the list out altogether gives the same message as a list of the wrong length.
         json kept;
         propertiesWithout(t["properties"], "solids", kept);
         t["properties"] = kept;
       }),
       "its solids property does not hold 314 whole numbers"},
      {"a tile without its file number", tileset([](json& t) { t["tiles"][3]["properties"].erase(0); }),
       "tile 3 has no fileNumber property of 0..313"},
      {"a file number the game cannot open",
       tileset([](json& t) { t["tiles"][3]["properties"][0]["value"] = 400; }),
       "tile 3 has no fileNumber property of 0..313"},
      {"not 250 tiles", tileset([](json& t) { t["tilecount"] = 249; }),
       "holds 249 tiles, not the game's 250"},
  });
}

TEST_F(Import, RefusesPicturesThatDoNotFitTheirFile) {
  const GamePalette gamePalette = testworld::palette();
  const fs::path rgb = exported() / "rgb.png";
  // Three bytes a pixel, for the RGB format set below.
  std::vector<std::uint8_t> rgbPixels(4 * 4 * 3, 0);
  // libpng's simplified interface wants the structure zeroed and its version set before use.
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = 4;
  description.height = 4;
  description.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&description, rgb.c_str(), 0, rgbPixels.data(), 0, nullptr));
  // The lambdas that capture by reference run before expectRefusals returns, while the locals
  // above still exist. The first case needs 40 * 40 = 1600 pixels, more than the 1030 bytes of a
  // slot.
  expectRefusals({
      {"a sprite larger than a slot", [] { importSprite(picture("big.png", 40, 40), {}); },
       "a 40 x 40 picture does not fit the 1030 bytes of a sprite slot"},
      {"colours not the game's",
       [&] {
         // Starts from a tile picture the exporter wrote and alters a single palette entry, so the
         // colour is the only thing to object to.
         IndexedImage image = readIndexedPng(exported() / "tiles" / "1.png");
         image.palette[5] = {1, 2, 3};
         writeIndexedPng(exported() / "recoloured.png", image);
         importSprite(exported() / "recoloured.png", gamePalette);
       },
       "colour 5 is (1, 2, 3) where the game's palette has"},
      {"a picture in RGB", [&] { importPicture(rgb, {}); }, "not an indexed-colour PNG"},
      {"not a PNG", [] { importSprite(file("text.png", "not a picture"), {}); },
       "not a PNG file that can be read"},
      {"a cursor of the wrong size", [] { importCursor(picture("small.png", 16, 16), {}, {}); },
       "a 16 x 16 picture; a cursor is 16 x 24"},
      {"a cursor without its hot spot", [] { importCursor(picture("cursor.png", 16, 24), {}, {}); },
       "give the hot spot with --hot X Y"},
      {"a font sheet of the wrong size",
       [] {
         importFont(picture("font.png", 100, 100), GlyphSize{8, 14});
       },
       "a font sheet is 128 x 256"},
      {"glyphs that cannot be drawn",
       [] {
         // The sheet is the exported one, so its size is not at fault; the glyph width of 0 is.
         importFont(exported() / "highseas.png", GlyphSize{0, 10});
       },
       "glyphs of 0 x 10 cannot be drawn"},
      {"a palette of 255 colours",
       [] {
         std::string gpl = testworld::readText(exported() / "newpal2.gpl");
         // Drops the last line. The search starts before the final line end and finds the one
         // before it: in "a\nb\n" it starts at 2, finds 1 and keeps "a\n". With a colour on each
         // closing line, 256 become 255.
         importPalette(file("short.gpl", gpl.substr(0, gpl.rfind("\n", gpl.size() - 2) + 1)));
       },
       "255 colours; the game's palette has 256"},
  });
}

// The tool as a program: its statuses, and a refused import leaves no file behind.
std::string run(const std::vector<std::string>& arguments, int& status) {
  // The program's own path comes first, followed by the arguments.
  std::vector<std::string> argv{QUILLMERE_DATA_TOOL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const testworld::TempDir logs;
  const testworld::ChildRun child = testworld::runChild(argv, logs.path());
  status = child.status;
  // Both streams are joined, normal output first, so a caller need not know which one a message
  // went to.
  return child.output + child.errors;
}

TEST_F(Import, TheCommandLineReportsRefusalsAndProblemsByItsStatus) {
  int status = 0;
  const fs::path refused = changedMap([](json& m) { m["layers"][0]["data"][5] = 0x40000001u; });
  // Used twice: the refused import must not create it and the accepted one must, which shows that
  // the path itself could be written.
  const fs::path out = exported() / "refused.map";
  const std::string output = run({"import", "map", refused.string(), out.string()}, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("quillmere-data: " + refused.string() +
                        ": layer \"layer 0: ground\" cell (5, 0) holds a flipped"),
            std::string::npos)
      << output;
  EXPECT_FALSE(fs::exists(out));

  run({"import", "map", (exported() / "demo.tmj").string(), out.string()}, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(out));

  const TempDir broken(testworld::TestWorld().write());
  fs::remove(broken.path() / "mouse9.mos");
  // Compares the whole output, so one missing file has to give exactly one problem line and the
  // summary, with nothing on the error stream. The call also sets `status`, which is looked at
  // afterwards.
  EXPECT_EQ(run({"check", broken.path().string()}, status),
            "mouse9.mos: cannot be opened: missing  [error]\n" + broken.path().string() +
                ": 1 error, 0 warnings\n");
  EXPECT_EQ(status, 1);
  // The counterpart to the broken copy: the project's own data directory has to pass the check.
  run({"check", QUILLMERE_DATA_DIR}, status);
  EXPECT_EQ(status, 0);

  const std::string help = run({"--help"}, status);
  // A sample of the usage lines, looked for one by one, so the help may say more and in another
  // order.
  for (const char* kind : {"check DIR", "export DIR OUT", "sprite IN.png OUT.spr",
                           "map IN.tmj|IN.tmx OUT.map", "all EXPORT_DIR DATA_DIR"}) {
    EXPECT_NE(help.find(kind), std::string::npos) << kind;
  }
}

}  // namespace
