// The data files the game reads, by the names it opens them under: what the data set's hash covers and
// what a recording must never be written over.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

// Every name the game may open in its data folder, with its backslashes: the fixed files, every tile
// file number the tile list may name, the hero frames and the cursors of the pointer zones.
std::vector<std::string> gameFileNames();
// Each of them in a data folder, as a path of the host.
std::vector<std::filesystem::path> gameFilesIn(const std::filesystem::path& root);
// The data set's hash (kit/data_hash.h) over the game's files alone: the other files of the folder (a
// recording kept there, notes, anything) do not change it.
std::string dataSetHash(const std::filesystem::path& root);

}  // namespace quillmere
