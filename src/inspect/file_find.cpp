// The File Find search: a depth-first walk over open directory handles, so
// it never follows a link, never leaves the file system it started on and
// never enters the host's process, system and device trees.  A file's name
// is tested first (it costs nothing), then its information, and last its
// text, which is read only from regular files.
#include "inspect/file_find.h"

#include <cstring>

#include "fileops/file_commands.h"
#include "ui/boxes.h"
#include "ui/screen.h"

// Turns the text criteria into numbers and byte patterns once, then walks the start directories
// and collects the matching files in a FileList. FindFiles works on what a successful
// PrepareCriteria produced and on the paths from FindStartDirs. Walk calls itself for each
// subdirectory and reports directories, hits and failures through the callbacks. Its result field
// ends the whole recursion once it leaves FIND_DONE, and the files found by then are still sorted
// and handed back.
FindCriteria Criteria = DefaultFindCriteria();

namespace {

constexpr int CANCEL_POLL_ENTRIES = 256;

// Copies the bit-field structure as its raw 16 bits, the form in which FileEntry holds dates and
// times.
uint16_t Packed(const FDATE& d) {
  uint16_t v = 0;
  std::memcpy(&v, &d, sizeof v);
  return v;
}
uint16_t Packed(const FTIME& t) {
  uint16_t v = 0;
  std::memcpy(&v, &t, sizeof v);
  return v;
}

// FDATE counts years from 1980, so adding 80 counts them from 1900: 15 March 2024 has year 44 and
// gives 1240315. Values built this way compare in date order.
int DateValue(const FDATE& d) { return (d.year + 80) * 10000 + d.month * 100 + d.day; }
int TimeValue(const FTIME& t) { return t.hours * 10000 + t.minutes * 100 + t.twosecs * 2; }

// Two zero bounds mean no condition, and a zero upper bound alone leaves the range open above.
bool InRange(int value, int from, int to) {
  if (from == 0 && to == 0) return true;
  return from <= value && (to == 0 || value <= to);
}
bool InRange(uint64_t value, uint64_t min, uint64_t max) { return min <= value && (max == 0 || value <= max); }

// "DD.MM.YY" as yy * 10000 + month * 100 + day (blank parts 0).
bool DateBound(std::string_view text, int& out) {
  // The time argument is left blank so that only the date is parsed. With the day blank, March
  // 2024 gives 1240300, which lies just below 1 March.
  StampEdit e;
  if (!ParseStampEdit(text, "  .  .  ", e)) return false;
  int yy = e.year.entered ? e.year.value + 80 : 0;
  out = yy * 10000 + (e.month.entered ? e.month.value : 0) * 100 + (e.day.entered ? e.day.value : 0);
  return true;
}

bool TimeBound(std::string_view text, int& out) {
  StampEdit e;
  if (!ParseStampEdit("  .  .  ", text, e)) return false;
  // For "10.30.15" the parsed unit is 7, giving 14 seconds; the digits then replace it with 15,
  // and the result is 103015. Midnight gives 0, the same as a blank field, and so sets no bound.
  int seconds = e.twosecs.entered ? e.twosecs.value * 2 : 0;
  // ParseStampEdit keeps two-second units; an odd second typed counts as typed.
  if (text.size() >= 8 && text[6] != ' ' && text[7] != ' ') seconds = (text[6] - '0') * 10 + (text[7] - '0');
  out = (e.hours.entered ? e.hours.value : 0) * 10000 + (e.minutes.entered ? e.minutes.value : 0) * 100 + seconds;
  return true;
}

// The state of one search, shared by all levels of the recursion. polled counts entries across
// directories, so many small directories are polled as regularly as one large one.
struct Walk {
  FileList& list;
  const FindPrepared& prepared;
  const FindCallbacks* callbacks;
  bool needsInfo = false;
  int polled = 0;
  int result = FIND_DONE;

  bool Cancelled() { return callbacks && callbacks->cancelled && callbacks->cancelled(callbacks->context); }

  // The text condition: the file is opened only when it is a regular file.
  bool TextMatches(const std::string& path) {
    HFILE file = 0;
    uint32_t action = 0;
    if (DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr) != NO_ERROR)
      return false;
    int64_t position = 0;
    // There is no progress callback, so the size passed below can be 0. The cancel callback is
    // handed on so that a long file can be interrupted too.
    SearchCallbacks search{nullptr, callbacks ? callbacks->cancelled : nullptr, callbacks ? callbacks->context : nullptr};
    SearchOutcome out = SearchOpenFile(file, prepared.text, position, 0, &search);
    DosClose(file);
    // A cancelled text search must also stop the walk; returning false alone would only skip this
    // file.
    if (out.status == SearchStatus::CANCELLED) result = CANCELLED;
    return out.status == SearchStatus::FOUND;
  }

