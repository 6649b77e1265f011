// ZOO: the archive header names the first directory entry; each entry
// names the next, and the entry whose next offset is 0 closes the chain.
// Deleted entries stay in the chain and are listed like the others.
#include <algorithm>
#include <array>

#include "inspect/archive_reader.h"

namespace {

constexpr uint32_t TAG = 0xFDC4A7DC;
constexpr size_t ARCHIVE_HEADER = 43;
constexpr size_t FIRST_ENTRY_AT = 24;
constexpr size_t ENTRY = 580;
// The fixed part of an entry, up to and with its long name length.
constexpr size_t ENTRY_FIXED = 57;
constexpr size_t SHORT_NAME_AT = 38;
constexpr size_t SHORT_NAME = 13;
constexpr size_t LONG_LENGTH_AT = 56;
constexpr size_t LONG_NAME_AT = 58;

std::string ZeroEnded(const uint8_t* p, size_t n) {
  const uint8_t* end = std::find(p, p + n, 0);
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
}

}  // namespace

void ArchiveReadZoo(ArchiveSource& source, ArchiveListing& listing) {
  std::array<uint8_t, ENTRY> e{};
  if (ArchiveReadAt(source, 0, e.data(), ARCHIVE_HEADER) < ARCHIVE_HEADER) {
    listing.end = source.rc != NO_ERROR ? ArchiveEnd::ReadError : ArchiveEnd::Damaged;
    return;
  }
  uint64_t at = ArchiveGet32(&e[FIRST_ENTRY_AT]);
  // The first entry follows the archive header's fixed part.
  uint64_t previous = FIRST_ENTRY_AT;
  for (;;) {
    if (at <= previous) {
      // An offset back into the chain would go round for ever.
      listing.end = ArchiveEnd::Damaged;
      return;
    }
    size_t got = ArchiveReadAt(source, at, e.data(), e.size());
    if (got < ENTRY_FIXED) {
      listing.end = ArchiveShortRead(source);
      return;
    }
    if (ArchiveGet32(e.data()) != TAG) {
      listing.end = ArchiveEnd::Clean;
      return;
    }
    uint64_t next = ArchiveGet32(&e[6]);
    if (next == 0) {
      listing.end = ArchiveEnd::Clean;
      return;
    }
    ArchiveMember m;
    m.fdate = ArchiveGet16(&e[14]);
    m.ftime = ArchiveGet16(&e[16]);
    m.unpacked = ArchiveGet32(&e[20]);
    m.packed = ArchiveGet32(&e[24]);
    size_t longLen = e[LONG_LENGTH_AT];
    if (longLen != 0 && got > LONG_NAME_AT)
      m.name = ZeroEnded(&e[LONG_NAME_AT], std::min(longLen, got - LONG_NAME_AT));
    else
      m.name = ZeroEnded(&e[SHORT_NAME_AT], SHORT_NAME);
    ArchiveAddMember(listing, std::move(m));
    previous = at;
    at = next;
  }
}
