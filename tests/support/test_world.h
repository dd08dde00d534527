// A small hand-made world for tests: a handful of tiles whose shapes show collision and stacking, a map of
// open ground, a hero with a clear margin, plain cursors and a status picture, written as a data directory.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "shell/shell.h"
#include "tests/support/temp_dir.h"

using namespace quillmere;

namespace testworld {

// Tile numbers of the test world; each tile number is also its file number.
enum Tile : std::int16_t {
  Ground = 0,     // opaque colour GroundColour, not solid
  Wall = 1,       // a solid, opaque 32 x 32 square
  Rock = 2,       // a solid disc of radius 12 about the tile's centre, clear around it
  Bush = 3,       // an opaque square that is not solid
  Roof = 4,       // an opaque square for layer 3
  Canopy = 5,     // the left half filled, the right half clear, for layer 2
  Floor = 6,      // opaque colour FloorColour
  TileKinds = 7,  // the list maps every other tile number to the ground's file
};

inline constexpr int GroundColour = 2;
inline constexpr int WallColour = 4;
inline constexpr int RockColour = 6;
inline constexpr int BushColour = 5;
inline constexpr int RoofColour = 12;
inline constexpr int CanopyColour = 13;
inline constexpr int FloorColour = 3;
// Hero frame k (slot k - 1) is a square of colour HeroColourBase + k - 1 over x, y 8..23 of its frame.
inline constexpr int HeroColourBase = 32;
inline constexpr int HeroMargin = 8;
// Cursor n is a 16 x 24 image of colour CursorColourBase + n with its hot spot at (0, 0).
inline constexpr int CursorColourBase = 100;
inline constexpr int PictureColour = 9;  // stat2.pcx is one colour

// The palette gives colour c the 6-bit value (c % 64) in red, ((c / 64) * 16) in green, 63 - (c % 64) in
// blue: every colour is distinct.
std::array<std::uint8_t, 768> palette();

struct TestWorld {
  TestWorld();  // ground everywhere, nothing on layers 1..3

  std::vector<std::int16_t> map;  // 4 x 96 x 96, index (layer * 96 + row) * 96 + column
  void set(int column, int row, int layer, std::int16_t tile);
  void fill(int column1, int row1, int column2, int row2, int layer, std::int16_t tile);

  // A new temporary directory holding every data file the game reads, removed when the value goes.
  TempDir write() const;
};

// The test world with build's changes to it (when there are any), written as by TestWorld::write.
TempDir writeWorld(const std::function<void(TestWorld&)>& build);

// The map cell the hero stands on in the first view.
inline constexpr int HeroStartColumn = 33;
inline constexpr int HeroStartRow = 31;

// A file inside a data directory, read whole or written whole (for the fault tests).
std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, std::string_view text);
// Changes the last digit of a text file to another digit: the same length, other bytes.
void editLastDigit(const std::filesystem::path& file);

// One whole run of the game on the headless backend. The kit stays attached to the backend kept here, so
// its state (pages, DAC, pointer, counts) can be read afterwards.
struct Played {
  std::unique_ptr<kit::HeadlessBackend> backend;
  std::unique_ptr<Session> session;  // after the backend, so it goes first
  RunResult result{};
  bool scriptEnded = false;
  std::string console;
  std::string errors;
};
Played play(const std::filesystem::path& dataDir, std::string_view script,
            kit::HeadlessBackend::Options options = {});
// The same on a backend of the test's own (one that stalls, say).
Played play(const std::filesystem::path& dataDir, std::unique_ptr<kit::HeadlessBackend> backend);

// The script lines that get a run past the introduction: one key, then time for the first frame.
inline constexpr std::string_view PastIntroduction = "key\nwait 100\n";

}  // namespace testworld
