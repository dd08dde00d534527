// The world art of the demo's own data set: every tile image, the hero's sixteen frames and the map,
// made from the readable sources under assets/tiles, assets/hero and assets/map.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "palette.h"

struct SpriteImage { std::array<std::uint8_t, 1024> pixels; };  // 32 x 32, row by row, 0 = clear
struct TileFile { int fileNumber; SpriteImage image; bool solid; };
struct WorldArt {
  std::vector<TileFile> tileFiles;                 // file numbers within 0..313, each once
  std::array<std::int16_t, 250> tileFileNumbers;   // demo.lis: tile number -> file number
  std::array<SpriteImage, 16> hero;                 // wizard1..16 (slots 0..15)
  std::vector<std::int16_t> map;                    // 4 x 96 x 96, index (layer*96 + row)*96 + column
};
WorldArt makeWorldArt(const Palette& palette, const std::filesystem::path& assetsDir);
