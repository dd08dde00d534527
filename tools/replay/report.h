// result.json: how the run ended, what the kit counted and the world's state at the end.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "kit/headless/headless_backend.h"
#include "shell/shell.h"

namespace quillmere {

struct RunOutcome {
  std::string end;  // gesture, options, error, check-failed or script-ended
  int status;
  std::string message;
};

// The report's name for how a run ended.
const char* endName(RunEnd end);

// picturesWritten: the pictures of the film (--frames), 0 without one.
nlohmann::ordered_json makeReport(const RunOutcome& outcome, const kit::HeadlessBackend& backend,
                                  int picturesWritten);

}  // namespace quillmere
