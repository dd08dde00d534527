// result.json: how the run ended, what the kit counted and the world's state at the end.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/headless/headless_backend.h"

namespace quillmere {

struct RunOutcome {
  std::string end;  // gesture, options, error, check-failed, script-ended, time-limit or frame-limit
  int status;
  std::string message;
};

// picturesWritten: the pictures of the film (--frames), 0 without one.
nlohmann::ordered_json makeReport(const RunOutcome& outcome, const kit::HeadlessBackend& backend,
                                  int picturesWritten);

}  // namespace quillmere
