// quillmere-data check DIR: every problem the game would meet with the data directory DIR.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "tools/data/report.h"

namespace quillmere {

// Loads DIR as the game does, the map checked against the hero's reach; the problems in load order.
Report checkDataDir(const std::filesystem::path& dir);

// Prints the problems, then a summary on `summary`; 1 when there is an error, 0 otherwise.
int runCheck(const std::filesystem::path& dir, std::ostream& out, std::ostream& summary);

}  // namespace quillmere
