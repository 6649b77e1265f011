// The body of the archive readers' fuzz entries: the input as an archive
// of one type in memory.  Whatever the bytes, the walk must end, read
// nothing outside them, and keep its members and names within bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "inspect/archive_reader.h"

inline int FuzzArchiveReader(int kind, const uint8_t* data, size_t size) {
  ArchiveSource source = ArchiveSourceFromMemory(data, size);
  ArchiveListing listing;
  listing.keepMax = 1000;
  ArchiveRead(source, kind, listing);
  if (listing.members.size() > listing.keepMax || listing.members.size() > listing.memberCount) std::abort();
  for (const ArchiveMember& m : listing.members)
    if (m.name.size() > ARCHIVE_NAME_MAX) std::abort();
  return 0;
}
