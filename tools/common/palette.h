// The demo's 256-colour palette, read from its readable table (assets/palette.txt) of named colour ramps.
// Art names its colours through this, never by number:
//   palette.colour("grass.3")      shade 3 of the grass ramp (shades count from 0, darkest first)
//   palette.colour("grass", 3)     the same
//   palette.colour("white")        a colour of one shade: entries 0..15 are the text-mode set
//                                  black blue green cyan red magenta brown lightgrey darkgrey lightblue
//                                  lightgreen lightcyan lightred lightmagenta yellow white
// Ramps (see assets/palette.txt for their shades): grass foliage water sand earth gold wood stone roof
// skin robe parchment. Entry 0 (black) is the see-through colour of sprites; entry 255 is the cursors'
// see-through value and no name leads to it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace quillmere {

class Palette {
public:
  static constexpr int Colours = 256;
  static constexpr int Transparent = 0;                             // sprites' clear colour
  static constexpr int CursorTransparent = kit::CursorTransparent;  // cursors' clear colour

  // Reads the table; a malformed line, an unknown or repeated ramp, or a value outside 0..63 throws
  // std::runtime_error naming the file and line.
  static Palette load(const std::filesystem::path& file);

  // The palette entry of a named colour; an unknown name or a shade outside the ramp throws
  // std::out_of_range naming it.
  int colour(std::string_view name) const;
  int colour(std::string_view ramp, int shade) const;
  int shades(std::string_view ramp) const;

  // The 768 bytes of 6-bit red, green, blue the palette file holds.
  const std::array<std::uint8_t, kit::PaletteBytes>& dac() const { return dac_; }

private:
  struct Ramp {
    std::string name;
    int first;
    int shades;
  };
  const Ramp& ramp(std::string_view name) const;

  std::array<std::uint8_t, kit::PaletteBytes> dac_{};
  std::vector<Ramp> ramps_;
};

}  // namespace quillmere
