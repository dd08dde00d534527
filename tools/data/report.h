// The problems a check finds, each with its file and place, printed one line each:
//   demo.map:4: value 103 (cell 5, 0, layer 0): 250 is not a tile number (0..249)  [error]
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillmere {

enum class Severity { Warning, Error };

struct Problem {
  std::string file;
  int line = 0;       // 0: the problem has no line (a missing file, a binary file)
  std::string where;  // "value 103 (cell 5, 0, layer 0)", or empty
  std::string what;
  Severity severity = Severity::Error;
};

class Report {
public:
  void add(Problem problem) { problems_.push_back(std::move(problem)); }
  void error(const std::string& file, const std::string& what) { add({file, 0, "", what, Severity::Error}); }
  void warning(const std::string& file, const std::string& what) { add({file, 0, "", what, Severity::Warning}); }

  const std::vector<Problem>& problems() const { return problems_; }
  int count(Severity severity) const;

  // One line a problem, in the order found; past PerFileLimit problems of one file, a line that counts
  // the rest, so that a map full of one mistake stays readable.
  void print(std::ostream& out) const;

  static constexpr int PerFileLimit = 40;

private:
  std::vector<Problem> problems_;
};

std::string formatProblem(const Problem& problem);

}  // namespace quillmere
