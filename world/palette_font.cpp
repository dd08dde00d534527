// The palette and font files: their first bytes into PaletteString and FontImage, zeros after a short file.
#include "world/palette_font.h"

#include <algorithm>
#include <span>
#include <string>

#include "kit/kit.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

constexpr int DacMax = 63;

void warn(const char* fileName, const std::string& what, ProblemSink& sink) {
  sink.report(fileProblem(fileName, what, Severity::Warning));
}

// The file's first destination.size() bytes; what the file lacks is zero. A missing file is created
// empty, so it reads as all zeros now and on the next run. True when the file was there; `missing`
// tells a collecting sink what a missing file means to the game.
bool readLeadingBytes(const char* fileName, std::span<std::uint8_t> destination, const char* missing,
                      ProblemSink& sink) {
  const kit::FileRead file = kit::openOrCreateDataFile(fileName);
  if (!file.bytes) {
    sink.report(fileProblem(fileName, "cannot be opened: " + file.problem));
    return false;
  }
  const auto& bytes = *file.bytes;
  const auto rest =
      std::copy_n(bytes.begin(), std::min(bytes.size(), destination.size()), destination.begin());
  std::fill(rest, destination.end(), std::uint8_t{0});
  if (!sink.collects()) return !file.missing;
  if (file.missing) {
    warn(fileName, std::string("missing: the game creates it empty, so ") + missing, sink);
  } else if (bytes.size() < destination.size()) {
    warn(fileName,
         std::to_string(bytes.size()) + " bytes, not " + std::to_string(destination.size()) +
             ": the game reads zeros for the rest",
         sink);
  }
  return !file.missing;
}

}  // namespace

bool loadPalette(ProblemSink& sink) {
  auto& palette = world().PaletteString;
  const bool found = readLeadingBytes(PaletteFileName, palette, "every colour is black", sink);
  if (sink.collects()) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (palette[i] <= DacMax) continue;
      warn(PaletteFileName,
           "byte " + std::to_string(i) + " (colour " + std::to_string(i / 3) + ") is " +
               std::to_string(palette[i]) + ", above 63: the DAC takes its low 6 bits",
           sink);
    }
  }
  kit::setPalette(palette, 0, 255);
  return found;
}

void loadPalette() {
  FirstErrorEnds sink;
  loadPalette(sink);
}

bool loadFont(ProblemSink& sink) {
  auto& font = world().FontImage;
  const bool found =
      readLeadingBytes(FontFileName, font, "the stat screen texts use the built-in font", sink);
  if (found && sink.collects()) {
    // The stat screen makes it current; one the kit refuses leaves the built-in font in use.
    if (kit::setFont(font) == 0) {
      warn(FontFileName,
           "glyphs of " + std::to_string(font[0]) + " x " + std::to_string(font[1]) +
               " pixels cannot be drawn (1..8 x 1..16): the stat screen uses the built-in font",
           sink);
    }
    kit::restoreDefaultFont();
  }
  return found;
}

void loadFont() {
  FirstErrorEnds sink;
  loadFont(sink);
}

}  // namespace quillmere
