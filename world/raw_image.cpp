// Sprite files: the raw image load into LoadBuffer and the fixed-size copy into a sprite slot.
#include "world/raw_image.h"

#include <algorithm>
#include <string>

namespace quillmere {

namespace {

int wordAt(kit::ByteView bytes, int offset) { return bytes[offset] | bytes[offset + 1] << 8; }

int signedWordAt(kit::ByteView bytes, int offset) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(wordAt(bytes, offset)));
}

[[noreturn]] void fail(std::string_view fileName, const std::string& cause) {
  throw RunError(std::string(fileName) + ": " + cause);
}

}  // namespace

void loadRawImage(std::string_view fileName) { loadRawImage(fileName, kit::readDataFile(fileName)); }

void loadRawImage(std::string_view fileName, kit::ByteView file) {
  if (file.size() < RawHeaderBytes) {
    fail(fileName, std::to_string(file.size()) + " bytes is shorter than the 7-byte header");
  }
  const int payloadLength = wordAt(file, PayloadLengthOffset);
  if (file.size() - RawHeaderBytes < static_cast<std::size_t>(payloadLength)) {
    fail(fileName, "the payload of " + std::to_string(payloadLength) + " bytes ends after " +
                       std::to_string(file.size() - RawHeaderBytes));
  }
  // 65535 would run one byte past the load buffer.
  if (payloadLength > LoadBufferBytes) {
    fail(fileName, "a payload of " + std::to_string(payloadLength) + " bytes does not fit the " +
                       std::to_string(LoadBufferBytes) + "-byte load buffer");
  }
  std::copy_n(file.begin() + RawHeaderBytes, payloadLength, world().LoadBuffer.begin());
}

void copyLoadBufferTo(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot) {
  const kit::ByteView buffer(world().LoadBuffer);
  // The header is whatever the first four bytes of LoadBuffer hold, even when the payload was shorter.
  const int width = signedWordAt(buffer, 0) + 1;
  const int height = signedWordAt(buffer, 2) + 1;
  if (width > 0 && height > 0 && width * height + 4 > SpriteCopyBytes) {
    fail(fileName, "a " + std::to_string(width) + " x " + std::to_string(height) + " block does not fit the " +
                       std::to_string(SpriteCopyBytes) + " bytes of a sprite slot");
  }
  kit::copyBytes(buffer, slot, SpriteCopyBytes);
}

void loadSprite(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot) {
  loadRawImage(fileName);
  copyLoadBufferTo(fileName, slot);
}

}  // namespace quillmere
