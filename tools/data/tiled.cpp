// Reading Tiled's maps and tilesets in JSON (nlohmann) and XML (our own reader), and writing the JSON forms.
#include "tools/data/tiled.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <iterator>

#include "tools/common/tool_error.h"
#include "tools/data/exchange.h"
#include "tools/data/xml_tree.h"
#include "world/world_state.h"

namespace quillmere {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Reads Tiled maps and tilesets from JSON or XML into the same TiledMap and TiledTileset
// structures, and writes the JSON forms. The file's extension picks the reader, separately for a
// map and for the tileset it names, so a map in one form may use a tileset in the other. JSON text
// is read twice: JsonBounds first refuses what exceeds the world's limits, then the values are
// built and the json functions pick out fields. XML arrives as a finished tree, so the xml
// functions check the same limits while they walk it. Input that does not fit ends in refuse,
// which does not return.
constexpr const char* TiledVersion = "1.8.2";
// Written into both kinds of file but not looked at by the readers, so a file is not refused for
// its version.
constexpr const char* FormatVersion = "1.8";

// Compares the last extension exactly; any other name, such as .tmj, .tsj or .json, takes the JSON
// path.
bool isXml(const fs::path& file, const char* extension) { return file.extension() == extension; }

// ---- JSON ----

// The library's message without its "[json.exception.type_error.302] " tag.
std::string plainMessage(const json::exception& error) {
  const std::string_view text = error.what();
  // For "[json.exception.type_error.302] type must be string" the find stops at the closing
  // bracket, and the 2 added below skips it and the space. A message without a tag is used whole.
  const std::size_t tagEnd = text.starts_with('[') ? text.find("] ") : std::string_view::npos;
  return excerpt(tagEnd == std::string_view::npos ? text : text.substr(tagEnd + 2));
}

// Counts no world can hold, refused as soon as they are seen, in either form of file. A map naming more
// than its one tileset is refused before any is read.
[[noreturn]] void refuseTilesets(const fs::path& file) {
  refuse(file, std::string("uses more than one tileset; the world has one, ") + exchange::TilesetFile);
}
// The limit comes from the constant, but "the world has 4" is fixed text, as are the 250 and the
// 96 x 96 in the next two messages; they must be changed together.
[[noreturn]] void refuseTileLayers(const fs::path& file) {
  refuse(file, "more than " + std::to_string(MapLayers) +
                   " tile layers; the world has 4 (ground, then layers 1, 2, 3)");
}
[[noreturn]] void refuseTileEntries(const fs::path& file) {
  refuse(file, "more than " + std::to_string(TileCount) + " tile entries; the world has 250 tiles");
}
[[noreturn]] void refuseCells(const fs::path& file) {
  refuse(file, "a layer of more than " + std::to_string(MapSize * MapSize) +
                   " cells; the world is at most 96 x 96");
}
// 96 * 96 = 9216, widened before the multiplication so that it compares with list sizes without a
// sign change.
constexpr std::size_t MostCells = std::size_t(MapSize) * MapSize;

// What a JSON document must not hold, checked in one reading before any value is built, so that a file
// no world could come from is refused at the first value too many and costs no more than its reading:
// nesting deeper than any Tiled file has, more tile layers or tile entries than the world has, a layer of
// more cells than the largest map.
class JsonBounds : public nlohmann::json_sax<json> {
public:
  explicit JsonBounds(const fs::path& file) : file_(file) {}

