// The one global record of the running game: map, sprites, view position, mouse, menu, palette and font.
// Every array checks its index; an index outside the bounds is a RunError naming the array and index.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "kit/kit.h"
#include "world/data_files.h"

namespace quillmere {

// An array's name carried in its type, so that a bounds error can say which array it was.
template <std::size_t N>
struct ArrayName {
  char text[N];
  constexpr ArrayName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

[[noreturn]] void throwIndexError(const char* array, int index, int last);

inline void checkIndex(const char* array, int index, int count) {
  if (index < 0 || index >= count) throwIndexError(array, index, count - 1);
}

// A one-dimensional array of signed 16-bit words, indexed 0..Count-1.
template <int Count, ArrayName Name>
class WordArray {
public:
  std::int16_t& operator[](int index) {
    checkIndex(Name.text, index, Count);
    return items_[index];
  }
  std::int16_t operator[](int index) const {
    checkIndex(Name.text, index, Count);
    return items_[index];
  }
  static constexpr int size() { return Count; }

private:
  std::array<std::int16_t, Count> items_{};
};

// Sprite slots of 516 words (1032 bytes) each, contiguous, so a slot is one PixelBlock for the kit.
inline constexpr int SpriteSlotBytes = 1032;
inline constexpr int SpriteCopyBytes = 1030;  // what a sprite load copies into a slot

template <int Slots, ArrayName Name>
class SpriteBank {
public:
  std::span<std::uint8_t, SpriteSlotBytes> operator[](int slot) {
    checkIndex(Name.text, slot, Slots);
    return std::span<std::uint8_t, SpriteSlotBytes>(bytes_.data() + slot * SpriteSlotBytes, SpriteSlotBytes);
  }
  std::span<const std::uint8_t, SpriteSlotBytes> operator[](int slot) const {
    checkIndex(Name.text, slot, Slots);
    return std::span<const std::uint8_t, SpriteSlotBytes>(bytes_.data() + slot * SpriteSlotBytes,
                                                          SpriteSlotBytes);
  }
  static constexpr int size() { return Slots; }

private:
  std::array<std::uint8_t, Slots * SpriteSlotBytes> bytes_{};
};

// MapGrid: column 0..95, row 0..95, layer 0..3.
class MapGridArray {
public:
  std::int16_t& operator()(int column, int row, int layer) { return cells_[offset(column, row, layer)]; }
  std::int16_t operator()(int column, int row, int layer) const { return cells_[offset(column, row, layer)]; }

private:
  static int offset(int column, int row, int layer) {
    checkIndex("MapGrid column", column, MapSize);
    checkIndex("MapGrid row", row, MapSize);
    checkIndex("MapGrid layer", layer, MapLayers);
    return (layer * MapSize + row) * MapSize + column;
  }
  std::array<std::int16_t, MapSize * MapSize * MapLayers> cells_{};
};

// Button masks as readPointer reports them; the game always compares the whole mask.
inline constexpr std::int16_t LeftButtonAlone = 1;
inline constexpr std::int16_t RightButtonAlone = 2;

struct MouseState {
  std::int16_t mouseX = 0;
  std::int16_t mouseY = 0;
  std::int16_t mouseButtons = 0;  // 1 left, 2 right, 4 middle; always compared whole
};

struct MenuButtons {
  std::int16_t walkSelected = 0;
  std::int16_t talkSelected = 0;
  std::int16_t getSelected = 0;
  std::int16_t useSelected = 0;
};

inline constexpr int LoadBufferBytes = 65534;

struct WorldState {
  MouseState mouseState;
  std::int16_t CursorId = 0;
  MenuButtons menuButtons;
  std::int16_t stepSize = 0;
  std::int16_t viewColumn = 0;
  std::int16_t viewRow = 0;
  std::int16_t pixelOffsetX = 0;
  std::int16_t pixelOffsetY = 0;
  std::int16_t shownPage = 0;
  std::int16_t animCounter = 0;
  std::int16_t savedVideoMode = 0;

  std::array<std::uint8_t, kit::CursorBytes> CursorImage{};
  std::array<std::uint8_t, kit::PaletteBytes> PaletteString{};
  std::array<std::uint8_t, kit::FontBytes> FontImage{};

  // In the order start-up creates them.
  std::array<std::uint8_t, LoadBufferBytes> LoadBuffer{};
  SpriteBank<TileCount, "TileBank"> TileBank;
  SpriteBank<HeroFrameCount, "HeroFrames"> HeroFrames;
  MapGridArray MapGrid;
  WordArray<MapLayers, "LayerVisible"> LayerVisible;
  WordArray<TileFileCount, "SolidByFileNumber"> SolidByFileNumber;
  WordArray<TileCount, "SolidFlags"> SolidFlags;
  WordArray<TileCount, "TileFileNumbers"> TileFileNumbers;
};

// The one instance of its thread, owned by the Session (world/session.h): created zero-filled with it,
// made anew by start-up, gone with it. world() without one is a RunError. One a thread, so that a check
// of a changed world can load it beside the game being played.
extern thread_local std::unique_ptr<WorldState> theWorld;
[[noreturn]] void throwNoWorld();
inline WorldState& world() {
  if (!theWorld) throwNoWorld();
  return *theWorld;
}

// A value that must fit a signed 16-bit word, or the RunError "<what>: <value> is outside -32768..32767".
std::int16_t toWord(long value, const std::string& what);

}  // namespace quillmere
