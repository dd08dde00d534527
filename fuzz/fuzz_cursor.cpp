// Fuzz harness: arbitrary bytes as a cursor file, loaded into the pointer and drawn in a screen corner.
#include <array>
#include <cstdint>

#include "fuzz_support.h"
#include "kit/kit_state.h"
#include "world/cursor_file.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::writeDataFile(cursorFileName(1), {data, size});
  bool loaded = false;
  fuzz::survive([&] {
    loadCursor(1);
    loaded = true;
  });
  // Only a new picture is worth composing: the default arrow has been drawn often enough.
  if (!loaded) return 0;
  static std::array<std::uint32_t, kit::PageBytes> display;
  // One corner an input: the top-left one clips the image above and left, the other below and right.
  const bool topLeft = size % 2 == 0;
  kit::placePointer(topLeft ? 0 : kit::ScreenWidth - 1, topLeft ? 0 : kit::ScreenHeight - 1);
  kit::composeDisplay(display);
  return 0;
}
