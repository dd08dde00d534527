// The desktop game: the game run in a real window, with its data files in the working directory.
// Full screen by default; QUILLMERE_WINDOWED=1 starts it in a window. Alt+Enter switches between the
// two, F12 saves a picture.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "kit/sdl/sdl_backend.h"
#include "shell/shell.h"

int main() {
  // A closed terminal or pipe on standard output must not end the game mid-run.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    kit::SdlBackend backend;
    return runGame(backend, std::filesystem::current_path()).status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere: %s\n", failure.what());
    return 1;
  }
}
