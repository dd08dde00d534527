// Zip archives read whole from memory, as a hostile file: every name, count and size is checked before
// anything is inflated, and a member may inflate only to the size the archive declares for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

struct ZipMember {
  std::string name;  // relative, with '/' between folders; folders themselves are not members
  std::vector<std::uint8_t> bytes;
};

struct ZipLimits {
  std::size_t members;        // files in the archive, folders not counted
  std::uint64_t memberBytes;  // one member, unpacked
  std::uint64_t totalBytes;   // all members, unpacked
};

struct Unzipped {
  std::vector<ZipMember> members;
  std::string problem;  // one plain sentence when the archive is refused; empty otherwise
};

// The members in archive order. Refused: no zip (or a cut one), zip64, encryption, a method other than
// stored or deflated, a name that climbs out, is absolute, is no UTF-8 or is given twice, a link, more
// members or more bytes than `limits`, and a member whose data fails its CRC.
Unzipped readZip(std::span<const std::uint8_t> archive, const ZipLimits& limits);

}  // namespace quillmere
