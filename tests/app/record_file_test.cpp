// The recording's file: made new, or replaced only when asked; never through a link; every line on disk
// as soon as it is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
  EXPECT_EQ(contents(dir / "old.txt"), "an earlier session\n");  // a session that never began replaces nothing
  EXPECT_EQ(contents(dir / "target.txt"), "not the game's\n");
}

}  // namespace
