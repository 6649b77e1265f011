// The archive type of a file from its first bytes, and the parts the four
// readers share: the source they read through and the listing they fill.
#include <algorithm>
#include <cstring>

#include "inspect/archive_reader.h"

namespace {

// Bytes the source reads at once; the headers of small members follow one
// another within it, so a walk through such an archive reads it once.
constexpr uint32_t WINDOW_SIZE = 65536;

constexpr uint32_t ZIP_LOCAL_SIGNATURE = 0x04034B50;
constexpr uint32_t ZOO_TAG = 0xFDC4A7DC;
constexpr size_t ZOO_TAG_AT = 20;

}  // namespace

int ArchiveKindOf(const uint8_t* head, size_t length) {
  if (head == nullptr || length < ARCHIVE_HEAD_SIZE) return ARCHIVE_NONE;
  int kind = ARCHIVE_NONE;
  if (head[2] == '-' && head[3] == 'l') kind = ARCHIVE_LZH;
  if (ArchiveGet32(head) == ZIP_LOCAL_SIGNATURE) kind = ARCHIVE_ZIP;
  if (head[0] == 0x60 && head[1] == 0xEA) kind = ARCHIVE_ARJ;
  if (ArchiveGet32(head + ZOO_TAG_AT) == ZOO_TAG) kind = ARCHIVE_ZOO;
  return kind;
}

const char* ArchiveKindName(int kind) {
  switch (kind) {
    case ARCHIVE_ZIP: return "ZIP";
    case ARCHIVE_LZH: return "LZH";
    case ARCHIVE_ZOO: return "ZOO";
    case ARCHIVE_ARJ: return "ARJ";
    default: return "";
  }
}

int ArchiveKindToTry(const uint8_t* head, size_t length) {
  if (int kind = ArchiveKindOf(head, length)) return kind;
  return head != nullptr && length >= ARCHIVE_HEAD_SIZE ? ARCHIVE_LIBRARY : ARCHIVE_NONE;
}

APIRET ArchiveSourceOpenFile(ArchiveSource& source, HFILE file) {
  source = ArchiveSource{};
  source.file = file;
  uint64_t end = 0;
  if (APIRET rc = DosSetFilePtr(file, 0, FILE_END, &end)) return rc;
  source.size = end;
  uint64_t pos = 0;
  return DosSetFilePtr(file, 0, FILE_BEGIN, &pos);
}

ArchiveSource ArchiveSourceFromMemory(const uint8_t* data, size_t size) {
  ArchiveSource source;
  source.memory = data;
  source.size = data != nullptr ? size : 0;
  return source;
}

size_t ArchiveReadAt(ArchiveSource& source, uint64_t offset, uint8_t* out, size_t n) {
  if (offset >= source.size || n == 0) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, source.size - offset));
  if (source.memory != nullptr) {
    std::memcpy(out, source.memory + offset, n);
    return n;
  }
  if (source.rc != NO_ERROR) return 0;
  size_t done = 0;
  while (done < n) {
    uint64_t at = offset + done;
    if (at < source.windowStart || at >= source.windowStart + source.window.size()) {
      // Reload the window at the byte wanted.
      source.window.resize(WINDOW_SIZE);
      uint64_t pos = 0;
      uint32_t got = 0;
      APIRET rc = DosSetFilePtr(source.file, static_cast<int64_t>(at), FILE_BEGIN, &pos);
      if (rc == NO_ERROR) rc = DosRead(source.file, source.window.data(), WINDOW_SIZE, &got);
      source.windowStart = at;
      source.window.resize(rc == NO_ERROR ? got : 0);
      if (rc != NO_ERROR) source.rc = rc;
      if (source.window.empty()) break;  // the file ended early (it shrank) or failed
    }
    size_t from = static_cast<size_t>(at - source.windowStart);
    size_t take = std::min(n - done, source.window.size() - from);
    std::memcpy(out + done, source.window.data() + from, take);
    done += take;
  }
  return done;
}

void ArchiveAddMember(ArchiveListing& listing, ArchiveMember&& member) {
  listing.totalUnpacked += member.unpacked;
  listing.totalPacked += member.packed;
  ++listing.memberCount;
  if (listing.members.size() < listing.keepMax) listing.members.push_back(std::move(member));
}

ArchiveEnd ArchiveShortRead(const ArchiveSource& source) {
  return source.rc != NO_ERROR ? ArchiveEnd::ReadError : ArchiveEnd::Truncated;
}

bool ArchiveRead(ArchiveSource& source, int kind, ArchiveListing& listing) {
  listing.kind = kind;
  switch (kind) {
    case ARCHIVE_ZIP: ArchiveReadZip(source, listing); break;
    case ARCHIVE_LZH: ArchiveReadLzh(source, listing); break;
    case ARCHIVE_ZOO: ArchiveReadZoo(source, listing); break;
    case ARCHIVE_ARJ: ArchiveReadArj(source, listing); break;
    case ARCHIVE_LIBRARY: ArchiveReadLibrary(source, listing); break;
    default: return false;
  }
  if (kind != ARCHIVE_LIBRARY) listing.typeText = ArchiveKindName(kind);
  if (listing.end == ArchiveEnd::ReadError) listing.readRc = source.rc;
  if (listing.end == ArchiveEnd::Damaged || listing.end == ArchiveEnd::NotArchive) return false;
  // An archive cut short before its first member shows nothing that could
  // be listed: the file is shown as it is instead.
  bool cut = listing.end == ArchiveEnd::Truncated || listing.end == ArchiveEnd::ReadError;
  return !(cut && listing.memberCount == 0);
}
