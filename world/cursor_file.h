// Mouse cursor files: "mouse" + number + ".mos", 386 text values into CursorImage and on to the pointer.
#pragma once

#include <string>

namespace quillmere {

// "mouse7.mos" for cursor 7 ("mouse-1.mos" for -1).
std::string cursorFileName(int cursorId);

// Hides the pointer, reads the file into CursorImage (a value outside 0..255 is a RunError at that value;
// the bytes before it stay stored), hands the image to the kit (which keeps its old picture if the hot
// spot is beyond 15, 23) and shows the pointer.
void loadCursor(int cursorId);

}  // namespace quillmere
