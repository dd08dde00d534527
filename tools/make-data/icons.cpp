// The desktop icons made from the hero's art.
#include "tools/make-data/icons.h"

#include <string>

namespace quillmere {

IndexedImage heroIcon(const SpriteImage& frame, const Palette& palette, int size) {
  IndexedImage icon(size, size, widenPalette(palette.dac()));
  icon.alpha.assign(Palette::Transparent + 1, 255);  // the sprites' clear colour alone is transparent
  icon.alpha[Palette::Transparent] = 0;
  // The size must be a multiple of TileSide, or the division below would read past the frame's
  // edge or divide by zero. At 128 the factor is 4, so icon columns 0 to 3 all show frame column
  // 0.
  const int factor = size / TileSide;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) icon.at(x, y) = art::at(frame, x / factor, y / factor);
  }
  return icon;
}

void writeIcons(const std::filesystem::path& icons, const SpriteImage& frame, const Palette& palette) {
  for (const int size : IconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const auto folder = icons / name / "apps";
    // Creates missing parents too and accepts folders that already exist, so icons can be written
    // again.
    std::filesystem::create_directories(folder);
    writeIndexedPng(folder / (std::string(IconName) + ".png"), heroIcon(frame, palette, size));
  }
}

}  // namespace quillmere
