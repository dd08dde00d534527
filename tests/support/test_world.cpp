// Writes the test world's data directory, and runs whole games on it headless.
#include "tests/support/test_world.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kit/kit_state.h"
#include "tools/common/formats.h"
#include "world/world_state.h"

using namespace quillmere;

namespace testworld {

namespace {

// Builds one tile picture row by row, pixel (x, y) at y * TileSide + x. Colour 0 marks the clear
// parts of Rock and Canopy; Ground takes the default branch and keeps GroundColour.
std::vector<std::uint8_t> tilePixels(int tile) {
  std::vector<std::uint8_t> pixels(TileSide * TileSide);
  for (int y = 0; y < TileSide; ++y) {
    for (int x = 0; x < TileSide; ++x) {
      int colour = GroundColour;
      switch (tile) {
        case Wall:
          colour = WallColour;
          break;
        case Rock:
          // 144 is 12 squared and the comparison is strict: in column 16, row 5 gives 121 and is
          // drawn, row 4 gives 144 and stays clear.
          colour = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 144 ? RockColour : 0;
          break;
        case Bush:
          colour = BushColour;
          break;
        case Roof:
          colour = RoofColour;
          break;
        case Canopy:
          colour = x < 16 ? CanopyColour : 0;
          break;
        case Floor:
          colour = FloorColour;
          break;
        default:
          break;
      }
      pixels[y * TileSide + x] = static_cast<std::uint8_t>(colour);
    }
  }
  return pixels;
}

// Takes the slot, counted from 0, not the frame number, counted from 1. Pixels in the margin keep
// colour 0, and slot 2 is drawn in colour 34.
std::vector<std::uint8_t> heroPixels(int slot) {
  std::vector<std::uint8_t> pixels(TileSide * TileSide, 0);
  for (int y = HeroMargin; y < TileSide - HeroMargin; ++y) {
    for (int x = HeroMargin; x < TileSide - HeroMargin; ++x) pixels[y * TileSide + x] = HeroColourBase + slot;
  }
  return pixels;
}

// The values in the order loadCursor reads them: the hot spot's two coordinates, then the pixels
// row by row, 2 + 16 * 24 = 386 in all.
std::vector<int> cursorValues(int id) {
  std::vector<int> values{0, 0};
  for (int i = 0; i < kit::CursorWidth * kit::CursorHeight; ++i) {
    const bool outline = i % kit::CursorWidth < 8;  // the left half drawn, the right half clear
    values.push_back(outline ? CursorColourBase + id : kit::CursorTransparent);
  }
  return values;
}

// A font of 8 x 10 glyphs, each a full box, so a text's box is easy to see.
std::vector<std::uint8_t> fontBytes() {
  std::vector<formats::GlyphRows> glyphs(formats::FontGlyphs);
  // Only the printable ASCII characters after the space, 33..126, get a box; the space and the
  // other codes keep their zero rows and draw nothing.
  for (int c = 33; c < 127; ++c) glyphs[c].fill(0xFF);
  return formats::fontFile(8, 10,
                           std::span<const formats::GlyphRows, formats::FontGlyphs>(glyphs.data(), 256));
}

}  // namespace

// Three bytes a colour. Colour 70, for example, gets red 70 % 64 = 6, green 1 * 16 = 16 and blue
// 63 - 6 = 57. Green reaches at most 48, so all values stay within the 6-bit range 0..63.
std::array<std::uint8_t, 768> palette() {
  std::array<std::uint8_t, 768> p{};
  for (int c = 0; c < 256; ++c) {
    p[3 * c] = static_cast<std::uint8_t>(c % 64);
    p[3 * c + 1] = static_cast<std::uint8_t>((c / 64) * 16);
    p[3 * c + 2] = static_cast<std::uint8_t>(63 - c % 64);
  }
  return p;
}

TestWorld::TestWorld() : map(MapLayers * MapSize * MapSize, 0) {}

// Cell (33, 31) of layer 1 is index (96 + 31) * 96 + 33 = 12225. Column and row must each be in
// 0..95: at() throws only when the combined index leaves the whole map, and column 96 of one row
// is column 0 of the next.
void TestWorld::set(int column, int row, int layer, std::int16_t tile) {
  map.at((layer * MapSize + row) * MapSize + column) = tile;
}

// Both corners are included, so columns 2 to 4 on one row are three cells. A rectangle whose
// second corner comes before the first sets nothing.
void TestWorld::fill(int column1, int row1, int column2, int row2, int layer, std::int16_t tile) {
  for (int row = row1; row <= row2; ++row) {
    for (int column = column1; column <= column2; ++column) set(column, row, layer, tile);
  }
}

// An empty function is skipped and gives the plain world. The directory is made only in write,
// after build has returned, so a build that throws leaves nothing on disk.
TempDir writeWorld(const std::function<void(TestWorld&)>& build) {
  TestWorld world;
  if (build) build(world);
  return world.write();
}

// The directory is owned by `written` from the start, so when a later step throws, what was
// written so far is removed with it. The tile and hero folders are made before the sprites that go
// into them.
TempDir TestWorld::write() const {
  TempDir written;
  const std::filesystem::path& dir = written.path();
  std::filesystem::create_directories(dir / TileFolder);
  std::filesystem::create_directories(dir / HeroFolder);

  const auto colours = palette();
  formats::writeFile(dir / PaletteFileName, formats::paletteFile(colours));
  formats::writeFile(dir / FontFileName, fontBytes());

  // Every entry starts at the ground's file; then the first TileKinds entries are set to their own
  // number.
  std::vector<int> tileList(TileCount, Ground);
  for (int tile = 0; tile < TileKinds; ++tile) tileList[tile] = tile;
  formats::writeFile(dir / TileListFileName, formats::textValues(tileList, 10));
  for (int tile = 0; tile < TileKinds; ++tile) {
    formats::writeSpriteFile(dir / kit::hostRelative(tileFileName(tile)), TileSide, TileSide,
                             tilePixels(tile));
  }
  // File names count frames from 1, while heroPixels counts slots from 0.
  for (int frame = 1; frame <= HeroFrameCount; ++frame) {
    formats::writeSpriteFile(dir / kit::hostRelative(heroFrameFileName(frame)), TileSide, TileSide,
                             heroPixels(frame - 1));
  }
  // One flag for each tile file. Tile and file numbers agree in this world, so the tile names can
  // serve as indexes here.
  std::vector<int> solids(TileFileCount, 0);
  solids[Wall] = 1;
  solids[Rock] = 1;
  formats::writeFile(dir / SolidListFileName, formats::textValues(solids, 20));

  // Width and height come first, then the cells in the order of `map`, layer by layer and row by
  // row, which is how loadMap reads them.
  std::vector<std::int16_t> mapValues{MapSize, MapSize};
  mapValues.insert(mapValues.end(), map.begin(), map.end());
  formats::writeFile(dir / MapFileName, formats::textValues(mapValues, MapSize));

  for (int id = 1; id <= CursorCount; ++id) {
    formats::writeFile(dir / cursorFileName(id), formats::textValues(cursorValues(id), 16));
  }
  const std::vector<std::uint8_t> picture(kit::PageBytes, PictureColour);
  formats::writePcx(dir / StatPictureFileName, kit::ScreenWidth, kit::ScreenHeight, picture, colours);
  return written;
}

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const std::filesystem::path& file, std::string_view text) {
  formats::writeFile(file, std::string(text));
}

