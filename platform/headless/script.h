// Replay scripts: one input command a line (key, move X Y, by DX DY, down/up BUTTON, wait MS, retraces N),
// '#' comments, parsed into commands the headless backend plays at their script times. "by" moves the
// pointer from where the script's last move put it, and is read as the move to that place; "retraces"
// is read as the wait to the instant it ends on.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/script_words.h"

namespace kit {

enum class CommandKind { Key, Move, Down, Up, Wait };

struct ScriptCommand {
  CommandKind kind = CommandKind::Key;
  int x = 0;       // move
  int y = 0;       // move
  int button = 0;  // down, up: the button's bit in the mask (1 left, 2 right, 4 middle)
  int ms = 0;      // wait
  bool operator==(const ScriptCommand&) const = default;
};

inline constexpr int ScriptCoordinateLimit =
    100000;  // move X Y (and where by DX DY lands): within -limit..limit

// A malformed script line; what() reads "line N: <what is wrong>".
class ScriptError : public std::runtime_error {
public:
  ScriptError(int line, const std::string& message);
  int line() const { return line_; }

private:
  int line_;
};

// Every command of the script in order, each handed to take as its line is read; a malformed line throws
// ScriptError when it is reached. A UTF-8 byte-order mark at the start is skipped.
void forEachCommand(std::string_view text, const std::function<void(const ScriptCommand&)>& take);
std::vector<ScriptCommand> parseScript(std::string_view text);

// A recorded script cut short (its disk filled, its game was killed) ends in a line without its line
// break: the text up to its last whole line, and that torn line (empty when the text ends whole).
struct WholeLines {
  std::string_view whole;
  std::string_view torn;
};
WholeLines splitTornLine(std::string_view text);

}  // namespace kit
