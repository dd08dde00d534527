// The main loop and the menu bar along the bottom of the screen.
#pragma once

[[noreturn]] void runMainLoop();
void menuBarClick();
// The five labels on the draw page; the callers hide the pointer and set the clip rectangle.
void drawMenuLabels();
