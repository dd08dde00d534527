// The replay's pictures: the display's PNG bytes, written aside and renamed into place.
#include "tools/replay/png_file.h"

#include "kit/display_png.h"
#include "tools/common/atomic_write.h"

namespace quillmere {

void writePng(const std::filesystem::path& path, const kit::DisplayImage& image, formats::Flush flush) {
  try {
    formats::writeFile(path, kit::displayPng(image), flush);
  } catch (const std::runtime_error& error) {
    throw OutputError(error.what());  // the writer's message names the file
  }
}

}  // namespace quillmere
