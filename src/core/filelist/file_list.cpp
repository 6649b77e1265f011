// The file list: its memory, its names, and reading a directory into it.

#include "core/filelist/file_list.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "core/runtime/messages.h"
#include "ui/boxes.h"
#include "ui/screen.h"

ListSwitches ListSwitch;

void ResetListSwitches() { ListSwitch = ListSwitches(); }

namespace {

// Names are packed into blocks of this size; a longer name gets a block of
// its own.
constexpr size_t NAME_BLOCK = 16384;

// Both stay null until SetDirLimitFunctions is called; ReadEntries tests the pair before it calls
// either.
DirLocalPathFn LocalPathFn = nullptr;
DirUsedSizeFn UsedSizeFn = nullptr;

// Return codes of the directory-limit interface that mean "no limits kept
// here": the queries stop for the rest of the read.
bool NoLimitsHere(APIRET rc) { return rc >= 2301 && rc <= 2309; }

// bit_cast compiles only while the date and time structures are exactly 16 bits wide.
uint16_t Packed(FDATE d) { return std::bit_cast<uint16_t>(d); }
uint16_t Packed(FTIME t) { return std::bit_cast<uint16_t>(t); }

}  // namespace

// ---- Names ------------------------------------------------------------------------

const char* NameStore::Store(std::string_view name) {
  // The extra byte is the closing NUL, so a name of 16,383 characters still fits a shared block
  // and one of 16,384 does not.
  const size_t need = name.size() + 1;
  if (need > NAME_BLOCK) {
    // A long name (a full path of File Find) gets its own block, put before
    // the current one so that the current block keeps filling.
    auto block = std::make_unique<char[]>(need);
    std::memcpy(block.get(), name.data(), name.size());
    block[name.size()] = '\0';
    const char* p = block.get();
    blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(block));
    blockSizes_.insert(blockSizes_.empty() ? blockSizes_.end() : blockSizes_.end() - 1, need);
    return p;
  }
  // Names are not split across blocks: with 16,380 bytes used, a need of 10 starts a new block and
  // the last 4 bytes stay unused. Growing the vector moves only the owning pointers, so names
  // handed out earlier stay valid.
  if (blocks_.empty() || used_ + need > NAME_BLOCK) {
    blocks_.push_back(std::make_unique<char[]>(NAME_BLOCK));
    blockSizes_.push_back(NAME_BLOCK);
    used_ = 0;
  }
  char* p = blocks_.back().get() + used_;
  std::memcpy(p, name.data(), name.size());
  p[name.size()] = '\0';
  used_ += need;
  return p;
}

// Every pointer that Store returned is dead after this, so records that hold one must be reset or
// given a new name.
void NameStore::Clear() {
  blocks_.clear();
  blockSizes_.clear();
  blocks_.shrink_to_fit();
  blockSizes_.shrink_to_fit();
  used_ = 0;
}

// Counts whole blocks, the unfilled end of the last one included, and the reserved room of both
// vectors.
size_t NameStore::BytesHeld() const {
  size_t total = blocks_.capacity() * sizeof(blocks_[0]) + blockSizes_.capacity() * sizeof(size_t);
  for (size_t n : blockSizes_) total += n;
  return total;
}

// ---- The list's memory --------------------------------------------------------------

FileList::FileList() {
  // Room for capacity + 1 records: entry 0 and entries 1..capacity.
  entries_ = static_cast<FileEntry*>(std::malloc(sizeof(FileEntry) * (LIST_CAPACITY_START + 1)));
  if (!entries_) OutOfMemory("DosAllocMem()");
  capacity = LIST_CAPACITY_START;
  // malloc returns raw memory, so every record is set to its defaults before anything reads it.
  for (int i = 0; i <= capacity; ++i) entries_[i] = FileEntry{};
  entries_[0].name = names.Store("");
}

FileList::FileList(FileList&& other) noexcept
    : count(other.count), capacity(other.capacity), names(std::move(other.names)), entries_(other.entries_) {
  // The source is left without records, not even entry 0, and must not be indexed until another
  // list is moved into it.
  other.entries_ = nullptr;
  other.count = 0;
  other.capacity = 0;
}

FileList& FileList::operator=(FileList&& other) noexcept {
  if (this != &other) {
    // The records are plain data and need no destructor calls; the old names are released when the
    // name store is assigned below.
    std::free(entries_);
    entries_ = other.entries_;
    count = other.count;
    capacity = other.capacity;
    names = std::move(other.names);
    other.entries_ = nullptr;
    other.count = 0;
    other.capacity = 0;
  }
  return *this;
}

FileList::~FileList() { std::free(entries_); }

// The block may move, so references and pointers to records taken before the call are stale
// afterwards. The names live in the name store and are not touched.
void FileList::Grow() {
  const int grown = capacity + LIST_CAPACITY_STEP;
  // The records are plain data: a reallocation keeps every entry at its
  // index (and large blocks are remapped rather than copied).
  void* p = std::realloc(entries_, sizeof(FileEntry) * (static_cast<size_t>(grown) + 1));
  if (!p) InternalError("DosSetMem()");
  entries_ = static_cast<FileEntry*>(p);
  for (int i = capacity + 1; i <= grown; ++i) entries_[i] = FileEntry{};
  capacity = grown;
}

