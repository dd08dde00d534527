// The X connection's failures, noted for the backend to end the game by instead of ending the process
// from inside Xlib: a protocol error (the window destroyed by another client, a request the server had
// no memory for) or the connection lost (the server gone). SDL's own late wakeup message to a window
// that has just gone is the one error let pass.
#pragma once

#include <string>

struct SDL_Window;

namespace kit {

// Installed once, after SDL's video has started on the X11 driver.
void watchX11Errors();
// Once the window exists: its connection's loss is noted and returned from rather than exited on.
void watchX11Connection(SDL_Window* window);
// Waits until the server has answered every request so far: its errors reach the handlers installed
// here, not Xlib's own, which SDL puts back as its video ends.
void settleX11Errors();
// Why the X display that DISPLAY names cannot be opened ("the X display \":3\" cannot be opened: Too
// many open files"), or empty when it can, or none is named.
std::string x11OpenProblem();
// What went wrong with the X display, as a sentence for the player, or empty.
const std::string& x11Failure();
// The connection is gone: nothing may be asked of the server any more (Xlib and SDL would wait forever
// for some answers).
bool x11ConnectionLost();

}  // namespace kit
