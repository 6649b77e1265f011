// Deleting files and directory trees, with the questions for directories,
// files and read-only files.
//
// Every path is absolute (the panel's directory and the name), so a
// delete never depends on which directory happens to be current.  A tree
// is walked by directory handle: each directory is held open and listed
// completely before anything in it is removed, each subdirectory is
// opened relative to its parent (a symbolic link is removed as itself,
// another file system or a system tree is never entered), and what could
// not or should not be removed keeps its parents.
#include <vector>

#include "core/runtime/input.h"
#include "core/panel/panel_state.h"
#include "fileops/copy_internal.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_state.h"
#include "fileops/screen_callbacks.h"
#include "platform/dos/dos_handles.h"
#include "ui/screen.h"

namespace {

constexpr int WIN_WIDTH = 60;

std::string FullName(std::string_view name, std::string_view dir) {
  if (IsAbsoluteName(name)) return AbsolutePath(name);
  return dir.empty() ? AbsolutePath(name) : JoinPath(dir, name);
}

void Deleting(const DeleteJob& job, std::string_view path) {
  if (job.cb.deleting) job.cb.deleting(path);
}

// A question of the run; All turns the questions off for the rest of it.
Answer AskDelete(DeleteJob& job, Question what, std::string_view path) {
  Answer a = opcb::Ask(job.cb, {what, path, {}, job.multi});
  if (a == Answer::All) job.confirming = false;
  return a;
}

// The read-only question for path: Done to go on, else what the caller
// returns (Declined for No, Cancelled).
OpStatus AskReadOnly(DeleteJob& job, std::string_view path) {
  if (!job.confirm || !job.confirming) return OpStatus::Ok();
  switch (AskDelete(job, Question::DeleteReadOnly, path)) {
    case Answer::Yes:
    case Answer::All: return OpStatus::Ok();
    case Answer::No: return OpStatus::Decline();
    case Answer::Cancel: break;
  }
  return OpStatus::Cancel();
}

// A read-only directory gets the read-only question before anything in it
// is deleted: Yes clears its read-only attribute (so that it and what it
// holds can go), No keeps it whole.  Done to go on.
OpStatus ClearReadOnlyDirectory(DeleteJob& job, const std::string& path) {
  if (OpStatus st = AskReadOnly(job, path); !st.Done()) return st;
  FILESTATUS3 info;
  APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, info);
  if (rc == NO_ERROR) {
    info.attrFile &= ~(FILE_READONLY | FILE_DIRECTORY);
    rc = DosSetPathInfo(path, FIL_STANDARD, info, 0);
  }
  if (rc != NO_ERROR) {
    opcb::Tell(job.cb, rc, "CHANGE ATTRIBUTES", path);
    return OpStatus::Fail(rc);
  }
  return OpStatus::Ok();
}

// Deletes the non-directory entry name of the open directory h (path is
// its full name for the window and the messages).
OpStatus DeleteFileAt(DeleteJob& job, HDIRH h, const std::string& path, const DIRENTRYH& e) {
  Deleting(job, path);
  if (opcb::Stop(job.cb)) return OpStatus::Cancel();
  uint32_t flags = 0;
  for (;;) {
    APIRET rc = DosDeleteAt(h, e.name, flags);
    if (rc == NO_ERROR || rc == ERROR_FILE_NOT_FOUND) return OpStatus::Ok();
    if (rc == ERROR_ACCESS_DENIED && flags == 0 && (e.attrFile & FILE_READONLY)) {
      if (OpStatus st = AskReadOnly(job, path); !st.Done()) return st;
      flags = DELETE_AT_READONLY;
      continue;
    }
    if (!opcb::Retry(job.cb, rc, "DosDelete()", path)) return OpStatus::Fail(rc);
  }
}

