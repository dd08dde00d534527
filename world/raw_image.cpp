// Sprite files: the raw image load into LoadBuffer and the fixed-size copy into a sprite slot.
#include "world/raw_image.h"

#include <algorithm>
#include <string>

namespace quillmere {

namespace {

// Brings a sprite file into a slot in two stages that share the world's LoadBuffer: loadRawImage
// checks the file's lengths and places its payload there, then copyLoadBufferTo checks the block's
// size and copies a fixed number of bytes to the slot. The buffer is not cleared between loads, so
// a short payload is followed by bytes of earlier files and the copy takes them along. The order
// of loads can therefore change what a slot holds.
int wordAt(kit::ByteView bytes, int offset) { return bytes[offset] | bytes[offset + 1] << 8; }

int signedWordAt(kit::ByteView bytes, int offset) {
  // The 16-bit cast keeps the sign: bytes 255, 255 give -1, so a stored width - 1 of -1 means
  // width 0, not 65536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(wordAt(bytes, offset)));
}

bool fail(std::string_view fileName, const std::string& cause, ProblemSink& sink) {
  sink.report(fileProblem(std::string(fileName), cause));
  return false;
}

void warn(std::string_view fileName, const std::string& what, ProblemSink& sink) {
  sink.report(fileProblem(std::string(fileName), what, Severity::Warning));
}

// What loads without error but does not show what the file seems to hold.
void warnAboutBlock(std::string_view fileName, kit::ByteView file, ProblemSink& sink) {
  // The caller has already passed this file through loadRawImage, so the header and the whole
  // payload are known to lie inside it.
  const int payloadLength = wordAt(file, PayloadLengthOffset);
  if (payloadLength < BlockHeaderBytes) {
    return warn(
        fileName,
        "a payload of " + std::to_string(payloadLength) +
            " bytes holds no block header: the slot's header and pixels are left over from earlier files",
        sink);
  }
  const int width = signedWordAt(file, RawHeaderBytes) + 1;
  const int height = signedWordAt(file, RawHeaderBytes + 2) + 1;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) return warn(fileName, "a " + size + " block draws nothing", sink);
  // A 32 x 32 block needs 4 + 1024 = 1028 bytes.
  const int needed = BlockHeaderBytes + width * height;
  if (payloadLength < needed) {
    warn(fileName,
         "a payload of " + std::to_string(payloadLength) + " bytes is shorter than its " + size + " block (" +
             std::to_string(needed) + " bytes): the rest of the slot is left over from earlier files",
         sink);
  }
  if (width != TileSide || height != TileSide) warn(fileName, "a " + size + " block, not 32 x 32", sink);
}

}  // namespace

bool loadRawImage(std::string_view fileName, kit::ByteView file, ProblemSink& sink) {
  // Must come first: the length word is read from bytes 5 and 6, and the unsigned subtraction
  // below would wrap on a shorter file.
  if (file.size() < RawHeaderBytes) {
    return fail(fileName, std::to_string(file.size()) + " bytes is shorter than the 7-byte header", sink);
  }
  const int payloadLength = wordAt(file, PayloadLengthOffset);
  if (file.size() - RawHeaderBytes < static_cast<std::size_t>(payloadLength)) {
    return fail(fileName,
                "the payload of " + std::to_string(payloadLength) + " bytes ends after " +
                    std::to_string(file.size() - RawHeaderBytes),
                sink);
  }
  // 65535 would run one byte past the load buffer.
  if (payloadLength > LoadBufferBytes) {
    return fail(fileName,
                "a payload of " + std::to_string(payloadLength) + " bytes does not fit the " +
                    std::to_string(LoadBufferBytes) + "-byte load buffer",
                sink);
  }
  std::copy_n(file.begin() + RawHeaderBytes, payloadLength, world().LoadBuffer.begin());
  return true;
}

void loadRawImage(std::string_view fileName) {
  FirstErrorEnds sink;
  loadRawImage(fileName, kit::readDataFile(fileName), sink);
}

bool copyLoadBufferTo(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot,
                      ProblemSink& sink) {
  const kit::ByteView buffer(world().LoadBuffer);
  // The header is whatever the first four bytes of LoadBuffer hold, even when the payload was shorter.
  const int width = signedWordAt(buffer, 0) + 1;
  const int height = signedWordAt(buffer, 2) + 1;
  // With 1030 bytes to copy, 32 x 32 needs 1028 and fits, while 33 x 32 needs 1060 and is refused.
  // Each side is at most 32768, so the product fits a 32-bit int.
  if (width > 0 && height > 0 && width * height + 4 > SpriteCopyBytes) {
    return fail(fileName,
                "a " + std::to_string(width) + " x " + std::to_string(height) + " block does not fit the " +
                    std::to_string(SpriteCopyBytes) + " bytes of a sprite slot",
                sink);
  }
  kit::copyBytes(buffer, slot, SpriteCopyBytes);
  return true;
}

bool loadSprite(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot, ProblemSink& sink) {
  const kit::FileRead file = kit::openDataFile(fileName);
  if (!file.bytes) return fail(fileName, "cannot be opened: " + file.problem, sink);
  // The copy runs only after a successful load; otherwise the slot would receive the previous
  // file's block under this file's name.
  if (!loadRawImage(fileName, *file.bytes, sink) || !copyLoadBufferTo(fileName, slot, sink)) return false;
  if (sink.collects()) warnAboutBlock(fileName, *file.bytes, sink);
  return true;
}

void loadSprite(std::string_view fileName, std::span<std::uint8_t, SpriteSlotBytes> slot) {
  FirstErrorEnds sink;
  loadSprite(fileName, slot, sink);
}

}  // namespace quillmere
