// The hero's sixteen frames, drawn as text in assets/hero/wizard.txt: four walking frames each facing
// south, north, east and west, in the order of the frame slots.
#include <stdexcept>

#include "tools/make-data/world_art.h"

namespace quillmere::art {

// Places frames by name, not by their order in the file, and returns only a complete set: an
// unknown, repeated or missing name throws.
std::array<SpriteImage, HeroFrameCount> makeHero(const Palette& palette,
                                                 const std::filesystem::path& assetsDir) {
  const auto file = assetsDir / "hero" / "wizard.txt";
  std::array<SpriteImage, HeroFrameCount> frames{};
  std::array<bool, HeroFrameCount> found{};
  for (const DrawnSprite& sprite : readDrawnSprites(file, palette)) {
    int slot = -1;
    for (int k = 0; k < HeroFrameCount; ++k) {
      // Names count from 1 and slots from 0, so "wizard1" goes to slot 0. The match is exact;
      // "wizard01" finds no slot.
      if (sprite.name == "wizard" + std::to_string(k + 1)) slot = k;
    }
    // The slot test must come first, since -1 cannot index found.
    if (slot < 0 || found[std::size_t(slot)])
      throw std::runtime_error(file.string() + ": unexpected or repeated frame " + sprite.name);
    for (int y = 0; y < TileSide; ++y) {
      for (int x = 0; x < TileSide; ++x) {
        const bool edge =
            x < HeroMargin || y < HeroMargin || x >= TileSide - HeroMargin || y >= TileSide - HeroMargin;
        // Only pixels in the border band are checked; each must be transparent.
        if (edge && at(sprite.image, x, y) != Palette::Transparent) {
          throw std::runtime_error(file.string() + ": " + sprite.name +
                                   " has an opaque pixel within 3 of its edge");
        }
      }
    }
    frames[std::size_t(slot)] = sprite.image;
    found[std::size_t(slot)] = true;
  }
  // Without this check an absent frame would be returned as the value-initialised image it started
  // as.
  for (int k = 0; k < HeroFrameCount; ++k) {
    if (!found[std::size_t(k)])
      throw std::runtime_error(file.string() + ": frame wizard" + std::to_string(k + 1) + " is missing");
  }
  return frames;
}

}  // namespace quillmere::art
