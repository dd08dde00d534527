// Things that stand on the ground: rocks, bushes, oaks and pines, crops and reeds, fences, castle walls
// and the bridge. Rounded things are built of lumps lit from the top-left and outlined in their darkest
// shade; the map places the parts of a tree that the hero walks under on layer 2.
#include <algorithm>
#include <cmath>

#include "tools/make-data/world_art.h"

namespace quillmere::art {

SpriteImage Picture::tile(int column, int row) const {
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) art::at(image, x, y) = at(column * TileSide + x, row * TileSide + y);
  }
  return image;
}

namespace {

// A lump seen from above: an ellipse whose surface turns toward the light at its top-left. Where it lies
// over an earlier lump its lower-right rim is darkened, so that the lumps of a cluster stand apart.
struct Lump {
  float x, y, rx, ry;
};

void drawLump(const Painter& painter, Picture& picture, Lump lump, const char* ramp, float base, int seed) {
  constexpr float Lx = -0.55f, Ly = -0.65f, Lz = 0.52f;
  for (int y = int(lump.y - lump.ry) - 1; y <= int(lump.y + lump.ry) + 1; ++y) {
    for (int x = int(lump.x - lump.rx) - 1; x <= int(lump.x + lump.rx) + 1; ++x) {
      const float dx = (float(x) + 0.5f - lump.x) / lump.rx;
      const float dy = (float(y) + 0.5f - lump.y) / lump.ry;
      const float r2 = dx * dx + dy * dy;
      if (r2 > 1.0f || !picture.inside(x, y)) continue;
      const float dz = std::sqrt(1.0f - r2);
      const float light = dx * Lx + dy * Ly + dz * Lz;
      float level = base + 2.6f * light + 1.4f * (unit(x, y, seed) - 0.5f);
      if (picture.at(x, y) != 0 && r2 > 0.72f && dx + dy > 0) level -= 1.5f;
      picture.at(x, y) = std::uint8_t(painter.shade(ramp, level, x, y));
    }
  }
}

// The darkest shade of `ramp` round everything drawn so far.
void outline(const Painter& painter, Picture& picture, const char* ramp) {
  const std::uint8_t dark = std::uint8_t(painter.colour(std::string(ramp) + ".0"));
  Picture before = picture;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (before.at(x, y) != 0) continue;
      for (const auto& [ox, oy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (before.inside(x + ox, y + oy) && before.at(x + ox, y + oy) != 0 &&
            before.at(x + ox, y + oy) != dark) {
          picture.at(x, y) = dark;
        }
      }
    }
  }
}

// A soft shadow on the grass, the same for every tile of a kind: darker shades of the grass ramp.
void castShadow(const Painter& painter, Picture& picture, float cx, float cy, float rx, float ry) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const float dx = (float(x) - cx) / rx;
      const float dy = (float(y) - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f && picture.at(x, y) == 0) {
        picture.at(x, y) = std::uint8_t(painter.colour((x + y) % 2 ? "grass.1" : "grass.2"));
      }
    }
  }
}

}  // namespace

// A boulder: two or three lumps of stone, lit on top, with a short shadow to its lower right.
SpriteImage Painter::rock(int variant) const {
  const int seed = 1000 + variant;
  Picture picture(1, 1);
  castShadow(*this, picture, 18.5f, 25.0f, 12.0f, 4.5f);
  Picture stone(1, 1);
  static constexpr Lump Shapes[3][3] = {
      {{15, 19, 11, 8}, {21, 22, 7, 5.5f}, {10, 23, 6, 4.5f}},
      {{16, 20, 9, 7.5f}, {16, 20, 9, 7.5f}, {22, 24, 5, 4}},
      {{12, 21, 7, 6}, {20, 18, 8, 7}, {18, 24, 8, 4.5f}},
  };
  for (const Lump& lump : Shapes[variant % 3]) drawLump(*this, stone, lump, "stone", 3.2f, seed);
  outline(*this, stone, "stone");
  for (std::size_t i = 0; i < stone.pixels.size(); ++i) {
    if (stone.pixels[i] != 0) picture.pixels[i] = stone.pixels[i];
  }
  return picture.tile(0, 0);
}

