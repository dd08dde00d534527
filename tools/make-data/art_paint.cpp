// The painter's tools: fixed-seed noise that repeats every tile, dithered shading on a palette ramp, and
// the plain ground textures (grass, sand, earth, stone slabs, floorboards, tilled soil).
#include <algorithm>
#include <cmath>

#include "tools/make-data/world_art.h"

namespace quillmere::art {

std::uint32_t hash(int x, int y, int seed) {
  std::uint32_t h =
      std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ std::uint32_t(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

float unit(int x, int y, int seed) { return float(hash(x, y, seed) & 0xffffffu) / float(0x1000000); }

int wrap(int value, int period) { return ((value % period) + period) % period; }

float tiledNoise(float x, float y, int cells, int seed) {
  const float step = float(TileSide) / float(cells);
  const float gx = x / step;
  const float gy = y / step;
  const int x0 = int(std::floor(gx));
  const int y0 = int(std::floor(gy));
  const auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  const float tx = smooth(gx - float(x0));
  const float ty = smooth(gy - float(y0));
  const auto lattice = [&](int lx, int ly) { return unit(wrap(lx, cells), wrap(ly, cells), seed); };
  const float top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * tx;
  const float bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

float layeredNoise(float x, float y, int seed) {
  return 0.55f * tiledNoise(x, y, 4, seed) + 0.30f * tiledNoise(x, y, 8, seed + 1) +
         0.15f * tiledNoise(x, y, 16, seed + 2);
}

// Ordered dithering: the fraction of a level decides how many pixels of a 4 x 4 block take the next shade.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Painter::shade(const char* ramp, float level, int x, int y) const {
  const int shades = palette_.shades(ramp);
  const float threshold = (float(Bayer[wrap(y, 4)][wrap(x, 4)]) + 0.5f) / 16.0f;
  const int whole = int(std::floor(level));
  const int chosen = whole + ((level - float(whole)) > threshold ? 1 : 0);
  return palette_.colour(ramp, std::clamp(chosen, 0, shades - 1));
}

SpriteImage Painter::texture(const char* ramp, float base, float depth, int seed) const {
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      at(image, x, y) =
          std::uint8_t(shade(ramp, base + depth * (layeredNoise(float(x), float(y), seed) - 0.5f), x, y));
    }
  }
  return image;
}

void Painter::dab(SpriteImage& image, int x, int y, int colour) const {
  at(image, wrap(x, TileSide), wrap(y, TileSide)) = std::uint8_t(colour);
}

// Meadow grass: a mottled ground with tufts of blades, each blade lit at its tip and shaded on its right.
SpriteImage Painter::grass(int variant) const {
  const int seed = 100 + variant;
  SpriteImage image = texture("grass", 3.3f, 2.0f, seed);
  for (int blade = 0; blade < 34; ++blade) {
    const int x = int(hash(blade, 1, seed) % TileSide);
    const int y = int(hash(blade, 2, seed) % TileSide);
    const bool tall = hash(blade, 3, seed) % 3 == 0;
    dab(image, x, y, colour("grass.5"));
    dab(image, x, y + 1, colour("grass.4"));
    if (tall) dab(image, x, y - 1, colour("grass.6"));
    dab(image, x + 1, y + 1, colour("grass.2"));
  }
  return image;
}

// Grass with a few clusters of small flowers, each with a bright heart and a shadow below-right.
SpriteImage Painter::flowers(int variant) const {
  static constexpr const char* Petals[] = {"white", "yellow", "lightred", "lightmagenta", "lightblue"};
  const int seed = 200 + variant;
  SpriteImage image = grass(variant);
  for (int cluster = 0; cluster < 3; ++cluster) {
    const int cx = int(hash(cluster, 1, seed) % TileSide);
    const int cy = int(hash(cluster, 2, seed) % TileSide);
    const int petal = colour(Petals[hash(cluster, 3, seed) % 5]);
    for (int flower = 0; flower < 3; ++flower) {
      const int x = cx + int(hash(cluster, 10 + flower, seed) % 7) - 3;
      const int y = cy + int(hash(cluster, 20 + flower, seed) % 7) - 3;
      dab(image, x + 1, y + 2, colour("grass.1"));
      dab(image, x + 2, y + 1, colour("grass.1"));
      dab(image, x, y - 1, petal);
      dab(image, x - 1, y, petal);
      dab(image, x + 1, y, petal);
      dab(image, x, y + 1, petal);
      dab(image, x, y, colour("gold.6"));
    }
  }
  return image;
}

// Beach sand: soft ripples and scattered darker and brighter grains.
SpriteImage Painter::sand(int variant) const {
  const int seed = 300 + variant;
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      const float ripple =
          0.35f * std::sin(float(y) * 0.785f + 2.5f * tiledNoise(float(x), float(y), 4, seed));
      const float level = 2.7f + ripple + 1.2f * (layeredNoise(float(x), float(y), seed) - 0.5f);
      at(image, x, y) = std::uint8_t(shade("sand", level, x, y));
    }
  }
  for (int grain = 0; grain < 14; ++grain) {
    const int x = int(hash(grain, 1, seed) % TileSide);
    const int y = int(hash(grain, 2, seed) % TileSide);
    dab(image, x, y, colour(grain % 3 == 0 ? "sand.5" : "sand.1"));
  }
  return image;
}

