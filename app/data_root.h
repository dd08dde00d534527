// Where the game finds its data folder: the command line, the environment, the working directory, the
// installed data beside the executable, or the build's data; and the refusal of a folder that is none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "world/data_files.h"

namespace quillmere {

// The file that makes a folder a data folder: the tile list.
inline constexpr const char* DataMarkerFile = TileListFileName;
// Where the install rules put the data, relative to where they put the executable, so that a moved
// installation still finds it; and the build's data folder beside the executable in the build tree.
inline constexpr const char* InstalledDataFromExecutable = QUILLMERE_INSTALLED_DATA;
inline constexpr const char* BuildDataFromExecutable = "data";

struct DataRootSearch {
  std::optional<std::filesystem::path> option;       // --data DIR
  std::optional<std::filesystem::path> environment;  // QUILLMERE_DATA
  std::filesystem::path workingDirectory;
  std::filesystem::path executableDirectory;  // empty when it cannot be known
};

struct DataRootChoice {
  std::optional<std::filesystem::path> root;  // none: no data folder was found
  std::vector<std::filesystem::path> looked;  // every folder tried, in order
};

// A folder named on the command line or in the environment is the only one tried; otherwise the
// working directory, the installed data and the build's data, the first holding demo.lis.
DataRootChoice findDataRoot(const DataRootSearch& search);

// The lines that say no data folder was found: where the game looked, and how to name one.
std::vector<std::string> noDataRootMessage(const DataRootChoice& choice);

}  // namespace quillmere
