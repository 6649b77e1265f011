// ZIP: the chain of local file headers from the start of the file.
//
// A member written as a stream (general flag bit 3) has no sizes in its
// local header, so the chain cannot be followed past it; the member list
// then comes from the central directory at the end of the file, which
// holds the same fields for every member.
#include <algorithm>
#include <array>

#include "inspect/archive_reader.h"
#include "platform/dos/archive_library.h"

namespace {

constexpr uint32_t LOCAL_SIGNATURE = 0x04034B50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr uint32_t END_SIGNATURE = 0x06054B50;
constexpr uint32_t END64_LOCATOR_SIGNATURE = 0x07064B50;
constexpr uint32_t END64_SIGNATURE = 0x06064B50;
constexpr size_t LOCAL_HEADER = 30;
constexpr size_t CENTRAL_HEADER = 46;
constexpr size_t END_RECORD = 22;
constexpr size_t END64_LOCATOR = 20;
constexpr size_t END64_RECORD = 56;
constexpr size_t COMMENT_MAX = 65535;
constexpr uint16_t FLAG_STREAMED = 0x0008;
constexpr uint16_t FLAG_UTF8_NAME = 0x0800;
constexpr uint16_t EXTRA_ZIP64 = 0x0001;
constexpr uint32_t SIZE_IN_EXTRA = 0xFFFFFFFF;

// A name the archive marks as UTF-8 is shown in the code page; others are
// taken as the code page's bytes, as the archivers of its time wrote them.
void TakeName(uint16_t flags, ArchiveMember& m) {
  if (flags & FLAG_UTF8_NAME) m.name = DosTextFromUtf8(m.name).substr(0, ARCHIVE_NAME_MAX);
}

uint64_t Get64(const uint8_t* p) { return ArchiveGet32(p) | (static_cast<uint64_t>(ArchiveGet32(p + 4)) << 32); }

// The 64-bit sizes of the ZIP64 extra field for the sizes that hold the
// mark; `both` when the field carries both sizes whatever the marks say
// (a local header's field does).
void ApplyZip64(const std::vector<uint8_t>& extra, bool both, ArchiveMember& m) {
  size_t at = 0;
  while (at + 4 <= extra.size()) {
    uint16_t tag = ArchiveGet16(&extra[at]);
    size_t len = ArchiveGet16(&extra[at + 2]);
    at += 4;
    if (at + len > extra.size()) return;
    if (tag == EXTRA_ZIP64) {
      size_t p = at;
      if ((both || m.unpacked == SIZE_IN_EXTRA) && p + 8 <= at + len) {
        m.unpacked = Get64(&extra[p]);
        p += 8;
      }
      if ((both || m.packed == SIZE_IN_EXTRA) && p + 8 <= at + len) m.packed = Get64(&extra[p]);
      return;
    }
    at += len;
  }
}

bool ReadBytes(ArchiveSource& source, uint64_t offset, size_t n, std::vector<uint8_t>& out) {
  out.resize(n);
  return ArchiveReadAt(source, offset, out.data(), n) == n;
}

// The offset of the central directory, from the end record (and the ZIP64
// end record when the offset is kept there); false when there is none.
bool FindCentralDirectory(ArchiveSource& source, uint64_t& offset) {
  if (source.size < END_RECORD) return false;
  uint64_t span = std::min<uint64_t>(source.size, END_RECORD + COMMENT_MAX);
  std::vector<uint8_t> tail;
  if (!ReadBytes(source, source.size - span, static_cast<size_t>(span), tail)) return false;
  for (size_t at = tail.size() - END_RECORD + 1; at-- > 0;) {
    if (ArchiveGet32(&tail[at]) != END_SIGNATURE) continue;
    uint64_t endAt = source.size - span + at;
    offset = ArchiveGet32(&tail[at + 16]);
    if (offset == SIZE_IN_EXTRA && endAt >= END64_LOCATOR) {
      std::vector<uint8_t> locator, record;
      if (!ReadBytes(source, endAt - END64_LOCATOR, END64_LOCATOR, locator) ||
          ArchiveGet32(locator.data()) != END64_LOCATOR_SIGNATURE)
        return false;
      uint64_t recordAt = Get64(&locator[8]);
      if (!ReadBytes(source, recordAt, END64_RECORD, record) || ArchiveGet32(record.data()) != END64_SIGNATURE)
        return false;
      offset = Get64(&record[48]);
    }
    return offset < source.size;
  }
  return false;
}

// The members from the central directory.  false when it cannot be found.
bool ReadCentralDirectory(ArchiveSource& source, ArchiveListing& listing) {
  uint64_t at = 0;
  if (!FindCentralDirectory(source, at)) return false;
  listing.members.clear();
  listing.memberCount = listing.totalPacked = listing.totalUnpacked = 0;
  std::array<uint8_t, CENTRAL_HEADER> h{};
  std::vector<uint8_t> extra;
  for (;;) {
    size_t got = ArchiveReadAt(source, at, h.data(), h.size());
    if (got < 4 || ArchiveGet32(h.data()) != CENTRAL_SIGNATURE) {
      listing.end = got < 4 && at < source.size ? ArchiveShortRead(source) : ArchiveEnd::Clean;
      return true;
    }
    if (got < h.size()) {
      listing.end = ArchiveShortRead(source);
      return true;
    }
    size_t nameLen = ArchiveGet16(&h[28]);
    size_t extraLen = ArchiveGet16(&h[30]);
    size_t commentLen = ArchiveGet16(&h[32]);
    if (nameLen > ARCHIVE_NAME_MAX) {
      listing.end = ArchiveEnd::Damaged;
      return true;
    }
    ArchiveMember m;
    m.ftime = ArchiveGet16(&h[12]);
    m.fdate = ArchiveGet16(&h[14]);
    m.packed = ArchiveGet32(&h[20]);
    m.unpacked = ArchiveGet32(&h[24]);
    m.name.resize(nameLen);
    if (ArchiveReadAt(source, at + CENTRAL_HEADER, reinterpret_cast<uint8_t*>(m.name.data()), nameLen) < nameLen) {
      listing.end = ArchiveShortRead(source);
      return true;
    }
    TakeName(ArchiveGet16(&h[8]), m);
    if ((m.packed == SIZE_IN_EXTRA || m.unpacked == SIZE_IN_EXTRA) &&
        ReadBytes(source, at + CENTRAL_HEADER + nameLen, extraLen, extra))
      ApplyZip64(extra, false, m);
    ArchiveAddMember(listing, std::move(m));
    at += CENTRAL_HEADER + nameLen + extraLen + commentLen;
  }
}

}  // namespace

