// Readers of the directory structures of ZIP, LZH, ZOO and ARJ archives:
// the member headers only, nothing is unpacked.
//
// Every field comes from the file and is trusted in nothing: a reader reads
// through an ArchiveSource that never reads past the end of the file, cuts
// names at the format's own limit, and moves on only to offsets beyond the
// header it has just read, so every walk ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

// Archive types, decided from the first bytes of the file.
constexpr int ARCHIVE_NONE = 0;
constexpr int ARCHIVE_ZIP = 1;
constexpr int ARCHIVE_LZH = 2;
constexpr int ARCHIVE_ZOO = 3;
constexpr int ARCHIVE_ARJ = 4;
// Any other file of at least ARCHIVE_HEAD_SIZE bytes: the platform's
// archive library (tar, 7z, ISO, cpio, RAR) is asked whether it reads it.
constexpr int ARCHIVE_LIBRARY = 5;

// Bytes the type is decided from; a shorter file is no archive.
constexpr size_t ARCHIVE_HEAD_SIZE = 24;

// ARCHIVE_NONE or the type of the archive whose first `length` bytes are
// `head`.  When several tests match, the later one wins: LZH, ZIP, ARJ, ZOO.
int ArchiveKindOf(const uint8_t* head, size_t length);
// "ZIP", "LZH", "ZOO", "ARJ" ("" for none and for the library's formats).
const char* ArchiveKindName(int kind);
// The type to try for a file: ArchiveKindOf, else ARCHIVE_LIBRARY for a
// file long enough to be tested at all.
int ArchiveKindToTry(const uint8_t* head, size_t length);

// Longest member name a reader keeps (the longest a ZIP header may hold).
constexpr size_t ARCHIVE_NAME_MAX = 300;

struct ArchiveMember {
  uint64_t unpacked = 0;
  uint64_t packed = 0;
  uint16_t fdate = 0;   // MS-DOS packing
  uint16_t ftime = 0;
  std::string name;     // raw bytes of the archive, at most ARCHIVE_NAME_MAX
  bool packedKnown = true;  // the library's formats give no packed size per member
};

// How a walk ended.
enum class ArchiveEnd {
  Clean,       // the end mark, a header of another kind, or the end of the file
  Truncated,   // a header the chain announced was cut short by the end of the file
  ReadError,   // the file could not be read
  Damaged,     // a structural error: the structure cannot be read
  NotArchive,  // the library reads none of its formats in the file
};

struct ArchiveListing {
  int kind = ARCHIVE_NONE;
  std::string typeText;       // "ZIP", ..., or the library's "TAR.GZ", "7Z", ...
  std::vector<ArchiveMember> members;
  uint64_t totalUnpacked = 0;
  uint64_t totalPacked = 0;
  ArchiveEnd end = ArchiveEnd::Clean;
  APIRET readRc = NO_ERROR;   // with ArchiveEnd::ReadError
  // Members to keep at most (the rest are counted in the totals only).
  size_t keepMax = SIZE_MAX;
  uint64_t memberCount = 0;   // every member walked, kept or not
  bool stopped = false;       // Esc ended the walk (the library's formats)
};

// The bytes of an archive: an open file (read through a window buffer) or
// a block of memory.
struct ArchiveSource {
  HFILE file = 0;
  const uint8_t* memory = nullptr;
  uint64_t size = 0;                // the file's size
  std::vector<uint8_t> window;      // file bytes [windowStart, windowStart + window.size())
  uint64_t windowStart = 0;
  APIRET rc = NO_ERROR;             // the first read error
};

// A source over an open file; its size is taken by moving to the end.
APIRET ArchiveSourceOpenFile(ArchiveSource& source, HFILE file);
ArchiveSource ArchiveSourceFromMemory(const uint8_t* data, size_t size);
// Copies up to n bytes from offset into out; fewer at the end of the file
// (or after a read error, kept in source.rc).  Returns the count.
size_t ArchiveReadAt(ArchiveSource& source, uint64_t offset, uint8_t* out, size_t n);

// Little-endian fields of a header.
inline uint16_t ArchiveGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ArchiveGet32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The readers of the four formats; each fills listing.members and the
// totals and sets listing.end.
void ArchiveReadZip(ArchiveSource& source, ArchiveListing& listing);
void ArchiveReadLzh(ArchiveSource& source, ArchiveListing& listing);
void ArchiveReadZoo(ArchiveSource& source, ArchiveListing& listing);
void ArchiveReadArj(ArchiveSource& source, ArchiveListing& listing);
// The library's formats; a source over an open file only.
void ArchiveReadLibrary(ArchiveSource& source, ArchiveListing& listing);
// Runs the reader of `kind`; false when the structure cannot be read
// (ArchiveEnd::Damaged, or nothing at all could be read of an archive cut
// short) or the file is none of the library's formats (NotArchive).
bool ArchiveRead(ArchiveSource& source, int kind, ArchiveListing& listing);

// Adds one member to the listing (kept while below keepMax).
void ArchiveAddMember(ArchiveListing& listing, ArchiveMember&& member);
// The end of a walk at a short read: Truncated, or ReadError when the
// source failed.
ArchiveEnd ArchiveShortRead(const ArchiveSource& source);
