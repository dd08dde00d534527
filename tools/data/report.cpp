// Printing the problems of a check, one line each, with a count in place of a file's long tail.
#include "tools/data/report.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "kit/kit.h"

namespace quillmere {

namespace {

// Keeps each distinct problem once and prints the collection with a cap for each file. The line
// formatProblem makes is both what print shows and the key by which Report::report drops repeats,
// so two problems that read alike count as one.
const char* label(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

struct Tail {
  int errors = 0;
  int warnings = 0;
};

}  // namespace

void Report::report(DataProblem problem) {
  // The key must be formed before problem is moved from below.
  if (!lines_.insert(formatProblem(problem)).second) return;
  problems_.push_back(std::move(problem));
}

// Includes the problems print only sums up.
int Report::count(Severity severity) const {
  return int(std::count_if(problems_.begin(), problems_.end(),
                           [severity](const Problem& p) { return p.severity == severity; }));
}

std::string formatProblem(const Problem& problem) {
  std::string line = problem.file;
  if (problem.line > 0) {
    line += ':';
    line += std::to_string(problem.line);
  }
  line += ": ";
  if (!problem.where.empty()) line += problem.where + ": ";
  return kit::printable(line + problem.what) + "  [" + label(problem.severity) + "]";
}

void Report::print(std::ostream& out) const {
  std::map<std::string, int> shown;
  std::map<std::string, Tail> tails;
  // The map sorts by name; this keeps the order in which files passed the limit.
  std::vector<std::string> tailOrder;
  for (const Problem& problem : problems_) {
    // The old count is compared, so problems 1 to 40 are listed and the 41st starts the tail.
    if (shown[problem.file]++ < PerFileLimit) {
      out << formatProblem(problem) << '\n';
      continue;
    }
    if (!tails.contains(problem.file)) tailOrder.push_back(problem.file);
    Tail& tail = tails[problem.file];
    (problem.severity == Severity::Error ? tail.errors : tail.warnings) += 1;
  }
  for (const std::string& file : tailOrder) {
    const Tail& tail = tails[file];
    out << kit::printable(file) << ": " << tail.errors + tail.warnings << " more problems not listed ("
        << tail.errors << " errors, " << tail.warnings << " warnings)  ["
        << (tail.errors > 0 ? "error" : "warning") << "]\n";
  }
}

}  // namespace quillmere
