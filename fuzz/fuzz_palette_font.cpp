// Fuzz harness: arbitrary bytes as both the palette and the font file; the font is then tried as the
// current font for a line of text and the palette faded with a step taken from the input.
#include <cstdint>

#include "fuzz_support.h"
#include "kit/kit.h"
#include "world/palette_font.h"
#include "world/world_state.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::writeDataFile(PaletteFileName, {data, size});
  fuzz::writeDataFile(FontFileName, {data, size});
  fuzz::survive([] {
    loadPalette();
    loadFont();
  });
  auto& w = world();
  kit::setFont(w.FontImage);
  kit::drawText(kit::ModeReplace, 15, 1, "Quillmere HP: 10/10", 600, 470);
  kit::drawText(kit::ModeReplace, 15, 1, "\x01\x7f\x80\xff", -3, -3);
  const int step = size > 0 ? static_cast<std::int8_t>(data[0]) : 0;
  kit::fadePalette(w.PaletteString, 0, 255, step);
  return 0;
}
