// Mouse cursor files: 386 byte values (hot spot x, y, then 24 rows of 16 pixels) for the pointer.
#include "world/cursor_file.h"

#include <string>

#include "kit/kit.h"
#include "world/text_number_reader.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// Loads a numbered cursor file into the world's CursorImage and hands that image to the kit.
// Values are stored one by one as they are read, so a load that stops part way leaves new bytes
// followed by old ones, and the kit is not given the mixture. Both loadCursor forms take the same
// path; the sink decides whether an error ends it.
constexpr int ByteMax = 255;

std::string cursorDetail(std::size_t index) {
  if (index == 0) return "hot spot x";
  if (index == 1) return "hot spot y";
  // Index 18 is pixel 16, named "pixel 0, 1": column first, then row.
  const std::size_t pixel = index - 2;
  return "pixel " + std::to_string(pixel % kit::CursorWidth) + ", " +
         std::to_string(pixel / kit::CursorWidth);
}

// The values into CursorImage; false when one could not be read or is not a byte.
bool readImage(TextNumberReader& reader, ProblemSink& sink) {
  auto& image = world().CursorImage;
  bool bytes = true;
  const bool read =
      readValues(reader, 0, CursorBytes, sink, cursorDetail, [&](std::size_t i, std::int16_t value) {
        if (value < 0 || value > ByteMax) {
          sink.report(reader.problemHere(cursorDetail(i), std::to_string(value) + " is outside 0..255"));
          bytes = false;
        }
        // Reached with a bad value only when the sink's report returns; 256 is then stored as 0,
        // and reading goes on to find further bad values.
        image[i] = static_cast<std::uint8_t>(value);
        return true;
      });
  if (read) noteUnreadText(reader, sink);
  return read && bytes;
}

}  // namespace

bool loadCursor(int cursorId, ProblemSink& sink) {
  kit::hidePointer();
  const std::string file = cursorFileName(cursorId);
  auto reader = openValues(file, sink);
  if (!reader || !readImage(*reader, sink)) return false;
  const auto& image = world().CursorImage;
  if (kit::setCursorImage(image) == 0) {
    sink.report(
        fileProblem(file,
                    "the hot spot (" + std::to_string(image[0]) + ", " + std::to_string(image[1]) +
                        ") lies outside 0..15, 0..23: the kit refuses the image and the pointer keeps its "
                        "previous picture",
                    Severity::Warning));
  }
  kit::showPointer();
  return true;
}

void loadCursor(int cursorId) {
  FirstErrorEnds sink;
  loadCursor(cursorId, sink);
}

}  // namespace quillmere