void ArchiveReadZip(ArchiveSource& source, ArchiveListing& listing) {
  std::array<uint8_t, LOCAL_HEADER> h{};
  std::vector<uint8_t> extra;
  uint64_t at = 0;
  for (;;) {
    size_t got = ArchiveReadAt(source, at, h.data(), h.size());
    if (got < 4 || ArchiveGet32(h.data()) != LOCAL_SIGNATURE) {
      // The central directory (or anything else) ends the chain; so does
      // the end of the file.  A read that failed is no end, though.
      listing.end = source.rc != NO_ERROR ? ArchiveEnd::ReadError : ArchiveEnd::Clean;
      return;
    }
    if (got < h.size()) {
      listing.end = ArchiveShortRead(source);
      return;
    }
    uint16_t flags = ArchiveGet16(&h[6]);
    size_t nameLen = ArchiveGet16(&h[26]);
    size_t extraLen = ArchiveGet16(&h[28]);
    if (nameLen > ARCHIVE_NAME_MAX) {
      listing.end = ArchiveEnd::Damaged;
      return;
    }
    ArchiveMember m;
    m.ftime = ArchiveGet16(&h[10]);
    m.fdate = ArchiveGet16(&h[12]);
    m.packed = ArchiveGet32(&h[18]);
    m.unpacked = ArchiveGet32(&h[22]);
    m.name.resize(nameLen);
    if (ArchiveReadAt(source, at + LOCAL_HEADER, reinterpret_cast<uint8_t*>(m.name.data()), nameLen) < nameLen) {
      listing.end = ArchiveShortRead(source);
      return;
    }
    TakeName(flags, m);
    if (m.packed == SIZE_IN_EXTRA || m.unpacked == SIZE_IN_EXTRA) {
      if (!ReadBytes(source, at + LOCAL_HEADER + nameLen, extraLen, extra)) {
        listing.end = ArchiveShortRead(source);
        return;
      }
      ApplyZip64(extra, true, m);
    }
    if ((flags & FLAG_STREAMED) != 0 && m.packed == 0) {
      if (ReadCentralDirectory(source, listing)) return;
      // Without a central directory the member is shown as its header
      // has it, and nothing after it can be found.
      ArchiveAddMember(listing, std::move(m));
      listing.end = ArchiveEnd::Clean;
      return;
    }
    uint64_t data = at + LOCAL_HEADER + nameLen + extraLen;
    uint64_t packed = m.packed;
    ArchiveAddMember(listing, std::move(m));
    // Data that would run past the end of the file ends the chain; the
    // test keeps a size from the ZIP64 field from carrying the offset round.
    if (data >= source.size || packed >= source.size - data) {
      listing.end = ArchiveEnd::Clean;
      return;
    }
    at = data + packed;
  }
}
