// The desktop backend over SDL2. The window exists from the adapter check (showing the text screen) or
// from openDisplay to closeDisplay; SDL's video stays initialised from the adapter check to the end of the
// process.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sdl/screenshot.h"
#include "platform/sdl/terminal.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

namespace kit {

namespace {

// Vsync is used only when a refresh is at most half an emulated retrace: a present that waits for the
// monitor then can never make the game miss a retrace (at 60 Hz it could, and walking would slow down).
constexpr int MinVsyncRefreshHz = 2 * RetracesPerSecond;
constexpr int BytesPerPixel = 4;
constexpr int LeftBit = 1;
constexpr int RightBit = 2;
constexpr int MiddleBit = 4;
// SDL's video drivers that open no picture anyone can see; SDL falls back on them when there is no
// display at all, and a game running there would wait forever for a player who cannot see it.
constexpr std::array<std::string_view, 3> InvisibleDrivers{"offscreen", "dummy", "evdev"};
// Mesa's OpenGL rasterisers that run on the CPU, as their renderer strings name them.
constexpr std::array<std::string_view, 3> CpuRasterisers{"llvmpipe", "softpipe", "Software Rasterizer"};

// A key the text mode's keyboard would have buffered: modifiers alone and the window's own keys are not.
bool isConsoleKey(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
    case SDLK_MODE: case SDLK_F12:
      return false;
    case SDLK_RETURN:
      return (key.mod & KMOD_ALT) == 0;
    default:
      return true;
  }
}

int kitButtonBit(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return LeftBit;
    case SDL_BUTTON_RIGHT: return RightBit;
    case SDL_BUTTON_MIDDLE: return MiddleBit;
    default: return 0;
  }
}

int refreshRateOf(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// Without a GPU (Xvfb, many virtual machines) OpenGL is rasterised by the CPU, and SDL's own software
// renderer, drawing straight into the window, does this one scaled copy a frame at a fifth of the cost.
bool rasterisedByCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (!std::string_view(info.name).starts_with("opengl")) return false;
  using GetString = const GLubyte* (*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString || !SDL_GL_GetCurrentContext()) return false;
  const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
  if (!name) return false;
  const std::string_view rasteriser(name);
  return std::any_of(CpuRasterisers.begin(), CpuRasterisers.end(),
                     [&](std::string_view cpu) { return rasteriser.find(cpu) != std::string_view::npos; });
}

SDL_Renderer* createRenderer(SDL_Window* window) {
  const Uint32 vsync = refreshRateOf(window) >= MinVsyncRefreshHz ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, vsync);
  if (!renderer || !rasterisedByCpu(renderer)) return renderer;
  SDL_DestroyRenderer(renderer);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

bool showsPicture(const char* driver) {
  return driver &&
         std::find(InvisibleDrivers.begin(), InvisibleDrivers.end(), driver) == InvisibleDrivers.end();
}

}  // namespace

SdlBackend::~SdlBackend() {
  closeDisplay();
  SDL_Quit();
}

// The adapter check: SDL's video starts on a real display with room for 640 x 480.
bool SdlBackend::videoReady() {
  if (videoTried_) return videoOk_;
  videoTried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") tolerateLateWakeups();
  SDL_DisplayMode mode{};
  videoOk_ = showsPicture(SDL_GetCurrentVideoDriver()) && SDL_GetNumVideoDisplays() > 0 &&
             SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= ScreenWidth && mode.h >= ScreenHeight;
  if (!videoOk_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return videoOk_;
}

bool SdlBackend::hasDisplay() {
  if (!videoReady()) return false;
  if (options_.console == Console::Window) showTextScreen();
  return true;
}

// A window that cannot be opened leaves the text in the terminal; the graphics mode tries again.
void SdlBackend::showTextScreen() {
  if (!window_ && !createWindow()) {
    closeDisplay();
    return;
  }
  textShown_ = true;
  keysTyped_ = 0;
  repaint_ = true;
  lastPresentRetrace_ = -1;
  presentIfDue();
}

bool SdlBackend::openDisplay() {
  if (!videoReady()) return false;
  textShown_ = false;
  if (!window_ && !createWindow()) {
    closeDisplay();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  buttons_ = 0;
  swallowed_ = 0;
  takeMouse();
  repaint_ = true;
  lastPresentRetrace_ = -1;
  return true;
}

namespace {

// The window's size out of full screen: the largest whole factor of the picture the desktop has room for.
SDL_Point windowedSize() {
  SDL_Rect area{0, 0, ScreenWidth, ScreenHeight};
  SDL_GetDisplayUsableBounds(0, &area);
  const int factor = windowScale(area.w, area.h);
  return {ScreenWidth * factor, ScreenHeight * factor};
}

}  // namespace

bool openPictureWindow(const char* title, bool windowed, PictureWindow& out) {
  const SDL_Point size = windowedSize();
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  out.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!out.window) return false;
  SDL_SetWindowMinimumSize(out.window, ScreenWidth, ScreenHeight);
  out.renderer = createRenderer(out.window);
  if (!out.renderer) return false;
  out.texture = SDL_CreateTexture(out.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  ScreenWidth, ScreenHeight);
  if (!out.texture) return false;
  SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeNearest);
  // After the renderer, which may have made the window again for OpenGL.
  placeWindowWithoutManager(out.window);
  return true;
}

