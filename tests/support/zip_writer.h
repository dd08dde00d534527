// A small zip writer for tests: stored or deflated members with the fields a hostile archive lies in.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

using ByteVector = std::vector<std::uint8_t>;

// The fields go into the archive as given, so a test can name a member "../x" or declare a false
// size. The default of declaredSize stands for the real size, so that one value cannot itself be
// declared. Changing flags does not change how the bytes are packed.
struct ZipEntry {
  std::string name;
  ByteVector bytes;
  bool deflate = true;
  std::uint32_t unixMode = 0100644;
  std::uint32_t declaredSize = 0xFFFFFFFE;  // the real size unless set
  std::uint16_t flags = 0;
};

// Low byte first, as zip wants; bits above the lower 16 are dropped.
inline void put16(ByteVector& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
// The low half goes first, so 0x04034b50 is written as the bytes 50 4b 03 04.
inline void put32(ByteVector& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline ByteVector rawDeflate(const ByteVector& data) {
  z_stream z{};
  // Negative window bits give a raw deflate stream without the zlib header and checksum, which is
  // the form a zip member holds.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the worst case, so one call with Z_FINISH can complete the stream;
  // the buffer is then cut to the bytes written.
  ByteVector out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline ByteVector makeZip(const std::vector<ZipEntry>& entries) {
  ByteVector zip, directory;
  for (const ZipEntry& e : entries) {
    const ByteVector packed = e.deflate ? rawDeflate(e.bytes) : e.bytes;
    const std::uint32_t crc = std::uint32_t(::crc32(0, e.bytes.data(), uInt(e.bytes.size())));
    const std::uint32_t size = e.declaredSize == 0xFFFFFFFE ? std::uint32_t(e.bytes.size()) : e.declaredSize;
    // Taken before the local header is appended, because the central record must point at that
    // header's start.
    const std::uint32_t localAt = std::uint32_t(zip.size());
    // One pass writes the local header into zip, the other the central record into directory. The
    // shared fields come in the same order in both, so a false size or flag appears in both
    // places.
    for (ByteVector* out : {&zip, &directory}) {
      const bool central = out == &directory;
      put32(*out, central ? 0x02014b50 : 0x04034b50);
      // The high byte 3 says the member was made on Unix, which tells a reader to look for a Unix
      // mode in the external attributes.
      if (central) put16(*out, 3 << 8 | 20);
      put16(*out, 20);
      put16(*out, e.flags);
      put16(*out, e.deflate ? 8 : 0);
      put32(*out, 0);
      put32(*out, crc);
      put32(*out, std::uint32_t(packed.size()));
      put32(*out, size);
      put16(*out, std::uint32_t(e.name.size()));
      put16(*out, 0);
      if (central) {
        put16(*out, 0);
        put16(*out, 0);
        put16(*out, 0);
        put32(*out, e.unixMode << 16);
        put32(*out, localAt);
      }
      out->insert(out->end(), e.name.begin(), e.name.end());
      if (!central) zip.insert(zip.end(), packed.begin(), packed.end());
    }
  }
  // The end record needs the offset where the directory starts, so it is taken before the
  // directory is appended.
  const std::uint32_t directoryAt = std::uint32_t(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  put32(zip, 0x06054b50);
  put32(zip, 0);
  put16(zip, std::uint32_t(entries.size()));
  put16(zip, std::uint32_t(entries.size()));
  put32(zip, std::uint32_t(directory.size()));
  put32(zip, directoryAt);
  put16(zip, 0);
  return zip;
}

}  // namespace ziptest
