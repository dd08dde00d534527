// The status page picture (stat2.pcx): drawn from its layout file (assets/status/page.txt) in the
// palette's colours, with the button lettering in the status page's own font.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/common/palette.h"
#include "tools/make-data/font.h"

namespace quillmere {

// 640 x 480 palette indexes, row by row. A malformed layout line throws std::runtime_error naming it.
std::vector<std::uint8_t> drawStatusPage(const std::filesystem::path& layout, const Palette& palette,
                                         const Font& font);

}  // namespace quillmere
