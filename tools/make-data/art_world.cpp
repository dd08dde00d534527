// The world art as the data maker takes it: the tile catalogue (drawn tiles first, then every tile the map
// asks for), the hero's frames, and the map.
#include <algorithm>
#include <stdexcept>

#include "tools/make-data/world_art.h"

namespace quillmere {

namespace art {

TileCatalogue::TileCatalogue() { add("blank", SpriteImage{}, false); }

int TileCatalogue::add(const std::string& key, const SpriteImage& image, bool solid) {
  if (numbers_.count(key) != 0) throw std::runtime_error("two tiles are named " + key);
  const int number = count();
  if (number >= TileCount)
    throw std::runtime_error("more than " + std::to_string(TileCount) + " tiles: " + key);
  numbers_[key] = number;
  files_.push_back(TileFile{number, image, solid});
  return number;
}

int TileCatalogue::find(const std::string& key) const {
  const auto known = numbers_.find(key);
  return known == numbers_.end() ? -1 : known->second;
}

int TileCatalogue::number(const std::string& key) const {
  const int known = find(key);
  if (known < 0) throw std::runtime_error("no tile is named " + key);
  return known;
}

TileCatalogue readDrawnTiles(const Palette& palette, const std::filesystem::path& assetsDir) {
  TileCatalogue tiles;
  std::vector<std::filesystem::path> drawn;
  for (const auto& entry : std::filesystem::directory_iterator(assetsDir / "tiles")) {
    if (entry.path().extension() == ".txt") drawn.push_back(entry.path());
  }
  std::sort(drawn.begin(), drawn.end());
  for (const auto& file : drawn) {
    for (const DrawnSprite& sprite : readDrawnSprites(file, palette))
      tiles.add(sprite.name, sprite.image, sprite.solid);
  }
  return tiles;
}

}  // namespace art

WorldArt makeWorldArt(const Palette& palette, const std::filesystem::path& assetsDir) {
  art::TileCatalogue tiles = art::readDrawnTiles(palette, assetsDir);
  WorldArt result{};
  result.map = art::makeMap(art::Painter(palette), tiles, assetsDir);
  result.hero = art::makeHero(palette, assetsDir);
  result.tileFiles = tiles.files();
  // Every tile number is its own file number; the numbers the map leaves unused show the blank tile.
  for (int tile = 0; tile < TileCount; ++tile)
    result.tileFileNumbers[std::size_t(tile)] = std::int16_t(tile < tiles.count() ? tile : 0);
  return result;
}

}  // namespace quillmere
