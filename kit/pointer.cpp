// The mouse pointer the kit moves and draws itself: handling, visibility, range, position, buttons and
// its 16 x 24 picture, with the kit's own arrow as the default picture.
#include <algorithm>
#include <string_view>

#include "kit/kit_internal.h"
#include "kit/recorder.h"

namespace kit {

namespace {

constexpr std::uint8_t ArrowOutline = 0;  // black
constexpr std::uint8_t ArrowFill = 15;    // white
constexpr int ArrowHotX = 1;
constexpr int ArrowHotY = 2;
constexpr int MaxHotX = CursorWidth - 1;
constexpr int MaxHotY = CursorHeight - 1;

// '#' outline, 'o' fill, '.' transparent; the tip is the hot spot.
constexpr std::array<std::string_view, CursorHeight> ArrowArt = {
    "................", "................", ".#..............", ".##.............", ".#o#............",
    ".#oo#...........", ".#ooo#..........", ".#oooo#.........", ".#ooooo#........", ".#oooooo#.......",
    ".#ooooooo#......", ".#oooooooo#.....", ".#ooooo#####....", ".#oo#oo#........", ".#o#.#oo#.......",
    ".##..#oo#.......", "......#oo#......", "......#oo#......", ".......#oo#.....", ".......#oo#.....",
    "........##......", "................", "................", "................",
};

constexpr std::array<std::uint8_t, CursorBytes> buildArrow() {
  std::array<std::uint8_t, CursorBytes> image{};
  image[0] = ArrowHotX;
  image[1] = ArrowHotY;
  for (int row = 0; row < CursorHeight; ++row) {
    if (ArrowArt[row].size() != CursorWidth) throw "arrow art rows are 16 pixels wide";
    for (int column = 0; column < CursorWidth; ++column) {
      const char pixel = ArrowArt[row][column];
      image[2 + row * CursorWidth + column] = pixel == '#'   ? ArrowOutline
                                              : pixel == 'o' ? ArrowFill
                                                             : CursorTransparent;
    }
  }
  return image;
}

constexpr std::array<std::uint8_t, CursorBytes> DefaultArrow = buildArrow();

Pointer& pointer() { return state().pointer; }

// Runs a change to the pointer and marks the display when the pointer was or is on screen.
template <typename Change>
void changePointer(Change change) {
  const bool before = detail::pointerOnScreen();
  change(pointer());
  if (before || detail::pointerOnScreen()) detail::markDisplayChanged();
}

int clampInto(std::int64_t v, int low, int high) { return int(std::clamp<std::int64_t>(v, low, high)); }

// Moves the pointer to (x, y) clamped into its range; false when that is where it already was.
bool moveInRange(int x, int y) {
  const Rect r = pointer().range;
  const int nx = clampInto(x, r.x1, r.x2);
  const int ny = clampInto(y, r.y1, r.y2);
  if (nx == pointer().x && ny == pointer().y) return false;
  changePointer([&](Pointer& p) {
    p.x = nx;
    p.y = ny;
  });
  return true;
}

}  // namespace

const std::array<std::uint8_t, CursorBytes>& defaultArrow() { return DefaultArrow; }

int detectMouse() {
  const bool found = detail::backend().hasMouse();
  if (Recorder* r = recorder(); r && !found) r->mouseMissing();
  return found ? 1 : 0;
}

void startMouse() {
  changePointer([](Pointer& p) {
    p.handlingOn = true;
    p.visible = false;
    p.pressedSinceRead = 0;
    p.image = DefaultArrow;
    p.range = {0, 0, ScreenWidth - 1, ScreenHeight - 1};
    p.x = ScreenWidth / 2;
    p.y = ScreenHeight / 2;
  });
}

// The backend is told first, while the picture still shows the pointer as the player last saw it.
void stopMouse() {
  if (state().graphics) detail::backend().displayEnding();
  changePointer([](Pointer& p) {
    p.visible = false;
    p.handlingOn = false;
  });
}

void showPointer() {
  changePointer([](Pointer& p) { p.visible = true; });
}

void hidePointer() {
  changePointer([](Pointer& p) { p.visible = false; });
}

// The game polls between sleeps, so a press and release that both fall between two readings still read
// as down once; the reading after sees the button as it is.
void readPointer(std::int16_t& x, std::int16_t& y, std::int16_t& buttons) {
  detail::backend().pumpInput();
  Pointer& p = pointer();
  x = std::int16_t(p.x);
  y = std::int16_t(p.y);
  buttons = std::int16_t(p.buttons | p.pressedSinceRead);
  p.pressedSinceRead = 0;
  if (Recorder* r = recorder()) r->pointerRead(detail::backend().clockTicks(), x, y, buttons, p.movedByInput);
  p.movedByInput = false;
}

void setPointerRange(int x1, int y1, int x2, int y2) {
  const int left = clampInto(std::min(x1, x2), 0, ScreenWidth - 1);
  const int right = clampInto(std::max(x1, x2), 0, ScreenWidth - 1);
  const int top = clampInto(std::min(y1, y2), 0, ScreenHeight - 1);
  const int bottom = clampInto(std::max(y1, y2), 0, ScreenHeight - 1);
  changePointer([&](Pointer& p) {
    p.range = {left, top, right, bottom};
    p.x = (left + right + 1) / 2;
    p.y = (top + bottom + 1) / 2;
  });
}

void placePointer(int x, int y) { moveInRange(x, y); }

int setCursorImage(ByteView image) {
  if (image.size() < std::size_t(CursorBytes) || image[0] > MaxHotX || image[1] > MaxHotY) return 0;
  changePointer([&](Pointer& p) { std::copy_n(image.begin(), CursorBytes, p.image.begin()); });
  return 1;
}

void useDefaultCursor() {
  changePointer([](Pointer& p) { p.image = DefaultArrow; });
  ++state().stats.defaultCursorSets;
}

void pointerMoveTo(int x, int y) {
  if (moveInRange(x, y)) pointer().movedByInput = true;
}

void pointerMoveBy(int dx, int dy) {
  const Pointer& p = pointer();
  const Rect r = p.range;
  pointerMoveTo(clampInto(std::int64_t(p.x) + dx, r.x1, r.x2), clampInto(std::int64_t(p.y) + dy, r.y1, r.y2));
}

void pointerButtons(int mask) {
  Pointer& p = pointer();
  p.pressedSinceRead |= mask & ~p.buttons;
  p.buttons = mask;
}

}  // namespace kit
