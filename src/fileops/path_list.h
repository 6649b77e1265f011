// The lists of recently used names: the PathList of directories behind
// "~F4~ Path List" in the copy, move, compare and jump dialogs, and the
// program list behind F4 in the Execute dialog.  Both keep the most recent
// name first and compare names without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr size_t PATH_LIST_MAX = 49;
constexpr size_t PATH_LIST_PATH_MAX = 299;
constexpr size_t PROGRAM_LIST_MAX = 24;
// QEV.INI lines of [PathList] looked at.
constexpr int PATH_LIST_CONFIG_LINES = 50;

// The stored form of a path: without a trailing "\", except where the
// path is a root ("X:\", "\", "\\SRV\SHR\"), which keeps it.  "" for a
// path that is not stored (blank, or longer than PATH_LIST_PATH_MAX).
std::string PathListForm(std::string_view path);

// Adds a path (the add rule: stored form, case-insensitive match, the
// oldest falls out).  True when it was new.
bool PathListAdd(std::string_view path);
// Adds a program name to the program list; true when it was new.
bool ProgramListAdd(std::string_view name);

// The stored paths, most recent first.  The first call reads [PathList]
// of QEV.INI (its first line stays first).
const std::vector<std::string>& PathListEntries();
const std::vector<std::string>& ProgramListEntries();

// The "Path List" and "Program List" windows: true with the chosen entry.
bool PathListWindow(std::string& path);
bool ProgramListWindow(std::string& program);

// Forgets both lists: the path list is read from QEV.INI again on its next
// use, the program list starts with the command processor.
void ResetRecentLists();
