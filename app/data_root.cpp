// The data folder search. Only a folder holding demo.lis is taken, so a game started in the wrong place
// fails before it writes anything (a missing palette or font is created empty in the data folder).
#include "app/data_root.h"

#include <system_error>

#include "kit/kit.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

bool holdsData(const fs::path& folder) {
  std::string inMemory;
  if (const auto memory = kit::memoryFolderOf(folder / DataMarkerFile, inMemory))
    return memory->contains(inMemory);
  std::error_code error;
  return fs::is_regular_file(folder / DataMarkerFile, error);
}

}  // namespace

DataRootChoice findDataRoot(const DataRootSearch& search) {
  std::vector<fs::path> candidates;
  if (search.option) {
    candidates = {*search.option};
  } else if (search.environment) {
    candidates = {*search.environment};
  } else {
    candidates = {search.workingDirectory};
    if (!search.executableDirectory.empty()) {
      candidates.push_back((search.executableDirectory / InstalledDataFromExecutable).lexically_normal());
      candidates.push_back(search.executableDirectory / BuildDataFromExecutable);
    }
  }
  DataRootChoice choice;
  for (const fs::path& folder : candidates) {
    choice.looked.push_back(folder);
    if (holdsData(folder)) {
      choice.root = folder;
      break;
    }
  }
  return choice;
}

std::vector<std::string> noDataRootMessage(const DataRootChoice& choice) {
  std::vector<std::string> lines{std::string("quillmere: no data folder found (a data folder holds ") +
                                 DataMarkerFile + "); looked in:"};
  for (const fs::path& folder : choice.looked) lines.push_back("  " + kit::printable(folder.string()));
  lines.push_back("quillmere: name the data folder with --data DIR or QUILLMERE_DATA=DIR");
  return lines;
}

}  // namespace quillmere
