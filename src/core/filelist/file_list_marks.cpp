// Marking entries of the file list, and the totals of the status panel.

#include "core/filelist/file_list.h"
#include "core/runtime/messages.h"
#include "ui/screen.h"

// Changes the mark field of list entries, counted from 1, and totals the same records. SetMark and
// MarkByMask skip dot entries, and MarkedBytes clears a mark found on one. The panel pass calls
// ListTotals first, then MarkedBytes only when the marked count has changed.
int SetMark(FileList& list, int index, int count, int mode) {
  // An empty list gives 1 before list[index] is touched; a skipped dot entry gives 0, like a
  // change.
  if (count == 0) return 1;
  FileEntry& e = list[index];
  if (IsDotEntry(EntryName(e))) return 0;
  switch (mode) {
    case MARK_OFF:
      e.mark = 0;
      break;
    case MARK_ON:
      e.mark = 1;
      break;
    default:
      e.mark = e.mark != 0 ? 0 : 1;
      break;
  }
  return 0;
}

bool AnyMarked(const FileList& list, int count) {
  for (int i = 1; i <= count; ++i)
    if (list[i].mark != 0) return true;
  ShowMessage(2104, "", BoxColour);
  return false;
}

void MarkAllFiles(FileList& list, int count) {
  for (int i = 1; i <= count; ++i)
    if (!IsDirectory(list[i])) list[i].mark = 1;
}

void UnmarkAll(FileList& list, int count) {
  for (int i = 1; i <= count; ++i) list[i].mark = 0;
}

int MarkByMask(FileList& list, int count, std::string_view mask, bool mark) {
  if (TrimRight(mask).empty()) return 0;
  const std::string stored = MaskText(mask);
  const uint32_t value = mark ? 1 : 0;
  int changed = 0;
  for (int i = 1; i <= count; ++i) {
    FileEntry& e = list[i];
    const std::string_view name = EntryName(e);
    if (IsDotEntry(name) || !MatchMask(EntryNamePart(name), stored)) continue;
    // Counts only marks that flip: five matches with two already marked return 3.
    if ((e.mark != 0) != mark) ++changed;
    e.mark = value;
  }
  return changed;
}

FileTotals ListTotals(const FileList& list, int count) {
  FileTotals t;
  for (int i = 1; i <= count; ++i) {
    const FileEntry& e = list[i];
    if (e.mark != 0) ++t.marked;
    if (!IsDirectory(e)) t.bytes += e.size;
    t.eaBytes += e.eaSize;
  }
  t.files = count;
  // SortEntries keeps a leading dot entry in place 1, so ten entries led by ".." give 9.
  if (count >= 1 && IsDotEntry(EntryName(list[1]))) --t.files;
  return t;
}

uint64_t MarkedBytes(FileList& list, int count) {
  uint64_t total = 0;
  for (int i = 1; i <= count; ++i) {
    FileEntry& e = list[i];
    if (e.mark == 0) continue;
    if (IsDotEntry(EntryName(e))) {
      e.mark = 0;
      continue;
    }
    // Includes a marked directory's size, which ListTotals leaves out of bytes.
    total += e.size;
  }
  return total;
}
