// Reading the palette table and naming its colours.
#include "tools/common/palette.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "tools/common/source_lines.h"

namespace quillmere {

// Builds the palette from its text table and turns colour names into entry numbers. load checks
// each line and stores its colour in dac_, while neighbouring entries of one name grow into a
// Ramp; entries the table leaves out stay black. The lookups go through ramp(), and a dotted name
// is split and passed to the two-argument colour().
Palette Palette::load(const std::filesystem::path& file) {
  SourceLines lines(file);
  Palette palette;
  int next = 0;  // the lowest entry the next line may give
  std::string line;
  while (lines.next(line)) {
    const std::string content = line.substr(0, line.find('#'));
    if (content.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank or comment only
    std::istringstream fields(content);
    int entry = 0;
    std::string name;
    int rgb[3] = {};
    std::string rest;
    if (!(fields >> entry >> name >> rgb[0] >> rgb[1] >> rgb[2]) || (fields >> rest)) {
      lines.fail("expected: entry name red green blue");
    }
    // Entries must rise but may leave gaps: after entry 20 the next line may give 21 or 30, not 20
    // again.
    if (entry < next || entry >= CursorTransparent) {
      lines.fail("entry " + std::to_string(entry) + " out of order or out of 0..254");
    }
    for (const int value : rgb) {
      if (value < 0 || value > 63) lines.fail("value " + std::to_string(value) + " not 0..63");
    }
    Ramp* last = palette.ramps_.empty() ? nullptr : &palette.ramps_.back();
    // A line extends the last ramp only when it follows on directly: a ramp with first 16 and 3
    // shades takes entry 19 as its shade 3.
    if (last && last->name == name && last->first + last->shades == entry) {
      ++last->shades;
    } else {
      for (const Ramp& known : palette.ramps_) {
        if (known.name == name) lines.fail("ramp " + name + " is not in consecutive entries");
      }
      palette.ramps_.push_back(Ramp{name, entry, 1});
    }
    for (int c = 0; c < 3; ++c) palette.dac_[std::size_t(3 * entry + c)] = std::uint8_t(rgb[c]);
    next = entry + 1;
  }
  return palette;
}

const Palette::Ramp& Palette::ramp(std::string_view name) const {
  for (const Ramp& known : ramps_) {
    if (known.name == name) return known;
  }
  throw std::out_of_range("no colour named " + std::string(name));
}

int Palette::shades(std::string_view name) const { return ramp(name).shades; }

int Palette::colour(std::string_view name, int shade) const {
  const Ramp& known = ramp(name);
  if (shade < 0 || shade >= known.shades) {
    throw std::out_of_range("colour " + std::string(name) + " has no shade " + std::to_string(shade));
  }
  return known.first + shade;
}

// In "grass.3" the text after the dot must be a number to its last character, so "grass." and
// "grass.3x" are refused here, while "grass.-1" parses and fails the shade range check.
int Palette::colour(std::string_view name) const {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return colour(name, 0);
  int shade = -1;
  const auto digits = name.substr(dot + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), shade);
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    throw std::out_of_range("bad colour name " + std::string(name));
  }
  return colour(name.substr(0, dot), shade);
}

}  // namespace quillmere
