// The desktop backend over SDL2. The window exists from the adapter check (showing the text screen) or
// from openDisplay to closeDisplay; SDL's video stays initialised from the adapter check to the end of the
// process.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "kit/kit.h"
#include "kit/run_error.h"
#include "platform/sdl/ending_signals.h"
#include "platform/sdl/fitted_present.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/terminal.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

namespace kit {

namespace {

// Vsync is used only when a refresh is at most half an emulated retrace: a present that waits for the
// monitor then can never make the game miss a retrace (at 60 Hz it could, and walking would slow down).
constexpr int MinVsyncRefreshHz = 2 * RetracesPerSecond;
// An idle game with nothing to show waits for input in steps this long.
constexpr int IdleLookMs = 250;
constexpr int BytesPerPixel = 4;
// Fewer open files than this leave SDL's display drivers short of descriptors (ulimit -n).
constexpr rlim_t FewFiles = 32;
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
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
    case SDLK_F12:
      return false;
    case SDLK_RETURN:
      return (key.mod & KMOD_ALT) == 0;
    default:
      return true;
  }
}

int kitButtonBit(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return LeftBit;
    case SDL_BUTTON_RIGHT:
      return RightBit;
    case SDL_BUTTON_MIDDLE:
      return MiddleBit;
    default:
      return 0;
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

// A GL driver maps far more address space than the game needs and crashes inside itself when a limit
// refuses it (ulimit -v): under such a limit the picture is drawn by SDL's software renderer alone.
bool addressSpaceLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

Uint32 vsyncFlag(SDL_Window* window) {
  return refreshRateOf(window) >= MinVsyncRefreshHz ? SDL_RENDERER_PRESENTVSYNC : 0;
}

// Libraries tried while SDL's video starts print their own complaints (the Wayland client library's
// "XDG_RUNTIME_DIR is invalid..."); the game names the cause itself when the start fails.
// Empty when it started; else why not. Two descriptors to spare are the least a display connection
// needs: without them SDL is not even tried.
std::string initVideoQuietly() {
  const int savedError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int cause = errno;
  if (savedError < 0 || null < 0) {
    if (savedError >= 0) close(savedError);
    if (null >= 0) close(null);
    return std::string("no file descriptor is left for a display connection: ") + std::strerror(cause);
  }
  dup2(null, STDERR_FILENO);
  const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
  dup2(savedError, STDERR_FILENO);
  close(null);
  close(savedError);
  return result == 0 ? std::string() : std::string(SDL_GetError());
}

// The union of the displays: no window of the game is ever drawn larger.
SDL_Rect displaysArea() {
  SDL_Rect all{0, 0, ScreenWidth, ScreenHeight};
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
  }
  return all;
}

bool showsPicture(const char* driver) {
  return driver &&
         std::find(InvisibleDrivers.begin(), InvisibleDrivers.end(), driver) == InvisibleDrivers.end();
}

}  // namespace

SdlBackend::SdlBackend(Options options) : options_(options) { endingSignals::catchThem(); }

// SDL's end puts Xlib's own handlers back before it closes its connections; after a failure of the
// display the server would answer that close with more errors, printed raw. The process ends right after
// the backend: it closes them without a word.
SdlBackend::~SdlBackend() {
  closeDisplay();
  if (x11Failure().empty()) SDL_Quit();
}

// The adapter check: SDL's video starts on a real display with room for 640 x 480. When it does not, the
// check's own message stays as it was and one line on standard error says why.
bool SdlBackend::videoReady() {
  if (videoTried_) return videoOk_;
  videoTried_ = true;
  const std::string cause = videoProblem();
  videoOk_ = cause.empty();
  if (!videoOk_) {
    writeError("quillmere: no display for the game: " + printable(cause));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return videoOk_;
}

std::string SdlBackend::videoProblem() {
  if (const std::string failed = initVideoQuietly(); !failed.empty()) return failed;
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "x11") watchX11Errors();
  if (!showsPicture(driver.data())) {
    const std::string x11 = x11OpenProblem();
    if (!x11.empty()) return x11;
    std::string why = "only SDL's \"" + std::string(driver) + "\" video driver started, which shows nothing";
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < FewFiles) {
      why += " (the game may have only " + std::to_string(files.rlim_cur) +
             " files open at once, too few for a display)";
    }
    return why;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return SDL_GetError();
  if (mode.w < ScreenWidth || mode.h < ScreenHeight) {
    return "the display is " + std::to_string(mode.w) + " x " + std::to_string(mode.h) + ", smaller than " +
           std::to_string(ScreenWidth) + " x " + std::to_string(ScreenHeight);
  }
  return {};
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
    throw RunError("the 640 x 480 display cannot be opened: " + windowProblem_);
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

// The renderer: an accelerated one on a GPU; else SDL's software renderer, which draws straight into
// the window; else (a 30-bit X screen gives the software renderer no pixel format it knows) GL drawn by
// the CPU after all. A renderer that could not be made may leave its window unfit for the next: each try
// after a failure gets a window of its own.
bool SdlBackend::createWindow() {
  if (!openWindow()) return windowFailed("the window cannot be made");
  bool cpuGl = false;
  if (!addressSpaceLimited()) {
    renderer_ = SDL_CreateRenderer(window_, -1, vsyncFlag(window_) | SDL_RENDERER_ACCELERATED);
    cpuGl = renderer_ && rasterisedByCpu(renderer_);
    if (cpuGl) SDL_DestroyRenderer(renderer_);
    if (cpuGl || !renderer_) renderer_ = nullptr;
    if (!renderer_ && !cpuGl && !renewWindow()) return windowFailed("the window cannot be made");
  }
  if (!renderer_) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_ && cpuGl) {
    if (!renewWindow()) return windowFailed("the window cannot be made");
    renderer_ = SDL_CreateRenderer(window_, -1, vsyncFlag(window_) | SDL_RENDERER_ACCELERATED);
  }
  if (!renderer_ && SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_UNKNOWN) {
    return windowFailed("SDL can draw in no pixel format of this display's (an 8-bit X screen is one)");
  }
  if (!renderer_) return windowFailed("nothing can draw in the window");
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                               ScreenHeight);
  if (!texture_) return windowFailed("the picture cannot be made");
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // After the renderer, which may have made the window again for OpenGL.
  placeWindowWithoutManager(window_);
  return true;
}