  void Add(const std::string& path, const FILESTATUS4& info) {
    // Tested when a further match turns up, so a search that exactly fills the list still ends as
    // FIND_DONE.
    if (list.count >= ListSwitch.maxEntries) {
      result = FIND_FULL;
      return;
    }
    while (list.count + 1 > list.capacity) list.Grow();
    // Entries are numbered from 1, so the new count is also the index of the new entry.
    const int i = ++list.count;
    FileEntry& e = list[i];
    e = FileEntry{};
    e.creationDate = Packed(info.fdateCreation);
    e.creationTime = Packed(info.ftimeCreation);
    e.accessDate = Packed(info.fdateLastAccess);
    e.accessTime = Packed(info.ftimeLastAccess);
    e.writeDate = Packed(info.fdateLastWrite);
    e.writeTime = Packed(info.ftimeLastWrite);
    e.size = info.cbFile;
    e.allocSize = info.cbFileAlloc;
    e.attributes = info.attrFile;
    e.eaSize = info.cbList <= 4 ? 0 : info.cbList;
    StoreFileName(list, path, i);
    // The length is kept in one byte, hence the limit of 255.
    e.nameLength = static_cast<uint8_t>(std::min<size_t>(EntryNamePart(path).size(), 255));
    if (callbacks && callbacks->match) callbacks->match(callbacks->context, path, list.count);
  }

  void File(HDIRH dir, const std::string& path, const DIRENTRYH& entry) {
    if (!MatchMask(entry.name, prepared.mask)) return;
    FILESTATUS4 info;
    // The query goes through the open directory handle and the bare name, not the full path.
    if (DosQueryPathInfoAt(dir, entry.name, info) != NO_ERROR) return;  // gone meanwhile
    if (needsInfo && !InfoMatches(prepared, info)) return;
    if (!prepared.text.empty()) {
      // Entries that are not regular files can match by name and information, but never once a
      // text is asked for.
      if (entry.type != PATH_TYPE_FILE || !TextMatches(path)) return;
    }
    Add(path, info);
  }

  // The caller opens and closes dir. The path serves for messages, for the list and for opening
  // files in TextMatches.
  void Directory(HDIRH dir, const std::string& path) {
    if (callbacks && callbacks->directory) callbacks->directory(callbacks->context, path);
    if (Cancelled()) {
      result = CANCELLED;
      return;
    }
    std::vector<DIRENTRYH> entries;
    if (APIRET rc = DosReadDir(dir, entries, READDIR_TYPES_ONLY)) {
      if (callbacks && callbacks->unreadable) callbacks->unreadable(callbacks->context, path, rc);
      // An error may come after some entries were read; those are still searched.
      if (entries.empty()) return;
    }
    // A root such as "C:\" already ends in a backslash and must not get a second one.
    const std::string prefix = path.back() == '\\' ? path : path + "\\";
    for (const DIRENTRYH& entry : entries) {
      if (result != FIND_DONE) return;
      if (++polled % CANCEL_POLL_ENTRIES == 0 && Cancelled()) {
        result = CANCELLED;
        return;
      }
      std::string child = prefix + entry.name;
      if (entry.type == PATH_TYPE_DIRECTORY) {
        HDIRH sub = 0;
        uint32_t walk = WALK_ENTER;
        APIRET rc = DosOpenDirAt(dir, entry.name, &sub, &walk);
        if (rc == NO_ERROR) {
          // The parent's handle stays open meanwhile, so the walk holds one handle for each level
          // of depth.
          Directory(sub, child);
          DosCloseDir(sub);
        } else if (walk == WALK_ENTER || walk == WALK_NOT_DIRECTORY) {
          // Not a walk's choice: the directory is there but cannot be read.
          if (rc != ERROR_PATH_NOT_FOUND && callbacks && callbacks->unreadable)
            callbacks->unreadable(callbacks->context, child, rc);
        }
        // Directories are only entered; they are never hits themselves.
        continue;
      }
      File(dir, child, entry);
    }
  }
};

}  // namespace

FindCriteria DefaultFindCriteria() {
  FindCriteria c;
  for (int i = 0; i < 3; ++i) c.fromDate[i] = c.toDate[i] = c.fromTime[i] = c.toTime[i] = "  .  .  ";
  return c;
}

bool PrepareCriteria(const FindCriteria& c, FindPrepared& p) {
  p = FindPrepared{};
  std::string mask = TrimRight(TrimLeft(c.mask));
  p.mask = mask.empty() ? "*" : UpperStr(mask);
  for (char ch : c.attributes) {
    switch (UpperChar(static_cast<uint8_t>(ch))) {
      case 'H': p.attributeMask |= FILE_HIDDEN; break;
      case 'S': p.attributeMask |= FILE_SYSTEM; break;
      case 'R': p.attributeMask |= FILE_READONLY; break;
      case 'A': p.attributeMask |= FILE_ARCHIVED; break;
      default: break;
    }
  }
  // All four letters mean the same as none. Kept as a mask, they would reject files that have none
  // of these attributes.
  if (p.attributeMask == (FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED)) p.attributeMask = 0;
  for (int i = 0; i < 3; ++i) {
    // Index 0 is last write, 1 last access and 2 creation, the order InfoMatches uses. On failure
    // the prepared criteria are only partly filled and must not be searched with.
    if (!DateBound(c.fromDate[i], p.dateFrom[i]) || !DateBound(c.toDate[i], p.dateTo[i]) ||
        !TimeBound(c.fromTime[i], p.timeFrom[i]) || !TimeBound(c.toTime[i], p.timeTo[i]))
      return false;
  }
  p.minSize = c.minSize;
  p.maxSize = c.maxSize;
  p.minEa = c.minEa;
  p.maxEa = c.maxEa;
  p.sizeActive = c.minSize != 0 || c.maxSize != 0;
  p.eaActive = c.minEa != 0 || c.maxEa != 0;
  if (!c.findString.empty()) {
    p.text.push_back(TextPattern(c.findString, c.ignoreCase));
    if (SearchUtf8) {
      SearchPattern utf8 = Utf8TextPattern(c.findString, c.ignoreCase);
      // The UTF-8 pattern is empty for plain ASCII text, where it would equal the first one.
      if (!utf8.empty()) p.text.push_back(std::move(utf8));
    }
  }
  return true;
}