// Bare trodden earth with a few pebbles, each lit on top and shadowed below.
SpriteImage Painter::earth() const {
  constexpr int seed = 400;
  SpriteImage image = texture("earth", 3.4f, 1.6f, seed);
  for (int pebble = 0; pebble < 7; ++pebble) {
    const int x = int(hash(pebble, 1, seed) % TileSide);
    const int y = int(hash(pebble, 2, seed) % TileSide);
    dab(image, x, y, colour("stone.5"));
    dab(image, x + 1, y, colour("stone.4"));
    dab(image, x, y + 1, colour("earth.1"));
    dab(image, x + 1, y + 1, colour("earth.1"));
  }
  for (int speck = 0; speck < 10; ++speck) {
    dab(image, int(hash(speck, 3, seed) % TileSide), int(hash(speck, 4, seed) % TileSide), colour("earth.2"));
  }
  return image;
}

// Flagstones: irregular slabs round jittered seed points (repeating every tile), with mortar between,
// each slab lit along its top-left edge and shadowed along its bottom-right.
SpriteImage Painter::flagstones(int variant) const {
  const int seed = 500 + variant;
  constexpr int Grid = 3;
  std::array<std::array<float, 2>, Grid * Grid> centres{};
  for (int i = 0; i < Grid * Grid; ++i) {
    centres[std::size_t(i)] = {(float(i % Grid) + 0.25f + 0.5f * unit(i, 1, seed)) * TileSide / Grid,
                               (float(i / Grid) + 0.25f + 0.5f * unit(i, 2, seed)) * TileSide / Grid};
  }
  const auto slabAt = [&](int x, int y, float& gap) {
    float best = 1e9f, second = 1e9f;
    int slab = 0;
    for (int i = 0; i < Grid * Grid; ++i) {
      for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
          const float dx = float(x) - centres[std::size_t(i)][0] - float(ox * TileSide);
          const float dy = float(y) - centres[std::size_t(i)][1] - float(oy * TileSide);
          const float d = std::sqrt(dx * dx + dy * dy);
          if (d < best) {
            second = best;
            best = d;
            slab = i;
          } else if (d < second) {
            second = d;
          }
        }
      }
    }
    gap = second - best;
    return slab;
  };
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      float gap = 0;
      const int slab = slabAt(x, y, gap);
      float gapBefore = 0, gapAfter = 0;
      const bool litEdge = slabAt(x - 1, y - 1, gapBefore) != slab || gapBefore < 1.4f;
      const bool darkEdge = slabAt(x + 1, y + 1, gapAfter) != slab || gapAfter < 1.4f;
      float level =
          3.4f + 1.2f * unit(slab, 3, seed) + 0.9f * (tiledNoise(float(x), float(y), 16, seed) - 0.5f);
      if (litEdge) level += 1.2f;
      if (darkEdge) level -= 1.3f;
      at(image, x, y) = std::uint8_t(gap < 1.4f ? colour("stone.1") : shade("stone", level, x, y));
    }
  }
  return image;
}

// Floorboards: four planks a tile, running east and west, each butted once at its own place, with a dark
// seam below every plank, a lit edge above it and a fine grain along it.
SpriteImage Painter::floorboards(int variant) const {
  const int seed = 600 + variant;
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    const int plank = y / 8;
    const int joint = int(hash(plank, 1, seed) % TileSide);
    const float plankLevel = 3.6f + 0.9f * unit(plank, 2, seed);
    for (int x = 0; x < TileSide; ++x) {
      const int row = y % 8;
      const float grain = 1.1f * (tiledNoise(float(x) / 4.0f, float(y) * 2.0f, 16, seed + plank) - 0.5f);
      float level = plankLevel + grain;
      if (row == 0) level += 1.0f;
      if (x == joint) level = 1.0f;
      if (wrap(x - joint, TileSide) == 1) level += 0.8f;
      at(image, x, y) = std::uint8_t(row == 7 ? colour("wood.1") : shade("wood", level, x, y));
    }
  }
  return image;
}

// Tilled soil: furrows running east and west, the ridges lit on top.
SpriteImage Painter::soil() const {
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      static constexpr float Profile[8] = {4.2f, 3.8f, 3.3f, 2.9f, 2.5f, 2.0f, 1.4f, 1.8f};
      const float level = Profile[y % 8] + 0.9f * (layeredNoise(float(x), float(y), 700) - 0.5f);
      at(image, x, y) = std::uint8_t(shade("earth", level, x, y));
    }
  }
  return image;
}

}  // namespace quillmere::art
