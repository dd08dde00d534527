// The game's side of the data problems: an error becomes the run-time error that ends the run.
#include "world/data_problem.h"

#include <utility>

#include "kit/run_error.h"

namespace quillmere {

DataProblem fileProblem(std::string file, std::string what, Severity severity, int line) {
  return {std::move(file), line, "", std::move(what), severity, ""};
}

std::string runErrorMessage(const DataProblem& problem) {
  return problem.file + ": " + (problem.place.empty() ? "" : problem.place + ": ") + problem.what;
}

void FirstErrorEnds::report(DataProblem problem) {
  if (problem.severity == Severity::Error) throw kit::RunError(runErrorMessage(problem));
}

}  // namespace quillmere
