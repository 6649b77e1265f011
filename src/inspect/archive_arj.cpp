// ARJ: the main header, then one local header per member, each followed by
// its extended headers and its packed data; a header of size 0 ends it.
#include <algorithm>
#include <array>

#include "inspect/archive_reader.h"

namespace {

constexpr size_t MEMBER_HEADER = 24;
// The marker and the basic header size stand before the basic header; its
// CRC follows it.
constexpr uint64_t BASIC_LEAD = 4;
constexpr uint64_t CRC_SIZE = 4;
// The largest basic header the format allows.
constexpr uint16_t BASIC_MAX = 2600;

bool Marker(const uint8_t* p) { return p[0] == 0x60 && p[1] == 0xEA; }

// Steps over the extended headers from `at` (where the first size stands):
// each is a 16-bit size, that many bytes and a CRC; a size of 0 ends them.
// false at the end of the file.
bool SkipExtendedHeaders(ArchiveSource& source, uint64_t& at) {
  for (;;) {
    uint8_t size[2];
    if (ArchiveReadAt(source, at, size, 2) < 2) return false;
    at += 2;
    uint16_t n = ArchiveGet16(size);
    if (n == 0) return true;
    at += n + CRC_SIZE;
  }
}

}  // namespace

void ArchiveReadArj(ArchiveSource& source, ArchiveListing& listing) {
  std::array<uint8_t, MEMBER_HEADER> h{};
  if (ArchiveReadAt(source, 0, h.data(), BASIC_LEAD) < BASIC_LEAD || !Marker(h.data())) {
    listing.end = ArchiveShortRead(source);
    return;
  }
  uint64_t at = BASIC_LEAD + ArchiveGet16(&h[2]) + CRC_SIZE;
  if (!SkipExtendedHeaders(source, at)) {
    listing.end = ArchiveShortRead(source);
    return;
  }
  for (;;) {
    size_t got = ArchiveReadAt(source, at, h.data(), h.size());
    if (got < BASIC_LEAD) {
      // Every archive ends with a header of size 0: this one was cut.
      listing.end = ArchiveShortRead(source);
      return;
    }
    uint16_t basic = ArchiveGet16(&h[2]);
    if (!Marker(h.data()) || basic == 0) {
      listing.end = ArchiveEnd::Clean;
      return;
    }
    if (basic > BASIC_MAX || h[4] > basic) {
      listing.end = ArchiveEnd::Damaged;
      return;
    }
    if (got < h.size()) {
      listing.end = ArchiveShortRead(source);
      return;
    }
    ArchiveMember m;
    m.ftime = ArchiveGet16(&h[12]);
    m.fdate = ArchiveGet16(&h[14]);
    m.packed = ArchiveGet32(&h[16]);
    m.unpacked = ArchiveGet32(&h[20]);
    // The name is zero-terminated inside the basic header.
    size_t room = std::min<size_t>(basic - h[4], ARCHIVE_NAME_MAX);
    std::string name(room, '\0');
    size_t nameGot = ArchiveReadAt(source, at + BASIC_LEAD + h[4], reinterpret_cast<uint8_t*>(name.data()), room);
    name.resize(nameGot);
    size_t end = name.find('\0');
    if (end != std::string::npos) name.resize(end);
    m.name = std::move(name);
    uint64_t packed = m.packed;
    ArchiveAddMember(listing, std::move(m));
    at += BASIC_LEAD + basic + CRC_SIZE;
    if (!SkipExtendedHeaders(source, at)) {
      listing.end = ArchiveShortRead(source);
      return;
    }
    at += packed;
  }
}
