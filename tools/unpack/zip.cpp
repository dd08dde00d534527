// Reading a zip archive from its central directory: the end record found from the back, each entry
// checked, then each member's local header and data.
#include "tools/unpack/zip.h"

#include <algorithm>
#include <set>

#include "tools/unpack/inflate.h"

namespace quillmere {

namespace {

// Everything here throws Refused on the first thing wrong, and readZip alone turns that into the
// problem text. The directory is walked to its end first: each entry is bounds-checked, its name
// vetted and its declared size counted against the limits. Only then is member data touched, so an
// archive refused by its directory costs no unpacking. Offsets taken from the archive are used
// only through Reader, which checks them on each access.
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t EntrySignature = 0x02014b50;
constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::size_t EndSize = 22, EntrySize = 46, LocalSize = 30;
constexpr std::size_t CommentLimit = 0xFFFF;
constexpr unsigned UnixHost = 3;
constexpr std::uint32_t FileTypeMask = 0170000, LinkType = 0120000;

struct Refused {
  std::string why;
};

// Little-endian view of the archive. It does not own the bytes, so they must outlive it and the
// spans it hands out.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint32_t u16(std::size_t at) const {
    need(at, 2);
    // The bytes 50 4B give 0x4B50; u32 puts the next pair above that.
    return bytes_[at] | std::uint32_t(bytes_[at + 1]) << 8;
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::span<const std::uint8_t> span(std::size_t at, std::size_t size) const {
    need(at, size);
    return bytes_.subspan(at, size);
  }
  std::size_t size() const { return bytes_.size(); }

private:
  void need(std::size_t at, std::size_t size) const {
    // Written as a subtraction because at + size could wrap around for a huge size and pass; the
    // first test keeps the subtraction from going below zero.
    if (at > bytes_.size() || size > bytes_.size() - at) throw Refused{"the archive is cut short"};
  }
  std::span<const std::uint8_t> bytes_;
};

std::size_t findEnd(const Reader& zip) {
  if (zip.size() < EndSize) throw Refused{"it is not a zip archive (or it is cut short)"};
  const std::size_t lowest = zip.size() > EndSize + CommentLimit ? zip.size() - EndSize - CommentLimit : 0;
  // The decrement sits in the test, so the loop visits size - 22 down to and including lowest
  // without wrapping below 0: a 22-byte archive is tried at 0 only.
  for (std::size_t at = zip.size() - EndSize + 1; at-- > lowest;) {
    // The comment length at offset 20 must reach exactly to the last byte, which rules out most
    // chance signatures inside a comment.
    if (zip.u32(at) == EndSignature && at + EndSize + zip.u16(at + 20) == zip.size()) return at;
  }
  throw Refused{"it is not a zip archive (or it is cut short)"};
}

bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || length > text.size() - i) return false;
    // Keeps the payload bits of the lead byte: for E2 82 AC the mask is 0x0F, leaving 2, and the
    // two following bytes bring the code to 0x20AC.
    std::uint32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    static constexpr std::uint32_t Lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 80 for code 0, along with surrogates and codes past
    // 0x10FFFF.
    if (code < Lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A member's name must stay inside the folder it is unpacked to.
void checkName(const std::string& name) {
  const std::string shown = "\"" + name.substr(0, 60) + (name.size() > 60 ? "...\"" : "\"");
  if (!isUtf8(name)) throw Refused{"a member's name is not UTF-8"};
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\\'; })) {
    throw Refused{"the member " + shown + " has a control character or a backslash in its name"};
  }
  if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':')) {
    throw Refused{"the member " + shown + " has an absolute name"};
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part(name.data() + start, end - start);
    if (part == "..") throw Refused{"the member " + shown + " climbs out of the archive's folder"};
    // An empty last part is allowed, because "maps/" splits into "maps" and "", and that trailing
    // slash marks a folder in read.
    if ((part.empty() || part == ".") && end != name.size())
      throw Refused{"the member " + shown + " has an empty folder in its name"};
    start = end + 1;
  }
}

struct Entry {
  std::string name;
  std::uint32_t method, crc, packedSize, size, localAt;
};

