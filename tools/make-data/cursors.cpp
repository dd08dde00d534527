// Drawing the direction cursors. Each arrow is drawn once pointing north or north-east on a 16 x 16 square,
// turned by quarter turns to the other six directions, and set in the middle of the 16 x 24 cursor.
#include "tools/make-data/cursors.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quillmere {

namespace {

constexpr int Square = 16;                                   // the arrow's square, turned whole
constexpr int SquareTop = (kit::CursorHeight - Square) / 2;  // where it sits in the cursor
constexpr int ChevronThickness = 2;
constexpr int ChevronPitch = 3;  // thickness plus one row of outline between chevrons
constexpr int StraightHalfWidth = 6;
constexpr int StraightTipX = 7, StraightTipY = 1;
constexpr int DiagonalTipX = 14, DiagonalTipY = 1;
constexpr int DiagonalArm = 7;

using Shape = std::array<std::array<bool, Square>, Square>;

// Chevrons pointing north: 45-degree arms falling away from a tip pixel.
bool straightChevron(int x, int y, int ring) {
  const int side = std::abs(x - StraightTipX);
  const int depth = y - StraightTipY - side;
  return side <= StraightHalfWidth && depth >= 0 && depth < ring * ChevronPitch &&
         depth % ChevronPitch < ChevronThickness;
}

// Chevrons pointing north-east: right-angled corners, one arm running west and one south of the tip.
bool diagonalChevron(int x, int y, int ring) {
  const int west = DiagonalTipX - x, south = y - DiagonalTipY;
  const int inner = std::min(west, south);
  const int reach = std::max(west, south);
  return inner >= 0 && inner < ring * ChevronPitch && inner % ChevronPitch < ChevronThickness &&
         reach <= inner - inner % ChevronPitch + DiagonalArm;
}

// A quarter turn clockwise of a point of the square.
void turn(int& x, int& y) {
  const int turnedX = Square - 1 - y;
  y = x;
  x = turnedX;
}

}  // namespace

Cursor makeCursor(int id, const Palette& palette) {
  if (id < 1 || id > CursorCount) throw std::out_of_range("no cursor " + std::to_string(id));
  const int direction = (id - 1) / 3, ring = (id - 1) % 3 + 1;
  const bool diagonal = direction % 2 == 0;
  // North (1) and north-east (2) are drawn; the others are quarter turns of them.
  const int turns = ((direction - (diagonal ? 2 : 1)) / 2 + 4) % 4;

  Shape fill{};
  int tipX = diagonal ? DiagonalTipX : StraightTipX, tipY = diagonal ? DiagonalTipY : StraightTipY;
  for (int y = 0; y < Square; ++y) {
    for (int x = 0; x < Square; ++x) {
      if (!(diagonal ? diagonalChevron(x, y, ring) : straightChevron(x, y, ring))) continue;
      int turnedX = x, turnedY = y;
      for (int k = 0; k < turns; ++k) turn(turnedX, turnedY);
      fill[std::size_t(turnedY)][std::size_t(turnedX)] = true;
    }
  }
  for (int k = 0; k < turns; ++k) turn(tipX, tipY);

  const int light = palette.colour("gold.7"), dark = palette.colour("black");
  Cursor cursor;
  cursor.pixels.fill(std::uint8_t(Palette::CursorTransparent));
  for (int y = 0; y < Square; ++y) {
    for (int x = 0; x < Square; ++x) {
      bool filled = fill[std::size_t(y)][std::size_t(x)], touches = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          touches |=
              nx >= 0 && ny >= 0 && nx < Square && ny < Square && fill[std::size_t(ny)][std::size_t(nx)];
        }
      }
      if (!touches) continue;
      cursor.pixels[std::size_t((y + SquareTop) * kit::CursorWidth + x)] =
          std::uint8_t(filled ? light : dark);
    }
  }
  cursor.hotX = tipX;
  cursor.hotY = tipY + SquareTop;
  return cursor;
}

}  // namespace quillmere
