// The houses: their walls as the hero sees them from inside (layer 1, solid) and their roofs and fronts as
// he sees them from outside (layer 3, hidden while he stands in a doorway or a room). Timber houses have
// half-timbered fronts and roofs of red clay; stone houses have block walls and roofs of grey slate.
#include <algorithm>
#include <cmath>

#include "tools/make-data/world_art.h"

namespace quillmere::art {
namespace {

using Build = Painter::Build;
using Column = Painter::Column;

// Thickness of the walls seen from inside, and the height of the back wall's top.
constexpr int WallStrip = 8;
constexpr int BackWallTop = 6;

const char* wallRamp(Build build) { return build == Build::Timber ? "wood" : "stone"; }

// The top of a wall: a beam or a row of cap stones, lit along its upper edge.
int wallTop(const Painter& painter, Build build, int x, int y, int along, int across) {
  if (build == Build::Timber) {
    const float level =
        across == 0 ? 5.0f
                    : 3.4f - 0.3f * float(across) + 0.8f * (tiledNoise(float(along) / 3, 0, 16, 2000) - 0.5f);
    return painter.shade("wood", level, x, y);
  }
  if (along % 8 == 7) return painter.colour("stone.2");
  return painter.shade("stone", across == 0 ? 6.0f : 4.4f - 0.2f * float(across), x, y);
}

// The inside face of a wall: upright planks, or courses of blocks.
int wallFace(const Painter& painter, Build build, int x, int y) {
  if (build == Build::Timber) {
    if (x % 8 == 7) return painter.colour("wood.1");
    const float level =
        3.3f + 0.6f * unit(x / 8, 0, 2001) + 0.8f * (tiledNoise(float(x) * 2, float(y) / 3, 16, 2002) - 0.5f);
    return painter.shade("wood", x % 8 == 0 ? level + 0.9f : level, x, y);
  }
  const int course = y / 6;
  if (y % 6 == 5 || (x + course * 5) % 10 == 0) return painter.colour("stone.1");
  return painter.shade(
      "stone", 3.0f + 0.8f * unit((x + course * 5) / 10, course, 2003) + (y % 6 == 0 ? 0.8f : 0.0f), x, y);
}

// A window: a frame round four panes of sky-lit glass.
void window(const Painter& painter, SpriteImage& image, int x0, int y0, int width, int height,
            const char* frame) {
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      const bool border = x == x0 || x == x0 + width - 1 || y == y0 || y == y0 + height - 1;
      const bool bar = x == x0 + width / 2 || y == y0 + height / 2;
      int colour = painter.colour(frame);
      if (!border && !bar) {
        const bool glint = (x - x0) + (y - y0) < 6 || (x - x0 - width / 2) + (y - y0 - height / 2) == 3;
        colour = painter.colour(glint ? "water.7" : (y < y0 + height / 2 ? "water.5" : "water.4"));
      }
      at(image, x, y) = std::uint8_t(colour);
    }
  }
}

// The top of a side wall, a strip along the tile's left or right edge (none for a middle column).
void sideWallTops(const Painter& painter, SpriteImage& image, Build build, Column column) {
  for (int y = 0; y < TileSide; ++y) {
    for (int across = 0; across < WallStrip; ++across) {
      if (column == Column::Left)
        at(image, across, y) = std::uint8_t(wallTop(painter, build, across, y, y, across));
      if (column == Column::Right)
        at(image, TileSide - 1 - across, y) =
            std::uint8_t(wallTop(painter, build, TileSide - 1 - across, y, y, WallStrip - 1 - across));
    }
  }
}

}  // namespace

// The back wall from inside: its top, then its face down to the floor, with the side wall's top running
// down the outer edge of a corner cell.
SpriteImage Painter::backWall(Build build, Column column, bool withWindow) const {
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      at(image, x, y) =
          std::uint8_t(y < BackWallTop ? wallTop(*this, build, x, y, x, y) : wallFace(*this, build, x, y));
      if (y == TileSide - 1) at(image, x, y) = std::uint8_t(colour(std::string(wallRamp(build)) + ".0"));
    }
  }
  if (withWindow) window(*this, image, 10, 11, 12, 12, build == Build::Timber ? "wood.1" : "stone.1");
  sideWallTops(*this, image, build, column);
  return image;
}

// The side walls and the front wall from inside: only their tops show, along the outer edges of the room.
SpriteImage Painter::sideWall(Build build, Column column, bool frontRow) const {
  SpriteImage image{};
  if (frontRow) {
    for (int y = TileSide - WallStrip; y < TileSide; ++y) {
      for (int x = 0; x < TileSide; ++x)
        at(image, x, y) = std::uint8_t(wallTop(*this, build, x, y, x, y - (TileSide - WallStrip)));
    }
  }
  sideWallTops(*this, image, build, column);
  return image;
}

