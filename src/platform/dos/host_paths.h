// The file layer's rule for names below a host directory, for the other
// platform libraries that serve program paths from host directories (the
// embedded server's shares and its domain files).  Nothing above
// src/platform/ includes it: it speaks of host paths.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos.h"

// The host entry of dir that the program name stands for: the entry of
// exactly that name first, else the one entry that differs only in case.
// Returns 0 with hostName set, ERROR_FILE_NOT_FOUND when no entry fits,
// ERROR_INVALID_NAME (123) when several fit equally well, and
// ERROR_PATH_NOT_FOUND when dir cannot be read.  plain, when given, tells
// whether the entry is no symbolic link.
APIRET DosHostLookup(const std::string& dir, const std::string& name, std::string& hostName, bool* plain = nullptr);
// Walks the program components parts below the host directory root, each
// found as DosHostLookup finds it.  Returns 0 with host the joined host
// path (plain: no component was a symbolic link); ERROR_INVALID_NAME when
// a component is ambiguous; ERROR_FILE_NOT_FOUND when the last component
// is missing, ERROR_PATH_NOT_FOUND when an earlier one is.
APIRET DosHostWalk(const std::string& root, const std::vector<std::string>& parts, std::string& host,
                   bool* plain = nullptr);
// The host path with every link resolved; "" when it does not exist.
std::string DosHostRealPath(const std::string& path);
// True when path is root or lies below it (both real paths).
bool DosHostInside(const std::string& path, const std::string& root);
// The host path a program path ("X:\DIR\FILE", "\\SRV\SHR\F") stands for:
// what a child program is handed for a file of the program's.  The last
// component need not exist; the directories before it must.
APIRET DosHostPathOf(std::string_view programPath, std::string& host);
