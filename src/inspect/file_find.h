// File Find: the criteria, their preparation, the search over drives or a
// subtree, and the dialog and windows the file panel runs it with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/filelist/file_list.h"
#include "inspect/file_search.h"
#include "platform/dos/dos.h"

constexpr size_t FIND_MASK_MAX = 260;
constexpr size_t FIND_PATH_MAX = 260;
constexpr size_t FIND_STRING_MAX = 40;

constexpr int STAMP_LAST_WRITE = 0;
constexpr int STAMP_LAST_ACCESS = 1;
constexpr int STAMP_CREATION = 2;

// The criteria as the dialog edits them, kept for the program's run.
struct FindCriteria {
  std::string mask;                 // blank: "*"
  std::string basePath;
  std::string drives;               // letters; blanks are skipped
  bool onlyCurrentDrive = true;
  bool ignoreCase = true;
  bool useBasePath = false;
  uint32_t minSize = 0, maxSize = 0;  // 0: no bound
  uint32_t minEa = 0, maxEa = 0;
  std::string attributes;           // letters of H, R, S, A; blank: "SHRA"
  std::string findString;
  std::string fromDate[3], toDate[3];  // "DD.MM.YY", blank parts "  "
  std::string fromTime[3], toTime[3];  // "HH.MM.SS"
};
// The defaults of start-up.
FindCriteria DefaultFindCriteria();
extern FindCriteria Criteria;

// What the search compares with, worked out when it starts.
struct FindPrepared {
  std::string mask;
  uint32_t attributeMask = 0;       // 0: no attribute condition
  int dateFrom[3] = {}, dateTo[3] = {};  // yy * 10000 + month * 100 + day, yy from 1900; 0 none
  int timeFrom[3] = {}, timeTo[3] = {};  // hours * 10000 + minutes * 100 + seconds; 0 none
  uint64_t minSize = 0, maxSize = 0;
  uint64_t minEa = 0, maxEa = 0;
  bool sizeActive = false, eaActive = false;
  std::vector<SearchPattern> text;  // empty: no text condition
};
// False when a date or time field holds a value out of range.
bool PrepareCriteria(const FindCriteria& criteria, FindPrepared& prepared);

// The conditions a file's information decides (dates, times, sizes, EA
// size, attributes), tested before its name and its text.
bool InfoMatches(const FindPrepared& prepared, const FILESTATUS4& info);
// Whether the information is needed at all to decide (any condition but
// the name and the text is active).
bool NeedsInfo(const FindPrepared& prepared);

// What the search tells its caller and asks it.  Any may be empty.
struct FindCallbacks {
  void (*directory)(void* context, std::string_view dir) = nullptr;
  void (*match)(void* context, std::string_view path, int count) = nullptr;
  // A directory that could not be read; the search goes on.
  void (*unreadable)(void* context, std::string_view dir, APIRET rc) = nullptr;
  bool (*cancelled)(void* context) = nullptr;
  void* context = nullptr;
};

constexpr int FIND_DONE = 0;
constexpr int FIND_FULL = 1;        // the list reached its maximum
// FindFiles also returns CANCELLED (-27).

// The start directories: "X:" + the base path (or "\") for the current
// drive, or for each letter of the drive field.
std::vector<std::string> FindStartDirs(const FindCriteria& criteria);
// Replaces the list's entries by the files that match, with their full
// paths, sorted by size and then by the current sort key.
int FindFiles(FileList& list, const std::vector<std::string>& startDirs, const FindPrepared& prepared,
              const FindCallbacks* callbacks);

// The panel's Ctrl-S: the dialog, then the search with its windows.  -1
// when the dialog was left or the mask is blank; otherwise 0 or CANCELLED
// with the hits in list and findText set to the find string.
int FileFindRun(FileList& list, std::string& findText);