// A round bush of leafy lumps.
SpriteImage Painter::bush(int variant) const {
  const int seed = 1100 + variant;
  Picture picture(1, 1);
  castShadow(*this, picture, 18.0f, 25.0f, 12.5f, 4.5f);
  Picture leaves(1, 1);
  static constexpr Lump Shapes[2][5] = {
      {{11, 15, 7, 6}, {20, 13, 7, 6}, {8, 21, 6, 5}, {16, 20, 8, 6.5f}, {23, 21, 6, 5}},
      {{15, 12, 7, 6}, {9, 18, 6, 5.5f}, {21, 17, 7, 6}, {13, 22, 7, 5}, {20, 23, 6, 4.5f}},
  };
  for (const Lump& lump : Shapes[variant % 2]) drawLump(*this, leaves, lump, "foliage", 4.2f, seed);
  outline(*this, leaves, "foliage");
  for (std::size_t i = 0; i < leaves.pixels.size(); ++i) {
    if (leaves.pixels[i] != 0) picture.pixels[i] = leaves.pixels[i];
  }
  return picture.tile(0, 0);
}

namespace {

// The oak: a broad crown of leafy lumps, two cells wide and two and a half high, over a trunk in the
// two cells below it. Parts 0..5 count the six cells row by row.
Picture oakCrown(const Painter& painter) {
  Picture picture(2, 3);
  static constexpr Lump Lumps[] = {
      {21, 17, 12, 10}, {35, 12, 13, 10}, {47, 19, 12, 10}, {11, 31, 10, 10},
      {25, 27, 13, 12}, {40, 27, 13, 12}, {53, 32, 10, 10}, {17, 45, 12, 10},
      {32, 42, 14, 12}, {47, 45, 12, 10}, {26, 56, 11, 8},  {39, 56, 11, 8},
  };
  for (const Lump& lump : Lumps) drawLump(painter, picture, lump, "foliage", 3.9f, 1200);
  outline(painter, picture, "foliage");
  return picture;
}

Picture oakBole(const Painter& painter) {
  Picture picture(2, 3);
  for (int y = 56; y <= 88; ++y) {
    const float flare = y > 78 ? float(y - 78) * 0.6f : 0.0f;
    const float left = 27.0f - flare, right = 37.0f + flare;
    for (int x = int(left); x <= int(right); ++x) {
      const float across = (float(x) - left) / (right - left);
      const float level =
          4.6f - 4.0f * across + 1.2f * (tiledNoise(float(x) * 4, float(y) / 2, 16, 1300) - 0.5f);
      picture.at(x, y) = std::uint8_t(painter.shade("wood", level, x, y));
    }
  }
  outline(painter, picture, "wood");
  return picture;
}

}  // namespace

SpriteImage Painter::oakCanopy(int part) const { return oakCrown(*this).tile(part % 2, part / 2); }
SpriteImage Painter::oakTrunk(int part) const { return oakBole(*this).tile(part % 2, part / 2); }

// The grass round the foot of an oak, in the shade that the crown casts down and to the right: part 0 is
// the cell below the crown's left half, part 1 the right.
SpriteImage Painter::oakShadow(int variant, int part) const {
  SpriteImage image = grass(variant);
  const int darkest = colour("grass.0");
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      const float dx = (float(x + part * TileSide) - 36.0f) / 24.0f;
      const float dy = (float(y) - 23.0f) / 8.0f;
      if (dx * dx + dy * dy <= 1.0f) at(image, x, y) = std::uint8_t(std::max(darkest, at(image, x, y) - 2));
    }
  }
  return image;
}

namespace {

// The pine: tiers of drooping boughs, one cell wide and two high, over a short trunk in the lower cell.
Picture pineCrown(const Painter& painter) {
  Picture picture(1, 2);
  struct Tier {
    float top, bottom, halfWidth;
  };
  static constexpr Tier Tiers[] = {{2, 16, 6}, {8, 26, 9}, {16, 36, 12}, {24, 47, 14.5f}};
  for (const Tier& tier : Tiers) {
    for (int y = int(tier.top); y <= int(tier.bottom); ++y) {
      const float depth = (float(y) - tier.top) / (tier.bottom - tier.top);
      for (int x = 0; x < TileSide; ++x) {
        const float across = (float(x) + 0.5f - 16.0f) / (tier.halfWidth * (0.25f + 0.75f * depth));
        const float droop = 2.0f * std::abs(std::sin(float(x) * 0.9f));
        if (std::abs(across) > 1.0f || float(y) > tier.bottom - droop * (1 - depth * 0.3f)) continue;
        const float level = 3.4f - 2.2f * across - 1.8f * depth + 1.5f * (unit(x, y, 1400) - 0.5f);
        picture.at(x, y) = std::uint8_t(painter.shade("foliage", level, x, y));
      }
    }
  }
  outline(painter, picture, "foliage");
  return picture;
}

}  // namespace

SpriteImage Painter::pineCanopy(int part) const { return pineCrown(*this).tile(0, part); }

