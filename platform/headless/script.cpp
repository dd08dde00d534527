// The replay script parser: every line is checked whole, and anything it does not understand is an error
// naming the line, so a script never plays differently from what its author wrote.
#include "platform/headless/script.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "kit/kit.h"
#include "kit/script_words.h"

namespace kit {

namespace {

// A word of the script in a message: escaped (a NUL or an escape sequence never reaches the terminal,
// nor cuts the message short) and shortened, however long the word.
std::string quote(std::string_view word) { return '"' + excerpt(word) + '"'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line's words: the first few kept (no command takes more), all of them counted, so that a line of
// millions of words costs no more memory than one of three.
struct Words {
  static constexpr std::size_t Kept = 3;
  std::array<std::string_view, Kept> kept;
  std::size_t count = 0;
};

Words splitWords(std::string_view line) {
  Words words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !isBlank(line[end])) ++end;
    if (end > at && words.count < Words::Kept) words.kept[words.count] = line.substr(at, end - at);
    words.count += end > at;
    at = end;
  }
  return words;
}

// What a line may count from: where the script's last move put the pointer (for "by") and the script's
// time so far, in ticks (for "retraces").
struct ReadSoFar {
  bool moved = false;
  int x = 0;
  int y = 0;
  std::int64_t ticks = 0;
};

class LineParser {
public:
  LineParser(int lineNumber, const Words& words)
      : lineNumber_(lineNumber), words_(words.kept), count_(words.count) {}

  ScriptCommand parse(ReadSoFar& read) const {
    ScriptCommand command = parseWords(read);
    if (command.kind == CommandKind::Move) read = {true, command.x, command.y, read.ticks};
    if (command.kind == CommandKind::Wait) read.ticks += command.ms * TicksPerMs;
    return command;
  }

private:
  ScriptCommand parseWords(const ReadSoFar& read) const {
    const std::string_view name = words_[0];
    if (name == "key") {
      expectArguments(0);
      return ScriptCommand{CommandKind::Key};
    }
    if (name == "move") {
      expectArguments(2);
      ScriptCommand move{CommandKind::Move};
      move.x = number(1, -ScriptCoordinateLimit, ScriptCoordinateLimit);
      move.y = number(2, -ScriptCoordinateLimit, ScriptCoordinateLimit);
      return move;
    }
    if (name == "by") {
      expectArguments(2);
      if (!read.moved) fail("by moves the pointer from where a move put it, and no move comes before it");
      ScriptCommand move{CommandKind::Move};
      move.x = moved(read.x, 1);
      move.y = moved(read.y, 2);
      return move;
    }
    if (name == "down" || name == "up") {
      expectArguments(1);
      ScriptCommand press{name == "down" ? CommandKind::Down : CommandKind::Up};
      press.button = button(1);
      return press;
    }
    if (name == "wait") {
      expectArguments(1);
      ScriptCommand wait{CommandKind::Wait};
      wait.ms = number(1, 0, ScriptWaitLimitMs);
      return wait;
    }
    if (name == "retraces") {
      expectArguments(1);
      const int count = number(1, 1, ScriptRetracesLimit);
      ScriptCommand wait{CommandKind::Wait};
      wait.ms = static_cast<int>((retracesOn(read.ticks, count) - read.ticks) / TicksPerMs);
      return wait;
    }
    fail("unknown command " + quote(name) + " (expected key, move, by, down, up, wait or retraces)");
  }

  [[noreturn]] void fail(const std::string& message) const { throw ScriptError(lineNumber_, message); }

  void expectArguments(std::size_t count) const {
    const std::size_t given = count_ - 1;
    if (given == count) return;
    const std::string name(words_[0]);
    fail(name + " takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments") + ", " +
         std::to_string(given) + " given");
  }

  int number(std::size_t index, int low, int high) const {
    const std::string_view word = words_[index];
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    const std::string quoted = quote(word);
    if (error == std::errc::result_out_of_range) fail(quoted + " is outside " + range(low, high));
    if (error != std::errc() || end != word.data() + word.size()) fail(quoted + " is not a whole number");
    if (value < low || value > high) fail(quoted + " is outside " + range(low, high));
    return static_cast<int>(value);
  }

  // A coordinate moved by the word at index: the place it lands on must be within the limits.
  int moved(int from, std::size_t index) const {
    const int by = number(index, -2 * ScriptCoordinateLimit, 2 * ScriptCoordinateLimit);
    const int to = from + by;
    if (to < -ScriptCoordinateLimit || to > ScriptCoordinateLimit) {
      fail("by " + quote(words_[index]) + " takes the pointer outside " +
           range(-ScriptCoordinateLimit, ScriptCoordinateLimit));
    }
    return to;
  }

  static std::string range(int low, int high) { return std::to_string(low) + ".." + std::to_string(high); }

  int button(std::size_t index) const {
    for (const auto& known : ButtonNames) {
      if (words_[index] == known.name) return known.bit;
    }
    fail("unknown button " + quote(words_[index]) + " (expected left, right or middle)");
  }

  int lineNumber_;
  std::array<std::string_view, Words::Kept> words_;
  std::size_t count_;
};

}  // namespace

ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

void forEachCommand(std::string_view text, const std::function<void(const ScriptCommand&)>& take) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  ReadSoFar read;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    const Words words = splitWords(line);
    if (words.count > 0) take(LineParser(lineNumber, words).parse(read));
  }
}

std::vector<ScriptCommand> parseScript(std::string_view text) {
  std::vector<ScriptCommand> commands;
  forEachCommand(text, [&](const ScriptCommand& command) { commands.push_back(command); });
  return commands;
}

WholeLines splitTornLine(std::string_view text) {
  const std::size_t lastBreak = text.rfind('\n');
  const std::size_t whole = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  return {text.substr(0, whole), text.substr(whole)};
}

}  // namespace kit
