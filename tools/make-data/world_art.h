// The world art of the demo's own data set: every tile image, the hero's sixteen frames and the map,
// made from the readable sources under assets/tiles, assets/hero and assets/map.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/common/palette.h"
#include "tools/common/source_lines.h"
#include "world/world_state.h"

namespace quillmere {

struct SpriteImage {
  std::array<std::uint8_t, TileSide * TileSide> pixels;
};  // row by row, 0 = clear
struct TileFile {
  int fileNumber;
  SpriteImage image;
  bool solid;
};
struct WorldArt {
  std::vector<TileFile> tileFiles;                      // file numbers within 0..313, each once
  std::array<std::int16_t, TileCount> tileFileNumbers;  // demo.lis: tile number -> file number
  std::array<SpriteImage, HeroFrameCount> hero;         // wizard1..16 (slots 0..15)
  std::vector<std::int16_t> map;                        // 4 x 96 x 96, index (layer*96 + row)*96 + column
};
WorldArt makeWorldArt(const Palette& palette, const std::filesystem::path& assetsDir);

// ---- Inside the world art: what the art_*.cpp files share ----
namespace art {

inline std::uint8_t& at(SpriteImage& image, int x, int y) {
  return image.pixels[std::size_t(y * TileSide + x)];
}
inline std::uint8_t at(const SpriteImage& image, int x, int y) {
  return image.pixels[std::size_t(y * TileSide + x)];
}

// A picture of several cells, cut into tiles for the map.
struct Picture {
  Picture(int columns, int rows)
      : width(columns * TileSide), height(rows * TileSide), pixels(std::size_t(width * height)) {}
  std::uint8_t& at(int x, int y) { return pixels[std::size_t(y * width + x)]; }
  std::uint8_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  SpriteImage tile(int column, int row) const;
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
};

// Sprites drawn as text: a legend gives each character a palette colour ('.' is always clear), then each
// sprite is a header line "sprite NAME [solid]" and 32 rows of 32 characters.
struct DrawnSprite {
  std::string name;
  SpriteImage image;
  bool solid;
};
std::vector<DrawnSprite> readDrawnSprites(const std::filesystem::path& file, const Palette& palette);

// The tiles as the map asks for them, each under a key that says what it shows. Tile 0 is the blank,
// see-through, never solid tile; a tile's number is also its file number.
class TileCatalogue {
public:
  TileCatalogue();
  int add(const std::string& key, const SpriteImage& image, bool solid);  // a new key only
  int find(const std::string& key) const;                                 // -1 when absent
  int number(const std::string& key) const;                               // throws when absent
  template <typename Make>
  int tile(const std::string& key, bool solid, Make make) {
    const int known = find(key);
    return known >= 0 ? known : add(key, make(), solid);
  }
  int count() const { return int(files_.size()); }
  const std::vector<TileFile>& files() const { return files_; }

private:
  std::map<std::string, int> numbers_;
  std::vector<TileFile> files_;
};

// A catalogue holding the drawn tiles of assets/tiles/*.txt, the files in name order.
TileCatalogue readDrawnTiles(const Palette& palette, const std::filesystem::path& assetsDir);

// The neighbours of a map cell that are of the same kind, as bits. Sides are the four orthogonal
// neighbours; corners are the cell's four corner points, set where all four cells meeting there count.
enum Side : unsigned { North = 1, East = 2, South = 4, West = 8 };
enum Corner : unsigned { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8 };
inline constexpr unsigned AllCorners = TopLeft | TopRight | BottomRight | BottomLeft;
struct Neighbours {
  unsigned sides = 0;      // Side bits
  unsigned diagonals = 0;  // Corner bits: the diagonal neighbour toward that corner is of the kind
};

// Fixed-seed numbers: the same on every build. `unit` lies in 0..1; `tiledNoise` is smooth value noise
// with `cells` lattice steps a tile that repeats every 32 pixels; `layeredNoise` mixes three scales.
std::uint32_t hash(int x, int y, int seed);
float unit(int x, int y, int seed);
int wrap(int value, int period);
float tiledNoise(float x, float y, int cells, int seed);
float layeredNoise(float x, float y, int seed);

// Painting: the tiles better made than drawn. Light falls from the top-left; every texture repeats every
// 32 pixels so that neighbouring tiles meet without a seam; fixed seeds make the same pixels every build.
class Painter {
public:
  explicit Painter(const Palette& palette) : palette_(palette) {}
  int colour(const std::string& name) const { return palette_.colour(name); }
  // A level on a ramp (0 = darkest shade), dithered by pixel position between the two nearest shades.
  int shade(const char* ramp, float level, int x, int y) const;