  // Returning true tells the parser to go on. A refusal never returns false; it leaves through
  // refuse.
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  // The three open levels are the root object, its "layers" list and one layer object. The
  // increment stands last in the condition, so it runs only for a matching type, and the fifth
  // such layer is refused. Layers inside a group lie deeper and are not counted here; jsonMap
  // refuses the group itself.
  bool string(string_t& text) override {
    // A tile layer is counted at its "type" (a layer of the map itself: an object in the root's "layers").
    if (open_.size() == 3 && open_[1].key == "layers" && open_[2].key == "type" && text == "tilelayer" &&
        ++tileLayers_ > MapLayers) {
      refuseTileLayers(file_);
    }
    return value();
  }
  // The parser calls this only inside an object, so open_ is not empty. The key stays until the
  // next one replaces it, and the value that follows is judged by it.
  bool key(string_t& name) override {
    open_.back().key = name;
    return true;
  }
  // The parser cannot know the length of a JSON text's lists in advance, so its argument is
  // ignored and members are counted as they arrive.
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  // Needs no return value because refuse does not come back, so readJson goes on to build values
  // only from text that parsed whole.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    refuse(file_, "not a JSON file that can be read: " + plainMessage(error));
  }

private:
  struct Open {
    std::string key;  // in an object: the key of the value being read; in an array: the array's own key
    // Direct members only; what a nested list holds is counted in that list's own entry.
    std::size_t values = 0;
  };

