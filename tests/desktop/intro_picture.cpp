// Writes what the window must show while the game waits for the introduction's key: the game's own
// text screen at that wait, with the cursor shown and with it hidden, as PREFIX-on.ppm and PREFIX-off.ppm.
// Usage: quillmere-intro-picture PREFIX
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "kit/kit_state.h"
#include "kit/quiet_backend.h"
#include "shell/shell.h"

namespace {

struct AtKeyWait {};

// Every check passes; the first key wait stops the run there.
class IntroBackend : public kit::QuietBackend {
public:
  void readKey() override { throw AtKeyWait{}; }
};

bool writePpm(const std::string& path, const std::array<std::uint32_t, kit::PageBytes>& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kit::ScreenWidth << ' ' << kit::ScreenHeight << "\n255\n";
  for (const std::uint32_t pixel : picture) {
    const char rgb[3] = {char(pixel >> 16 & 0xFF), char(pixel >> 8 & 0xFF), char(pixel & 0xFF)};
    out.write(rgb, 3);
  }
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillmere-intro-picture PREFIX\n");
    return 2;
  }
  IntroBackend backend;
  quillmere::Session session(backend);
  try {
    quillmere::runGame(session);
    std::fprintf(stderr, "quillmere-intro-picture: the game never waited for a key\n");
    return 1;
  } catch (const AtKeyWait&) {}
  auto picture = std::make_unique<std::array<std::uint32_t, kit::PageBytes>>();
  for (const auto& [phase, name] : {std::pair{0, "-on.ppm"}, {kit::TextCursorBlinkRetraces, "-off.ppm"}}) {
    kit::blinkTextCursor(phase);
    kit::composeTextScreen(*picture);
    if (!writePpm(argv[1] + std::string(name), *picture)) return 1;
  }
  return 0;
}
