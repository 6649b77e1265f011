// LZH: headers of levels 0 and 1 from the start of the file, each followed
// by its packed data (a level 1 header's extended headers count as data).
#include <array>

#include "inspect/archive_reader.h"

namespace {

constexpr size_t HEADER = 22;
// The size byte and the checksum byte stand before the counted header.
constexpr uint64_t HEADER_LEAD = 2;
constexpr size_t LEVEL_AT = 20;
constexpr uint8_t LAST_LEVEL_READ = 1;

}  // namespace

void ArchiveReadLzh(ArchiveSource& source, ArchiveListing& listing) {
  std::array<uint8_t, HEADER> h{};
  uint64_t at = 0;
  for (;;) {
    size_t got = ArchiveReadAt(source, at, h.data(), h.size());
    if (got < h.size()) {
      // The end mark (one zero byte) or the end of the file.
      listing.end = source.rc != NO_ERROR ? ArchiveEnd::ReadError : ArchiveEnd::Clean;
      return;
    }
    if (h[2] != '-' || h[3] != 'l') {
      listing.end = ArchiveEnd::Clean;
      return;
    }
    // A level 2 header keeps its size in two bytes and its name in an
    // extended header: its fields are not where this walk reads them.  An
    // archive that holds one goes to the archive library as a whole.
    if (h[LEVEL_AT] > LAST_LEVEL_READ) {
      if (source.memory == nullptr) {
        ArchiveReadLibrary(source, listing);
        if (listing.end != ArchiveEnd::NotArchive) return;
      }
      listing.end = ArchiveEnd::Damaged;
      return;
    }
    ArchiveMember m;
    m.packed = ArchiveGet32(&h[7]);
    m.unpacked = ArchiveGet32(&h[11]);
    m.ftime = ArchiveGet16(&h[15]);
    m.fdate = ArchiveGet16(&h[17]);
    size_t nameLen = h[21];
    m.name.resize(nameLen);
    size_t nameGot = ArchiveReadAt(source, at + HEADER, reinterpret_cast<uint8_t*>(m.name.data()), nameLen);
    if (nameGot < nameLen) {
      listing.end = ArchiveShortRead(source);
      return;
    }
    uint64_t next = at + HEADER_LEAD + h[0] + m.packed;  // 32-bit fields: no wrap in 64 bits
    ArchiveAddMember(listing, std::move(m));
    at = next;
  }
}
