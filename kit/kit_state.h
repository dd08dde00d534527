// The kit's own state, and the side of the kit that backends call: pointer input and display composition.
// The game never includes this; tests and backends read the state to see what the player would see.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "kit/kit.h"
#include "kit/text_screen.h"

namespace kit {

inline constexpr int PageBytes = ScreenWidth * ScreenHeight;

struct Pointer {
  bool handlingOn = false;  // between startMouse and stopMouse
  bool visible = false;     // showPointer / hidePointer: a flag, not a count
  int x = ScreenWidth / 2;
  int y = ScreenHeight / 2;
  int buttons = 0;            // bit 0 left, bit 1 right, bit 2 middle
  int pressedSinceRead = 0;   // buttons pressed since the last reading, held or not
  bool movedByInput = false;  // the mouse moved it since the last readPointer (placePointer does not count)
  Rect range{0, 0, ScreenWidth - 1, ScreenHeight - 1};
  std::array<std::uint8_t, CursorBytes> image{};  // hot spot x, y, then 16 x 24 pixels, 255 transparent
};

// Counts of what the kit did, for tests and the replay tool's report.
struct KitStats {
  int framesShown = 0;                    // showPage calls
  int retraces = 0;                       // retraces waited
  int paletteLoads = 0;                   // DAC loads, one per setPalette and per fade step
  int defaultCursorSets = 0;              // useDefaultCursor calls
  std::map<std::string, int> fileReads;   // data file name as the game gave it -> times opened
  std::vector<std::string> createdFiles;  // files made under the created-files root, in order
};

struct KitState {
  Backend* backend = nullptr;
  std::filesystem::path dataRoot = ".";
  std::filesystem::path createdRoot;  // empty: missing files are created in the data root
  bool createsFiles = true;           // off: a missing file is never made (a check of the data)
  int videoMode = TextVideoMode;
  bool graphics = false;  // the 640 x 480 mode is on
  std::array<std::array<std::uint8_t, PageBytes>, 2> pages{};
  int drawPage = 0;
  int shownPage = 0;
  int showX = 0;  // the shown page is displayed from this pixel
  int showY = 0;
  Rect view{0, 0, ScreenWidth - 1, ScreenHeight - 1};
  std::array<std::uint8_t, PaletteBytes> dac{};  // 6-bit values
  std::array<std::uint8_t, FontBytes> font{};    // the current font
  Pointer pointer;
  TextScreen text;                 // what printLine wrote since the last video mode set
  bool textCursorOn = true;        // the blink phase the backend last gave
  bool dirty = true;               // the composed display would look different from the last composition
  bool onlyCursorBlinked = false;  // ... and only by the text cursor's blink
  KitStats stats;
};

// The one kit state (allocated by attach).
KitState& state();

// Backend side: mouse motion in screen pixels, clamped into the pointer range, and the button mask.
void pointerMoveTo(int x, int y);
void pointerMoveBy(int dx, int dy);
void pointerButtons(int mask);

// How a composed pixel is laid out: 0xAARRGGBB words (SDL's ARGB8888), or the bytes red, green, blue,
// alpha in memory order (a canvas's ImageData).
enum class PixelOrder { ArgbWords, RgbaBytes };

// Backend side: the display as the player sees it, the shown page through the DAC with the pointer
// drawn over it (when handling is on and it is visible), one 32-bit pixel each; black outside the
// graphics mode.
bool displayDirty();
void composeDisplay(std::span<std::uint32_t, PageBytes> out, PixelOrder order = PixelOrder::ArgbWords);

// Backend side, for a backend that shows the text mode in its own picture: the cursor's blink phase at
// an emulated retrace, and the text screen composed as composeDisplay composes the graphics.
void blinkTextCursor(std::int64_t retrace);
// Backend side: the first retrace after `retrace` at which the display changes by itself, for a backend
// to sleep until then (or until input): the text cursor's next blink while the text screen is up;
// NoOwnChange for the graphics picture, which changes only when the game draws, and the game draws only
// on input or in its own waits.
inline constexpr std::int64_t NoOwnChange = -1;
std::int64_t nextOwnChange(std::int64_t retrace);
void composeTextScreen(std::span<std::uint32_t, PageBytes> out, PixelOrder order = PixelOrder::ArgbWords);
// As composeTextScreen, onto `out` holding the text screen's last composition: only the picture lines
// that changed since (the cursor's two, when it only blinked). Returns them as the first and the count.
struct PictureLines {
  int first, count;
};
PictureLines composeTextScreenChanges(std::span<std::uint32_t, PageBytes> out,
                                      PixelOrder order = PixelOrder::ArgbWords);

// The built-in 8 x 14 font in the FontImage layout, and the default arrow in the CursorImage layout.
const std::array<std::uint8_t, FontBytes>& builtinFont();
const std::array<std::uint8_t, CursorBytes>& defaultArrow();

}  // namespace kit
