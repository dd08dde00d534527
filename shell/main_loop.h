// The main loop and the clicks on the menu bar along the bottom of the screen.
#pragma once

namespace quillmere {

[[noreturn]] void runMainLoop();
void menuBarClick();

}  // namespace quillmere
