// Tiled's map and tileset files: the JSON forms (.tmj, .tsj) written for the editor, and what the importer
// reads back from them or from Tiled's XML forms (.tmx, .tsx): sizes, tilesets, tile layers, properties.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillmere {

// Custom properties by name, every value as text ("7", "true", "0,1,0").
using Properties = std::map<std::string, std::string>;

// The tileset the data tools write carries MadeByProperty = MadeByValue; no other tileset is read.
inline constexpr const char* MadeByProperty = "madeBy";
inline constexpr const char* MadeByValue = "quillmere-data";
inline constexpr const char* FileNumberProperty = "fileNumber";  // a tile's image file number
inline constexpr const char* SolidProperty = "solid";            // a tile blocks the hero
inline constexpr const char* SolidsProperty = "solids";          // solids.txt whole, by file number
inline constexpr const char* CellValuesProperty = "cellValues";  // a layer's cells that no gid can hold

// The high bits of a gid: flipped horizontally, vertically, diagonally, and rotated (hexagonal maps).
inline constexpr std::uint32_t GidFlagBits = 0xF0000000u;

struct TiledTileset {
  std::string origin;  // the file it was read from, for messages
  int firstGid = 1;
  int tileCount = 0;
  Properties properties;
  std::map<int, Properties> tileProperties;  // by tile id
};

struct TiledLayer {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> gids;  // row by row, width x height
  Properties properties;
};

struct TiledMap {
  int width = 0;
  int height = 0;
  std::vector<TiledTileset> tilesets;  // external ones read from their files
  std::vector<TiledLayer> layers;      // the top-level tile layers, in order
};

// .tmx as XML, anything else as JSON. A map that cannot be read (infinite, layers in groups, layer data
// neither CSV nor plain numbers, a missing tileset file) is a ToolError naming the file.
TiledMap readTiledMap(const std::filesystem::path& file);
// .tsx as XML, anything else as JSON.
TiledTileset readTiledTileset(const std::filesystem::path& file);

// The JSON texts the exporter writes.
struct TileDescription {
  int fileNumber = 0;
  bool solid = false;
};
struct TilesetDescription {
  std::string name;
  std::string image;  // the atlas, relative to the tileset file
  int columns = 0;
  int imageWidth = 0;
  int imageHeight = 0;
  Properties properties;               // written as strings
  std::vector<TileDescription> tiles;  // by tile id
};
std::string tilesetJson(const TilesetDescription& tileset);

struct LayerDescription {
  std::string name;
  std::vector<std::uint32_t> gids;
  Properties properties;  // written as strings
};
std::string mapJson(int width, int height, const std::string& tilesetSource, const Properties& properties,
                    const std::vector<LayerDescription>& layers);

}  // namespace quillmere
