// A world given in any form (a data folder, its export, a .zip of either, loose files) becomes the same
// data files in memory, with nothing written; a world that is neither form is refused in one line.
#include <gtest/gtest.h>

#include <sstream>

#include "report/game_files.h"
#include "tests/data/data_fixture.h"
#include "tests/support/zip_writer.h"
#include "tools/common/tool_error.h"
#include "tools/data/export.h"
#include "tools/data/world_source.h"

namespace {

using namespace datatest;

kit::MemoryFolder filesOf(const fs::path& folder, const std::string& under = "") {
  kit::MemoryFolder files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files.emplace(under + entry.path().lexically_relative(folder).generic_string(),
                    readBytes(entry.path()));
  }
  return files;
}

fs::path zipOf(const kit::MemoryFolder& files, const fs::path& archive) {
  std::vector<ziptest::ZipEntry> entries;
  for (const auto& [name, bytes] : files) entries.push_back({name, bytes});
  const auto zip = ziptest::makeZip(entries);
  std::FILE* out = std::fopen(archive.c_str(), "wb");
  std::fwrite(zip.data(), 1, zip.size(), out);
  std::fclose(out);
  return archive;
}

TEST(WorldSource, EveryFormGivesTheDataFolderBack) {
  // The generated data, whose text files are in the layout the importer writes.
  const fs::path world = QUILLMERE_DATA_DIR;
  TempDir exported, scratch;
  std::ostringstream messages;
  ASSERT_EQ(runExport(world, exported.path(), messages), 0) << messages.str();
  const kit::MemoryFolder data = filesOf(world);

  kit::MemoryFolder loose;  // an export's files dropped without their folders
  for (const auto& [name, bytes] : filesOf(exported.path()))
    loose.emplace(fs::path(name).filename().string(), bytes);
  const struct {
    const char* form;
    std::function<kit::MemoryFolder()> read;
  } forms[] = {
      {"the data folder", [&] { return readWorld(world); }},
      {"its export", [&] { return readWorld(exported.path()); }},
      {"a zip of the data folder",
       [&] { return readWorld(zipOf(filesOf(world, "world/"), scratch.path() / "data.zip")); }},
      {"a zip of the export",
       [&] { return readWorld(zipOf(filesOf(exported.path(), "mine/"), scratch.path() / "export.ZIP")); }},
      {"the export's loose files", [&] { return worldFromFiles(loose, "dropped"); }},
  };
  const auto before = filesOf(exported.path()).size() + filesOf(world).size();
  for (const auto& form : forms) {
    const kit::MemoryFolder got = form.read();
    for (const auto& [name, bytes] : data) {
      if (name.starts_with(".")) continue;  // the maker's own list of what it made
      ASSERT_TRUE(got.contains(name)) << form.form << " lacks " << name;
      EXPECT_TRUE(got.at(name) == bytes) << form.form << ": " << name;
    }
  }
  EXPECT_EQ(filesOf(exported.path()).size() + filesOf(world).size(), before) << "nothing is written";
}

// A recorded session names the data set it was played on, also when that was a world mounted in memory.
TEST(WorldSource, AMountedWorldHashesAsTheSameFolderOnDisk) {
  const fs::path world = QUILLMERE_DATA_DIR;
  TempDir scratch;
  const fs::path zip = zipOf(filesOf(world, "world/"), scratch.path() / "world.zip");
  mountGivenWorld(zip);
  const std::string inMemory = quillmere::dataSetHash(zip);
  kit::unmountMemoryFolder(zip);
  EXPECT_EQ(inMemory, quillmere::dataSetHash(world));
  const fs::path other = zipOf({{"world/demo.lis", {'0'}}}, scratch.path() / "other.zip");
  mountGivenWorld(other);
  EXPECT_NE(quillmere::dataSetHash(other), inMemory) << "another world, another hash";
  kit::unmountMemoryFolder(other);
}

TEST(WorldSource, RefusesWhatIsNoWorldInOneLine) {
  TempDir scratch;
  fs::create_directories(scratch.path() / "empty");
  const struct {
    const char* what;
    fs::path source;
    std::string message;
  } cases[] = {
      {"an empty folder", scratch.path() / "empty", "neither a data folder"},
      {"a zip of no world", zipOf({{"notes.txt", {'h', 'i'}}}, scratch.path() / "notes.zip"),
       "neither a data folder"},
      {"a hostile zip", zipOf({{"../../etc/x", {'x'}}}, scratch.path() / "evil.zip"),
       "climbs out of the archive's folder"},
      {"a missing zip", scratch.path() / "gone.zip", "cannot be opened: missing"},
  };
  for (const auto& c : cases) {
    try {
      readWorld(c.source);
      ADD_FAILURE() << c.what << " was taken";
    } catch (const ToolError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
      EXPECT_EQ(text.find('\n'), std::string::npos) << c.what;
    }
  }
}

}  // namespace
