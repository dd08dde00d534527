// What the replay script format's reader (platform/headless) and its writer (kit/recorder) share: the
// instants of its time, the button names and the comment lines of a recorded script's header.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/backend.h"

namespace kit {

// A script's times are whole milliseconds, its instants. A moment of the clock belongs to the instant
// that ends the millisecond it falls in, so every reading, even one at a retrace between two whole
// milliseconds, has an instant, and it sees the commands of that instant.
constexpr std::int64_t instantOf(std::int64_t ticks) {
  return (ticks + TicksPerMs - 1) / TicksPerMs * TicksPerMs;
}

// wait MS: at most a day; the recorder splits a longer time into waits of this length.
inline constexpr int ScriptWaitLimitMs = 86400000;

// retraces N: the time runs on to the instant of the N-th retrace after the one it is in, at most a day
// of retraces ahead. A recorded game reads its input at retraces, so its waits end on their instants,
// which are 16 or 17 ms apart by where they fall; counted in retraces, they are the same from one reading
// to the next, which a shared walk's compression packs far better.
inline constexpr int ScriptRetracesLimit =
    static_cast<int>(std::int64_t{ScriptWaitLimitMs} * TicksPerMs / TicksPerRetrace);
constexpr std::int64_t retracesOn(std::int64_t instant, std::int64_t count) {
  return instantOf((instant / TicksPerRetrace + count) * TicksPerRetrace);
}

struct ButtonName {
  std::string_view name;
  int bit;  // the button's bit in the kit's mask
};
inline constexpr std::array<ButtonName, 3> ButtonNames{{{"left", 1}, {"right", 2}, {"middle", 4}}};

// A recorded script starts with comment lines: "# <what>", then "# version V", "# date D" and
// "# data H", H the data set's hash (kit/data_hash.h).
inline constexpr std::string_view HeaderVersion = "# version ";
inline constexpr std::string_view HeaderDate = "# date ";
inline constexpr std::string_view HeaderData = "# data ";

// Editors may begin a UTF-8 file with a byte-order mark; a script that starts with one reads as without.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace kit
