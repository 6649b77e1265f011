// The file panel's model: the file list of one directory (or of the hits of
// File Find), its reading, mask matching, sort order, marking and totals.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// ---- The record ----------------------------------------------------------------
// A field kept in plain bytes, read and written by value.  The records have
// no padding this way (at 99,999 entries per list every byte of padding is
// paid for 99,999 times), and no reference can ever be bound to a misaligned
// value: a field converts to its value wherever one is needed.  Function
// templates that deduce their type from a field (std::max) want the value
// spelled out: std::max<uint64_t>(e.size, x).
template <typename T>
class Unaligned {
 public:
  Unaligned() = default;
  explicit Unaligned(T value) { std::memcpy(bytes_, &value, sizeof value); }
  operator T() const {
    T value;
    std::memcpy(&value, bytes_, sizeof value);
    return value;
  }
  Unaligned& operator=(T value) {
    std::memcpy(bytes_, &value, sizeof value);
    return *this;
  }
  Unaligned& operator+=(T value) { return *this = static_cast<T>(*this) + value; }
  Unaligned& operator-=(T value) { return *this = static_cast<T>(*this) - value; }
  Unaligned& operator|=(T value) { return *this = static_cast<T>(*this) | value; }
  Unaligned& operator&=(T value) { return *this = static_cast<T>(*this) & value; }

 private:
  unsigned char bytes_[sizeof(T)] = {};
};

// One entry of a list.
struct FileEntry {
  Unaligned<uint32_t> mark;            // 0 = not marked; the commands store 1
  Unaligned<const char*> name;         // the name (directory list) or full path (File Find
                                       // list); NUL-terminated, kept by the list's NameStore
  Unaligned<uint16_t> creationDate;    // packed date: day 0-4, month 5-8, years since 1980 9-15
  Unaligned<uint16_t> creationTime;    // packed time: 2-second units 0-4, minutes 5-10, hours 11-15
  Unaligned<uint16_t> accessDate;
  Unaligned<uint16_t> accessTime;
  Unaligned<uint16_t> writeDate;
  Unaligned<uint16_t> writeTime;
  Unaligned<uint64_t> size;            // bytes; a directory 0, or its used size in KB with ListSwitch.showDirSize
  Unaligned<uint64_t> allocSize;
  Unaligned<uint32_t> attributes;      // FILE_READONLY, FILE_HIDDEN, FILE_SYSTEM, FILE_DIRECTORY, FILE_ARCHIVED
  Unaligned<uint32_t> eaSize;          // size of the EA list; 0 when there are no EAs
  uint8_t nameLength = 0;              // length of the name as found (at most 255)
};
static_assert(sizeof(FileEntry) == 49, "a file list record has no padding");

inline std::string_view EntryName(const FileEntry& e) {
  const char* name = e.name;
  return name ? std::string_view(name) : std::string_view();
}
// The name part of an entry's name: after the last '\\' or ':' (File Find
// lists hold full paths).
inline std::string_view EntryNamePart(std::string_view name) {
  const size_t cut = name.find_last_of("\\:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}
inline bool IsDirectory(const FileEntry& e) { return (e.attributes & FILE_DIRECTORY) != 0; }
// A name that begins with "\" or "/" or has ':' as its second character:
// an entry name that is a path of its own, not relative to the list's
// directory.
inline bool IsAbsoluteName(std::string_view name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() >= 2 && name[1] == ':');
}
// dir + "\" + name ("\" left out when dir ends in "\", "/" or ":"; name
// alone when dir is empty).
inline std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty()) return std::string(name);
  if (out.back() != '\\' && out.back() != '/' && out.back() != ':') out += '\\';
  out += name;
  return out;
}

// ---- The list --------------------------------------------------------------------
constexpr int MAX_ENTRIES = 99999;
constexpr int LIST_CAPACITY_START = 2000;
constexpr int LIST_CAPACITY_STEP = 2000;

// Names of one list, in blocks that never move: a name stays where it is
// until the whole store is cleared.
class NameStore {
 public:
  const char* Store(std::string_view name);
  void Clear();
  // Heap bytes held (for the benchmark's accounting).
  size_t BytesHeld() const;

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<size_t> blockSizes_;
  size_t used_ = 0;  // bytes used of the last block
};

// Entry 0 is a dummy with an empty name; entries 1..count hold the
// directory, in a subdirectory with ".." as entry 1.  Room is kept for
// capacity + 1 records; the reader grows capacity in steps of 2000 while it
// reads, and growing never changes an entry's index.
class FileList {
 public:
  FileList();
  FileList(FileList&& other) noexcept;
  FileList& operator=(FileList&& other) noexcept;
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;
  ~FileList();

  FileEntry& operator[](int index) { return entries_[index]; }
  const FileEntry& operator[](int index) const { return entries_[index]; }
  FileEntry* begin() { return entries_; }

  int count = 0;       // entries 1..count are in use
  int capacity = 0;    // records that may be filled before the list grows

  // Makes room for LIST_CAPACITY_STEP more records (an internal error stops
  // the program when there is no memory).
  void Grow();
  // Heap bytes held by the records and the names (for the benchmark).
  size_t BytesHeld() const;

  NameStore names;

 private:
  FileEntry* entries_ = nullptr;
};

// ---- Panel state kept with the lists ------------------------------------------------
constexpr int MAX_MASK = 260;
// A mask as it is stored: trailing blanks cut, upper-cased, at most
// MAX_MASK characters, "*" when nothing is left.
std::string MaskText(std::string_view typed);