// A 0 becomes 1 and any other digit becomes 0, so "12,39" turns into "12,30". The search runs from
// the end, and text after the last digit stays as it was.
void editLastDigit(const std::filesystem::path& file) {
  std::string text = readText(file);
  const std::size_t at = text.find_last_of("0123456789");
  if (at == std::string::npos) throw std::runtime_error(file.string() + ": no digit to edit");
  text[at] = text[at] == '0' ? '1' : '0';
  writeText(file, text);
}

Played play(const std::filesystem::path& dataDir, std::string_view script,
            kit::HeadlessBackend::Options options) {
  return play(dataDir, std::make_unique<kit::HeadlessBackend>(kit::parseScript(script), options));
}

Played play(const std::filesystem::path& dataDir, std::unique_ptr<kit::HeadlessBackend> backend) {
  Played played;
  played.backend = std::move(backend);
  // The session is given a reference to the backend, so the backend is stored first. It lives on
  // the heap, so its address stays the same when Played is moved.
  played.session = std::make_unique<Session>(*played.backend, dataDir);
  // A script that runs out while the game is still going ends the run by this exception; result
  // then keeps its default value. Other exceptions go on to the caller. The console and error
  // texts are collected after either ending.
  try {
    played.result = runGame(*played.session);
  } catch (const kit::ScriptEnded&) {
    played.scriptEnded = true;
  }
  played.console = played.backend->consoleText();
  played.errors = played.backend->errorText();
  return played;
}

}  // namespace testworld