  // A value read inside the innermost open list: counted against that list's bound.
  bool value() {
    // The document's root value lies in no list, so there is nothing to count it against.
    if (open_.empty()) return true;
    Open& list = open_.back();
    ++list.values;
    const std::size_t depth = open_.size();
    // Depth 2 is the root object and its "tiles" list, as in a tileset file. Depth 4 is the root,
    // "tilesets", one tileset and its "tiles", as in a map with the tileset embedded. The 251st
    // entry is refused in both.
    const bool tileEntries =
        list.key == "tiles" && (depth == 2 || (depth == 4 && open_[1].key == "tilesets"));
    if (tileEntries && list.values > std::size_t(TileCount)) refuseTileEntries(file_);
    // Since open calls value before it pushes, a second tileset is refused at its opening brace,
    // with nothing inside it read.
    if (list.key == "tilesets" && depth == 2 && list.values > 1) refuseTilesets(file_);
    // The four levels are the root, "layers", one layer and its "data"; value 9217 is the first
    // one refused.
    const bool cells = list.key == "data" && depth == 4 && open_[1].key == "layers";
    if (cells && list.values > MostCells) refuseCells(file_);
    return true;
  }
  bool open() {
    // A new list or object is itself a member of the one around it, so it must be counted before
    // it is pushed and becomes the innermost.
    value();
    if (open_.size() >= std::size_t(NestingLimit)) {
      refuse(file_, "values nested more than " + std::to_string(NestingLimit) + " deep");
    }
    // A list keeps the key it was opened under; an object begins with none.
    open_.push_back({open_.empty() ? std::string() : open_.back().key});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  // Only a reference, so the path must outlive this object; in readJson it does.
  const fs::path& file_;
  // The path from the root to the value being read, innermost last. Its size is the depth that the
  // checks compare.
  std::vector<Open> open_;
  int tileLayers_ = 0;
};

// The result of sax_parse can be dropped because JsonBounds never stops the parser quietly:
// malformed text ends in parse_error, which refuses.
json readJson(const fs::path& file) {
  const std::string text = readInputFile(file);
  JsonBounds bounds(file);
  json::sax_parse(text, &bounds);  // refuses what it finds wrong; what passes it parses
  return json::parse(text);
}

// A value for a message: a number or text as written, a list or object only by its kind.
std::string shown(const json& value) {
  // dump keeps the quotes around text, so the number 5 and the text "5" look different in a
  // message.
  return value.is_structured() ? std::string("a JSON ") + value.type_name() : excerpt(value.dump());
}

// An optional text field: empty when absent, refused when it is not text.
std::string textField(const json& object, const char* key, const fs::path& file) {
  // contains answers false for anything but an object, so without this check a stray number in a
  // list would pass as an object that lacks the field.
  if (!object.is_object()) refuse(file, "holds " + shown(object) + " where an object belongs");
  if (!object.contains(key)) return "";
  const json& value = object[key];
  if (!value.is_string()) refuse(file, std::string("\"") + key + "\" is " + shown(value) + ", not text");
  return value.get<std::string>();
}

// The reference points into object and lives only as long as it does. The key is checked first
// because operator[] on a const object must not be given a missing one.
const json& field(const json& object, const char* key, const fs::path& file) {
  if (!object.is_object() || !object.contains(key)) refuse(file, std::string("has no \"") + key + "\"");
  return object[key];
}

int intField(const json& object, const char* key, const fs::path& file) {
  const json& value = field(object, key, file);
  // The library stores numbers without a minus sign as unsigned and also calls them integers, so
  // the unsigned case must be asked first. 3000000000 is refused as above 2147483647, -5 passes
  // the signed test, and 2.0 is a float and is refused.
  const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT32_MAX
                    : value.is_number_integer()
                        ? value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX
                        : false;
  if (!fits) refuse(file, std::string("\"") + key + "\" is not a whole number");
  return value.get<int>();
}

// Gives JSON values the spelling the XML form has, so later code sees one kind of text: the number
// 12 becomes "12" and a boolean becomes "true" or "false".
std::string propertyText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

Properties jsonProperties(const json& object, const fs::path& file) {
  Properties properties;
  if (!object.contains("properties")) return properties;
  const json& list = object["properties"];
  if (!list.is_array()) refuse(file, "\"properties\" is not a list");
  for (const json& property : list) {
    const json& name = field(property, "name", file);
    if (!name.is_string()) refuse(file, "a property name is not text");
    // A property without a value is kept with empty text, and when a name is repeated the last one
    // wins.
    properties[name.get<std::string>()] = property.contains("value") ? propertyText(property["value"]) : "";
  }
  return properties;
}

TiledTileset jsonTileset(const json& object, const fs::path& file) {
  // firstGid is left for jsonMap to fill in, since it belongs to the map's reference and not to
  // the tileset.
  TiledTileset tileset;
  tileset.origin = file.string();
  tileset.tileCount = intField(object, "tilecount", file);
  tileset.properties = jsonProperties(object, file);
  // The list may be absent, because Tiled writes entries only for tiles that have something to
  // say.
  if (object.contains("tiles")) {
    if (!object["tiles"].is_array()) refuse(file, "\"tiles\" is not a list");
    for (const json& tile : object["tiles"])
      tileset.tileProperties[intField(tile, "id", file)] = jsonProperties(tile, file);
  }
  return tileset;
}

TiledLayer jsonLayer(const json& layer, const fs::path& file) {
  TiledLayer result;
  result.name = textField(layer, "name", file);
  result.width = intField(layer, "width", file);
  result.height = intField(layer, "height", file);
  result.properties = jsonProperties(layer, file);
  const json& data = field(layer, "data", file);
  // With base64 encoding Tiled stores "data" as one string, and the "encoding" field then names
  // the format for the message.
  if (!data.is_array()) {
    const std::string encoding = textField(layer, "encoding", file);
    refuse(file, "layer \"" + result.name + "\" keeps its tiles as " +
                     (encoding.empty() ? "text" : encoding) +
                     "; save the map with the CSV tile layer format");
  }
  for (const json& gid : data) {
    // Gids use all 32 bits, since Tiled keeps flip flags in the top ones: tile 1 flipped
    // horizontally is 2147483649. intField would refuse that as too large, so the range is checked
    // here and the flags stay in the value.
    if (!gid.is_number_unsigned() || gid.get<std::uint64_t>() > UINT32_MAX) {
      refuse(file, "layer \"" + result.name + "\" holds " + shown(gid) + ", not a gid");
    }
    result.gids.push_back(gid.get<std::uint32_t>());
  }
  return result;
}

TiledMap jsonMap(const fs::path& file) {
  const json map = readJson(file);
  if (!map.is_object()) refuse(file, "not a Tiled map: it holds " + shown(map));
  // An absent field means a finite map; a present one must be exactly false.
  if (map.contains("infinite") && map["infinite"] != false)
    refuse(file, "an infinite map; the world is a fixed grid");
  TiledMap result;
  result.width = intField(map, "width", file);
  result.height = intField(map, "height", file);
  const json& tilesets = field(map, "tilesets", file);
  if (!tilesets.is_array()) refuse(file, "\"tilesets\" is not a list");
  for (const json& reference : tilesets) {
    // A reference with a source names a separate file, relative to the map's directory; one
    // without is the tileset itself, embedded.
    const std::string source = textField(reference, "source", file);
    TiledTileset tileset =
        !source.empty() ? readTiledTileset(file.parent_path() / source) : jsonTileset(reference, file);
    // Taken from the map's reference in both cases, because a tileset file does not know which
    // gids a map gives it.
    tileset.firstGid = intField(reference, "firstgid", file);
    result.tilesets.push_back(std::move(tileset));
  }
  const json& layers = field(map, "layers", file);
  if (!layers.is_array()) refuse(file, "\"layers\" is not a list");
  for (const json& layer : layers) {
    // Layers of other types, such as object or image layers, are passed over without complaint. A
    // group is refused because tile layers within it would otherwise be lost silently.
    const std::string type = textField(layer, "type", file);
    if (type == "group") refuse(file, "tile layers inside a group; keep the four tile layers at the top");
    if (type == "tilelayer") result.layers.push_back(jsonLayer(layer, file));
  }
  return result;
}

// ---- XML ----

int intAttribute(const XmlElement& element, const char* key, const fs::path& file) {
  const std::string* text = element.attribute(key);
  int value = 0;
  if (text == nullptr) refuse(file, "<" + element.name + "> has no " + key);
  // from_chars accepts no leading space or plus sign and stops at the first character it cannot
  // use. For "12px" it reads 12 and leaves end at the p, so the test of end refuses it; empty text
  // and numbers too large for an int come back as errors.
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) {
    refuse(file,
           "<" + excerpt(element.name) + "> " + key + "=\"" + excerpt(*text) + "\" is not a whole number");
  }
  return value;
}

