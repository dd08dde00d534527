// Ground that meets other ground: water with its shores, sand running into grass and paths worn into grass.
// Edges are chosen from the neighbouring cells by the map.
#include <algorithm>
#include <cmath>

#include "tools/make-data/world_art.h"

namespace quillmere::art {
namespace {

// One seed for every edge, so that an edge leaving one tile meets its continuation in the next.
constexpr int EdgeSeed = 900;

// Where a pixel lies between the four corner points of its cell: a corner that is set counts 1, the
// others 0, mixed bilinearly across the cell, with a gentle wobble that repeats every tile. `slope` is the
// steepness of the mix in units per pixel, so (field - 0.5) / slope is about the distance to the edge.
struct CornerField {
  float value;
  float slope;
};

CornerField cornerField(unsigned corners, int x, int y) {
  const auto set = [&](unsigned corner) { return (corners & corner) ? 1.0f : 0.0f; };
  const float u = (float(x) + 0.5f) / TileSide;
  const float v = (float(y) + 0.5f) / TileSide;
  const float top = set(TopLeft) + (set(TopRight) - set(TopLeft)) * u;
  const float bottom = set(BottomLeft) + (set(BottomRight) - set(BottomLeft)) * u;
  const float du = (1 - v) * (set(TopRight) - set(TopLeft)) + v * (set(BottomRight) - set(BottomLeft));
  const float dv = bottom - top;
  const float wobble = 0.30f * (tiledNoise(float(x), float(y), 4, EdgeSeed) - 0.5f) +
                       0.12f * (tiledNoise(float(x), float(y), 8, EdgeSeed + 1) - 0.5f);
  return {top + (bottom - top) * v + wobble, std::max(std::sqrt(du * du + dv * dv) / TileSide, 1e-4f)};
}

float edgeDistance(unsigned corners, int x, int y) {
  const CornerField field = cornerField(corners, x, y);
  return (field.value - 0.5f) / field.slope;
}

}  // namespace

// Water, lit by scattered wavelets: a bright crest over a dark trough. Toward a shore it turns shallow and
// breaks into foam; beyond the waterline the tile is clear, so the land of the ground layer shows.
SpriteImage Painter::water(unsigned waterCorners, int variant) const {
  const int seed = 800 + variant;
  SpriteImage image = texture("water", 3.0f, 1.6f, seed);
  for (int wave = 0; wave < 9; ++wave) {
    const int x = int(hash(wave, 1, seed) % TileSide);
    const int y = int(hash(wave, 2, seed) % TileSide);
    const int length = 3 + int(hash(wave, 3, seed) % 4);
    for (int i = 0; i < length; ++i) {
      const int lift = (i == 0 || i == length - 1) ? 1 : 0;
      dab(image, x + i, y + lift, colour(lift ? "water.5" : "water.6"));
      dab(image, x + i, y + 1 + lift, colour("water.2"));
    }
  }
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      const float distance = edgeDistance(waterCorners, x, y);
      if (distance < 0) {
        at(image, x, y) = Palette::Transparent;
      } else if (distance < 1.3f) {
        at(image, x, y) = std::uint8_t(colour("water.7"));
      } else if (distance < 2.6f) {
        at(image, x, y) = std::uint8_t(colour("water.6"));
      } else if (distance < 6.0f) {
        at(image, x, y) = std::uint8_t(shade("water", 4.6f - 0.25f * distance, x, y));
      }
    }
  }
  return image;
}

// Sand where the corners are sand, grass elsewhere; the grass overhangs the sand in lit tufts and the sand
// is darker where it dips under the grass.
SpriteImage Painter::sandOnGrass(unsigned sandCorners) const {
  const SpriteImage lawn = grass(0);
  SpriteImage image = sand(0);
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      const float distance = edgeDistance(sandCorners, x, y);
      if (distance < -1.0f) {
        at(image, x, y) = at(lawn, x, y);
      } else if (distance < 0) {
        at(image, x, y) = std::uint8_t(colour("grass.5"));
      } else if (distance < 1.5f) {
        at(image, x, y) = std::uint8_t(colour("sand.1"));
      } else if (distance < 3.0f) {
        at(image, x, y) = std::uint8_t(shade("sand", 1.8f, x, y));
      }
    }
  }
  return image;
}

// Flagstones where the corners are paved, grass elsewhere: the paving ends raggedly, whole slabs giving
// way to the turf, and the grass grows over the last edge of the stones.
SpriteImage Painter::stonesOnGrass(unsigned stoneCorners) const {
  const SpriteImage lawn = grass(0);
  SpriteImage image = flagstones(0);
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      const float distance = edgeDistance(stoneCorners, x, y);
      if (distance < -1.0f) {
        at(image, x, y) = at(lawn, x, y);
      } else if (distance < 0.5f) {
        at(image, x, y) = std::uint8_t(colour(distance < 0 ? "grass.5" : "grass.2"));
      } else if (distance < 2.0f && at(image, x, y) == colour("stone.1")) {
        at(image, x, y) = std::uint8_t(colour("grass.3"));
      }
    }
  }
  return image;
}

