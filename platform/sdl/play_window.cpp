// The walk's window over SDL2: one streaming texture, drawn again on every picture and whenever the
// window loses its contents.
#include "platform/sdl/play_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "kit/kit_state.h"
#include "platform/sdl/sdl_backend.h"

namespace kit {

namespace {

constexpr int BytesPerPixel = 4;

std::string sdlProblem(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

PlayWindow::PlayWindow(bool windowed, KeyHandler onKey) : onKey_(std::move(onKey)) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw PlayWindowError(sdlProblem("no display"));
  if (!openPictureWindow("Quillmere: a recorded walk", windowed, window_)) {
    const std::string problem = sdlProblem("the window cannot be opened");
    release();
    throw PlayWindowError(problem);
  }
  SDL_ShowCursor(SDL_DISABLE);
}

PlayWindow::~PlayWindow() { release(); }

void PlayWindow::release() {
  if (window_.texture) SDL_DestroyTexture(window_.texture);
  if (window_.renderer) SDL_DestroyRenderer(window_.renderer);
  if (window_.window) SDL_DestroyWindow(window_.window);
  window_ = {};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PlayWindow::show(const std::uint32_t* picture) {
  SDL_UpdateTexture(window_.texture, nullptr, picture, ScreenWidth * BytesPerPixel);
  presentPicture(window_);
}

void PlayWindow::wait(double ms) {
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max(0.0, std::ceil(ms)));
  keyed_ = false;
  for (;;) {
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    const int left = now >= end ? 0 : static_cast<int>(end - now);
    if (!(left > 0 ? SDL_WaitEventTimeout(&event, left) : SDL_PollEvent(&event))) return;
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
    if (keyed_ || closed_) return;
  }
}

void PlayWindow::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q) {
        closed_ = true;
      } else if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)) {
        switchFullScreen(window_.window);
      } else {
        onKey_(event.key.keysym.sym);
        keyed_ = true;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        presentPicture(window_);
      }
      break;
    default:
      break;
  }
}

}  // namespace kit
