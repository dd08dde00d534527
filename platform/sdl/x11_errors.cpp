// Xlib's default handlers print their raw report and exit, skipping the game's own end (the machine put
// back, the recording closed whole). These only note the first failure; the backend ends the game.
//
// SDL 2.26 wakes a wait by sending a message to the window over a second X connection. One sent while the
// game handles its last input can reach the server after the same window was destroyed on the first
// connection (the two are not ordered); the BadWindow that comes back means nothing, as the message was
// only ever meant to wake a wait.
#include "platform/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

bool installed = false;
bool lost = false;
std::string failure;
Display* connection = nullptr;  // the window's

void note(const std::string& what) {
  if (failure.empty()) failure = what;
}

int handleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    note("the game's window was destroyed by another program");
    return 0;
  }
  char text[128] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::string what = "the X server refused a request of the game's: ";
  what += text;
  note(what);
  return 0;
}

int handleConnectionLost(Display*) {
  lost = true;
  note("the connection to the X server was lost");
  return 0;
}

// Returning from here leaves the connection unusable, every later call on it doing nothing.
void stayAfterConnectionLost(Display*, void*) {}

}  // namespace

void watchX11Errors() {
  if (installed) return;
  installed = true;
  XSetErrorHandler(handleError);
  XSetIOErrorHandler(handleConnectionLost);
}

void watchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  connection = info.info.x11.display;
  XSetIOErrorExitHandler(connection, stayAfterConnectionLost, nullptr);
}

void settleX11Errors() {
  if (connection) XSync(connection, False);
}

const std::string& x11Failure() { return failure; }

bool x11ConnectionLost() { return lost; }

std::string x11OpenProblem() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return {};
  errno = 0;
  Display* display = XOpenDisplay(nullptr);
  const int cause = errno;
  if (display) {
    XCloseDisplay(display);
    return {};
  }
  return "the X display \"" + std::string(name) + "\" cannot be opened" +
         (cause != 0 ? ": " + std::string(std::strerror(cause)) : std::string());
}

}  // namespace kit