SpriteImage Painter::pineTrunk() const {
  Picture picture(1, 2);
  castShadow(*this, picture, 18.0f, 58.0f, 11.0f, 4.0f);
  for (int y = 44; y <= 58; ++y) {
    for (int x = 14; x <= 18; ++x) picture.at(x, y) = std::uint8_t(shade("wood", 4.5f - float(x - 14), x, y));
  }
  return picture.tile(0, 1);
}

// Cabbages in rows along the furrows of tilled soil; the hero may walk between them.
SpriteImage Painter::crops(int variant) const {
  Picture picture(1, 1);
  for (int row = 0; row < 4; ++row) {
    for (int plant = 0; plant < 3; ++plant) {
      const float x = 5.5f + float(plant) * 10.5f + float((row + variant) % 2) * 2.0f;
      const float y = 4.0f + float(row) * 8.0f;
      drawLump(*this, picture, {x, y, 4.0f, 3.2f}, "foliage", 4.6f, 1500 + variant);
    }
  }
  outline(*this, picture, "foliage");
  return picture.tile(0, 0);
}

// Reeds by the water: three clumps of tall stalks fanning out from their roots, some topped with a brown
// head; each stalk is edged in dark green on its shaded side.
SpriteImage Painter::reeds(int variant) const {
  const int seed = 1600 + variant;
  Picture picture(1, 1);
  static constexpr int Clumps[3][2] = {{8, 27}, {19, 24}, {25, 29}};
  for (int clump = 0; clump < 3; ++clump) {
    const int rootX = Clumps[clump][0] + int(hash(clump, 1, seed) % 3) - 1;
    const int rootY = Clumps[clump][1] - int(hash(clump, 2, seed) % 3);
    for (int stalk = -2; stalk <= 2; ++stalk) {
      const int height = 12 + int(hash(clump * 5 + stalk, 3, seed) % 9) - 2 * std::abs(stalk);
      for (int i = 0; i < height; ++i) {
        const int x = rootX + stalk * i / 6, y = rootY - i;
        if (!picture.inside(x + 1, y)) continue;
        picture.at(x, y) = std::uint8_t(colour(i < 2 ? "grass.2" : (stalk < 0 ? "grass.6" : "grass.5")));
        if (picture.at(x + 1, y) == 0) picture.at(x + 1, y) = std::uint8_t(colour("grass.1"));
      }
      if ((clump + stalk + variant) % 3 == 0) {
        const int x = rootX + stalk * height / 6, top = rootY - height;
        for (int i = 0; i < 4; ++i) {
          if (!picture.inside(x + 1, top - i)) continue;
          picture.at(x, top - i) = std::uint8_t(colour(i == 3 ? "wood.5" : "wood.3"));
          picture.at(x + 1, top - i) = std::uint8_t(colour("wood.1"));
        }
      }
    }
  }
  return picture.tile(0, 0);
}

// A timber fence: a post in the middle of the cell and two rails toward each neighbour that is fence too.
SpriteImage Painter::fence(unsigned sides) const {
  Picture picture(1, 1);
  const auto put = [&](int x, int y, const char* name) { picture.at(x, y) = std::uint8_t(colour(name)); };
  const auto rail = [&](int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) {
      put(x, y, "wood.5");
      put(x, y + 1, "wood.3");
      put(x, y + 2, "wood.1");
      if (picture.at(x, y + 3) == 0) put(x, y + 3, "grass.1");
    }
  };
  const auto upright = [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      put(14, y, "wood.5");
      put(15, y, "wood.4");
      put(16, y, "wood.2");
      put(17, y, "wood.1");
    }
  };
  if (sides & West) {
    rail(0, 14, 12);
    rail(0, 14, 19);
  }
  if (sides & East) {
    rail(17, 31, 12);
    rail(17, 31, 19);
  }
  if (sides & North) upright(0, 10);
  if (sides & South) upright(22, 31);
  for (int y = 8; y <= 24; ++y) upright(y, y);
  for (int x = 14; x <= 17; ++x) put(x, 7, "wood.6");
  for (int x = 15; x <= 18; ++x) {
    if (picture.at(x, 25) == 0) put(x, 25, "grass.1");
  }
  return picture.tile(0, 0);
}

