// Fuzz harness: arbitrary bytes as the tile list and the solid list (split at the first '|'), loaded as
// the whole sprite catalogue over a fixed set of sprite files, some of them odd.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "world/sprite_catalogue.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, int word) {
  bytes[at] = static_cast<std::uint8_t>(word);
  bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

// A RawImageFile whose payload is a width x height block of colour, cut to payloadLength bytes.
std::vector<std::uint8_t> spriteFile(int width, int height, std::uint8_t colour, int payloadLength) {
  std::vector<std::uint8_t> file(7 + static_cast<std::size_t>(std::max(payloadLength, 4 + width * height)),
                                 colour);
  file[0] = 0xFD;
  putWord(file, 1, 0);
  putWord(file, 3, 0);
  putWord(file, 5, payloadLength);
  putWord(file, 7, width - 1);
  putWord(file, 9, height - 1);
  file.resize(7 + static_cast<std::size_t>(payloadLength));
  return file;
}

// Tile files 0..313 (most 32 x 32; every seventh short, every eleventh too large for a slot, 13 empty),
// -1, and the sixteen hero frames.
void writeSpriteFilesOnce() {
  static bool written = false;
  if (written) return;
  for (int n = -1; n < TileFileCount; ++n) {
    const auto colour = static_cast<std::uint8_t>(n);
    if (n == 13) {
      fuzz::writeDataFile(tileFileName(n), {});
    } else if (n % 11 == 10) {
      fuzz::writeDataFile(tileFileName(n), spriteFile(40, 40, colour, 1604));
    } else {
      fuzz::writeDataFile(tileFileName(n), spriteFile(32, 32, colour, n % 7 == 6 ? 100 : 1028));
    }
  }
  for (int k = 1; k <= HeroFrameCount; ++k)
    fuzz::writeDataFile(heroFrameFileName(k), spriteFile(32, 32, 200, 1028));
  written = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  writeSpriteFilesOnce();
  const std::uint8_t* const split = std::find(data, data + size, '|');
  fuzz::writeDataFile(TileListFileName, {data, split});
  fuzz::writeDataFile(SolidListFileName, {std::min(split + 1, data + size), data + size});
  fuzz::survive([] { loadSpriteCatalogue(); });
  return 0;
}
