// Messages that quote bad input: its control characters shown as escapes, never sent to the terminal.
#include <cstdio>
#include <string>

#include "kit/kit.h"

namespace kit {

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      shown.push_back(c);
      continue;
    }
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    shown += escape;
  }
  return shown;
}

std::string excerpt(std::string_view text) {
  constexpr std::size_t Shown = 40;
  if (text.size() <= Shown) return printable(text);
  return printable(text.substr(0, Shown)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string usageFailureText(std::string_view complaint) {
  return printable(complaint) + "\nRun with --help for more information.\n";
}

}  // namespace kit
