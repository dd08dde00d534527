// The page's world tools, a WebAssembly module of their own that the page loads only when a player gives
// a world: the given files (a data folder's, an export's, or one .zip of either) turned into the game's data
// files by the data tool's own importer, then checked by the same loaders as `quillmere-data check`.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tools/common/tool_error.h"
#include "tools/data/check.h"
#include "tools/data/world_source.h"

namespace {

// What worldConvert found, as the page reads it.
enum Outcome : int { Playable = 0, HasErrors = 1, Refused = 2 };

// Where the converted world is mounted for the check; the problems name its files relative to it.
constexpr const char* CheckedRoot = "/world";

kit::MemoryFolder given;
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> converted;
std::string problems;  // the check's lines, or the one line that refused the world

// One .zip given alone is unpacked first, as `--data world.zip` is.
kit::MemoryFolder worldOfGiven(kit::MemoryFolder files, const std::string& shownName) {
  if (files.size() == 1 && quillmere::isArchiveName(files.begin()->first)) {
    const auto& archive = files.begin()->second;
    return quillmere::worldFromFiles(quillmere::unpackWorldArchive(archive, shownName), shownName);
  }
  return quillmere::worldFromFiles(std::move(files), shownName);
}

int convert(const std::string& shownName) {
  auto world = std::make_shared<const kit::MemoryFolder>(worldOfGiven(std::move(given), shownName));
  given.clear();
  kit::mountMemoryFolder(CheckedRoot, world);
  const quillmere::Report report = quillmere::checkDataDir(CheckedRoot);
  kit::unmountMemoryFolder(CheckedRoot);
  std::ostringstream lines;
  report.print(lines);
  problems = lines.str();
  for (const auto& [name, bytes] : *world) converted.emplace_back(name, bytes);
  return report.count(quillmere::Severity::Error) > 0 ? HasErrors : Playable;
}

}  // namespace

extern "C" {

// The limits the page checks the given files against before it copies any of them in.
EMSCRIPTEN_KEEPALIVE double worldFileLimit() { return double(quillmere::WorldFileLimit); }
EMSCRIPTEN_KEEPALIVE double worldBytesLimit() { return double(quillmere::WorldBytesLimit); }

// One given file by its relative path ("my-world/tiles/7.spr"); the bytes are copied.
EMSCRIPTEN_KEEPALIVE void worldGiveFile(const char* name, const std::uint8_t* bytes, std::size_t size) {
  given.insert_or_assign(name, std::vector<std::uint8_t>(bytes, bytes + size));
}

// Converts and checks the given files, which are then gone; the problems' lines and the data files stay
// until the next call. `shownName` names the world in the importer's messages.
EMSCRIPTEN_KEEPALIVE int worldConvert(const char* shownName) {
  converted.clear();
  problems.clear();
  try {
    return convert(shownName);
  } catch (const quillmere::ToolError& error) {
    problems = kit::printable(error.what());
  } catch (const std::exception& error) {
    problems = std::string(shownName) + ": cannot be read: " + kit::printable(error.what());
  }
  given.clear();
  converted.clear();
  return Refused;
}

EMSCRIPTEN_KEEPALIVE const char* worldProblems() { return problems.c_str(); }
EMSCRIPTEN_KEEPALIVE int worldFileCount() { return int(converted.size()); }
EMSCRIPTEN_KEEPALIVE const char* worldFileName(int i) { return converted.at(std::size_t(i)).first.c_str(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* worldFileBytes(int i) {
  return converted.at(std::size_t(i)).second.data();
}
EMSCRIPTEN_KEEPALIVE double worldFileSize(int i) {
  return double(converted.at(std::size_t(i)).second.size());
}

}  // extern "C"