// The floor of a wood: grass strewn with fallen leaves, a fern or two, and in one of them a ring of
// toadstools.
SpriteImage Painter::forestFloor(int variant) const {
  const int seed = 950 + variant;
  SpriteImage image = grass(variant);
  for (int leaf = 0; leaf < 16; ++leaf) {
    const int x = int(hash(leaf, 1, seed) % TileSide);
    const int y = int(hash(leaf, 2, seed) % TileSide);
    static constexpr const char* Leaves[] = {"wood.4", "gold.3", "earth.3", "gold.2"};
    dab(image, x, y, colour(Leaves[leaf % 4]));
    dab(image, x + 1, y, colour(Leaves[(leaf + 1) % 4]));
    dab(image, x, y + 1, colour("grass.1"));
  }
  for (int fern = 0; fern < 2; ++fern) {
    const int cx = 6 + int(hash(fern, 3, seed) % 20);
    const int cy = 8 + int(hash(fern, 4, seed) % 18);
    for (int frond = -2; frond <= 2; ++frond) {
      for (int i = 1; i <= 5 - std::abs(frond); ++i) {
        const int x = cx + frond * i / 2, y = cy - i + std::abs(frond);
        dab(image, x, y, colour(i == 1 ? "foliage.2" : (frond < 0 ? "foliage.6" : "foliage.4")));
        dab(image, x + 1, y + 1, colour("grass.1"));
      }
    }
  }
  if (variant == 2) {
    for (int cap = 0; cap < 4; ++cap) {
      const int x = 8 + cap * 4, y = 22 + (cap % 2) * 2;
      dab(image, x, y + 1, colour("white"));
      dab(image, x - 1, y, colour("lightred"));
      dab(image, x, y, colour("red"));
      dab(image, x + 1, y, colour("red"));
      dab(image, x, y - 1, colour("lightred"));
      dab(image, x + 1, y + 1, colour("grass.1"));
    }
  }
  return image;
}

namespace {

// A worn path: a band 18 pixels wide through the middle of the cell, out to each side where the path goes
// on, filling a corner too where the path goes on round it, so that broad paths have no notches.
bool onPath(Neighbours paths, float x, float y) {
  constexpr float Near = 7.0f, Far = 24.0f;
  const auto in = [&](float x0, float y0, float x1, float y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
  };
  constexpr float Out = 1e9f;
  if (in(Near, Near, Far, Far)) return true;
  if ((paths.sides & North) && in(Near, -Out, Far, Far)) return true;
  if ((paths.sides & South) && in(Near, Near, Far, Out)) return true;
  if ((paths.sides & West) && in(-Out, Near, Far, Far)) return true;
  if ((paths.sides & East) && in(Near, Near, Out, Far)) return true;
  const auto corner = [&](unsigned a, unsigned b, unsigned diagonal) {
    return (paths.sides & a) && (paths.sides & b) && (paths.diagonals & diagonal);
  };
  if (corner(North, West, TopLeft) && in(-Out, -Out, Far, Far)) return true;
  if (corner(North, East, TopRight) && in(Near, -Out, Out, Far)) return true;
  if (corner(South, East, BottomRight) && in(Near, Near, Out, Out)) return true;
  if (corner(South, West, BottomLeft) && in(-Out, Near, Far, Out)) return true;
  return false;
}

bool onWobblyPath(Neighbours paths, int x, int y) {
  const float dx = 6.0f * (tiledNoise(float(x), float(y), 8, EdgeSeed + 2) - 0.5f);
  const float dy = 6.0f * (tiledNoise(float(x), float(y), 8, EdgeSeed + 3) - 0.5f);
  return onPath(paths, float(x) + dx, float(y) + dy);
}

}  // namespace

// A path of trodden earth through grass: its rim is dark where the grass banks over it, and the grass
// along it catches the light.
SpriteImage Painter::path(Neighbours paths) const {
  const SpriteImage lawn = grass(0);
  SpriteImage image = earth();
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      const bool here = onWobblyPath(paths, x, y);
      bool edge = false;
      for (const auto& [ox, oy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (onWobblyPath(paths, x + ox, y + oy) != here) edge = true;
      }
      if (!here) {
        at(image, x, y) = edge ? std::uint8_t(colour("grass.5")) : at(lawn, x, y);
      } else if (edge || !onWobblyPath(paths, x - 1, y - 1)) {
        at(image, x, y) = std::uint8_t(colour("earth.1"));
      }
    }
  }
  return image;
}

}  // namespace quillmere::art
