// What a run's report says about the game: the word for how it ended and the world's fields, shared by
// the replay tool's result.json and the browser page's window.quillmere.
#pragma once

#include <string>

#include "shell/shell.h"

namespace quillmere {

// gesture, options, error, check-failed or signal.
const char* endName(RunEnd end);

// The world as the run left it, as one JSON object with its fields in a fixed order; a run that ended
// before the world was made reports zeros.
std::string worldJson();

}  // namespace quillmere
