// The library's formats as an archive listing: its members with their
// unpacked sizes; the archive's size stands for the packed total.
#include "core/runtime/input.h"
#include "inspect/archive_reader.h"
#include "platform/dos/archive_library.h"

// Esc ends a long walk (a large compressed archive is unpacked to be
// walked) with the members read so far.
void ArchiveReadLibrary(ArchiveSource& source, ArchiveListing& listing) {
  DosArchiveListing found;
  // Memory sources are the four formats' readers' only; a read error is
  // left to the viewer, which reports it when it reads the file.
  if (source.memory != nullptr || DosArchiveList(source.file, listing.keepMax, found, EscPending) != NO_ERROR) {
    listing.end = ArchiveEnd::NotArchive;
    return;
  }
  listing.typeText = found.format;
  listing.members.clear();
  for (DosArchiveMember& m : found.members) {
    ArchiveMember member;
    member.unpacked = m.size;
    member.packed = 0;
    member.packedKnown = false;
    member.fdate = static_cast<uint16_t>(m.fdate.day | (m.fdate.month << 5) | (m.fdate.year << 9));
    member.ftime = static_cast<uint16_t>(m.ftime.twosecs | (m.ftime.minutes << 5) | (m.ftime.hours << 11));
    member.name = m.name.substr(0, ARCHIVE_NAME_MAX);
    ArchiveAddMember(listing, std::move(member));
  }
  // Members beyond keepMax count in the totals too.
  listing.memberCount = found.memberCount;
  listing.totalUnpacked = found.totalSize;
  listing.totalPacked = source.size;
  listing.stopped = found.stopped;
  listing.end = found.damaged ? ArchiveEnd::Truncated : ArchiveEnd::Clean;
}
