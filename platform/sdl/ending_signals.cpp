// A noted signal is a flag the handler sets and the backend reads; no system call restarts after it, so
// a wait on the terminal or the display returns and looks.
#include "platform/sdl/ending_signals.h"

#include <SDL.h>

#include <array>
#include <csignal>

namespace kit::endingSignals {

namespace {

constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t noted = 0;

extern "C" void note(int signal) { noted = signal; }

}  // namespace

void catchThem() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (const int signal : EndingSignals) sigaction(signal, &action, nullptr);
}

int pending() { return noted; }

}  // namespace kit::endingSignals