Properties xmlProperties(const XmlElement& element) {
  Properties properties;
  if (const XmlElement* list = element.child("properties")) {
    for (const XmlElement* property : list->childrenNamed("property")) {
      const std::string* name = property->attribute("name");
      const std::string* value = property->attribute("value");
      // A property without a name is skipped, unlike in the JSON form, which refuses one.
      if (name) properties[*name] = value ? *value : property->text;  // long texts are written inside
    }
  }
  return properties;
}

TiledTileset xmlTileset(const XmlElement& element, const fs::path& file) {
  TiledTileset tileset;
  tileset.origin = file.string();
  tileset.tileCount = intAttribute(element, "tilecount", file);
  tileset.properties = xmlProperties(element);
  const std::vector<const XmlElement*> tiles = element.childrenNamed("tile");
  // The tree is already built, so this bound is checked before the entries are converted rather
  // than during the reading as in JSON.
  if (tiles.size() > std::size_t(TileCount)) refuseTileEntries(file);
  for (const XmlElement* tile : tiles) {
    tileset.tileProperties[intAttribute(*tile, "id", file)] = xmlProperties(*tile);
  }
  return tileset;
}

std::uint32_t parseGid(std::string_view text, const std::string& layer, const fs::path& file) {
  std::uint32_t gid = 0;
  // Parsed as unsigned so that gids with flip flags fit; "-1" and 4294967296 are both refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), gid);
  if (error != std::errc() || end != text.data() + text.size()) {
    refuse(file, "layer \"" + layer + "\" holds \"" + excerpt(text) + "\", not a gid");
  }
  return gid;
}

std::vector<std::uint32_t> csvGids(const std::string& text, const std::string& layer, const fs::path& file) {
  std::vector<std::uint32_t> gids;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without another comma find gives npos, and min turns that into the end of the text, so the
    // last item needs no case of its own.
    const std::size_t end = std::min(text.find(',', at), text.size());
    std::string_view item(text.data() + at, end - at);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
    // An empty item before a comma goes to parseGid and is refused, so "1,,2" is an error. An
    // empty item at the very end is skipped, so the line break that closes the text, or a last
    // comma, adds no cell.
    if (!item.empty() || end < text.size()) gids.push_back(parseGid(item, layer, file));
    // Checked inside the loop, so a text that is too long stops at gid 9217 instead of being
    // collected whole.
    if (gids.size() > MostCells) refuseCells(file);
    at = end + 1;
  }
  return gids;
}

