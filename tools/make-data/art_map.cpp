// The map: a text layout of 96 rows of 96 characters and a legend that says, for each character, the
// ground of the cell (layer 0) and the thing on it. Shores, sand edges, paths, fences, walls, trees,
// houses and the bridge take their tiles from the cells around them.
#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "tools/common/flood_fill.h"
#include "tools/make-data/world_art.h"

namespace quillmere::art {
namespace {

constexpr int Size = MapSize;

struct LegendEntry {
  std::string ground;  // what covers layer 0; "-" when the thing brings its own (the bridge)
  std::string thing;   // what stands on it; "-" for nothing
};

struct Layout {
  std::filesystem::path file;
  int firstRowLine = 0;
  std::vector<std::string> rows;
  std::map<char, LegendEntry> legend;
};

// The file holds a "legend" section of lines "CHARACTER GROUND THING", then a "layout" section of exactly
// 96 rows of 96 characters. Blank lines, and lines starting with '#' before the legend, are skipped (in the
// legend '#' is a character like any other).
Layout readLayout(const std::filesystem::path& file) {
  SourceLines lines(file);
  Layout layout;
  layout.file = file;
  std::string line;
  bool inLegend = false;
  while (lines.next(line)) {
    if (line == "layout") break;
    if (line.find_first_not_of(' ') == std::string::npos || (line[0] == '#' && !inLegend)) continue;
    if (line == "legend") {
      inLegend = true;
      continue;
    }
    std::istringstream words(line);
    std::string symbol, ground, thing, rest;
    if (!inLegend || !(words >> symbol >> ground >> thing) || (words >> rest) || symbol.size() != 1) {
      lines.fail("expected: CHARACTER GROUND THING");
    }
    if (!layout.legend.emplace(symbol[0], LegendEntry{ground, thing}).second) {
      lines.fail("character '" + symbol + "' is in the legend twice");
    }
  }
  layout.firstRowLine = lines.lineNumber() + 1;
  while (lines.next(line)) {
    if (int(line.size()) != Size) lines.fail("a layout row must be 96 characters");
    for (std::size_t x = 0; x < line.size(); ++x) {
      if (layout.legend.count(line[x]) == 0) {
        lines.fail(std::string("character '") + line[x] + "' is not in the legend");
      }
    }
    layout.rows.push_back(line);
  }
  if (int(layout.rows.size()) != Size) lines.fail("the layout must have 96 rows");
  return layout;
}

// The map under construction: four layers of tile numbers, filled by the ground pass and the things.
class MapBuilder {
public:
  MapBuilder(const Painter& painter, TileCatalogue& tiles, Layout layout)
      : painter_(painter),
        tiles_(tiles),
        layout_(std::move(layout)),
        cells_(std::size_t(MapLayers * Size * Size), 0) {}

  std::vector<std::int16_t> build() {
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) placeGround(x, y);
    }
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) placeThing(x, y);
    }
    placeHouses();
    placeBridges();
    placeForests();
    return cells_;
  }