void presentPicture(const PictureWindow& window) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(window.renderer, &width, &height);
  const PictureFit fit = fitPicture(width, height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(window.renderer);
  SDL_RenderCopy(window.renderer, window.texture, nullptr, &target);
  SDL_RenderPresent(window.renderer);
}

bool SdlBackend::createWindow() {
  PictureWindow opened;
  const bool ok = openPictureWindow("Quillmere", options_.windowed, opened);
  window_ = opened.window;
  renderer_ = opened.renderer;
  texture_ = opened.texture;
  return ok;
}

void SdlBackend::closeDisplay() {
  releaseMouse();
  textShown_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoOk_) SDL_ShowCursor(SDL_ENABLE);
}

void SdlBackend::pumpInput() {
  takePendingEvents();
  throwIfQuit();
  presentIfDue();
}

void SdlBackend::waitRetrace() {
  presentIfDue();
  waitUntil(retrace_.nextStart(), false);
}

void SdlBackend::idle() {
  const bool gotInput = takePendingEvents() || waitUntil(retrace_.nextStart(), true);
  throwIfQuit();
  if (!gotInput) presentIfDue();
}

void SdlBackend::pauseMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

// On the text screen the kit has the line already; it reaches the window at the next present.
void SdlBackend::writeLine(std::string_view line) {
  if (textShown_) {
    presentIfDue();
    return;
  }
  writeConsoleLine(stdout, line);
}

void SdlBackend::writeError(std::string_view line) { writeConsoleLine(stderr, line); }

bool SdlBackend::keyAvailable() {
  if (!textShown_) return terminal::keyAvailable(STDIN_FILENO);
  pumpInput();
  return keysTyped_ > 0;
}

// The text screen's key wait: the cursor blinks and the window is presented while it waits.
void SdlBackend::readKey() {
  if (!textShown_) return terminal::readKey(STDIN_FILENO);
  while (!keyAvailable()) waitUntil(retrace_.nextStart(), true);
  --keysTyped_;
}

void SdlBackend::flushKeys() {
  if (!textShown_) return terminal::flushKeys(STDIN_FILENO);
  takePendingEvents();
  keysTyped_ = 0;
}

bool SdlBackend::consoleInteractive() {
  return textShown_ || (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1);
}

bool SdlBackend::takePendingEvents() {
  SDL_Event event;
  bool any = false;
  while (SDL_PollEvent(&event)) {
    handleEvent(event);
    any = true;
  }
  return any;
}

void SdlBackend::throwIfQuit() {
  if (quit_) throw QuitRequested{};
}

// Sleeps in SDL's event wait, handling input as it comes, until the deadline (or the first input).
bool SdlBackend::waitUntil(std::int64_t deadline, bool returnOnEvent) {
  for (;;) {
    const std::chrono::nanoseconds left(deadline - retrace_.elapsed());
    if (left <= std::chrono::nanoseconds::zero()) return false;
    const auto wholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (wholeMs == 0) {
      std::this_thread::sleep_for(left);
      return false;
    }
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, static_cast<int>(wholeMs))) continue;
    handleEvent(event);
    takePendingEvents();
    throwIfQuit();
    if (returnOnEvent) return true;
  }
}

