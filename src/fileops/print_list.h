// The printout of the file list: one line per entry in a text file.
#pragma once

#include <string>
#include <string_view>

#include "core/filelist/file_list.h"

// The line of one entry: date, time, EA size, size, the attribute field,
// the directory mark and the name (without the line end).
std::string PrintListLine(const FileEntry& e);

// Writes list[1..count] (marked: only the marked entries) to name.  The
// lines go to a scratch file in the same directory, which replaces name
// only once everything is written, so an old file is never left half
// overwritten.  An existing file other than the last one written is
// replaced only after a Yes.  A failed write (a short one is a full disk,
// 112) is shown with "DosWrite()" and "Continue ?": Yes writes the same
// line again, No gives up and leaves name as it was.  0, CANCELLED or the
// failing code.
int PrintListTo(const FileList& list, int count, bool marked, std::string_view name);

// The command: asks for the name ("Print file:") and writes it.
int PrintListCommand(FileList& list, int count, bool marked);
