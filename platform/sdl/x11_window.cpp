// Placing the game's window where SDL believes it is when no window manager does it. SDL 2 asks for full
// screen through the window manager's _NET_WM_STATE and then takes the screen's size as the window's;
// with no manager the X window keeps the size it was created with, and SDL's renderer draws a picture
// laid out for the whole screen into it, off centre and cut at the bottom.
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kit {

namespace {

// A window manager that follows the desktop standards announces itself on the root window.
bool windowManagerRunning(Display* display, Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  const int status = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                        &after, &value);
  if (value) XFree(value);
  return status == Success && type == XA_WINDOW && items == 1;
}

}  // namespace

void placeWindowWithoutManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  XWindowAttributes actual{};
  if (!XGetWindowAttributes(display, xWindow, &actual) || windowManagerRunning(display, actual.root)) return;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  if (actual.x == x && actual.y == y && actual.width == width && actual.height == height) return;
  XMoveResizeWindow(display, xWindow, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display);
}

}  // namespace kit