void SdlBackend::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEMOTION:
      if (mouseTaken_) mouseMoved(event.motion.xrel, event.motion.yrel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      buttonChanged(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat) break;
      if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)) toggleFullScreen();
      if (event.key.keysym.sym == SDLK_F12) savePictureNow();
      if (textShown_ && isConsoleKey(event.key.keysym)) ++keysTyped_;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_LEAVE:
          releaseMouse();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          repaint_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void SdlBackend::mouseMoved(int dx, int dy) {
  const int factor = scale();
  pointerMoveBy(motionX_.take(dx, factor), motionY_.take(dy, factor));
}

// A press while the mouse is free only takes it back: it was aimed at the window, not at the game. The
// text screen leaves the mouse to the desktop.
void SdlBackend::buttonChanged(int sdlButton, bool down) {
  const int bit = kitButtonBit(sdlButton);
  if (bit == 0 || !window_ || textShown_) return;
  if (down && !mouseTaken_) {
    takeMouse();
    swallowed_ |= bit;
    return;
  }
  if (!down && (swallowed_ & bit)) {
    swallowed_ &= ~bit;
    return;
  }
  if (!mouseTaken_) return;
  const int mask = down ? buttons_ | bit : buttons_ & ~bit;
  if (mask == buttons_) return;
  buttons_ = mask;
  pointerButtons(buttons_);
}

void SdlBackend::takeMouse() {
  if (!window_ || mouseTaken_) return;
  SDL_SetRelativeMouseMode(SDL_TRUE);
  motionX_.reset();
  motionY_.reset();
  mouseTaken_ = true;
}

// The mouse goes back to the desktop; buttons the game saw held are let go.
void SdlBackend::releaseMouse() {
  if (!mouseTaken_) return;
  SDL_SetRelativeMouseMode(SDL_FALSE);
  mouseTaken_ = false;
  if (buttons_ == 0) return;
  buttons_ = 0;
  pointerButtons(0);
}

void SdlBackend::showNotice(std::string line) {
  const std::lock_guard lock(noticeLock_);
  notice_ = std::move(line);
  noticeChanged_ = true;
}

void SdlBackend::presentIfDue() {
  const std::int64_t retrace = retrace_.current();
  if (textShown_) blinkTextCursor(retrace);
  {
    const std::lock_guard lock(noticeLock_);
    if (noticeChanged_) repaint_ = true;
  }
  if (!renderer_ || !(repaint_ || displayDirty())) return;
  if (retrace == lastPresentRetrace_) return;
  present();
  lastPresentRetrace_ = retrace;
}

void SdlBackend::present() {
  const std::lock_guard lock(noticeLock_);
  if (displayDirty() || noticeChanged_) {
    if (textShown_) {
      composeTextScreen(*shown_);
    } else {
      composeDisplay(*shown_);
    }
    if (!notice_.empty()) drawNoticeLine(*shown_, notice_);
    noticeChanged_ = false;
    SDL_UpdateTexture(texture_, nullptr, shown_->data(), ScreenWidth * BytesPerPixel);
  }
  presentPicture({window_, renderer_, texture_});
  repaint_ = false;
}

int SdlBackend::scale() const {
  int width = 0;
  int height = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return 1;
  return fitPicture(width, height).scale;
}

void switchFullScreen(SDL_Window* window) {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full) {
    // SDL 2 keeps the screen's size as the window's when no window manager gives the old one back.
    const SDL_Point size = windowedSize();
    SDL_SetWindowSize(window, size.x, size.y);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  placeWindowWithoutManager(window);
}

void SdlBackend::toggleFullScreen() {
  switchFullScreen(window_);
  repaint_ = true;
}

// What the screen shows is saved, not a fresh composition: the two differ until the next present.
void SdlBackend::savePictureNow() {
  try {
    const auto path = savePicture(picturesFolder(), *shown_);
    writeError("quillmere: picture saved as " + path.string());
  } catch (const std::exception& failure) {
    writeError(std::string("quillmere: picture not saved: ") + failure.what());
  }
}

}  // namespace kit
