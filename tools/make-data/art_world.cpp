// Stand-in world art until the real tiles, hero and map arrive: blank tiles and an empty sea map.
#include "world_art.h"

WorldArt makeWorldArt(const Palette&, const std::filesystem::path&) {
  WorldArt art{};
  art.tileFiles.push_back(TileFile{0, SpriteImage{}, false});
  art.tileFileNumbers.fill(0);
  art.map.assign(4 * 96 * 96, 0);
  return art;
}
