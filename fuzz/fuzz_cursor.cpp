// Fuzz harness: arbitrary bytes as a cursor file, loaded into the pointer and drawn at the screen's edges.
#include <array>
#include <cstdint>

#include "fuzz_support.h"
#include "kit/kit_state.h"
#include "world/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::writeDataFile(cursorFileName(1), {data, size});
  fuzz::survive([] { loadCursor(1); });
  static std::array<std::uint32_t, kit::PageBytes> display;
  for (auto [x, y] : {std::pair{0, 0}, {kit::ScreenWidth - 1, kit::ScreenHeight - 1}}) {
    kit::placePointer(x, y);
    kit::composeDisplay(display);
  }
  return 0;
}