Entry readEntry(const Reader& zip, std::size_t at) {
  if (zip.u32(at) != EntrySignature) throw Refused{"its directory is damaged"};
  const std::uint32_t flags = zip.u16(at + 8);
  Entry entry{{}, zip.u16(at + 10), zip.u32(at + 16), zip.u32(at + 20), zip.u32(at + 24), zip.u32(at + 42)};
  // The name follows the 46 fixed bytes, and is checked before any later message quotes it.
  const auto name = zip.span(at + EntrySize, zip.u16(at + 28));
  entry.name.assign(name.begin(), name.end());
  checkName(entry.name);
  if (flags & 1) throw Refused{"the member \"" + entry.name + "\" is encrypted"};
  // In zip64 archives this value means that the real number is stored in an extra field, which is
  // not read here.
  if (entry.packedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.localAt == 0xFFFFFFFF) {
    throw Refused{"it is a zip64 archive, far larger than any world"};
  }
  // The upper half of the external attributes holds a Unix file mode only when the entry was made
  // on a Unix host.
  const bool unixHost = (zip.u16(at + 4) >> 8) == UnixHost;
  if (unixHost && ((zip.u32(at + 38) >> 16) & FileTypeMask) == LinkType) {
    throw Refused{"the member \"" + entry.name + "\" is a link"};
  }
  if (entry.method != 0 && entry.method != 8)
    throw Refused{"the member \"" + entry.name + "\" is packed in a way it cannot read"};
  return entry;
}

std::vector<std::uint8_t> unpack(const Reader& zip, const Entry& entry) {
  if (zip.u32(entry.localAt) != LocalSignature) throw Refused{"the member \"" + entry.name + "\" is damaged"};
  // The local header's own name and extra lengths are used, since its extra field may differ in
  // length from the directory's.
  const std::size_t dataAt =
      std::size_t(entry.localAt) + LocalSize + zip.u16(entry.localAt + 26) + zip.u16(entry.localAt + 28);
  const auto packed = zip.span(dataAt, entry.packedSize);
  std::vector<std::uint8_t> bytes;
  if (entry.method == 0) {
    if (entry.packedSize != entry.size) throw Refused{"the member \"" + entry.name + "\" is damaged"};
    bytes.assign(packed.begin(), packed.end());
  } else {
    Inflated inflated = inflateRaw(packed, entry.size);
    // A short result is refused too, so the member has exactly the size that was counted against
    // the limits.
    if (!inflated.problem.empty() || inflated.bytes.size() != entry.size) {
      throw Refused{"the member \"" + entry.name + "\" is damaged: " +
                    (inflated.problem.empty() ? "shorter than the archive says" : inflated.problem)};
    }
    bytes = std::move(inflated.bytes);
  }
  if (crc32(bytes) != entry.crc) throw Refused{"the member \"" + entry.name + "\" fails its CRC"};
  return bytes;
}

std::vector<ZipMember> read(const Reader& zip, const ZipLimits& limits) {
  const std::size_t end = findEnd(zip);
  if (zip.u16(end + 4) != 0 || zip.u16(end + 6) != 0) throw Refused{"it is split over several disks"};
  const std::size_t count = zip.u16(end + 10);
  if (count == 0xFFFF || zip.u32(end + 16) == 0xFFFFFFFF)
    throw Refused{"it is a zip64 archive, far larger than any world"};
  std::vector<Entry> entries;
  std::set<std::string> names;
  std::uint64_t total = 0;
  std::size_t at = zip.u32(end + 16);
  for (std::size_t i = 0; i < count; ++i) {
    Entry entry = readEntry(zip, at);
    // Steps over the fixed part, name, extra field and comment to the next entry.
    at += EntrySize + zip.u16(at + 28) + zip.u16(at + 30) + zip.u16(at + 32);
    // Folders skip the limits and the duplicate test, but readEntry has already vetted them. It
    // also refuses empty names, which back() relies on.
    if (entry.name.back() == '/') continue;  // a folder
    if (!names.insert(entry.name).second) throw Refused{"the member \"" + entry.name + "\" is in it twice"};
    if (entries.size() == limits.members) {
      throw Refused{"it holds more than " + std::to_string(limits.members) + " files, more than a world has"};
    }
    if (entry.size > limits.memberBytes) {
      throw Refused{"the member \"" + entry.name + "\" unpacks to more than " +
                    std::to_string(limits.memberBytes >> 20) + " MiB"};
    }
    // The sum is 64-bit, so 32-bit sizes cannot wrap it past the limit.
    total += entry.size;
    if (total > limits.totalBytes) {
      throw Refused{"it unpacks to more than " + std::to_string(limits.totalBytes >> 20) + " MiB in all"};
    }
    entries.push_back(std::move(entry));
  }
  std::vector<ZipMember> members;
  for (const Entry& entry : entries) members.push_back({entry.name, unpack(zip, entry)});
  return members;
}

}  // namespace

Unzipped readZip(std::span<const std::uint8_t> archive, const ZipLimits& limits) {
  try {
    // A refusal at any member returns no members at all, even those already unpacked.
    return {read(Reader(archive), limits), ""};
  } catch (const Refused& refused) {
    return {{}, refused.why};
  }
}

}  // namespace quillmere
