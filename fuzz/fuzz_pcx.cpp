// Fuzz harness: arbitrary bytes as the status picture, drawn through the kit at the corner, off the
// edges and into a small view.
#include <utility>

#include "fuzz_support.h"
#include "kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::writeDataFile("stat2.pcx", {data, size});
  for (const std::pair<int, int>& at : {std::pair{0, 0}, {-20, -7}, {630, 475}}) {
    fuzz::survive([at] { kit::drawPcxFile(kit::ModeReplace, at.first, at.second, "stat2.pcx"); });
  }
  kit::setView(100, 100, 120, 110);
  fuzz::survive([] { kit::drawPcxFile(kit::ModeReplace, 95, 98, "stat2.pcx"); });
  return 0;
}