size_t FileList::BytesHeld() const {
  return sizeof(FileEntry) * (static_cast<size_t>(capacity) + 1) + names.BytesHeld();
}

// ---- Masks and the directory-limit seam ------------------------------------------------

std::string MaskText(std::string_view typed) {
  const std::string trimmed = TrimRight(typed);
  if (trimmed.empty()) return std::string(1, '*');
  std::string mask = UpperStr(trimmed);
  // The cut comes after upper-casing, so the limit holds for the text as stored.
  if (mask.size() > MAX_MASK) mask.resize(MAX_MASK);
  return mask;
}

void SetDirLimitFunctions(DirLocalPathFn localPath, DirUsedSizeFn usedSize) {
  LocalPathFn = localPath;
  UsedSizeFn = usedSize;
}

bool DirLimitFunctionsAvailable() { return LocalPathFn != nullptr && UsedSizeFn != nullptr; }

// ---- Reading -----------------------------------------------------------------------------

void StoreFileName(FileList& list, std::string_view name, int index) {
  // A failed allocation becomes an internal error here. A name that gets replaced keeps its bytes
  // in the store until Clear.
  try {
    list[index].name = list.names.Store(name);
  } catch (const std::bad_alloc&) {
    InternalError("StoreFileName()");
  }
}

// Fills records from entry 1 and leaves clearing the old records and names to the caller, as
// ReadDirectory does. list.count stays 0 until the search has ended.
int ReadEntries(FileList& list, std::string_view fileMask, std::string_view dirMask) {
  int count = 0;
  list.count = 0;
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF4 buf;
  uint32_t found = 1;
  // The search asks for every name because directories and files are filtered by different masks,
  // which is done per entry below.
  APIRET rc = DosFindFirst("*", &hdir, FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, buf, &found);
  if (rc != NO_ERROR) {
    // Finding nothing is an empty directory, not an error, and gets no message.
    if (rc != ERROR_NO_MORE_FILES) ReportError(rc, "DosFindFirst()");
    return 0;
  }

  std::string currentDir;
  DosQueryCurrentDir(0, currentDir);
  const bool atRoot = currentDir.empty();

  // Directory sizes: the server and its path for this directory.
  bool wantSizes = false;
  std::string server, serverPath;
  if (ListSwitch.showDirSize && DirLimitFunctionsAvailable()) {
    uint32_t drive = 0, logical = 0;
    DosQueryCurrentDisk(&drive, &logical);
    std::string dir;
    // Drives count from 1, so 3 gives 'C'; a number outside 1..26 also falls back to 'C'.
    dir += static_cast<char>('A' + (drive >= 1 && drive <= 26 ? drive - 1 : 2));
    dir += ":\\";
    dir += currentDir;
    const APIRET lrc = LocalPathFn(dir, server, serverPath);
    if (lrc != NO_ERROR)
      ReportError(lrc, "GetLocalPath()");
    else
      wantSizes = true;
  } else {
    // Missing functions turn the switch itself off, while a failed path look-up above leaves it on
    // for the next read to try again.
    ListSwitch.showDirSize = false;
  }

  // In a subdirectory the system's ".", "..", "A" become "..", "A": the first entry is renamed,
  // keeping its own dates, and the later ".." is dropped.
  bool first = true;
  for (;;) {
    std::string_view name(buf.achName, buf.cchName);
    uint8_t nameLength = buf.cchName;
    bool skip = false;
    if (first && name == ".") {
      // The system's first entry stands for the parent in a subdirectory.
      if (!atRoot) {
        name = "..";
        nameLength = 2;
      }
    } else if (!first && name == "..") {
      skip = true;
    }
    first = false;

    const bool isDir = (buf.attrFile & FILE_DIRECTORY) != 0;
    if (!skip && MatchMask(name, isDir ? dirMask : fileMask)) {
      ++count;
      // Taken anew for each entry, as Grow at the end of the loop may move the records.
      FileEntry& e = list[count];
      e.creationDate = Packed(buf.fdateCreation);
      e.creationTime = Packed(buf.ftimeCreation);
      e.accessDate = Packed(buf.fdateLastAccess);
      e.accessTime = Packed(buf.ftimeLastAccess);
      e.writeDate = Packed(buf.fdateLastWrite);
      e.writeTime = Packed(buf.ftimeLastWrite);
      e.size = buf.cbFile;
      e.allocSize = buf.cbFileAlloc;
      e.attributes = buf.attrFile;
      // A size of 4 is only the list's own length field, which means there are no EAs.
      e.eaSize = buf.cbList == 4 ? 0 : buf.cbList;
      e.nameLength = nameLength;
      e.mark = 0;
      // The name still points into buf, which the next DosFindNext overwrites, so it is copied
      // now.
      StoreFileName(list, name, count);
      if (isDir) {
        e.size = 0;
        if (wantSizes && !IsDotEntry(name)) {
          uint32_t usedKb = 0;
          std::string path = serverPath;
          path += '\\';
          path += name;
          const APIRET src = UsedSizeFn(server, path, usedKb);
          // Any other error leaves this directory at size 0 without a message, and the next
          // directory is still asked for.
          if (src == NO_ERROR)
            e.size = usedKb;
          else if (NoLimitsHere(src))
            wantSizes = false;
        }
      }
    }
    if (count >= ListSwitch.maxEntries) break;

    rc = DosFindNext(hdir, buf, &found);
    if (rc != NO_ERROR) {
      if (rc != ERROR_NO_MORE_FILES) ReportError(rc, "DosFindNext()");
      break;
    }
    // Grows one entry early: at 1999 entries the capacity goes from 2000 to 4000, so the next
    // index always has a record.
    if (count >= list.capacity - 1) list.Grow();
  }
  DosFindClose(hdir);
  list.count = count;
  return count;
}

