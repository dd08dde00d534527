// The check: the data directory loaded the game's way, the map checked against the hero's reach.
#include "tools/data/check.h"

#include <ostream>

#include "kit/kit.h"
#include "tools/common/tool_error.h"
#include "tools/data/data_set.h"

namespace quillmere {

// Loads a data directory through the game's loaders and collects the problems in a Report, which
// runCheck prints, counts and turns into an exit status. A mounted memory folder is accepted
// without a directory on disk.
Report checkDataDir(const std::filesystem::path& dir) {
  std::error_code error;
  std::string inMemory;
  if (!kit::memoryFolderOf(dir, inMemory) && !std::filesystem::is_directory(dir, error)) {
    throw ToolError(dir.string() + ": not a directory");
  }
  Report report;
  // Must come before loadDataSet, whose loaders read from the data root this session sets.
  const DataSession session(dir);
  loadDataSet(report);
  return report;
}

int runCheck(const std::filesystem::path& dir, std::ostream& out, std::ostream& summary) {
  const Report report = checkDataDir(dir);
  report.print(out);
  const int errors = report.count(Severity::Error);
  const int warnings = report.count(Severity::Warning);
  summary << kit::printable(dir.string()) << ": " << errors << (errors == 1 ? " error, " : " errors, ")
          << warnings << (warnings == 1 ? " warning" : " warnings") << '\n';
  // Warnings alone still give 0.
  return errors > 0 ? 1 : 0;
}

}  // namespace quillmere
