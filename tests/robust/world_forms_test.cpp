// The replay binary given a world in each form plays the same frames as on its data folder, writes
// nothing into what it was given, and refuses a hostile archive in one line.
#include <gtest/gtest.h>

#include "tests/robust/replay_run.h"
#include "tests/support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace robust;

// Packs each regular file under folder into archive, named by `under` plus its path relative to
// folder with forward slashes: with "my world/", a file a/b.txt becomes "my world/a/b.txt".
// Folders get no member of their own, so an empty one leaves no trace in the archive.
void zipFolder(const fs::path& folder, const std::string& under, const fs::path& archive) {
  std::vector<ziptest::ZipEntry> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = readFile(entry.path());
    entries.push_back(
        {under + entry.path().lexically_relative(folder).generic_string(), {bytes.begin(), bytes.end()}});
  }
  const auto zip = ziptest::makeZip(entries);
  writeFile(archive, std::string(zip.begin(), zip.end()));
}

TEST(WorldForms, AnExportOrAZipPlaysTheFramesOfItsDataFolder) {
  TempDir scratch;
  const fs::path data = QUILLMERE_DEMO_DATA, exported = scratch.path() / "export";
  ASSERT_EQ(
      runChild({QUILLMERE_DATA_TOOL, "export", data.string(), exported.string()}, scratch.path()).status, 0);
  // The two archives differ in layout: this one keeps the whole world below one top folder with a
  // space in its name, while data.zip has the files at its root.
  zipFolder(exported, "my world/", scratch.path() / "export.zip");
  zipFolder(data, "", scratch.path() / "data.zip");
  const fs::path script = scratch.path() / "walk.txt";
  writeFile(script, "key\nwait 200\nmove 500 240\ndown left\nwait 700\nup left\nwait 100\n");

  // The reference run on the plain data folder. Its output lies in scratch too, so it has to be
  // finished before the snapshot is taken, or its files would show up as changes.
  const ReplayRun expected = runReplay(data, script, scratch.path() / "out-data");
  ASSERT_EQ(expected.status, 3) << expected.errors;
  const Snapshot before = snapshot(scratch.path());
  for (const char* form : {"export", "export.zip", "data.zip"}) {
    const fs::path out = scratch.path() / "runs" / form;
    const ReplayRun run = runReplay(scratch.path() / form, script, out);
    EXPECT_EQ(run.status, 3) << form << ": " << run.errors;
    EXPECT_EQ(run.result["world"], expected.result["world"]) << form;
    EXPECT_EQ(readFile(out / "last.png"), readFile(scratch.path() / "out-data" / "last.png")) << form;
  }
  Snapshot after = snapshot(scratch.path());
  // The three runs write below runs/, so only those files are left out. The export, both archives,
  // the script and the reference output must still match the first snapshot.
  std::erase_if(after, [](const auto& file) { return file.first.starts_with("runs/"); });
  EXPECT_EQ(after, before) << "a world given to the replay is only read";
}

TEST(WorldForms, AHostileArchiveIsRefusedInOneLine) {
  TempDir scratch;
  const std::string small = "0";
  ziptest::ZipEntry link{"demo.lis", {'x'}};
  // The octal mode is a symbolic link with permissions 0777; makeZip puts it in the upper half of
  // the member's external attributes.
  link.unixMode = 0120777;
  // `what` also names the archive and the output folder, so it must be usable as a file name;
  // `says` is a part of the expected error. The oversized member holds 64 * 1048576 + 1 = 67108865
  // equal bytes, one past the limit, which deflate packs into a small file.
  const struct {
    const char* what;
    std::vector<ziptest::ZipEntry> members;
    const char* says;
  } cases[] = {
      {"climbs out", {{"../demo.lis", {'1'}}}, "climbs out of the archive's folder"},
      {"absolute", {{"/tmp/demo.lis", {'1'}}}, "has an absolute name"},
      {"a link", {link}, "is a link"},
      {"not UTF-8", {{"d\xFFmo.lis", {'1'}}}, "is not UTF-8"},
      {"too large", {{"demo.lis", ziptest::ByteVector((64 << 20) + 1, '1')}}, "unpacks to more than 64 MiB"},
      {"no world", {{"readme.txt", {'1'}}}, "neither a data folder"},
  };
  const fs::path script = scratch.path() / "s.txt";
  writeFile(script, "key\n");
  for (const auto& c : cases) {
    const fs::path archive = scratch.path() / (std::string(c.what) + ".zip");
    const auto zip = ziptest::makeZip(c.members);
    writeFile(archive, std::string(zip.begin(), zip.end()));
    const ReplayRun run = runReplay(archive, script, scratch.path() / "out" / c.what);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.what << ": " << run.errors;
    // Exactly one line end, so neither a silent refusal nor a second line of errors passes.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.what << ": " << run.errors;
  }
}

}  // namespace
