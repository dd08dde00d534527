// The part of a window manager's work the game needs on a bare X server (a kiosk, a console session):
// without one, nobody makes a full-screen window cover the screen, and SDL goes on believing it does.
#pragma once

struct SDL_Window;

namespace kit {

// On X11 with no window manager running, moves and sizes the window to where SDL believes it is (the
// whole screen when full screen), so its drawable is the size SDL's renderer lays the picture out for.
// Elsewhere, or where the two agree, it does nothing.
void placeWindowWithoutManager(SDL_Window* window);

}  // namespace kit