TiledLayer xmlLayer(const XmlElement& element, const fs::path& file) {
  TiledLayer layer;
  if (const std::string* name = element.attribute("name")) layer.name = *name;
  layer.width = intAttribute(element, "width", file);
  layer.height = intAttribute(element, "height", file);
  layer.properties = xmlProperties(element);
  const XmlElement* data = element.child("data");
  if (data == nullptr) refuse(file, "layer \"" + layer.name + "\" has no <data>");
  const std::string* encoding = data->attribute("encoding");
  // A <data> without an encoding is valid and holds one <tile> element for each cell; of the named
  // encodings only csv is read.
  if (encoding != nullptr && *encoding != "csv") {
    refuse(file, "layer \"" + layer.name + "\" keeps its tiles as " + *encoding +
                     "; save the map with the CSV tile layer format");
  }
  if (encoding != nullptr) {
    layer.gids = csvGids(data->text, layer.name, file);
  } else {
    const std::vector<const XmlElement*> tiles = data->childrenNamed("tile");
    if (tiles.size() > MostCells) refuseCells(file);
    for (const XmlElement* tile : tiles) {
      const std::string* gid = tile->attribute("gid");
      // A <tile> without a gid is an empty cell, which Tiled numbers 0. It must still be pushed,
      // or the cells after it would shift.
      layer.gids.push_back(gid ? parseGid(*gid, layer.name, file) : 0);
    }
  }
  return layer;
}

TiledMap xmlMap(const fs::path& file) {
  const auto root = readXmlFile(file);
  if (root->name != "map") refuse(file, "not a Tiled map: its root is <" + root->name + ">");
  // Unlike in the JSON form, only the value "1" marks an infinite map; "0" and a missing attribute
  // both pass.
  if (const std::string* infinite = root->attribute("infinite"); infinite && *infinite == "1") {
    refuse(file, "an infinite map; the world is a fixed grid");
  }
  TiledMap map;
  map.width = intAttribute(*root, "width", file);
  map.height = intAttribute(*root, "height", file);
  // Counted before the loop, because the loop opens a tileset's file as soon as it meets its
  // element.
  if (root->childrenNamed("tileset").size() > 1) refuseTilesets(file);
  for (const auto& element : root->children) {
    if (element->name == "tileset") {
      const std::string* source = element->attribute("source");
      TiledTileset tileset =
          source ? readTiledTileset(file.parent_path() / *source) : xmlTileset(*element, file);
      tileset.firstGid = intAttribute(*element, "firstgid", file);
      map.tilesets.push_back(std::move(tileset));
    } else if (element->name == "group") {
      refuse(file, "tile layers inside a group; keep the four tile layers at the top");
    } else if (element->name == "layer") {
      // Asked before the layer is converted, so with four held the fifth is refused without its
      // cells being parsed.
      if (map.layers.size() == std::size_t(MapLayers)) refuseTileLayers(file);
      map.layers.push_back(xmlLayer(*element, file));
    }
  }
  return map;
}

// ---- Writing ----

ordered_json stringProperties(const Properties& properties) {
  // Made an array explicitly so that no properties are written as [] and not as null. Values go
  // out as text whatever they hold.
  ordered_json list = ordered_json::array();
  for (const auto& [name, value] : properties)
    list.push_back({{"name", name}, {"type", "string"}, {"value", value}});
  return list;
}

}  // namespace

TiledMap readTiledMap(const fs::path& file) {
  // The library's exceptions are turned into a refusal that names the file, so callers need not
  // know which library read it.
  try {
    return isXml(file, ".tmx") ? xmlMap(file) : jsonMap(file);
  } catch (const json::exception& error) {
    refuse(file, "not a Tiled map that can be read: " + plainMessage(error));
  }
}

