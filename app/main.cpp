// The game's executable: how a run is set up, the backend it plays on, and the game run once.
// Full screen by default; QUILLMERE_WINDOWED=1 starts it in a window. Alt+Enter switches between the
// two, F12 saves a picture.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "kit/sdl/sdl_backend.h"
#include "shell/shell.h"

namespace {

// What a run is started with.
struct Launch {
  std::filesystem::path dataRoot = std::filesystem::current_path();
};

// The platform this build plays on: the desktop window with the terminal it was started from.
std::unique_ptr<kit::Backend> makeBackend(const Launch&) { return std::make_unique<kit::SdlBackend>(); }

int play(const Launch& launch) {
  const auto backend = makeBackend(launch);
  quillmere::Session session(*backend, launch.dataRoot);
  return quillmere::runGame(session).status;
}

}  // namespace

int main() {
  kit::openStandardDescriptors();
  // A closed terminal or pipe on standard output must not end the game mid-run.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return play(Launch{});
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere: %s\n", failure.what());
    return 1;
  }
}