bool SdlBackend::renewWindow() {
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  return openWindow();
}

bool SdlBackend::openWindow() {
  const SDL_Point size = windowedSize();
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_ =
      SDL_CreateWindow("Quillmere", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!window_) return false;
  watchX11Connection(window_);
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
  return true;
}

// On a lost connection SDL would wait forever for the server to confirm the window gone: it is only
// forgotten, and goes with the process.
void SdlBackend::closeDisplay() {
  if (x11ConnectionLost()) {
    mouseTaken_ = false;
    textShown_ = false;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    return;
  }
  releaseMouse();
  textShown_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_) settleX11Errors();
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
  const bool gotInput = takePendingEvents() || waitUntil(nextChange(), true);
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
  if (!textShown_) {
    const bool available = terminal::keyAvailable(STDIN_FILENO);
    throwIfQuit();
    return available;
  }
  pumpInput();
  return keysTyped_ > 0;
}

// The text screen's key wait: the cursor blinks and the window is presented while it waits.
void SdlBackend::readKey() {
  if (!textShown_) {
    terminal::readKey(STDIN_FILENO);
    return throwIfQuit();
  }
  while (!keyAvailable()) waitUntil(nextChange(), true);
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

// A failure stays noted after it is thrown once: the game's end, which closes the display, must not
// meet it again.
void SdlBackend::throwIfQuit() {
  if (quit_) throw QuitRequested{};
  const int signal = endingSignals::pending();
  if (signal != 0 && !endThrown_) {
    endThrown_ = true;
    throw QuitRequested{signal};
  }
  if (!x11Failure().empty() && !endThrown_) {
    endThrown_ = true;
    throw RunError(x11Failure());
  }
}

bool SdlBackend::windowFailed(const std::string& what) {
  const char* cause = SDL_GetError();
  windowProblem_ = what + (cause && *cause ? " (" + std::string(cause) + ")" : std::string());
  return false;
}

// The picture changes by itself at the next retrace while a change waits to be shown (the window gets
// at most one picture a retrace), and otherwise only when the text cursor blinks on the text screen;
// NoDeadline: only input changes it.
std::int64_t SdlBackend::nextChange() const {
  const std::int64_t retrace = retrace_.current();
  if (renderer_ && (repaint_ || displayDirty())) return RetraceClock::startOf(retrace + 1);
  const std::int64_t blink = textShown_ ? nextOwnChange(retrace) : NoOwnChange;
  return blink == NoOwnChange ? NoDeadline : RetraceClock::startOf(blink);
}

// Sleeps in SDL's event wait, handling input as it comes, until the deadline (or the first input).
bool SdlBackend::waitUntil(std::int64_t deadline, bool returnOnEvent) {
  if (deadline == NoDeadline) {
    // Until input, looking a few times a second for what ends the game without an event: a signal
    // noted, a display lost.
    for (;;) {
      throwIfQuit();
      SDL_Event event;
      if (!SDL_WaitEventTimeout(&event, IdleLookMs)) continue;
      handleEvent(event);
      takePendingEvents();
      throwIfQuit();
      return true;
    }
  }
  for (;;) {
    throwIfQuit();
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
  {
    const std::lock_guard lock(noticeLock_);
    notice_ = std::move(line);
    noticeChanged_ = true;
  }
  // An idle game sleeps until input: an event of our own wakes it to show the notice and to take up a
  // changed world announced just before (SDL_PushEvent may be called from any thread).
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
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

// Another program may resize the window at will (30000 x 30000 as easily as any size); SDL would then
// allocate the whole picture at that size. Such a window is put back within the displays first.
bool SdlBackend::windowSizeBounded() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const SDL_Rect most = displaysArea();
  if (width <= most.w && height <= most.h) return true;
  SDL_SetWindowSize(window_, std::min(width, most.w), std::min(height, most.h));
  return false;
}

void SdlBackend::present() {
  if (!windowSizeBounded()) return;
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
  presentFitted(renderer_, texture_);
  repaint_ = false;
}

int SdlBackend::scale() {
  int width = 0;
  int height = 0;
  if (!renderer_ || !windowSizeBounded() || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
    return 1;
  return fitPicture(width, height).scale;
}

void SdlBackend::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full) {
    // SDL 2 keeps the screen's size as the window's when no window manager gives the old one back.
    const SDL_Point size = windowedSize();
    SDL_SetWindowSize(window_, size.x, size.y);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  placeWindowWithoutManager(window_);
  repaint_ = true;
}

// What the screen shows is saved, not a fresh composition: the two differ until the next present.
void SdlBackend::savePictureNow() {
  try {
    const auto path = savePicture(picturesFolder(), *shown_);
    writeError("quillmere: picture saved as " + printable(path.string()));
  } catch (const std::exception& failure) {
    writeError("quillmere: picture not saved: " + printable(failure.what()));
  }
}

}  // namespace kit