int ReadDirectory(FileList& list, std::string_view fileMask, std::string_view dirMask) {
  ScreenBuffer saved;
  SaveScreen(saved);
  InfoBox("Reading Data...", BoxColour, 0, 0);

  // Changing to the root and back finds out whether the directory is still
  // there; when it is gone the drive's root is what gets read.
  std::string dir;
  if (DosQueryCurrentDir(0, dir) == NO_ERROR) {
    // The queried path has no leading backslash, so one is added on the way back. If that change
    // fails, the root stays current.
    DosSetCurrentDir("\\");
    if (!dir.empty()) DosSetCurrentDir("\\" + dir);
  }

  // Records are reset before the name store is cleared, so none keeps a pointer into freed blocks.
  for (int i = 0; i <= list.count && i <= list.capacity; ++i) list[i] = FileEntry{};
  list.count = 0;
  list.names.Clear();
  // Entry 0 lost its empty name with the others and gets it back before any real entry is stored.
  StoreFileName(list, "", 0);

  const int count = ReadEntries(list, fileMask, dirMask);
  if (count >= ListSwitch.maxEntries) ShowMessage(2110, "", BoxColour);
  // Sorting comes before the screen is restored, so the box stays up until the list is ready.
  SortEntries(list, count);
  RestoreScreen(saved);
  return count;
}

int RereadKeepMarks(FileList& list, std::string_view fileMask, std::string_view dirMask) {
  FileList fresh;
  const int count = ReadDirectory(fresh, fileMask, dirMask);

  // Exactly the same name (case included) keeps the mark it had.
  std::unordered_map<std::string_view, uint32_t> marked;
  // The keys are views into the old list's names, so the old list must stay intact until the marks
  // have been copied; only then is it replaced.
  for (int i = 1; i <= list.count; ++i)
    if (list[i].mark != 0) marked.emplace(EntryName(list[i]), list[i].mark);
  if (!marked.empty()) {
    for (int i = 1; i <= count; ++i) {
      const auto it = marked.find(EntryName(fresh[i]));
      if (it != marked.end()) fresh[i].mark = it->second;
    }
  }
  list = std::move(fresh);
  return count;
}

std::string SizeText(uint64_t value, size_t width, uint64_t unit) {
  static const char* const UNITS[] = {"", " KB", " MB", " GB", " TB", " PB"};
  // A value already in KB starts at the second unit and is not divided unless its text is too
  // wide.
  size_t step = unit >= 1024 ? 1 : 0;
  std::string text = FormatNumber(static_cast<int64_t>(value), 0, FMT_GROUP | FMT_TRIM) + UNITS[step];
  if (step == 0 && text.size() <= width) return std::string(width - text.size(), ' ') + text;
  // Each step divides by 1024 and drops the remainder. At width 12, 1,572,864,000 bytes need 13
  // characters, so they become 1,536,000 and show as "1.536.000 KB". If even PB is too wide, the
  // text is returned uncut.
  while ((text.size() > width || step == 0) && step + 1 < std::size(UNITS)) {
    value /= 1024;
    ++step;
    text = FormatNumber(static_cast<int64_t>(value), 0, FMT_GROUP | FMT_TRIM) + UNITS[step];
    if (text.size() <= width) break;
  }
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string RateText(uint64_t value, size_t width, bool inBytes, std::string& unitText) {
  static const char* const UNITS[] = {"B/s ", "KB/s", "MB/s", "GB/s", "TB/s"};
  // The width covers the digits alone, as the unit goes back separately: 123456 in bytes at width
  // 5 becomes 120, padded to five characters, with "KB/s".
  size_t step = inBytes ? 0 : 1;
  std::string text = std::to_string(value);
  while (text.size() > width && step + 1 < std::size(UNITS)) {
    value /= 1024;
    ++step;
    text = std::to_string(value);
  }
  unitText = UNITS[step];
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}
