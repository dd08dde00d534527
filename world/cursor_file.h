// Mouse cursor files: "mouse" + number + ".mos", 386 text values into CursorImage and on to the pointer.
#pragma once

#include "world/data_files.h"
#include "world/data_problem.h"

namespace quillmere {

// Hides the pointer, reads the file into CursorImage (a value outside 0..255 is an error at that value;
// the bytes before it stay stored), hands the image to the kit (which keeps its old picture if the hot
// spot is beyond 15, 23) and shows the pointer. A collecting sink hears of every value outside 0..255
// and of a hot spot the kit refuses; the image goes to the kit only when every value is a byte. True
// when the file was read whole and every value is a byte.
bool loadCursor(int cursorId, ProblemSink& sink);
// The game's: the first problem is a RunError.
void loadCursor(int cursorId);

}  // namespace quillmere
