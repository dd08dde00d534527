// Fuzz harness: whole data directories through start-up and a short session. The input is a small
// file-system image, records of (name index, 16-bit little-endian length, that many bytes) over a fixed
// list of the game's file names; each record replaces that file in a copy of the test world (a length
// of 0xFFFF removes it). The game then plays a fixed session (a walk, the stat screen and back, the exit
// gesture), and whatever the files hold it must end only through its documented ends.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz_world.h"
#include "kit/kit_state.h"
#include "platform/headless/script.h"
#include "tests/support/temp_dir.h"

using namespace quillmere;

namespace {

namespace fs = std::filesystem;

// The files a record may replace, as the game names them: every reader's, the tile files the test
// world's list names and two it does not (a negative and the last file number), the hero frames the
// session shows, and the cursor its walk loads.
constexpr std::array<std::string_view, 18> FileNames{
    "newpal2.pal",        "highseas.fon",       "demo.lis",       "solids.txt",        "demo.map",
    "stat2.pcx",          "mouse22.mos",        "tiles\\0.spr",   "tiles\\1.spr",      "tiles\\2.spr",
    "tiles\\3.spr",       "tiles\\-3.spr",      "tiles\\313.spr", "char\\wizard1.spr", "char\\wizard2.spr",
    "char\\wizard13.spr", "char\\wizard16.spr", "mouse4.mos",
};
constexpr std::uint16_t RemoveFile = 0xFFFF;

// Walk mode keeps the pointer off the menu bar until its next pass sees the button up, hence the wait
// before the Stat click.
constexpr std::string_view SessionScript =
    "key\nwait 50\n"
    "move 260 240\ndown left\nwait 150\nup left\nwait 100\n"
    "move 180 470\ndown left\nwait 30\nup left\nwait 700\n"
    "move 580 450\ndown left\nwait 30\nup left\nwait 600\n"
    "move 0 0\ndown right\nwait 50\n";
constexpr std::int64_t SessionLimitMs = 3000;

std::string hostName(std::string_view name) {
  std::string host(name);
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

// A directory of hard links to the test world's files: a record replaces a link with a file of its own,
// and restoring links the original back, so no input costs a copy of the whole world.
struct WorkDir {
  testworld::TempDir scratch;
  const fs::path& dir = scratch.path();
  WorkDir() {
    for (const auto& entry : fs::recursive_directory_iterator(fuzz::testWorldDir())) {
      const fs::path target = dir / fs::relative(entry.path(), fuzz::testWorldDir());
      if (entry.is_directory()) {
        fs::create_directory(target);
      } else {
        fs::create_hard_link(entry.path(), target);
      }
    }
  }
  void replace(const std::string& name, const std::uint8_t* bytes, std::size_t size) const {
    fs::remove(dir / name);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
  }
  void remove(const std::string& name) const { fs::remove(dir / name); }
  void restore(const std::string& name) const {
    fs::remove(dir / name);
    const fs::path original = fuzz::testWorldDir() / name;
    if (fs::exists(original)) fs::create_hard_link(original, dir / name);
  }
};

// On the untouched test world the session must play to its end, the stat screen on the way, or the
// inputs would never reach the readers it opens.
[[noreturn]] void sessionBroken() {
  std::fprintf(stderr, "the session does not play through on the test world\n");
  std::abort();
}

void checkWholeSession(const RunResult& result) {
  const auto& reads = kit::state().stats.fileReads;
  const auto picture = reads.find("stat2.pcx");
  if (result.end != RunEnd::Gesture || picture == reads.end() || picture->second != 1) sessionBroken();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkDir work;
  static const auto session = kit::parseScript(SessionScript);

  std::set<std::string> touched;
  for (std::size_t at = 0; at + 3 <= size;) {
    const std::string name = hostName(FileNames[data[at] % FileNames.size()]);
    const std::uint16_t length = static_cast<std::uint16_t>(data[at + 1] | data[at + 2] << 8);
    at += 3;
    touched.insert(name);
    if (length == RemoveFile) {
      work.remove(name);
      continue;
    }
    const std::size_t taken = std::min<std::size_t>(length, size - at);
    work.replace(name, data + at, taken);
    at += taken;
  }

  fuzz::BriefBackend backend(session, SessionLimitMs);
  Session runSession(backend, work.dir);
  try {
    const RunResult result = runGame(runSession);
    fuzz::checkEnd(result, backend.errorText());
    if (touched.empty()) checkWholeSession(result);
  } catch (const kit::ScriptEnded&) {
    if (touched.empty()) sessionBroken();
  }
  // The palette and font files a run created, empty, are among the touched names.
  for (const std::string& name : touched) work.restore(name);
  return 0;
}