// Empties the open directory h (path is its full name).  Everything is
// named relative to h, so nothing depends on the current directory and a
// directory swapped for a link meanwhile is never entered.
OpStatus DeleteLevel(DeleteJob& job, HDIRH h, const std::string& path) {
  std::vector<DIRENTRYH> entries;
  if (APIRET rc = DosReadDir(h, entries)) {
    opcb::Tell(job.cb, rc, "DosFindNext()", path);
    return OpStatus::Fail(rc);
  }
  bool kept = false;
  for (const DIRENTRYH& e : entries) {
    std::string sub = JoinPath(path, e.name);
    OpStatus st;
    if (e.type == PATH_TYPE_DIRECTORY && (e.attrFile & FILE_READONLY)) {
      st = ClearReadOnlyDirectory(job, sub);
      if (st.result == OpResult::Declined) {
        kept = true;
        continue;
      }
      if (!st.Done()) return st;
    }
    if (e.type == PATH_TYPE_DIRECTORY) {
      DirHandle hs;
      uint32_t walk = WALK_NOT_DIRECTORY;
      APIRET openRc = DosOpenDirAt(h, e.name, hs.out(), &walk);
      switch (walk) {
        case WALK_ENTER:
          st = DeleteLevel(job, hs.get(), sub);
          hs.Close();
          if (st.Done()) {
            if (APIRET drc = DosDeleteAt(h, e.name, DELETE_AT_DIRECTORY)) {
              opcb::Tell(job.cb, drc, "DosDeleteDir()", sub);
              st = OpStatus::Fail(drc);
            }
          }
          break;
        case WALK_IS_LINK: st = DeleteFileAt(job, h, sub, DIRENTRYH{e.name, PATH_TYPE_LINK, 0}); break;
        case WALK_OTHER_FILE_SYSTEM:
          opcb::Notice(job.cb, {"Other file system not entered", sub});
          kept = true;
          break;
        case WALK_SYSTEM_TREE:
          opcb::Notice(job.cb, {"System directory not entered", sub});
          kept = true;
          break;
        default:
          // Gone meanwhile is fine; one that may not be read cannot be
          // emptied, and says so.
          if (openRc != NO_ERROR && openRc != ERROR_PATH_NOT_FOUND && openRc != ERROR_FILE_NOT_FOUND) {
            opcb::Tell(job.cb, openRc, UNREADABLE_DIR_TEXT, sub);
            st = OpStatus::Fail(openRc);
          }
          break;
      }
    } else {
      st = DeleteFileAt(job, h, sub, e);
    }
    if (st.result == OpResult::Cancelled || st.result == OpResult::Failed) return st;
    if (st.result == OpResult::Declined) kept = true;
  }
  return kept ? OpStatus::Decline() : OpStatus::Ok();
}

}  // namespace

void DeleteWindowOpen() {
  if (OpenProgressWindow(Windows.remove, "Deleting", WIN_WIDTH, 9)) Windows.lastShownDir.clear();
}

void DeleteWindowClose() { CloseProgressWindow(Windows.remove); }

void ShowDeleting(std::string_view path) {
  Window* w = Windows.remove && Windows.remove->open ? Windows.remove.get() : nullptr;
  if (w == nullptr) return;
  std::string dir(DirPart(path));
  if (dir != Windows.lastShownDir) {
    WinWritePadded(w, Shortened(dir, WIN_WIDTH - 2), 2, 1, WIN_WIDTH - 2, BusyColour);
    Windows.lastShownDir = dir;
  }
  WinWritePadded(w, Shortened(NamePart(path), WIN_WIDTH - 2), 4, 1, WIN_WIDTH - 2, BusyColour);
}

bool DeleteCancelRequested() {
  if (EscPending()) return true;
  return Windows.remove && Windows.remove->open && MouseEscape(Windows.remove->buttons.get());
}

OpStatus DeleteFile(DeleteJob& job, std::string_view path) {
  std::string full = AbsolutePath(path);
  Deleting(job, full);
  if (opcb::Stop(job.cb)) return OpStatus::Cancel();
  FILESTATUS3 st;
  for (;;) {
    APIRET rc = DosDelete(full);
    if (rc == NO_ERROR) return OpStatus::Ok();
    if (DosQueryPathInfo(full, FIL_STANDARD, st) == NO_ERROR && (st.attrFile & FILE_READONLY)) break;
    if (!opcb::Retry(job.cb, rc, "DosDelete()", full)) return OpStatus::Fail(rc);
  }
  if (OpStatus asked = AskReadOnly(job, full); !asked.Done()) return asked;
  st.attrFile = FILE_NORMAL;
  if (APIRET rc = DosSetPathInfo(full, FIL_STANDARD, st, 0)) {
    opcb::Tell(job.cb, rc, "CHANGE ATTRIBUTES", full);
    return OpStatus::Fail(rc);
  }
  for (;;) {
    APIRET rc = DosDelete(full);
    if (rc == NO_ERROR) return OpStatus::Ok();
    if (!opcb::Retry(job.cb, rc, "DosDelete()", full)) return OpStatus::Fail(rc);
  }
}