// A castle wall of dressed stone, a stretch of it in every direction where the wall goes on: its top lit
// from above, its south face in courses of darker blocks. A ruined stretch has lost blocks from its top
// and has fallen stones at its foot.
SpriteImage Painter::wall(unsigned sides, bool ruined, int variant) const {
  const int seed = 1700 + variant;
  constexpr int Near = 5, Far = 26, Top = 2, TopEnd = 17, FaceEnd = 29;
  const auto onTop = [&](int x, int y) {
    const bool centre = x >= Near && x <= Far && y >= Top && y <= TopEnd;
    const bool north = (sides & North) && x >= Near && x <= Far && y <= TopEnd;
    const bool south = (sides & South) && x >= Near && x <= Far && y >= Top;
    const bool east = (sides & East) && x >= Near && y >= Top && y <= TopEnd;
    const bool west = (sides & West) && x <= Far && y >= Top && y <= TopEnd;
    return centre || north || south || east || west;
  };
  const auto broken = [&](int x, int y) {
    if (!ruined) return false;
    const int block = (x / 6) + 7 * (y / 5);
    return hash(block, 1, seed) % 3 == 0 && y < TopEnd - 2;
  };
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      if (onTop(x, y) && !broken(x, y)) {
        const bool joint = (y - Top) % 5 == 4 || (x + ((y - Top) / 5) * 3) % 7 == 0;
        float level = joint ? 2.2f : 4.2f + 0.9f * (unit((x + ((y - Top) / 5) * 3) / 7, y / 5, seed) - 0.5f);
        if (!onTop(x - 1, y) || !onTop(x, y - 1) || broken(x - 1, y) || broken(x, y - 1)) level = 6.0f;
        if (!onTop(x + 1, y) || !onTop(x, y + 1)) level = std::min(level, 2.6f);
        at(image, x, y) = std::uint8_t(shade("stone", level, x, y));
        continue;
      }
      // The face hangs below the lowest top pixel of this column, down to the foot of the wall.
      int topBottom = -1;
      for (int up = y; up >= 0; --up) {
        if (onTop(x, up)) {
          topBottom = up;
          break;
        }
      }
      const int foot = ruined ? FaceEnd - 4 : FaceEnd;
      if (onTop(x, y) || topBottom < 0 || y > topBottom + (foot - TopEnd) || onTop(x, TileSide - 1)) continue;
      const int course = (y - topBottom - 1) / 4;
      const bool joint = (y - topBottom - 1) % 4 == 3 || (x + course * 4) % 8 == 0;
      const float level =
          joint ? 0.6f : 2.4f - 0.1f * float(y - topBottom) + 0.6f * (unit(x / 8, course, seed) - 0.5f);
      at(image, x, y) = std::uint8_t(shade("stone", level, x, y));
    }
  }
  if (ruined) {
    for (int stone = 0; stone < 5; ++stone) {
      const int x = 2 + int(hash(stone, 2, seed) % 27);
      const int y = 25 + int(hash(stone, 3, seed) % 5);
      if (at(image, x, y) != 0) continue;
      at(image, x, y) = std::uint8_t(colour("stone.5"));
      at(image, x + 1, y) = std::uint8_t(colour("stone.3"));
      at(image, x, y + 1) = std::uint8_t(colour("stone.1"));
      at(image, x + 1, y + 1) = std::uint8_t(colour("stone.1"));
    }
  }
  return image;
}

// The deck of the bridge: planks across the way, in two halves that meet in the middle.
SpriteImage Painter::bridgeDeck(bool rightHalf) const {
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    const int plank = y / 6;
    for (int x = 0; x < TileSide; ++x) {
      const int across = x + (rightHalf ? TileSide : 0);
      const float grain = 1.0f * (tiledNoise(float(across) / 3, float(y) * 3, 16, 1800 + plank) - 0.5f);
      float level = 3.8f + 0.7f * unit(plank, 1, 1800) + grain;
      if (y % 6 == 0) level += 1.0f;
      if (across == 20 + (plank % 3) * 9) level -= 2.0f;
      at(image, x, y) = std::uint8_t(y % 6 == 5 ? colour("wood.0") : shade("wood", level, x, y));
    }
  }
  return image;
}

// The rail along one side of the bridge: a beam on posts, with a heavier post at either end.
SpriteImage Painter::bridgeRail(bool rightHalf, bool northEnd, bool southEnd) const {
  SpriteImage image{};
  const auto put = [&](int x, int y, const char* name) {
    at(image, rightHalf ? TileSide - 1 - x : x, y) = std::uint8_t(colour(name));
  };
  for (int y = 0; y < TileSide; ++y) {
    put(1, y, "wood.5");
    put(2, y, "wood.4");
    put(3, y, "wood.3");
    put(4, y, "wood.1");
  }
  const auto post = [&](int y0, int size) {
    for (int y = y0; y < y0 + size; ++y) {
      for (int x = 0; x < size; ++x) {
        const char* name = (x == 0 || y == y0)                     ? "wood.6"
                           : (x == size - 1 || y == y0 + size - 1) ? "wood.0"
                                                                   : "wood.3";
        put(x, y, name);
      }
    }
  };
  post(13, 6);
  if (northEnd) post(0, 8);
  if (southEnd) post(24, 8);
  return image;
}

}  // namespace quillmere::art
