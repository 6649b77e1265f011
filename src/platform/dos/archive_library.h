// Archives of the formats a general archive library reads: tar (plain or
// compressed with gzip, bzip2, xz, zstd, lzma, lzip or compress), 7z,
// ISO 9660, cpio and RAR.  The library reads through the open file's own
// calls (DosRead, DosSetFilePtr), so every rule of the file services holds;
// no other program is ever started to unpack anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

struct DosArchiveMember {
  std::string name;       // CP437; characters the code page lacks as '?'
  uint64_t size = 0;      // unpacked size (0 when the archive does not say)
  FDATE fdate{};          // last write, local time
  FTIME ftime{};
};

struct DosArchiveListing {
  std::string format;     // "TAR", "TAR.GZ", "CPIO", "ISO", "7Z", "RAR", ...
  std::vector<DosArchiveMember> members;  // the first keepMax members
  uint64_t memberCount = 0;               // every member walked
  uint64_t totalSize = 0;
  bool damaged = false;   // the walk ended on an error after the first member
  bool stopped = false;   // the caller's stop test ended the walk
};

// Lists the archive in the open file (from offset 0).  ERROR_BAD_FORMAT
// when the file is none of these formats (or no member can be read); a
// read error of the file as its code.  A compressed archive is unpacked
// as it is walked, which takes long for a large one: `stop`, when given,
// is asked after each member and ends the walk with the members so far.
APIRET DosArchiveList(HFILE file, size_t keepMax, DosArchiveListing& listing, bool (*stop)() = nullptr);

// UTF-8 text as the program shows text: characters of code page 437 as
// their bytes, control characters, invalid bytes and characters the code
// page lacks as '?'.
std::string DosTextFromUtf8(std::string_view text);
