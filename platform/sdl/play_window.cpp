// The walk's window over SDL2: one streaming texture, drawn again on every picture and whenever the
// window loses its contents.
#include "platform/sdl/play_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "kit/backend_core.h"
#include "kit/kit_state.h"
#include "platform/sdl/fitted_present.h"
#include "platform/sdl/x11_window.h"

namespace kit {

namespace {

// Owns the SDL window, renderer and texture from construction to release. A picture is copied into
// the texture and presented from there, so a window event can draw it again without the caller.
// Events are handled only inside wait, which passes keys to the handler and notes a close for the
// caller to read.
constexpr int BytesPerPixel = 4;

std::string sdlProblem(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

PlayWindow::PlayWindow(bool windowed, KeyHandler onKey) : onKey_(std::move(onKey)) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw PlayWindowError(sdlProblem("no display"));
  SDL_Rect area{0, 0, ScreenWidth, ScreenHeight};
  SDL_GetDisplayUsableBounds(0, &area);
  const int factor = windowScale(area.w, area.h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_ = SDL_CreateWindow("Quillmere: a recorded walk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * factor, ScreenHeight * factor, flags);
  // A walk is one copy a frame: SDL's software renderer does it wherever no other renderer is made.
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
  }
  if (!texture_) {
    // The error text is taken before release, whose own SDL calls could replace it.
    const std::string problem = sdlProblem("the window cannot be opened");
    // A constructor that throws never reaches its destructor, so what was already made is freed
    // here.
    release();
    throw PlayWindowError(problem);
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  placeWindowWithoutManager(window_);
  SDL_ShowCursor(SDL_DISABLE);
}

PlayWindow::~PlayWindow() { release(); }

// Goes from the texture back to the window, each destroyed before what it was made from; a
// half-built set is fine, as null members are skipped.
void PlayWindow::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PlayWindow::show(const std::uint32_t* picture) {
  // The pitch is one row in bytes: 640 * 4 = 2560.
  SDL_UpdateTexture(texture_, nullptr, picture, ScreenWidth * BytesPerPixel);
  present();
}

// The picture scaled by the largest whole factor that fits, centred on black.
void PlayWindow::present() { presentFitted(renderer_, texture_); }

void PlayWindow::wait(double ms) {
  // Rounded up, so 0.2 ms waits 1 ms rather than none; a negative time counts as 0 and only
  // handles what is already queued.
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max(0.0, std::ceil(ms)));
  keyed_ = false;
  for (;;) {
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    const int left = now >= end ? 0 : static_cast<int>(end - now);
    if (!(left > 0 ? SDL_WaitEventTimeout(&event, left) : SDL_PollEvent(&event))) return;
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
    // Other events, such as a resize, do not end the wait: the loop goes on with the time left
    // until end.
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
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        placeWindowWithoutManager(window_);
      } else {
        // Held keys repeat, and their repeats reach the handler too.
        onKey_(event.key.keysym.sym);
        keyed_ = true;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The texture still holds the last picture, so nothing is uploaded again.
        present();
      }
      break;
    default:
      break;
  }
}

}  // namespace kit