OpStatus DeleteTree(DeleteJob& job, std::string_view path) {
  std::string start = AbsolutePath(path);
  OpStatus st;
  {
    DirHandle h;
    uint32_t walk = WALK_NOT_DIRECTORY;
    APIRET openRc = DosOpenDir(start, h.out(), &walk);
    if (walk == WALK_IS_LINK) return DeleteFile(job, start);
    if (walk != WALK_ENTER) {
      if (openRc == ERROR_ACCESS_DENIED) {
        opcb::Tell(job.cb, ERROR_ACCESS_DENIED, UNREADABLE_DIR_TEXT, start);
      } else {
        opcb::Notice(job.cb, {"Directory not entered", start});
      }
      return OpStatus::Fail(ERROR_ACCESS_DENIED);
    }
    FILESTATUS3 info;
    if (DosQueryPathInfo(start, FIL_STANDARD, info) == NO_ERROR && (info.attrFile & FILE_READONLY)) {
      if (OpStatus cleared = ClearReadOnlyDirectory(job, start); !cleared.Done()) return cleared;
    }
    st = DeleteLevel(job, h.get(), start);
  }
  if (!st.Done()) return st;
  // The start itself, by its name: the one the question showed.
  if (APIRET drc = DosDeleteDir(start)) {
    opcb::Tell(job.cb, drc, "DosDeleteDir()", start);
    return OpStatus::Fail(drc);
  }
  return OpStatus::Ok();
}

OpStatus DeleteEntry(DeleteJob& job, std::string_view name, uint32_t attributes, std::string_view dir) {
  std::string full = FullName(name, dir);
  if (attributes & FILE_DIRECTORY) {
    if (IsDotEntry(NamePart(name))) return OpStatus::Skip();
    // The question names the whole path, whatever the Confirm switch says.
    if (job.confirming) {
      switch (AskDelete(job, Question::DeleteDirectory, full)) {
        case Answer::Yes:
        case Answer::All: break;
        case Answer::No: return OpStatus::Decline();
        case Answer::Cancel: return OpStatus::Cancel();
      }
    }
    return DeleteTree(job, full);
  }
  if (job.confirm && job.confirming) {
    Answer a = AskDelete(job, Question::DeleteFile, full);
    if (a != Answer::Yes && a != Answer::All) return OpStatus::Cancel();
  }
  return DeleteFile(job, full);
}

namespace {

DeleteJob ScreenDeleteJob(bool multi) {
  DeleteJob job;
  job.cb = DeleteScreenCallbacks();
  job.confirm = PanelSwitch.confirm;
  job.multi = multi;
  return job;
}

// The result code of one entry for the panel; a dot entry is -1.
int EntryResult(const OpStatus& st) {
  return st.result == OpResult::Skipped ? -1 : CommandResult(st, DELETE_DECLINED);
}

}  // namespace

int DeleteCurrentCommand(FileList& list, int& count, int current, std::string_view dir) {
  if (current < 1 || current > count || IsDotEntry(EntryName(list[current]))) return -1;
  DeleteJob job = ScreenDeleteJob(false);
  DeleteWindowOpen();
  int rc = EntryResult(DeleteEntry(job, EntryName(list[current]), list[current].attributes, dir));
  DeleteWindowClose();
  if (rc == 0) {
    StoreFileName(list, "", current);
    count = RemoveEmptyEntries(list, count);
  }
  return rc;
}

int DeleteMarkedCommand(FileList& list, int& count, std::string_view dir) {
  DeleteJob job = ScreenDeleteJob(true);
  DeleteWindowOpen();
  int result = 0;
  int i = 1;
  while (i <= count) {
    // File Find lists hold full paths: the name part decides.
    if (list[i].mark == 0 || IsDotEntry(NamePart(EntryName(list[i])))) {
      ++i;
      continue;
    }
    result = EntryResult(DeleteEntry(job, EntryName(list[i]), list[i].attributes, dir));
    if (result == 0) {
      StoreFileName(list, "", i);
      count = RemoveEmptyEntries(list, count);
    } else {
      ++i;
    }
    if (result > 0 && !AskContinue()) break;
    if (result == CANCELLED || EscPending()) {
      result = CANCELLED;
      break;
    }
  }
  DeleteWindowClose();
  return result;
}
