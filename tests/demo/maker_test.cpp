// The data maker as a program: the same bytes on every run, no file of an earlier run left behind, and a
// broken source reported by file and line with the data directory left as it was.
#include <map>
#include <string>
#include <vector>

#include "demo_files.h"
#include "tests/support/child_process.h"
#include "tools/common/formats.h"
#include "tools/common/indexed_png.h"

using namespace quillmere;

namespace {

using namespace demo_test;
namespace fs = std::filesystem;

struct MakerRun {
  int status;
  std::string errors;
};

MakerRun makeData(const std::vector<std::string>& arguments) {
  const TempDir scratch;
  std::vector<std::string> argv{QUILLMERE_MAKE_DATA};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const testworld::ChildRun run = testworld::runChild(argv, scratch.path());
  return MakerRun{run.status, run.errors};
}

MakerRun makeData(const fs::path& assets, const fs::path& out) {
  return makeData({assets.string(), out.string()});
}

// Every file under a directory, by its path relative to it, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> treeOf(const fs::path& root) {
  std::map<std::string, std::vector<std::uint8_t>> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), root).string()] = bytesOf(entry.path());
  }
  return tree;
}

TEST(DataMaker, TwoRunsGiveTheSameBytesAsTheBuildsDataAndRemoveOnlyWhatAnEarlierRunMade) {
  const TempDir first, second;
  ASSERT_EQ(makeData(AssetsDir, first.path()).status, 0);
  // An earlier art made a seventeenth hero frame (listed as made); someone keeps notes beside the sprites;
  // an edited listing names a file outside the folder.
  const fs::path outside = first.path().parent_path() / (first.path().filename().string() + "-outside.txt");
  std::ofstream(first.path() / "char" / "wizard17.spr") << "left from an older art";
  std::ofstream(first.path() / quillmere::formats::MadeListingFile, std::ios::app)
      << "char/wizard17.spr\n../" << outside.filename().string() << "\n";
  std::ofstream(first.path() / "tiles" / "notes.txt") << "mine";
  std::ofstream(outside) << "not the maker's";
  ASSERT_EQ(makeData(AssetsDir, first.path()).status, 0);
  ASSERT_EQ(makeData(AssetsDir, second.path()).status, 0);
  auto tree = treeOf(first.path());
  EXPECT_EQ(tree.count("char/wizard17.spr"), 0u);
  EXPECT_EQ(tree.count("tiles/notes.txt"), 1u);
  EXPECT_TRUE(fs::exists(outside)) << "a listed name outside the folder is never removed";
  fs::remove(outside);
  tree.erase("tiles/notes.txt");
  EXPECT_EQ(tree, treeOf(second.path()));
  EXPECT_EQ(tree, treeOf(DataDir)) << "the build's data is of the current sources";
  if (tree.count("tiles/313.spr")) {
    EXPECT_EQ(tree.at("tiles/313.spr").size(), 7u + 4u + 32u * 32u);
  }
}

TEST(DataMaker, WithoutItsTwoDirectoriesItShowsItsUsage) {
  const MakerRun run = makeData(std::vector<std::string>{AssetsDir.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("OUT_DIR is required"), std::string::npos) << run.errors;
}

TEST(DataMaker, ABrokenSourceOrAFolderInTheWayIsNamedAndTheDataDirectoryIsKept) {
  // A source edited from `from` to `to`, or (no file) a folder standing where a file is to land.
  struct Break {
    std::string file, from, to, named, inTheWay;
  };
  const Break breaks[] = {
      {"palette.txt", " 57 gold           60 48 12", " 57 gold           60 48 64",
       "palette.txt:76: value 64", ""},
      {"palette.txt", " 20 grass", " 20 grasss", "palette.txt:", ""},
      {"fonts/storybook.txt", "glyph 65 A\n........", "glyph 65 A\n.........", "storybook.txt:", ""},
      {"status/page.txt", "panel 428 8 631 108", "panel 428 8 631", "page.txt:", ""},
      {"status/page.txt", "rect wood.1 0 0 639 479", "rect teak.1 0 0 639 479", "no colour named teak", ""},
      // One of the last files made: every file before it is ready by then, and none may land.
      {"", "", "", "stat2.pcx: cannot be written: Is a directory", "stat2.pcx"},
  };
  for (const Break& broken : breaks) {
    SCOPED_TRACE(broken.file + ": " + broken.to + broken.inTheWay);
    const TempDir assets, out;
    fs::copy(AssetsDir, assets.path(), fs::copy_options::recursive);
    if (!broken.file.empty()) {
      const auto source = bytesOf(assets.path() / broken.file);
      std::string text(source.begin(), source.end());
      const auto at = text.find(broken.from);
      ASSERT_NE(at, std::string::npos);
      std::ofstream(assets.path() / broken.file, std::ios::binary | std::ios::trunc)
          << text.replace(at, broken.from.size(), broken.to);
    }
    // Not in the folder's row: a file the maker did not make would stop it before the folder does.
    if (broken.inTheWay.empty()) std::ofstream(out.path() / "newpal2.pal") << "an earlier palette";
    if (!broken.inTheWay.empty()) {
      fs::create_directory(out.path() / broken.inTheWay);
      std::ofstream(out.path() / broken.inTheWay / "mine.txt") << "kept";
    }
    const auto before = treeOf(out.path());

    const MakerRun run = makeData(assets.path(), out.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(broken.named), std::string::npos) << run.errors;
    const auto after = treeOf(out.path());
    std::string changed;
    for (const auto& [name, bytes] : after) {
      if (!before.count(name) || before.at(name) != bytes) changed += " " + name;
    }
    EXPECT_TRUE(after == before) << "files landed or changed:" << changed;
  }
}

}  // namespace

TEST(DataMaker, TheIconsAreTheFirstHeroFrameEnlargedAndClearWhereTheFrameIsClear) {
  const TempDir out, icons;
  ASSERT_EQ(makeData({AssetsDir.string(), out.path().string(), icons.path().string()}).status, 0);
  EXPECT_EQ(treeOf(out.path()), treeOf(DataDir)) << "the icons stay out of the data";
  const auto sprite = bytesOf(DataDir / "char" / "wizard1.spr");
  ASSERT_EQ(sprite.size(), 7u + 4u + 32u * 32u);
  const auto framePixel = [&](int x, int y) { return sprite[7 + 4 + std::size_t(y) * 32 + std::size_t(x)]; };
  for (const int size : {32, 64, 128, 256}) {
    const auto name = std::to_string(size) + "x" + std::to_string(size);
    const IndexedImage icon = readIndexedPng(icons.path() / name / "apps" / "quillmere.png");
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.alpha, std::vector<std::uint8_t>{0});
    int wrong = 0, clear = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        wrong += icon.at(x, y) != framePixel(x * 32 / size, y * 32 / size);
        clear += icon.at(x, y) == 0;
      }
    }
    EXPECT_EQ(wrong, 0) << name;
    EXPECT_GT(clear, 0) << name;
    EXPECT_LT(clear, size * size) << name;
  }
}