  // Ground, layer 0, opaque.
  SpriteImage grass(int variant) const;
  SpriteImage flowers(int variant) const;
  SpriteImage sand(int variant) const;
  SpriteImage earth() const;
  SpriteImage flagstones(int variant) const;
  SpriteImage floorboards(int variant) const;
  SpriteImage soil() const;
  SpriteImage forestFloor(int variant) const;
  // Ground that gives way to grass: `corners` are the Corner bits where it lies.
  SpriteImage sandOnGrass(unsigned sandCorners) const;
  SpriteImage stonesOnGrass(unsigned stoneCorners) const;
  SpriteImage path(Neighbours paths) const;

  // Water, layer 1, solid: see-through where the land shows.
  SpriteImage water(unsigned waterCorners, int variant) const;

  // Things on layer 1 and the parts above the hero on layer 2.
  SpriteImage rock(int variant) const;
  SpriteImage bush(int variant) const;
  SpriteImage fence(unsigned sides) const;
  SpriteImage wall(unsigned sides, bool ruined, int variant) const;
  SpriteImage crops(int variant) const;
  SpriteImage reeds(int variant) const;
  // A tree is a picture of several cells: `part` counts its cells row by row from the top-left.
  SpriteImage oakCanopy(int part) const;
  SpriteImage oakTrunk(int part) const;
  SpriteImage oakShadow(int grassVariant, int part) const;
  SpriteImage pineCanopy(int part) const;
  SpriteImage pineTrunk() const;
  SpriteImage bridgeDeck(bool rightHalf) const;
  SpriteImage bridgeRail(bool rightHalf, bool northEnd, bool southEnd) const;

  // Houses: the walls seen from inside (layer 1), the roof and the front seen from outside (layer 3).
  enum class Build { Timber, Stone };
  enum class Column { Left, Middle, Right };
  enum class Front { Plain, Window, Door };
  enum class Slope { Ridge, Middle, Eaves };  // the roof's first row, rows between, its last row
  SpriteImage backWall(Build build, Column column, bool window) const;
  SpriteImage sideWall(Build build, Column column, bool frontRow) const;
  SpriteImage roof(Build build, Column column, Slope slope, bool chimney) const;
  SpriteImage facade(Build build, Column column, Front front) const;

private:
  SpriteImage texture(const char* ramp, float base, float depth, int seed) const;
  void dab(SpriteImage& image, int x, int y, int colour) const;  // one pixel, wrapped into the tile

  const Palette& palette_;
};

// A house has its front row and at least two rows of roof above it.
inline constexpr int HouseRoofRowsMin = 2;

// The pixel collision takes every opaque pixel of the hero; one closer than this to the frame's edge
// would meet the tiles beside him (moved 2 pixels toward him) before he reached them, and stick him there.
inline constexpr int HeroMargin = 3;

// The sixteen hero frames from the drawn wizard (assets/hero).
std::array<SpriteImage, HeroFrameCount> makeHero(const Palette& palette,
                                                 const std::filesystem::path& assetsDir);

// The 96 x 96 map from its text layout (assets/map), asking the catalogue for every tile it places.
std::vector<std::int16_t> makeMap(const Painter& painter, TileCatalogue& tiles,
                                  const std::filesystem::path& assetsDir);

}  // namespace art

}  // namespace quillmere
