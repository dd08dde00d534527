// Checks of the world art made from the real assets.
#include <gtest/gtest.h>

#include "tools/make-data/world_art.h"

TEST(WorldArt, Builds) {
  const Palette palette = Palette::load(std::filesystem::path(QUILLMERE_ASSETS_DIR) / "palette.txt");
  const WorldArt art = makeWorldArt(palette, QUILLMERE_ASSETS_DIR);
  EXPECT_EQ(art.map.size(), 4u * 96 * 96);
}
