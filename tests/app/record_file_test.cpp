// The recording's file: made new, or replaced only when asked; never through a link; every line on disk
// as soon as it is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/record_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using quillmere::RecordFile;
using quillmere::RecordFileError;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Recording : public ::testing::Test {
protected:
  const testworld::TempDir scratch;
  const fs::path& dir = scratch.path();
};

TEST_F(Recording, EachLineIsInTheFileAsSoonAsItIsWritten) {
  RecordFile file(dir / "session.txt", false);
  file.writeLine("# header");
  EXPECT_EQ(contents(dir / "session.txt"), "# header\n");
  file.writeLine("key");
  EXPECT_EQ(contents(dir / "session.txt"), "# header\nkey\n");
  EXPECT_EQ(file.failure(), "");
}

TEST_F(Recording, AnExistingFileIsReplacedOnlyWhenAskedAndNeverThroughALink) {
  std::ofstream(dir / "old.txt") << "an earlier session\n";
  std::ofstream(dir / "target.txt") << "not the game's\n";
  fs::create_symlink(dir / "target.txt", dir / "link.txt");
  fs::create_directories(dir / "folder");
  struct Case {
    const char* name;
    bool replace;
    const char* cause;  // empty: opened
    bool exists;
  };
  const Case cases[] = {
      {"old.txt", false, "exists (--force replaces it)", true},
      {"link.txt", false, "exists (--force replaces it)", true},
      {"link.txt", true, "a symbolic link, which is not followed", false},
      {"folder", true, "Is a directory", false},
      {"missing/x.txt", false, "No such file or directory", false},
      {"old.txt", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.replace ? " replaced" : ""));
    try {
      RecordFile file(dir / c.name, c.replace);
      EXPECT_EQ(std::string(c.cause), "");
    } catch (const RecordFileError& error) {
      EXPECT_EQ(error.what(), (dir / c.name).string() + ": " + c.cause);
      EXPECT_EQ(error.usage(), c.exists);
    }
  }
  EXPECT_EQ(contents(dir / "old.txt"),
            "an earlier session\n");  // a session that never began replaces nothing
  EXPECT_EQ(contents(dir / "target.txt"), "not the game's\n");
}

// --force: the old file stays whole until the session begins, then the new lines take its place by a
// rename; its other hard link keeps the old contents; a session that never begins leaves it as it was.
TEST_F(Recording, AReplacementTakesTheOldFilesPlaceOnlyWhenTheSessionBegins) {
  std::ofstream(dir / "old.txt") << "an earlier session\n";
  fs::create_hard_link(dir / "old.txt", dir / "other.txt");
  {
    RecordFile file(dir / "old.txt", true);
    file.writeLine("# header");
    EXPECT_EQ(contents(dir / "old.txt"), "an earlier session\n");
    EXPECT_TRUE(file.keepsOldFile());
    file.begin();
    EXPECT_FALSE(file.pending());
    file.writeLine("key");
    EXPECT_EQ(contents(dir / "old.txt"), "# header\nkey\n");
  }
  EXPECT_EQ(contents(dir / "other.txt"), "an earlier session\n");
  {
    RecordFile file(dir / "other.txt", true);
    file.writeLine("# a session that never began");
  }
  EXPECT_EQ(contents(dir / "other.txt"), "an earlier session\n");
  // Nothing was there: the lines of a session that never began are kept, as a new file's would be.
  {
    RecordFile file(dir / "new.txt", true);
    file.writeLine("# check failed");
  }
  EXPECT_EQ(contents(dir / "new.txt"), "# check failed\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
      << "a temporary file was left";
}

TEST_F(Recording, NoDataFileIsTakenByAnyName) {
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "demo.lis") << "1\n";
  fs::create_hard_link(dir / "data" / "demo.lis", dir / "hard.txt");
  fs::create_directory_symlink(dir / "data", dir / "alias");
  const std::vector<fs::path> keepOff{dir / "data" / "demo.lis", dir / "data" / "newpal2.pal"};
  for (const fs::path& path : {dir / "data" / "demo.lis", dir / "hard.txt", dir / "alias" / "demo.lis",
                               dir / "data" / "newpal2.pal", dir / "data" / ".." / "data" / "demo.lis"}) {
    SCOPED_TRACE(path.string());
    for (const bool replace : {false, true}) {
      try {
        RecordFile file(path, replace, keepOff);
        ADD_FAILURE() << "taken";
      } catch (const RecordFileError& error) {
        EXPECT_TRUE(error.usage());
        EXPECT_NE(std::string(error.what()).find("a file of the data set being played"), std::string::npos)
            << error.what();
      }
    }
  }
  EXPECT_EQ(contents(dir / "data" / "demo.lis"), "1\n");
  EXPECT_FALSE(fs::exists(dir / "data" / "newpal2.pal"));
}

}  // namespace
