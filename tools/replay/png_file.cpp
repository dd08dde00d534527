// The replay's pictures: the display's PNG bytes, written aside and renamed into place.
#include "tools/replay/png_file.h"

#include "kit/display_png.h"
#include "tools/common/atomic_write.h"

namespace quillmere {

std::vector<std::uint8_t> pngBytes(const kit::DisplayImage& image) {
  try {
    return kit::displayPng(image);
  } catch (const std::runtime_error& error) {
    throw OutputError(error.what());
  }
}

void writePng(const std::filesystem::path& path, const kit::DisplayImage& image, formats::Flush flush) {
  const std::vector<std::uint8_t> bytes = pngBytes(image);
  try {
    formats::writeFile(path, bytes, flush);
  } catch (const std::runtime_error& error) {
    throw OutputError(error.what());  // the writer's message names the file
  }
}

}  // namespace quillmere
