// The palette and font files: their first bytes into PaletteString and FontImage, zeros after a short file.
#include "world/palette_font.h"

#include <algorithm>
#include <span>

#include "kit/kit.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// The file's first destination.size() bytes; what the file lacks is zero. A missing file is created
// empty, so it reads as all zeros now and on the next run.
void readLeadingBytes(const char* fileName, std::span<std::uint8_t> destination) {
  const auto bytes = kit::readOrCreateDataFile(fileName);
  const std::size_t count = std::min(bytes.size(), destination.size());
  const auto rest = std::copy_n(bytes.begin(), count, destination.begin());
  std::fill(rest, destination.end(), std::uint8_t{0});
}

}  // namespace

void loadPalette() {
  auto& palette = world().PaletteString;
  readLeadingBytes(PaletteFileName, palette);
  kit::setPalette(palette, 0, 255);
}

void loadFont() { readLeadingBytes(FontFileName, world().FontImage); }

}  // namespace quillmere
