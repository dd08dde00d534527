// The one way the tests run a program as a child: no shell, standard input the null device, standard
// output and error kept, an optional file size limit, and a watchdog so that a hang fails the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testworld {

struct ChildRun {
  int status = -1;     // the exit status; -1 a signal ended it; -2 the watchdog killed it
  std::string output;  // standard output
  std::string errors;  // standard error
  long peakRssKb = 0;  // the child's peak resident set
};
struct ChildLimits {
  long fileSizeLimit = 0;  // bytes; 0: none. Writes past it fail with EFBIG.
  int deadlineSeconds = 60;
};

// Runs args (args[0] the program's path) and waits for it; its standard output and error go through
// files in `logs`, which is made first.
ChildRun runChild(const std::vector<std::string>& args, const std::filesystem::path& logs,
                  ChildLimits limits = {});

}  // namespace testworld
