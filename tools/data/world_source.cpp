// Recognising a world's form and converting it: an archive is unpacked, an export is imported from a
// memory folder mounted for the purpose, a data folder's files are taken as they are.
#include "tools/data/world_source.h"

#include <cctype>
#include <regex>

#include "tools/common/tool_error.h"
#include "tools/data/exchange.h"
#include "tools/data/import.h"
#include "tools/unpack/zip.h"
#include "world/sprite_catalogue.h"

namespace quillmere {

namespace fs = std::filesystem;

// Goes by the name alone and never asks the disk, so "World.ZIP" passes whether or not such a file
// exists; needsConverting adds the check that it is a file.
bool isArchiveName(const fs::path& source) {
  std::string extension = source.extension().string();
  // The cast matters because std::tolower is undefined for a negative char, which a non-ASCII byte
  // in the name can be.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".zip";
}

namespace {

bool holdsExport(const kit::MemoryFolder& files) {
  for (const char* name : {exchange::MapFile, "demo.tmx"}) {
    if (files.contains(name)) return true;
  }
  return false;
}

// Every file under one folder: that folder is the world's, so its name goes.
kit::MemoryFolder withoutCommonFolder(kit::MemoryFolder files) {
  // Each pass peels one folder: "pack/world/tiles/7.spr" and "pack/world/demo.tmx" end as
  // "tiles/7.spr" and "demo.tmx". A file at the root, or one under a different folder, stops it.
  while (!files.empty()) {
    const std::string& first = files.begin()->first;
    const std::size_t slash = first.find('/');
    if (slash == std::string::npos) return files;
    // The slash stays in the prefix so that "world/" does not match "world2/a.txt".
    const std::string folder = first.substr(0, slash + 1);
    for (const auto& [name, bytes] : files) {
      if (!name.starts_with(folder)) return files;
    }
    kit::MemoryFolder inside;
    for (auto& [name, bytes] : files) inside.emplace(name.substr(folder.size()), std::move(bytes));
    files = std::move(inside);
  }
  return files;
}

// A file given on its own, without the folder its kind lives in.
std::string placedName(const std::string& name) {
  // regex_match must cover the whole name and minds case, so "7.spr.bak" and "7.SPR" stay where
  // they are.
  static const std::regex Tile(R"(\d+\.(spr|png))"), Hero(R"(wizard\d+\.(spr|png))"),
      Cursor(R"(mouse\d+\.png)");
  if (name.find('/') != std::string::npos) return name;
  if (std::regex_match(name, Tile)) return "tiles/" + name;
  if (std::regex_match(name, Hero)) return "char/" + name;
  if (std::regex_match(name, Cursor)) return std::string(exchange::CursorDir) + "/" + name;
  return name;
}

// The importer reads paths, so the export is mounted under the name it was given by (an archive's path,
// where no file on disk can be), and its messages name the files inside it.
kit::MemoryFolder imported(kit::MemoryFolder exportFiles, const fs::path& at) {
  kit::mountMemoryFolder(at, std::make_shared<const kit::MemoryFolder>(std::move(exportFiles)));
  // The destructor unmounts on every way out, including a ToolError from importWorld, so the path
  // is free again for mountGivenWorld to use.
  struct Unmount {
    fs::path at;
    ~Unmount() { kit::unmountMemoryFolder(at); }
  } unmount{at};
  kit::MemoryFolder data;
  for (auto& [name, bytes] : importWorld(at)) data.emplace(name.generic_string(), std::move(bytes));
  return data;
}

kit::MemoryFolder folderFiles(const fs::path& folder) {
  kit::MemoryFolder files;
  std::uint64_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Entries directly in the folder have depth 0, so a folder at depth 3 is not entered:
    // "a/b/c/file" is read, "a/b/c/d/file" is not.
    if (it.depth() > 2) it.disable_recursion_pending();
    if (!it->is_regular_file(error)) continue;
    // Tested before the file is added: 1024 files pass and the next one is refused.
    if (files.size() == WorldFileLimit)
      refuse(folder, "holds more than " + std::to_string(WorldFileLimit) + " files, more than a world has");
    const std::string bytes = readInputFile(it->path());
    total += bytes.size();
    if (total > WorldBytesLimit)
      refuse(folder,
             "holds more than " + std::to_string(WorldBytesLimit >> 20) + " MiB, more than a world has");
    // Relative names with forward slashes on every platform, the form that placedName and the
    // "tiles/" prefixes rely on.
    files.emplace(it->path().lexically_relative(folder).generic_string(),
                  std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  // Reached with an error set when the folder could not be opened or the walk broke off, so a
  // partial listing is not returned as a world.
  if (error) refuse(folder, "cannot be read: " + error.message());
  return files;
}

}  // namespace

// A tile list outranks a map: a folder holding both counts as data and is left as it is. Errors
// from the disk queries are not reported, they just make the answer false.
bool needsConverting(const fs::path& source) {
  std::error_code error;
  if (isArchiveName(source) && fs::is_regular_file(source, error)) return true;
  return fs::is_directory(source, error) && !fs::exists(source / TileListFileName, error) &&
         (fs::exists(source / exchange::MapFile, error) || fs::exists(source / "demo.tmx", error));
}

kit::MemoryFolder unpackWorldArchive(std::span<const std::uint8_t> archive, const std::string& shownName) {
  Unzipped unzipped = readZip(archive, {WorldFileLimit, kit::DataFileLimit, WorldBytesLimit});
  if (!unzipped.problem.empty()) throw ToolError(shownName + ": " + unzipped.problem);
  kit::MemoryFolder files;
  for (ZipMember& member : unzipped.members) files.emplace(std::move(member.name), std::move(member.bytes));
  return files;
}

// The common folder has to go first, since placedName leaves any name with a slash alone: a lone
// "pack/7.spr" becomes "7.spr", then "tiles/7.spr".
kit::MemoryFolder worldFromFiles(kit::MemoryFolder given, const fs::path& shownName) {
  kit::MemoryFolder files;
  for (auto& [name, bytes] : withoutCommonFolder(std::move(given)))
    files.emplace(placedName(name), std::move(bytes));
  if (files.contains(TileListFileName)) return files;
  if (holdsExport(files)) return imported(std::move(files), shownName);
  // readWorld recognises this message by its first word, "neither", and puts the source's name
  // before it; change both together.
  throw ToolError(std::string("neither a data folder (it has no ") + TileListFileName +
                  ") nor an export of one (it has no " + exchange::MapFile + " or demo.tmx)");
}

kit::MemoryFolder readWorld(const fs::path& source) {
  try {
    if (isArchiveName(source)) {
      const std::string bytes = readInputFile(source);
      const std::span archive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      return worldFromFiles(unpackWorldArchive(archive, kit::printable(source.string())), source);
    }
    // An export folder on disk is imported straight from its path, with no copy in memory or
    // temporary mount. Other folders are loaded whole, which also finds a world wrapped in an
    // outer folder.
    if (needsConverting(source)) {
      kit::MemoryFolder data;
      for (auto& [name, bytes] : importWorld(source)) data.emplace(name.generic_string(), std::move(bytes));
      return data;
    }
    return worldFromFiles(folderFiles(source), source);
  } catch (const ToolError& error) {
    const std::string text = error.what();
    if (text.starts_with("neither")) throw ToolError(kit::printable(source.string()) + ": " + text);
    throw;
  }
}

void mountGivenWorld(const fs::path& source) {
  if (!needsConverting(source)) return;
  // readWorld finishes before the mount is made, so a failed conversion leaves nothing mounted,
  // and the temporary mount that imported makes at this same path is already gone.
  kit::mountMemoryFolder(source, std::make_shared<const kit::MemoryFolder>(readWorld(source)));
}

}  // namespace quillmere