bool NeedsInfo(const FindPrepared& p) {
  for (int i = 0; i < 3; ++i)
    if (p.dateFrom[i] || p.dateTo[i] || p.timeFrom[i] || p.timeTo[i]) return true;
  return p.sizeActive || p.eaActive || p.attributeMask != 0;
}

bool InfoMatches(const FindPrepared& p, const FILESTATUS4& info) {
  const FDATE* dates[3] = {&info.fdateLastWrite, &info.fdateLastAccess, &info.fdateCreation};
  const FTIME* times[3] = {&info.ftimeLastWrite, &info.ftimeLastAccess, &info.ftimeCreation};
  for (int i = 0; i < 3; ++i)
    if (!InRange(DateValue(*dates[i]), p.dateFrom[i], p.dateTo[i])) return false;
  for (int i = 0; i < 3; ++i)
    if (!InRange(TimeValue(*times[i]), p.timeFrom[i], p.timeTo[i])) return false;
  if (p.sizeActive && !InRange(info.cbFile, p.minSize, p.maxSize)) return false;
  // Any active EA condition needs a file with EAs: a maximum of 100 with no minimum still rejects
  // a file whose cbList is 4.
  if (p.eaActive && (info.cbList < 5 || !InRange(uint64_t{info.cbList}, p.minEa, p.maxEa))) return false;
  // One of the chosen attributes is enough; they need not all be set.
  if (p.attributeMask != 0 && (info.attrFile & p.attributeMask) == 0) return false;
  return true;
}

std::vector<std::string> FindStartDirs(const FindCriteria& c) {
  std::string base = c.useBasePath ? TrimRight(c.basePath) : std::string("\\");
  if (base.empty()) base = "\\";
  // A drive typed in the base path is dropped, as the drive is put in front later: "C:\TOOLS"
  // becomes "\TOOLS", and "SRC" becomes "\SRC".
  if (base.size() >= 2 && base[1] == ':') base = base.substr(2);
  if (base.empty() || base[0] != '\\') base = "\\" + base;
  std::vector<std::string> out;
  if (c.onlyCurrentDrive) {
    uint32_t drive = 0, logical = 0;
    DosQueryCurrentDisk(&drive, &logical);
    // DosQueryCurrentDisk numbers drives from 1, so 3 gives 'C'.
    out.push_back(std::string(1, static_cast<char>('A' + drive - 1)) + ":" + base);
    return out;
  }
  for (char letter : c.drives) {
    if (letter == ' ') continue;
    out.push_back(std::string(1, static_cast<char>(UpperChar(static_cast<uint8_t>(letter)))) + ":" + base);
  }
  return out;
}

int FindFiles(FileList& list, const std::vector<std::string>& startDirs, const FindPrepared& prepared,
              const FindCallbacks* callbacks) {
  list.count = 0;
  list.names.Clear();
  Walk walk{list, prepared, callbacks};
  walk.needsInfo = NeedsInfo(prepared);
  for (const std::string& start : startDirs) {
    if (walk.result != FIND_DONE) break;
    HDIRH dir = 0;
    uint32_t how = WALK_ENTER;
    std::string path = start;
    // "C:\TOOLS\" loses its last backslash, while the three characters of "C:\" stay, since "C:"
    // would not name the root.
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    APIRET rc = DosOpenDir(path, &dir, &how);
    if (rc != NO_ERROR) {
      // A base path need not exist on every drive searched, so a missing one is passed over
      // silently.
      if (rc != ERROR_PATH_NOT_FOUND && callbacks && callbacks->unreadable)
        callbacks->unreadable(callbacks->context, path, rc);
      continue;
    }
    walk.Directory(dir, path);
    DosCloseDir(dir);
  }
  const int saved = ListSwitch.sortKey;
  // SortEntries takes its key from ListSwitch, so the key is switched for the first pass and must
  // be put back before the second, and for the panel afterwards.
  ListSwitch.sortKey = SORT_SIZE;
  SortEntries(list, list.count);
  ListSwitch.sortKey = saved;
  SortEntries(list, list.count);
  return walk.result;
}