TiledTileset readTiledTileset(const fs::path& file) {
  try {
    // Only this branch uses the JSON library, so the XML reading below stays outside the try.
    if (!isXml(file, ".tsx")) return jsonTileset(readJson(file), file);
  } catch (const json::exception& error) {
    refuse(file, "not a Tiled tileset that can be read: " + plainMessage(error));
  }
  const auto root = readXmlFile(file);
  if (root->name != "tileset") refuse(file, "not a Tiled tileset: its root is <" + root->name + ">");
  return xmlTileset(*root, file);
}

std::string tilesetJson(const TilesetDescription& tileset) {
  // A tile's position in tileset.tiles is its id, so the order of that vector matters. An entry is
  // written for each tile, even one that is not solid.
  ordered_json tiles = ordered_json::array();
  for (std::size_t id = 0; id < tileset.tiles.size(); ++id) {
    const TileDescription& tile = tileset.tiles[id];
    // A brace list becomes an object when each element is a pair that starts with text, and an
    // array otherwise. The two inner objects therefore form a list, the shape jsonProperties reads
    // back.
    tiles.push_back({{"id", id},
                     {"properties",
                      {{{"name", FileNumberProperty}, {"type", "int"}, {"value", tile.fileNumber}},
                       {{"name", SolidProperty}, {"type", "bool"}, {"value", tile.solid}}}}});
  }
  const ordered_json document = {{"type", "tileset"},
                                 {"version", FormatVersion},
                                 {"tiledversion", TiledVersion},
                                 {"name", tileset.name},
                                 {"tilewidth", TileSide},
                                 {"tileheight", TileSide},
                                 {"tilecount", tileset.tiles.size()},
                                 {"columns", tileset.columns},
                                 {"image", tileset.image},
                                 {"imagewidth", tileset.imageWidth},
                                 {"imageheight", tileset.imageHeight},
                                 {"margin", 0},
                                 {"spacing", 0},
                                 {"properties", stringProperties(tileset.properties)},
                                 {"tiles", tiles}};
  return document.dump(1) + "\n";
}

std::string mapJson(int width, int height, const std::string& tilesetSource, const Properties& properties,
                    const std::vector<LayerDescription>& layers) {
  ordered_json layerList = ordered_json::array();
  // Layer ids start at 1. After the loop id is the last one used, so four layers take 1 to 4 and
  // nextlayerid becomes 5.
  int id = 0;
  for (const LayerDescription& layer : layers) {
    ordered_json entry = {{"id", ++id},
                          {"name", layer.name},
                          {"type", "tilelayer"},
                          {"width", width},
                          {"height", height},
                          {"x", 0},
                          {"y", 0},
                          // Tiled 1.8 reads a layer without these two as hidden and fully transparent.
                          {"visible", true},
                          {"opacity", 1},
                          {"data", layer.gids}};
    if (!layer.properties.empty()) entry["properties"] = stringProperties(layer.properties);
    layerList.push_back(std::move(entry));
  }
  // Gid 0 means an empty cell, so the tileset starts at firstgid 1, and the gids handed in must be
  // the tile's id plus one: tile 0 is gid 1.
  const ordered_json document = {
      {"type", "map"},
      {"version", FormatVersion},
      {"tiledversion", TiledVersion},
      {"orientation", "orthogonal"},
      {"renderorder", "right-down"},
      {"width", width},
      {"height", height},
      {"tilewidth", TileSide},
      {"tileheight", TileSide},
      {"infinite", false},
      {"nextlayerid", id + 1},
      {"nextobjectid", 1},
      {"compressionlevel", -1},
      {"properties", stringProperties(properties)},
      {"tilesets", ordered_json::array({{{"firstgid", 1}, {"source", tilesetSource}}})},
      {"layers", layerList}};
  // One line: four layers of up to 9216 gids read badly one to a line.
  return document.dump() + "\n";
}

}  // namespace quillmere