constexpr int SORT_NAME = 0;
constexpr int SORT_ATTRIBUTE = 1;
constexpr int SORT_DATE = 2;
constexpr int SORT_EXTENSION = 3;
constexpr int SORT_SIZE = 4;

constexpr int DATE_LAST_WRITE = 1;
constexpr int DATE_LAST_ACCESS = 2;
constexpr int DATE_CREATION = 3;

// The switches of reading, sorting and showing lists.  Owned by the main
// thread (the file panel and the commands it runs); no other thread reads
// them, but for the helper threads of SortEntries while the main thread
// waits for them.
struct ListSwitches {
  // The limit the reader stops at.
  int maxEntries = MAX_ENTRIES;
  // Masks of panels 1 and 2 (index 0 and 1): the file mask filters the
  // non-directories, the directory mask the directories ("..") included.
  // Stored upper case; "*" at start.
  std::string fileMask[2] = {"*", "*"};
  std::string dirMask[2] = {"*", "*"};
  // The key CompareEntries sorts by.  Each panel keeps its own key and puts
  // it here before it sorts.
  int sortKey = SORT_NAME;
  // -1 at start; shown as "(-)" when negative, "(+)" otherwise.
  int sortDirection = -1;
  // The date shown and sorted by.
  int dateMode = DATE_LAST_WRITE;
  // Directory sizes from the server's directory limits (Ctrl-H); stays on
  // only while the directory-limit functions are there.
  bool showDirSize = false;
  // File Find lists show (and sort by) only the name after the last '\'.
  bool hidePath = false;
};
extern ListSwitches ListSwitch;
// Every list switch back to its value at start (tests).
void ResetListSwitches();

// ---- Directory-limit functions ---------------------------------------------------
// The size of directories comes from the server's directory limits.  Those
// functions register here when they can be loaded; until then the list
// reports them absent and ListSwitch.showDirSize switches itself off on the next read.
//   localPath: the current directory ("X:\DIR") -> "\\SERVER" and the
//   server-side path of it.
//   usedSize: a server-side directory path -> its used size in KB; a code
//   from 2301 to 2309 means the server keeps no limits there.
using DirLocalPathFn = APIRET (*)(std::string_view dir, std::string& server, std::string& serverPath);
using DirUsedSizeFn = APIRET (*)(std::string_view server, std::string_view serverPath, uint32_t& usedKb);
void SetDirLimitFunctions(DirLocalPathFn localPath, DirUsedSizeFn usedSize);
bool DirLimitFunctionsAvailable();

// ---- Reading ---------------------------------------------------------------------
// Shows "Reading Data..." over a saved screen, re-establishes the current
// directory, reads it into list (which keeps its capacity), reports a full
// list, sorts it and restores the screen.  Returns the count.
int ReadDirectory(FileList& list, std::string_view fileMask, std::string_view dirMask);
// Reads the directory into a new list, carries the marks of the old list over
// to entries whose names are exactly the same, and replaces the old list.
int RereadKeepMarks(FileList& list, std::string_view fileMask, std::string_view dirMask);
// The reading itself: entries of the current directory of the current drive
// that pass the masks go into entries 1..count.  Returns the count.
int ReadEntries(FileList& list, std::string_view fileMask, std::string_view dirMask);
// Gives entry index a fresh copy of name.
void StoreFileName(FileList& list, std::string_view name, int index);

// ---- Matching and sorting ------------------------------------------------------
// '?' matches one character, '*' any run; names are upper-cased with the code
// page's case mapping, masks are upper case.  "*" and "*.*" match everything.
bool MatchMask(std::string_view name, std::string_view mask);
bool IsDotEntry(std::string_view name);
// Sorts entries 1..count (2..count when entry 1 is "." or "..").
void SortEntries(FileList& list, int count);
// Negative when a goes first under the list switches sortKey, sortDirection,
// dateMode and hidePath; 0 only when a and b are the same entry.
int CompareEntries(const FileEntry& a, const FileEntry& b);

// ---- Marking and totals ----------------------------------------------------------
constexpr int MARK_OFF = 0;
constexpr int MARK_ON = 1;
constexpr int MARK_TOGGLE = 2;
// Returns 1 when the list is empty, otherwise 0 (a "." or ".." keeps no mark).
int SetMark(FileList& list, int index, int count, int mode);
// False, after message 2104, when no entry is marked.
bool AnyMarked(const FileList& list, int count);
void MarkAllFiles(FileList& list, int count);
void UnmarkAll(FileList& list, int count);
// Marks (mark true) or unmarks every entry whose name part (after the last
// '\' or ':') matches mask; "." and ".." never.  Returns how many changed.
int MarkByMask(FileList& list, int count, std::string_view mask, bool mark);

struct FileTotals {
  int marked = 0;          // marked entries
  uint64_t bytes = 0;      // sizes of the non-directories
  uint64_t eaBytes = 0;    // EA sizes of all entries
  int files = 0;           // entries, less a leading "." or ".."
};
FileTotals ListTotals(const FileList& list, int count);
// Bytes of the marked entries; a marked "." or ".." loses its mark first.
uint64_t MarkedBytes(FileList& list, int count);

// A size in at most width characters, right-aligned: the grouped bytes
// ("1.234.567") when they fit, else the first unit of KB, MB, GB, TB whose
// grouped figure fits with its unit ("1.536.000 KB").  `unit` is the size
// of what value counts (1 for bytes, 1024 when value is in KB).
std::string SizeText(uint64_t value, size_t width, uint64_t unit = 1);
// A rate in at most width characters and its unit ("B/s ", "KB/s",
// "MB/s", "GB/s"), starting from the unit value counts in.
std::string RateText(uint64_t value, size_t width, bool inBytes, std::string& unitText);
