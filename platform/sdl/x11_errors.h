// The one X protocol error the desktop backend lets pass: SDL's own wakeup message to a window that has
// just gone. Every other error still ends the program as Xlib's handler ends it.
#pragma once

namespace kit {

// Installed once, after SDL's video has started on the X11 driver.
void tolerateLateWakeups();

}  // namespace kit
