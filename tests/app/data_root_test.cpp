// The data folder search: which folder each combination of command line, environment, working directory
// and executable's place gives, and the message when none holds the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data_root.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using quillmere::DataRootSearch;

// Checks which folder findDataRoot chooses, and which ones it reports having looked in, against a
// tree built afresh for each test. SetUp makes folders with and without the marker file, and the
// cases name folders of that tree. The option comes before the environment, the environment before
// the working directory, and the places relative to the executable come last, the installed data
// before the build's. A folder named by the option or the environment is final: when it holds no
// data, nothing else is tried.
class DataRoot : public ::testing::Test {
protected:
  const testworld::TempDir scratch;
  // Must stay declared after scratch: members are initialised in declaration order, and this
  // reference is bound to scratch's path.
  const fs::path& top = scratch.path();

  void SetUp() override {
    // Folders by name; a '+' after the name gives it a demo.lis.
    for (const char* folder :
         {"option+", "empty", "env+", "cwd+", "bare", "prefix/bin", "build+", "markerdir"}) {
      std::string name = folder;
      const bool data = name.ends_with('+');
      if (data) name.pop_back();
      fs::create_directories(top / name);
      // The temporary stream is closed at the end of this statement, so the marker is on disk
      // before the search runs.
      if (data) std::ofstream(top / name / quillmere::DataMarkerFile) << "1\n";
    }
    // A search that asked merely whether the name exists would take markerdir for a data folder.
    fs::create_directories(top / "markerdir" / quillmere::DataMarkerFile);  // a folder named demo.lis
    fs::create_directories((top / "prefix/bin" / quillmere::InstalledDataFromExecutable).lexically_normal());
    std::ofstream((top / "prefix/bin" / quillmere::InstalledDataFromExecutable / quillmere::DataMarkerFile)
                      .lexically_normal())
        << "1\n";
    fs::create_directories(top / "build" / quillmere::BuildDataFromExecutable);
    std::ofstream(top / "build" / quillmere::BuildDataFromExecutable / quillmere::DataMarkerFile) << "1\n";
  }

  // Null becomes nullopt, meaning the option or variable was not given, which differs from naming
  // a folder without data.
  std::optional<fs::path> named(const char* name) const {
    if (!name) return std::nullopt;
    return top / name;
  }
};

TEST_F(DataRoot, TheFirstFolderAskedForOrHoldingDemoLisIsTaken) {
  // Folded here because paths compare element by element: a/../b and b are unequal even where they
  // lead to the same folder. The build's place is expected as joined, without folding.
  const fs::path installed = (top / "prefix/bin" / quillmere::InstalledDataFromExecutable).lexically_normal();
  const fs::path buildData = top / "build" / quillmere::BuildDataFromExecutable;
  struct Case {
    const char* name;
    const char* option;
    const char* environment;
    const char* cwd;
    const char* executable;  // nullptr: its place is unknown
    std::optional<fs::path> root;
    // In the order tried; where a root is found it is the last entry, since the search stops
    // there.
    std::vector<fs::path> looked;
  };
  const std::vector<Case> cases = {
      {"the option", "option", "env", "cwd", "build", top / "option", {top / "option"}},
      {"an option that is no data folder is the only one tried",
       "empty",
       "env",
       "cwd",
       "build",
       {},
       {top / "empty"}},
      {"the environment", nullptr, "env", "cwd", "build", top / "env", {top / "env"}},
      {"an environment that is no data folder", nullptr, "bare", "cwd", "build", {}, {top / "bare"}},
      {"the working directory", nullptr, nullptr, "cwd", "prefix/bin", top / "cwd", {top / "cwd"}},
      {"the installed data", nullptr, nullptr, "bare", "prefix/bin", installed, {top / "bare", installed}},
      {"the build's data",
       nullptr,
       nullptr,
       "bare",
       "build",
       buildData,
       {top / "bare", (top / "build" / quillmere::InstalledDataFromExecutable).lexically_normal(),
        buildData}},
      {"a folder named demo.lis is not the file",
       nullptr,
       nullptr,
       "markerdir",
       nullptr,
       {},
       {top / "markerdir"}},
      {"nowhere",
       nullptr,
       nullptr,
       "bare",
       "empty",
       {},
       {top / "bare", (top / "empty" / quillmere::InstalledDataFromExecutable).lexically_normal(),
        top / "empty" / quillmere::BuildDataFromExecutable}},
  };
  for (const Case& c : cases) {
    // An unknown executable is passed as an empty path, and the case that does so expects no
    // folder after the working directory.
    const DataRootSearch search{named(c.option), named(c.environment), top / c.cwd,
                                c.executable ? top / c.executable : fs::path()};
    const auto choice = quillmere::findDataRoot(search);
    EXPECT_EQ(choice.root, c.root) << c.name;
    EXPECT_EQ(choice.looked, c.looked) << c.name;
  }
}

TEST_F(DataRoot, TheRefusalNamesEveryFolderTriedAndHowToNameOne) {
  // With no option, no environment and no executable, the working directory is the one candidate.
  // Its folder is never created, so the search fails.
  const auto choice = quillmere::findDataRoot({std::nullopt, std::nullopt, top / "bare\x1b[2J", fs::path()});
  const auto lines = quillmere::noDataRootMessage(choice);
  // The reason, the one folder tried and the ways to name another; an ASSERT, because the lines
  // are indexed next.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("demo.lis"), std::string::npos);
  EXPECT_EQ(lines[1], "  " + (top / "bare\\x1b[2J").string());  // a control character is shown, not sent
  EXPECT_NE(lines[2].find("--data DIR"), std::string::npos);
  EXPECT_NE(lines[2].find("QUILLMERE_DATA"), std::string::npos);
}

}  // namespace