// A roof seen from outside. The ridge row holds the far slope, short and bright, and the ridge; the near
// slope runs down from it in courses of eight pixels (so the rows between repeat) to the eaves at the foot
// of the last roof row. Clay tiles are rounded, lit on the left; slates are flat, laid half a slate over.
// The gable ends carry a barge board, lit on the left and shaded on the right. A chimney may stand on the
// far slope.
SpriteImage Painter::roof(Build build, Column column, Slope slope, bool chimney) const {
  constexpr int RidgeTop = 10, NearSlope = 16, EavesEdge = 28;
  const bool clay = build == Build::Timber;
  const char* ramp = clay ? "roof" : "stone";
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      float level = 0;
      if (slope == Slope::Ridge && y < RidgeTop) {
        const bool joint = y % 3 == 2 || (x + (y / 3) * 3) % 6 == 0;
        level = joint ? 3.0f : 4.4f;
      } else if (slope == Slope::Ridge && y < NearSlope) {
        static constexpr float Cap[NearSlope - RidgeTop] = {0.5f, 4.8f, 4.2f, 3.4f, 2.4f, 0.4f};
        level = Cap[y - RidgeTop] + ((x % 8 == 0 && y > RidgeTop && y < NearSlope - 1) ? -1.0f : 0.0f);
      } else if (slope == Slope::Eaves && y >= EavesEdge) {
        level = y == EavesEdge ? 3.6f : 0.2f;
      } else {
        const int course = y / 8, inCourse = y % 8;
        const int across = (x + (course % 2) * 4) % 8;
        if (clay) {
          level = inCourse == 7 ? 0.6f
                                : 3.9f - 0.35f * float(across) - 0.12f * float(inCourse) +
                                      (inCourse == 0 ? 0.8f : 0.0f);
        } else {
          const int slate = (x + (course % 2) * 4) / 8;
          level = inCourse == 7 || across == 0
                      ? 0.8f
                      : 2.8f + 0.9f * unit(slate, course, 2100) - 0.1f * float(inCourse);
        }
      }
      at(image, x, y) = std::uint8_t(shade(ramp, std::max(level, 0.0f), x, y));
    }
  }
  for (int y = 0; y < TileSide; ++y) {
    for (int across = 0; across < 3; ++across) {
      if (column == Column::Left)
        at(image, across, y) = std::uint8_t(colour(across == 2   ? "wood.1"
                                                   : across == 1 ? "wood.4"
                                                                 : "wood.6"));
      if (column == Column::Right)
        at(image, TileSide - 1 - across, y) = std::uint8_t(colour(across == 2 ? "wood.3" : "wood.1"));
    }
  }
  if (chimney && slope == Slope::Ridge) {
    for (int y = 0; y < RidgeTop + 2; ++y) {
      for (int x = 11; x <= 20; ++x) {
        const bool joint = y % 4 == 3 || (x + (y / 4) * 2) % 5 == 0;
        const char* name = y < 2     ? "stone.0"
                           : x == 11 ? "stone.6"
                           : x == 20 ? "stone.1"
                           : joint   ? "stone.2"
                                     : "stone.4";
        at(image, x, y) = std::uint8_t(colour(name));
      }
    }
    for (int x = 12; x <= 21; ++x)
      at(image, x, RidgeTop + 2) = std::uint8_t(colour(clay ? "roof.0" : "stone.0"));
  }
  return image;
}

// The front of a house, seen from outside below its eaves: half-timbered plaster or stone blocks, with a
// window, or an open doorway showing the dark room within.
SpriteImage Painter::facade(Build build, Column column, Front front) const {
  constexpr int Eaves = 4;
  SpriteImage image{};
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      int c = 0;
      if (y < Eaves) {
        c = colour(y == 0 ? "wood.0" : "wood.1");
      } else if (build == Build::Timber) {
        const bool beam = y < Eaves + 3 || y >= TileSide - 3 || x < 2 || x >= TileSide - 2;
        const bool brace = column != Column::Middle && front == Front::Plain &&
                           std::abs((column == Column::Left ? x : TileSide - 1 - x) - (y - Eaves)) <= 1;
        c = beam || brace
                ? shade("wood", beam && (y == Eaves || x == 0) ? 4.0f : 2.2f, x, y)
                : shade("parchment", 5.4f - 0.08f * float(y) + 0.7f * (unit(x, y, 2200) - 0.5f), x, y);
        if (y == Eaves + 3 && !beam) c = colour("parchment.2");
      } else {
        const int course = (y - Eaves) / 5;
        const bool joint = (y - Eaves) % 5 == 4 || (x + course * 6) % 12 == 0;
        c = joint
                ? colour("stone.1")
                : shade("stone",
                        4.2f + 0.9f * unit((x + course * 6) / 12, course, 2201) - (y == Eaves ? 1.5f : 0.0f),
                        x, y);
      }
      at(image, x, y) = std::uint8_t(c);
    }
  }
  const char* frame = build == Build::Timber ? "wood.1" : "stone.2";
  if (front == Front::Window) {
    window(*this, image, 9, 11, 14, 12, frame);
    for (int x = 8; x <= 23; ++x)
      at(image, x, 23) = std::uint8_t(colour(build == Build::Timber ? "wood.4" : "stone.6"));
  }
  if (front == Front::Door) {
    for (int y = 9; y < TileSide; ++y) {
      for (int x = 8; x <= 23; ++x) {
        const bool jamb = x == 8 || x == 23 || y == 9;
        const bool leaf = x >= 9 && x <= 12 && y >= 10;
        int c = colour(y < 16 ? "wood.0" : "stone.0");
        if (leaf) c = shade("wood", x == 9 ? 5.0f : 3.5f - 0.02f * float(y), x, y);
        if (jamb) c = colour(frame);
        at(image, x, y) = std::uint8_t(c);
      }
    }
  }
  // The corners: a timber post, or quoins of pale stone, long and short in turn.
  if (column != Column::Middle) {
    const bool left = column == Column::Left;
    for (int y = Eaves; y < TileSide; ++y) {
      const int course = (y - Eaves) / 5;
      const int width = build == Build::Timber ? 3 : (course % 2 ? 4 : 7);
      for (int across = 0; across < width; ++across) {
        const int x = left ? across : TileSide - 1 - across;
        const char* name = build == Build::Timber                        ? (x == 0 ? "wood.4" : "wood.1")
                           : (y - Eaves) % 5 == 4 || across == width - 1 ? "stone.2"
                           : across == 0 && left                         ? "stone.7"
                                                                         : "stone.5";
        at(image, x, y) = std::uint8_t(colour(name));
      }
    }
  }
  return image;
}

}  // namespace quillmere::art
