// A world as a maker gives it: a data folder, an export folder of the editor's files (as
// `quillmere-data export` writes it), or a .zip of either; turned into the game's data files in memory,
// by the same importer as `quillmere-data import all`, with nothing written anywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "kit/kit.h"

namespace quillmere {

// What an archive may hold: more files or bytes than any world has are refused before anything is unpacked.
inline constexpr std::size_t WorldFileLimit = 1024;
inline constexpr std::uint64_t WorldBytesLimit = 256u << 20;

// Whether `source` is named as an archive (.zip, in any case).
bool isArchiveName(const std::filesystem::path& source);

// Whether `source` needs converting: a .zip, or a folder that holds the editor's map rather than a tile list.
bool needsConverting(const std::filesystem::path& source);

// The game's data files of `source` (a folder or a .zip); a ToolError of one line when it is neither
// form of a world, or the archive or a file of it is refused.
kit::MemoryFolder readWorld(const std::filesystem::path& source);

// The same for files already in memory (an unpacked archive, the files dropped on the page), named by
// their relative paths. One folder round them all is looked through; loose files are put where their
// names say (7.spr in tiles/, wizard3.png in char/, mouse5.png in cursors/). The importer's messages
// name the files under `shownName`.
kit::MemoryFolder worldFromFiles(kit::MemoryFolder given, const std::filesystem::path& shownName);

// A world to play from `source`: a folder of data files is played where it is; an archive or an export is
// converted and mounted in memory at `source` itself (where no folder on disk can be), so the game, the
// replay and the data-set hash read it there. A ToolError of one line when it is no world.
void mountGivenWorld(const std::filesystem::path& source);

// An archive's members by name, each checked as a hostile file.
kit::MemoryFolder unpackWorldArchive(std::span<const std::uint8_t> archive, const std::string& shownName);

}  // namespace quillmere
