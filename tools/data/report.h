// The problems a check finds, each with its file and place, printed one line each:
//   demo.map:4: value 103 (cell 5, 0, layer 0): 250 is not a tile number (0..249)  [error]
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "world/data_problem.h"

namespace quillmere {

using Problem = DataProblem;

// The check's sink: every problem the loaders report, in the order found, each once (the game reads a
// sprite file again for every tile that names it; its problems are the same each time).
class Report final : public ProblemSink {
public:
  void report(DataProblem problem) override;
  bool collects() const override { return true; }

  void warning(const std::string& file, const std::string& what) {
    report(fileProblem(file, what, Severity::Warning));
  }

  const std::vector<Problem>& problems() const { return problems_; }
  int count(Severity severity) const;

  // One line a problem, in the order found; past PerFileLimit problems of one file, a line that counts
  // the rest, so that a map full of one mistake stays readable.
  void print(std::ostream& out) const;

  static constexpr int PerFileLimit = 40;

private:
  std::vector<Problem> problems_;
  std::set<std::string> lines_;  // formatProblem of each, to hold every problem once
};

std::string formatProblem(const Problem& problem);

}  // namespace quillmere
