// libFuzzer entry: the ZOO reader over the input as an archive in memory.
// Whatever the bytes, the walk must end, read nothing outside them and
// keep every kept name within the format's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "inspect/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveSource source = ArchiveSourceFromMemory(data, size);
  ArchiveListing listing;
  listing.keepMax = 1000;
  ArchiveRead(source, ARCHIVE_ZOO, listing);
  if (listing.members.size() > listing.keepMax || listing.members.size() > listing.memberCount) std::abort();
  for (const ArchiveMember& m : listing.members)
    if (m.name.size() > ARCHIVE_NAME_MAX) std::abort();
  return 0;
}
