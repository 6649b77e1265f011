// The archive listing: the members of a ZIP, LZH, ZOO or ARJ archive with
// their sizes, dates and times and the totals, shown instead of the raw
// bytes when the user views an archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inspect/archive_reader.h"
#include "platform/dos/dos.h"

// Shows an open file in the viewer's dump (hex) mode from offset 0; the
// caller keeps the file open and closes it.  The viewer registers it.
using ArchiveDumpView = int (*)(HFILE file, std::string_view name);
void SetArchiveDumpView(ArchiveDumpView view);

// Opens the file, decides its type from the first bytes and lists it:
// -1 when the file cannot be opened (the error is shown), 0 when it is no
// archive or its structure cannot be read ("Can't read archive structure"
// shown), 1 when the listing was shown.  Callers show the file in the
// viewer unless the result is 1 or -1.
int ArchiveDetectAndList(std::string_view name);
// The same for a caller that only asks whether it must still show the
// file: false when it is no archive (or one whose structure is damaged).
bool ArchiveListIfArchive(const std::string& path);
// Lists the open file as an archive of `kind` (from offset 0): 0 or 1.
int ListArchive(std::string_view name, HFILE file, int kind);

// The member rows of the listing: the unpacked size right-aligned in 8
// columns at column 0 and the packed size at column 10 (both with '.'
// groups), the date at 25 as "dd.mm.yy" (day blank-padded), the time at
// 35 as "hh.mm.ss" and the name from column 47, the whole row at most
// ARCHIVE_ROW_MAX columns.
constexpr size_t ARCHIVE_ROW_MAX = 300;
std::string ArchiveMemberRow(const ArchiveMember& member);
// A member name as the screen may show it: control bytes become '?'.
std::string ArchiveShownName(std::string_view raw);
// Rows the listing holds at most (the list window's capacity); the rest of
// the members count in the totals only.
constexpr size_t ARCHIVE_LIST_LINES = 16000;
constexpr size_t ARCHIVE_HEAD_LINES = 6;
