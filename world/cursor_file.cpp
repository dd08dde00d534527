// Mouse cursor files: 386 byte values (hot spot x, y, then 24 rows of 16 pixels) for the pointer.
#include "world/cursor_file.h"

#include "kit/kit.h"
#include "world/text_number_reader.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

constexpr int ByteMax = 255;

std::uint8_t readByte(TextNumberReader& reader) {
  const int value = reader.next();
  if (value < 0 || value > ByteMax) {
    throw RunError(reader.fileName() + ": value " + std::to_string(reader.position()) + ": " +
                   std::to_string(value) + " is outside 0..255");
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::string cursorFileName(int cursorId) { return "mouse" + std::to_string(cursorId) + ".mos"; }

void loadCursor(int cursorId) {
  kit::hidePointer();
  TextNumberReader reader(cursorFileName(cursorId));
  auto& image = world().CursorImage;
  for (std::uint8_t& byte : image) byte = readByte(reader);
  kit::setCursorImage(image);
  kit::showPointer();
}

}  // namespace quillmere
