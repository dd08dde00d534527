// The global WorldState and its bounds errors.
#include "world/world_state.h"

#include <string>

namespace quillmere {

// Holds each thread's world pointer, null until a world is created, and the throwing paths behind
// the header's inline checks.
thread_local std::unique_ptr<WorldState> theWorld;

// The caller passes count - 1 as last, so MapGrid column 96 reads "index 96 outside MapGrid column
// (0..95)".
void throwIndexError(const char* array, int index, int last) {
  throw kit::RunError(std::string("index ") + std::to_string(index) + " outside " + array + " (0.." +
                      std::to_string(last) + ")");
}

void throwNoWorld() { throw kit::RunError("the world is used before a session created it"); }

std::int16_t toWord(long value, const std::string& what) {
  if (value < -32768 || value > 32767) {
    throw kit::RunError(what + ": " + std::to_string(value) + " is outside -32768..32767");
  }
  // Narrowing is lossless only after the range check; 32768 would otherwise wrap to -32768.
  return static_cast<std::int16_t>(value);
}

}  // namespace quillmere
