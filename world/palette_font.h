// The palette and font files: read once at start-up into PaletteString and FontImage.
#pragma once

namespace quillmere {

inline constexpr const char* PaletteFileName = "newpal2.pal";
inline constexpr const char* FontFileName = "highseas.fon";

// The first 768 bytes of the palette file into PaletteString (a short or missing file leaves zeros; a
// missing file is created empty), then all 256 colours to the DAC.
void loadPalette();
// The first 4098 bytes of the font file into FontImage, the same way. The font is not made current.
void loadFont();

}  // namespace quillmere
