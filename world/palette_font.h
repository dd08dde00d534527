// The palette and font files: read once at start-up into PaletteString and FontImage.
#pragma once

#include "world/data_files.h"
#include "world/data_problem.h"

namespace quillmere {

// The first 768 bytes of the palette file into PaletteString (a short or missing file leaves zeros; a
// missing file is created empty), then all 256 colours to the DAC. True when the file was there.
bool loadPalette(ProblemSink& sink);
void loadPalette();
// The first 4098 bytes of the font file into FontImage, the same way. The font is not made current.
bool loadFont(ProblemSink& sink);
void loadFont();

}  // namespace quillmere
