// Writing a composed display as a 640 x 480 RGB PNG, byte for byte the same for the same picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "tools/common/atomic_write.h"

namespace quillmere {

// An output file that could not be written; the message names it.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The PNG file's bytes.
std::vector<std::uint8_t> pngBytes(const kit::DisplayImage& image);
// Written aside and renamed into place; `flush` says whether it reaches the disk first.
void writePng(const std::filesystem::path& path, const kit::DisplayImage& image,
              formats::Flush flush = formats::Flush::ToDisk);

}  // namespace quillmere
