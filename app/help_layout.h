// The layout of every program's --help, as its manual page reads: one line an option, its argument's
// name beside it, what it does and its default; nothing of CLI11's own notes (Excludes:, Needs:, REQUIRED,
// type names and checks).
#pragma once

#include <CLI/CLI.hpp>

namespace quillmere {

// Gives the program and the subcommands added after it this help layout, the help option the same voice
// as the rest, and complaints about the command line with the refused arguments' control characters
// escaped. Call before adding subcommands: they take the layout their parent has then.
void useManualHelp(CLI::App& app);

}  // namespace quillmere
