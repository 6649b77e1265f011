// Compare: two files, and the marked entries with another directory.
#include "fileops/compare.h"

#include <algorithm>
#include <cstring>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "fileops/copy_engine.h"
#include "fileops/fileops_hooks.h"
#include "fileops/fileops_state.h"
#include "fileops/path_list_dialog.h"
#include "platform/dos/dos_handles.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

// Compares two files byte by byte, and marked entries with files of the same names in another
// directory. CompareTwoFiles is the core: it reads both files in step and reaches the screen only
// through the optional callbacks. CompareFilesShown and CompareCommand open the progress window
// and pass it as the callbacks' context, so it must stay open until the comparison returns.
// CompareEntriesWith calls the core for pairs of equal size and gathers one text line per finished
// entry, which CompareCommand lists after closing the window.
constexpr uint32_t READ_MODE = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT;
// A missing file makes the open fail instead of being created.
constexpr uint32_t OPEN_EXISTING = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
constexpr size_t RESULT_WIDTH = 40;

// Reads up to n bytes, as many as the file still has.
APIRET ReadBlock(HFILE h, uint8_t* buf, uint32_t n, uint32_t& got) {
  got = 0;
  // A single read may deliver less than asked for, so reading goes on until the block is full or
  // the file ends. CompareTwoFiles relies on this: a short block means end of file.
  while (got < n) {
    uint32_t part = 0;
    if (APIRET rc = DosRead(h, buf + got, n - got, &part)) return rc;
    if (part == 0) break;
    got += part;
  }
  return NO_ERROR;
}

std::string ResultLine(std::string result, std::string_view name) {
  // A result as wide as its column still keeps the name apart.
  if (result.size() < RESULT_WIDTH) result.resize(RESULT_WIDTH, ' ');
  else result += ' ';
  result += name;
  return result;
}

// ---- The "Comparing Files" window (the callbacks' context) ---------------------

void ShowEntry(void* ctx, std::string_view path) {
  Window* w = static_cast<Window*>(ctx);
  WinWritePadded(w, Shortened(path, 66), 2, 2, 66, BusyColour);
  // Clears the partner and byte count rows, so nothing of the previous pair stays visible while
  // this entry has no partner yet.
  WinClear(w, 4, 2, 4, 67, BusyColour);
  WinClear(w, 6, 2, 6, 67, BusyColour);
}
void ShowPartner(void* ctx, std::string_view path) {
  Window* w = static_cast<Window*>(ctx);
  WinWritePadded(w, Shortened(path, 66), 4, 2, 66, BusyColour);
  WinWrite(w, "Bytes compared", 6, 30, BusyColour);
}
void ShowBytes(void* ctx, int64_t compared) {
  WinWrite(static_cast<Window*>(ctx), FormatNumber(compared, 9, FMT_GROUP), 6, 18, BusyColour);
}
// Polled before each block and before each marked file, so a stop takes effect at the next block
// at the latest.
bool StopAsked(void* ctx) {
  Window* w = static_cast<Window*>(ctx);
  return EscPending() || MouseEscape(w->buttons.get());
}
void OpenError(void*, uint32_t rc, std::string_view path) { ReportError(rc, path); }

// The rows of the "Comparing Files" window: the entry (2), its partner
// (4), the bytes compared (6); Esc or Cancel stops.
CompareCallbacks WindowCallbacks(Window* w) {
  CompareCallbacks cb;
  cb.context = w;
  cb.entry = ShowEntry;
  cb.partner = ShowPartner;
  cb.bytes = ShowBytes;
  cb.stop = StopAsked;
  cb.openError = OpenError;
  return cb;
}

}  // namespace

int CompareTwoFiles(std::string_view a, std::string_view b, int64_t start, int64_t& offset,
                    const CompareCallbacks& cb) {
  offset = -1;
  FileHandle ha, hb;
  uint32_t action = 0;
  if (APIRET rc = DosOpen(a, ha.out(), &action, 0, 0, OPEN_EXISTING, READ_MODE, nullptr)) {
    if (cb.openError) cb.openError(cb.context, rc, a);
    return static_cast<int>(rc);
  }
  if (APIRET rc = DosOpen(b, hb.out(), &action, 0, 0, OPEN_EXISTING, READ_MODE, nullptr)) {
    if (cb.openError) cb.openError(cb.context, rc, b);
    return static_cast<int>(rc);
  }
  if (start > 0) {
    uint64_t pos = 0;
    if (APIRET rc = DosSetFilePtr(ha.get(), start, FILE_BEGIN, &pos)) return static_cast<int>(rc);
    if (APIRET rc = DosSetFilePtr(hb.get(), start, FILE_BEGIN, &pos)) return static_cast<int>(rc);
  }
  uint8_t ba[COMPARE_BLOCK], bb[COMPARE_BLOCK];
  // Counts from the beginning of the file and not from start, so reported offsets are absolute. A
  // negative start counts as 0.
  int64_t done = start > 0 ? start : 0;
  for (;;) {
    if (cb.stop && cb.stop(cb.context)) return CANCELLED;
    uint32_t na = 0, nb = 0;
    if (APIRET rc = ReadBlock(ha.get(), ba, COMPARE_BLOCK, na)) return static_cast<int>(rc);
    if (APIRET rc = ReadBlock(hb.get(), bb, COMPARE_BLOCK, nb)) return static_cast<int>(rc);
    // Only the length both blocks share can be compared; a difference in length is dealt with
    // after it.
    uint32_t n = std::min(na, nb);
    if (std::memcmp(ba, bb, n) != 0) {
      // Needs no bound, because memcmp has just found a difference within the first n bytes. With
      // 8192 bytes done and i at 5, the offset is 8197.
      uint32_t i = 0;
      while (ba[i] == bb[i]) ++i;
      offset = done + i;
      return 0;
    }
    done += n;
    if (cb.bytes) cb.bytes(cb.context, done);
    // One file has ended and all shared bytes were equal. Files of 5000 and 6000 bytes give 904
    // and 1904 in the second round, so done and the offset become 5000, the first byte only the
    // longer file has.
    if (na != nb) {
      offset = done;
      return 0;
    }
    // Both blocks have the same length here, so a short one ends both files. Two equal files of
    // exactly 8192 bytes take a third round that reads nothing and ends here with offset still -1.
    if (na < COMPARE_BLOCK) return 0;
  }
}