private:
  // --- Looking at the layout. Outside the map the edge cells go on, so the sea runs off every side.
  const LegendEntry& entry(int x, int y) const {
    return layout_.legend.at(
        layout_.rows[std::size_t(std::clamp(y, 0, Size - 1))][std::size_t(std::clamp(x, 0, Size - 1))]);
  }
  const std::string& ground(int x, int y) const { return entry(x, y).ground; }
  const std::string& thing(int x, int y) const { return entry(x, y).thing; }
  bool wet(int x, int y) const { return thing(x, y) == "water" || thing(x, y) == "bridge"; }
  bool sandy(int x, int y) const { return ground(x, y) == "sand"; }
  bool joinsPath(int x, int y) const {
    return ground(x, y) == "path" || ground(x, y) == "flagstones" || thing(x, y) == "door" ||
           thing(x, y) == "bridge";
  }

  [[noreturn]] void fail(int x, int y, const std::string& why) const {
    sourceError(layout_.file, layout_.firstRowLine + y,
                "row " + std::to_string(y) + ", column " + std::to_string(x) + ": " + why);
  }

  // Corner bits where all four cells meeting at that corner point pass `test`.
  unsigned corners(int x, int y, const std::function<bool(int, int)>& test) const {
    const auto all = [&](int cx, int cy) {
      return test(cx - 1, cy - 1) && test(cx, cy - 1) && test(cx - 1, cy) && test(cx, cy);
    };
    return (all(x, y) ? TopLeft : 0u) | (all(x + 1, y) ? TopRight : 0u) |
           (all(x + 1, y + 1) ? BottomRight : 0u) | (all(x, y + 1) ? BottomLeft : 0u);
  }

  Neighbours neighbours(int x, int y, const std::function<bool(int, int)>& test) const {
    Neighbours n;
    n.sides = (test(x, y - 1) ? North : 0u) | (test(x + 1, y) ? East : 0u) | (test(x, y + 1) ? South : 0u) |
              (test(x - 1, y) ? West : 0u);
    n.diagonals = (test(x - 1, y - 1) ? TopLeft : 0u) | (test(x + 1, y - 1) ? TopRight : 0u) |
                  (test(x + 1, y + 1) ? BottomRight : 0u) | (test(x - 1, y + 1) ? BottomLeft : 0u);
    return n;
  }

  // A path fills the corner toward a diagonal neighbour only when it also goes on along both sides of it.
  static Neighbours roundCorners(Neighbours n) {
    const auto keep = [&](unsigned a, unsigned b, unsigned corner) {
      return (n.sides & a) && (n.sides & b) ? (n.diagonals & corner) : 0u;
    };
    n.diagonals = keep(North, West, TopLeft) | keep(North, East, TopRight) | keep(South, East, BottomRight) |
                  keep(South, West, BottomLeft);
    return n;
  }

  // A variant of a kind of tile that looks random but is the same every build.
  static int variant(int x, int y, int count, int seed) {
    return int(hash(x, y, seed) % std::uint32_t(count));
  }

  // --- Writing cells.
  std::int16_t& cell(int x, int y, int layer) { return cells_[std::size_t((layer * Size + y) * Size + x)]; }

  void put(int x, int y, int layer, int tile) {
    if (x < 0 || y < 0 || x >= Size || y >= Size) fail(x, y, "a thing reaches beyond the map");
    if (layer > 0 && cell(x, y, layer) != 0)
      fail(x, y, "two things share this cell on layer " + std::to_string(layer));
    cell(x, y, layer) = std::int16_t(tile);
  }

  template <typename Make>
  int tile(const std::string& key, bool solid, Make make) {
    return tiles_.tile(key, solid, make);
  }

  // --- Layer 0.
  void placeGround(int x, int y) {
    const std::string& kind = ground(x, y);
    const int v = variant(x, y, 4, 1);
    const std::string vs = std::to_string(v);
    int number = 0;
    if (kind == "grass") {
      number = tile("grass " + vs, false, [&] { return painter_.grass(v); });
    } else if (kind == "flowers") {
      number = tile("flowers " + vs, false, [&] { return painter_.flowers(v); });
    } else if (kind == "sand") {
      const unsigned sand = corners(x, y, [&](int cx, int cy) { return sandy(cx, cy); });
      number = sand == AllCorners ? tile("sand " + vs, false, [&] { return painter_.sand(v); })
                                  : tile("sand on grass " + std::to_string(sand), false,
                                         [&] { return painter_.sandOnGrass(sand); });
    } else if (kind == "path") {
      const Neighbours n = roundCorners(neighbours(x, y, [&](int cx, int cy) { return joinsPath(cx, cy); }));
      number = tile("path " + std::to_string(n.sides) + "/" + std::to_string(n.diagonals), false,
                    [&] { return painter_.path(n); });
    } else if (kind == "flagstones") {
      const unsigned paved = corners(x, y, [&](int cx, int cy) { return ground(cx, cy) == "flagstones"; });
      const int fv = v % 2;
      number = paved == AllCorners
                   ? tile("flagstones " + std::to_string(fv), false, [&] { return painter_.flagstones(fv); })
                   : tile("flagstones on grass " + std::to_string(paved), false,
                          [&] { return painter_.stonesOnGrass(paved); });
    } else if (kind == "floor") {
      number =
          tile("floorboards " + std::to_string(v % 2), false, [&] { return painter_.floorboards(v % 2); });
    } else if (kind == "soil") {
      number = tile("soil", false, [&] { return painter_.soil(); });
    } else if (kind == "-") {
      if (thing(x, y) != "bridge") fail(x, y, "only the bridge brings its own ground");
      return;
    } else {
      fail(x, y, "unknown ground " + kind);
    }
    cell(x, y, 0) = std::int16_t(number);
  }

  // --- Layer 1 and above, one cell's thing.
  void placeThing(int x, int y) {
    const std::string& kind = thing(x, y);
    const int v = variant(x, y, 6, 2);
    if (kind == "-" || kind == "forest" || kind == "bridge" || ground(x, y) == "floor") return;
    if (kind == "water") {
      const unsigned water = corners(x, y, [&](int cx, int cy) { return wet(cx, cy); });
      if (water == 0)
        fail(x, y, "water with no water at any of its corners: make the water at least two cells wide");
      const int wv = water == AllCorners ? v % 2 : 0;  // open water varies; shores follow their corners
      put(x, y, 1, tile("water " + std::to_string(water) + " " + std::to_string(wv), true, [&] {
            return painter_.water(water, wv);
          }));
    } else if (kind == "oak") {
      if (!placeOak(x, y))
        fail(x, y, "no room for an oak: it needs this cell and the one east of it free, and two above");
    } else if (kind == "pine") {
      if (!placePine(x, y)) fail(x, y, "no room for a pine: it needs this cell and the one above free");
    } else if (kind == "rock") {
      put(x, y, 1, tile("rock " + std::to_string(v % 3), true, [&] { return painter_.rock(v % 3); }));
    } else if (kind == "bush") {
      put(x, y, 1, tile("bush " + std::to_string(v % 2), true, [&] { return painter_.bush(v % 2); }));
    } else if (kind == "reeds") {
      put(x, y, 1, tile("reeds " + std::to_string(v % 2), false, [&] { return painter_.reeds(v % 2); }));
    } else if (kind == "crops") {
      put(x, y, 1, tile("crops " + std::to_string(v % 2), false, [&] { return painter_.crops(v % 2); }));
    } else if (kind == "fence") {
      const unsigned sides = neighbours(x, y, [&](int cx, int cy) { return thing(cx, cy) == "fence"; }).sides;
      put(x, y, 1, tile("fence " + std::to_string(sides), true, [&] { return painter_.fence(sides); }));
    } else if (kind == "wall" || kind == "ruin") {
      const bool ruined = kind == "ruin";
      const unsigned sides = neighbours(x, y, [&](int cx, int cy) {
                               return thing(cx, cy) == "wall" || thing(cx, cy) == "ruin";
                             }).sides;
      const int wv = ruined ? v % 2 : 0;
      put(x, y, 1, tile(kind + " " + std::to_string(sides) + " " + std::to_string(wv), true, [&] {
            return painter_.wall(sides, ruined, wv);
          }));
    } else {
      placeDrawn(x, y, kind);
    }
  }

  void placeDrawn(int x, int y, const std::string& name) {
    const int number = tiles_.find(name);
    if (number < 0) fail(x, y, "no tile is named " + name);
    put(x, y, 1, number);
  }

  bool free(int x, int y, int layer) const {
    return x >= 0 && y >= 0 && x < Size && y < Size &&
           cells_[std::size_t((layer * Size + y) * Size + x)] == 0;
  }

  // An oak stands on this cell and the one east of it; its crown spreads over the two rows above.
  bool placeOak(int x, int y, const std::function<bool(int, int)>& allowed = nullptr) {
    for (int row = y - 2; row <= y; ++row) {
      for (int column = x; column <= x + 1; ++column) {
        if (!free(column, row, 2) || (allowed && !allowed(column, row))) return false;
      }
    }
    if (!free(x + 1, y, 1) || (thing(x + 1, y) != "-" && thing(x + 1, y) != thing(x, y))) return false;
    for (int part = 0; part < 6; ++part) {
      const int column = x + part % 2, row = y - 2 + part / 2;
      const SpriteImage crown = painter_.oakCanopy(part);
      if (crown.pixels != SpriteImage{}.pixels)
        put(column, row, 2, tile("oak crown " + std::to_string(part), false, [&] { return crown; }));
    }
    for (int part = 4; part < 6; ++part) {
      const int column = x + part % 2;
      put(column, y, 1,
          tile("oak trunk " + std::to_string(part), true, [&] { return painter_.oakTrunk(part); }));
      if (ground(column, y) == "grass") {
        const int v = variant(column, y, 4, 1);
        cell(column, y, 0) =
            std::int16_t(tile("oak shadow " + std::to_string(v) + " " + std::to_string(part - 4), false,
                              [&] { return painter_.oakShadow(v, part - 4); }));
      }
    }
    return true;
  }

  // A pine stands on this cell, its crown rising into the cell above.
  bool placePine(int x, int y, const std::function<bool(int, int)>& allowed = nullptr) {
    if (!free(x, y - 1, 2) || !free(x, y, 2) || !free(x, y, 1) || (allowed && !allowed(x, y - 1)))
      return false;
    put(x, y - 1, 2, tile("pine crown 0", false, [&] { return painter_.pineCanopy(0); }));
    put(x, y, 2, tile("pine crown 1", false, [&] { return painter_.pineCanopy(1); }));
    put(x, y, 1, tile("pine trunk", true, [&] { return painter_.pineTrunk(); }));
    return true;
  }

  // --- Forests: first the oaks wherever they fit among the cells chosen for them, then pines in the
  // gaps, then bushes; the floor between is strewn with leaves and ferns. Chosen the same way every build.
  void placeForests() {
    const auto forest = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < Size && y < Size && thing(x, y) == "forest";
    };
    const auto each = [&](const std::function<void(int, int, int)>& visit) {
      for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
          if (forest(x, y) && free(x, y, 1)) visit(x, y, variant(x, y, 100, 3));
        }
      }
    };
    each([&](int x, int y, int roll) {
      if (roll < 18 && forest(x + 1, y)) placeOak(x, y, forest);
    });
    each([&](int x, int y, int roll) {
      if (roll >= 40) placePine(x, y, forest);
    });
    each([&](int x, int y, int roll) {
      if (roll < 40 && roll >= 32)
        put(x, y, 1, tile("bush " + std::to_string(roll % 2), true, [&] { return painter_.bush(roll % 2); }));
    });
    each([&](int x, int y, int roll) {
      const int fv = roll % 3;
      if (roll % 2 == 0 && ground(x, y) == "grass")
        cell(x, y, 0) = std::int16_t(
            tile("forest floor " + std::to_string(fv), false, [&] { return painter_.forestFloor(fv); }));
    });
  }

  // --- Regions of cells: the 4-connected cells passing `test`, from a first cell.
  std::vector<std::pair<int, int>> region(int x, int y, const std::function<bool(int, int)>& test,
                                          std::vector<bool>& seen) const {
    return floodFill(Size, Size, x, y, test, seen);
  }

  struct Box {
    int x0, y0, x1, y1;
  };

  Box rectangle(const std::vector<std::pair<int, int>>& cells, const std::string& what) const {
    Box box{Size, Size, -1, -1};
    for (const auto& [x, y] : cells)
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    if (int(cells.size()) != (box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1))
      fail(box.x0, box.y0, what + " must be a rectangle");
    return box;
  }

  // --- Houses: every rectangle of floor. Walls round its edge, a door in its front (bottom) row, the
  // furniture where the legend puts it, and over all of it the roof and, along the front, the outside wall.
  void placeHouses() {
    std::vector<bool> seen(std::size_t(Size * Size), false);
    const auto floor = [&](int x, int y) { return ground(x, y) == "floor"; };
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) {
        if (floor(x, y) && !seen[std::size_t(y * Size + x)])
          placeHouse(rectangle(region(x, y, floor, seen), "a house"));
      }
    }
  }

  struct House {
    Box box;
    Painter::Build build;
    int doorX;
  };

  void placeHouse(const Box& box) {
    const House house = surveyHouse(box);
    for (int y = box.y0; y <= box.y1; ++y) {
      for (int x = box.x0; x <= box.x1; ++x) {
        placeHouseInside(house, x, y);
        placeHouseOutside(house, x, y);
      }
    }
  }

  // What the house is built of and where its door is; a house that cannot be built fails here.
  House surveyHouse(const Box& box) const {
    if (box.x1 - box.x0 < 2 || box.y1 - box.y0 < HouseRoofRowsMin) {
      fail(box.x0, box.y0, "a house must be at least 3 cells wide and 3 high");
    }
    bool stone = false, timber = false;
    int doors = 0, doorX = -1;
    for (int y = box.y0; y <= box.y1; ++y) {
      for (int x = box.x0; x <= box.x1; ++x) {
        stone = stone || thing(x, y) == "stonehouse";
        timber = timber || thing(x, y) == "house";
        if (thing(x, y) != "door") continue;
        if (y != box.y1 || x == box.x0 || x == box.x1) {
          fail(x, y, "a door belongs in the front row of its house, between the corners");
        }
        ++doors;
        doorX = x;
      }
    }
    if (stone == timber) {
      fail(box.x0, box.y0,
           "a house is built of timber (house) or of stone (stonehouse), not both or neither");
    }
    if (doors != 1) fail(box.x0, box.y1, "a house has exactly one door");
    return House{box, stone ? Painter::Build::Stone : Painter::Build::Timber, doorX};
  }

  static Painter::Column houseColumn(const House& house, int x) {
    return x == house.box.x0   ? Painter::Column::Left
           : x == house.box.x1 ? Painter::Column::Right
                               : Painter::Column::Middle;
  }

  static std::string houseKey(const House& house, const std::string& part, Painter::Column column) {
    return (house.build == Painter::Build::Stone ? "stone " : "timber ") + part + " " +
           std::to_string(int(column));
  }

  // Layer 1: furniture where the legend puts it, the back wall along the first row with a window in
  // every other cell, the side walls down the edges, the front wall along the last row but for the door.
  void placeHouseInside(const House& house, int x, int y) {
    const Painter::Column column = houseColumn(house, x);
    const std::string& what = thing(x, y);
    if (what != "house" && what != "stonehouse" && what != "door") {
      if (column != Painter::Column::Middle || y == house.box.y1) {
        fail(x, y, "furniture stands inside a house or against its back wall");
      }
      placeDrawn(x, y, what);
    } else if (y == house.box.y0) {
      const bool window = column == Painter::Column::Middle && (x - house.box.x0) % 2 == 1;
      put(x, y, 1, tile(houseKey(house, "back wall", column) + (window ? " window" : ""), true, [&] {
            return painter_.backWall(house.build, column, window);
          }));
    } else if (what != "door" && (y == house.box.y1 || column != Painter::Column::Middle)) {
      const bool front = y == house.box.y1;
      put(x, y, 1, tile(houseKey(house, "side wall", column) + (front ? " front" : ""), true, [&] {
            return painter_.sideWall(house.build, column, front);
          }));
    }
  }

  // Layer 3: the roof over every row but the last, a chimney toward its east end; along the last row the
  // front of the house, with the door and a window in every other cell beside it.
  void placeHouseOutside(const House& house, int x, int y) {
    using Slope = Painter::Slope;
    using Front = Painter::Front;
    const Painter::Column column = houseColumn(house, x);
    const int row = y - house.box.y0, roofRows = house.box.y1 - house.box.y0;
    if (row < roofRows) {
      const Slope slope = row == 0 ? Slope::Ridge : row == roofRows - 1 ? Slope::Eaves : Slope::Middle;
      const bool chimney = row == 0 && x == house.box.x1 - 1;
      put(x, y, 3,
          tile(houseKey(house, "roof", column) + " " + std::to_string(int(slope)) +
                   (chimney ? " chimney" : ""),
               false, [&] { return painter_.roof(house.build, column, slope, chimney); }));
      return;
    }
    const bool window = column == Painter::Column::Middle && std::abs(x - house.doorX) % 2 == 1;
    const Front front = x == house.doorX ? Front::Door : window ? Front::Window : Front::Plain;
    put(x, y, 3, tile(houseKey(house, "front", column) + " " + std::to_string(int(front)), false, [&] {
          return painter_.facade(house.build, column, front);
        }));
  }

  // --- Bridges: two cells wide, running north and south, a deck of planks and a rail along each side.
  void placeBridges() {
    std::vector<bool> seen(std::size_t(Size * Size), false);
    const auto bridge = [&](int x, int y) { return thing(x, y) == "bridge"; };
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) {
        if (!bridge(x, y) || seen[std::size_t(y * Size + x)]) continue;
        const Box box = rectangle(region(x, y, bridge, seen), "a bridge");
        if (box.x1 != box.x0 + 1) fail(box.x0, box.y0, "a bridge is two cells wide and runs north and south");
        for (int row = box.y0; row <= box.y1; ++row) {
          for (const bool right : {false, true}) {
            const bool north = row == box.y0, south = row == box.y1;
            const int column = right ? box.x1 : box.x0;
            cell(column, row, 0) = std::int16_t(tile(std::string("bridge deck ") + (right ? "right" : "left"),
                                                     false, [&] { return painter_.bridgeDeck(right); }));
            put(column, row, 1,
                tile(std::string("bridge rail ") + (right ? "right" : "left") + (north ? " north" : "") +
                         (south ? " south" : ""),
                     true, [&] { return painter_.bridgeRail(right, north, south); }));
          }
        }
      }
    }
  }

  const Painter& painter_;
  TileCatalogue& tiles_;
  Layout layout_;
  std::vector<std::int16_t> cells_;
};

}  // namespace

std::vector<std::int16_t> makeMap(const Painter& painter, TileCatalogue& tiles,
                                  const std::filesystem::path& assetsDir) {
  return MapBuilder(painter, tiles, readLayout(assetsDir / "map" / "world.txt")).build();
}

}  // namespace quillmere::art
