// SDL 2.26 wakes a wait by sending a message to the window over a second X connection. One sent while the
// game handles its last input can reach the server after the same window was destroyed on the first
// connection (the two are not ordered), and the BadWindow that comes back would end a finished game with
// status 1 instead of 0. Nothing is lost by ignoring it: the message was only ever meant to wake a wait.
#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace kit {

namespace {

XErrorHandler previousHandler = nullptr;

int handleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void tolerateLateWakeups() {
  if (previousHandler) return;
  previousHandler = XSetErrorHandler(handleError);
}

}  // namespace kit