void CompareEntriesWith(const FileList& list, int count, std::string_view dir, const CompareCallbacks& cb,
                        CompareOutcome& out) {
  out = CompareOutcome{};
  for (int i = 1; i <= count; ++i) {
    const FileEntry& e = list[i];
    if (!e.mark || IsDirectory(e)) continue;
    if (cb.stop && cb.stop(cb.context)) {
      out.cancelled = true;
      break;
    }
    std::string name(EntryName(e));
    std::string_view filePart = EntryNamePart(name);
    // Only the file part is looked up in dir, so an entry that carries a path of its own is still
    // matched by name alone.
    std::string partner = JoinPath(dir, filePart);
    if (cb.entry) cb.entry(cb.context, name);
    ++out.compared;
    FILESTATUS3 info;
    std::string result;
    if (DosQueryPathInfo(partner, FIL_STANDARD, info) != NO_ERROR || (info.attrFile & FILE_DIRECTORY)) {
      result = "Not found";
    } else if (info.cbFile != e.size) {
      // e.size is the size held in the list, so neither file needs to be opened when the lengths
      // differ.
      result = "Diff. sizes" + FormatNumber(static_cast<int64_t>(static_cast<uint64_t>(e.size)), 9, FMT_GROUP) +
               "(S) " + FormatNumber(static_cast<int64_t>(info.cbFile), 9, FMT_GROUP) + "(T)";
    } else {
      if (cb.partner) cb.partner(cb.context, partner);
      int64_t offset = -1;
      CompareCallbacks quiet = cb;
      quiet.openError = nullptr;  // the result line tells it
      int rc = CompareTwoFiles(name, partner, 0, offset, quiet);
      // A pair cancelled midway gets no line but was already counted, so compared can be one more
      // than the number of lines.
      if (rc == CANCELLED) {
        out.cancelled = true;
        break;
      }
      if (rc != 0) result = "A open/read error occured";
      else if (offset < 0) result = "Ok";
      else result = "Byte mismatch at offset: " + FormatNumber(offset, 10, 0);
    }
    out.lines.push_back(ResultLine(result, filePart));
  }
}

int CompareFilesShown(std::string_view a, std::string_view b, int64_t& offset) {
  WindowPtr w;
  OpenProgressWindow(w, "Comparing Files", 70, 12);
  CompareCallbacks cb = WindowCallbacks(w.get());
  // CompareTwoFiles itself never calls entry or partner, so both names are drawn here.
  ShowEntry(cb.context, a);
  ShowPartner(cb.context, b);
  int rc = CompareTwoFiles(a, b, 0, offset, cb);
  CloseProgressWindow(w);
  return rc;
}

int CompareCommand(FileList& list, int count, std::string_view proposal) {
  std::string dir;
  if (!RunPathDialog("Compare to files in directory:", proposal, dir)) return CANCELLED;
  FILESTATUS3 info;
  if (APIRET rc = DosQueryPathInfo(dir, FIL_STANDARD, info)) {
    ReportError(rc, dir);
    return static_cast<int>(rc);
  }
  if (!(info.attrFile & FILE_DIRECTORY)) {
    ReportError(ERROR_PATH_NOT_FOUND, dir);
    return static_cast<int>(ERROR_PATH_NOT_FOUND);
  }
  // Reached only by a directory that exists, so mistyped paths stay out of the list.
  AddToPathList(dir);

  WindowPtr w;
  OpenProgressWindow(w, "Comparing Files", 70, 12);
  CompareCallbacks cb = WindowCallbacks(w.get());
  CompareOutcome out;
  CompareEntriesWith(list, count, dir, cb, out);
  CloseProgressWindow(w);
  FlushKeys();

  TextBox* box = TextBoxCreate();
  box->width = 74;
  box->height = 18;
  box->options |= LW_FIND_KEYS;
  box->title = "Compare Results";
  box->printHeading = "Files searched in path: " + dir + "\r\n";
  TextBoxAddLine(box, " Files searched in path: " + dir);
  TextBoxAddLine(box, " \xFA");
  TextBoxAddLine(box, " \xFA");
  size_t shown = 0;
  for (const std::string& line : out.lines) {
    // Three lines are already taken by the heading, which leaves 15997 for results.
    if (shown >= COMPARE_LIST_LINES - 3) break;
    if (TextBoxAddLine(box, line) == nullptr) break;
    ++shown;
  }
  // Covers both ways out of the loop: the limit was reached, or a line could not be added.
  if (shown < out.lines.size()) box->status = "list truncated";
  TextBoxRun(box);
  TextBoxDestroy(box);
  // After a cancel the box has still shown the lines gathered so far; only the return value tells
  // the difference.
  return out.cancelled ? CANCELLED : 0;
}
