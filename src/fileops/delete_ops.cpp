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
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "ui/screen.h"

namespace {

constexpr int WIN_WIDTH = 60;

WindowPtr deleteWindow;
std::string lastShownDir;  // the directory line of the window, kept for the run

std::string FullName(std::string_view name, std::string_view dir) {
  if (IsAbsoluteName(name)) return AbsolutePath(name);
  return dir.empty() ? AbsolutePath(name) : JoinPath(dir, name);
}

void ShowDeleting(std::string_view path) {
  Window* w = deleteWindow && deleteWindow->open ? deleteWindow.get() : nullptr;
  if (w == nullptr) return;
  std::string dir(DirPart(path));
  if (dir != lastShownDir) {
    WinWritePadded(w, Shortened(dir, WIN_WIDTH - 2), 2, 1, WIN_WIDTH - 2, BusyColour);
    lastShownDir = dir;
  }
  WinWritePadded(w, Shortened(NamePart(path), WIN_WIDTH - 2), 4, 1, WIN_WIDTH - 2, BusyColour);
}

bool DeleteCancelRequested() {
  if (EscPending()) return true;
  return deleteWindow && deleteWindow->open && MouseEscape(deleteWindow->buttons.get());
}

void NotEntered(std::string_view why, std::string_view path) {
  OkBox(std::string(why) + "||" + Shortened(path, 60), ErrorColour);
}

// The read-only question for path; 0 to go on, else the result for the
// caller (-key for No, CANCELLED).
int AskReadOnly(const std::string& path) {
  if (!PanelSwitch.confirm || !StillConfirming) return 0;
  int key = AskQuestion(path + "||Attribute is READ ONLY ||DELETE ?", BTN_SET_YES_REST_NO_CANCEL, 'N', 70, 12);
  if (key == 'R') StillConfirming = false;
  if (key != 'Y' && key != 'R') return -key;
  return 0;
}

// Deletes the non-directory entry name of the open directory h (path is
// its full name for the window and the messages).
int DeleteFileAt(HDIRH h, const std::string& path, const DIRENTRYH& e) {
  ShowDeleting(path);
  if (DeleteCancelRequested() && !AskContinue()) return CANCELLED;
  uint32_t flags = 0;
  for (;;) {
    APIRET rc = DosDeleteAt(h, e.name, flags);
    if (rc == NO_ERROR || rc == ERROR_FILE_NOT_FOUND) return 0;
    if (rc == ERROR_ACCESS_DENIED && flags == 0 && (e.attrFile & FILE_READONLY)) {
      if (int answer = AskReadOnly(path)) return answer;
      flags = DELETE_AT_READONLY;
      continue;
    }
    if (ReportError(rc, "DosDelete()||" + Shortened(path, 60), ERR_RETRY) != 'Y') return static_cast<int>(rc);
  }
}

// Empties the open directory h (path is its full name).  Everything is
// named relative to h, so nothing depends on the current directory and a
// directory swapped for a link meanwhile is never entered.
int DeleteLevel(HDIRH h, const std::string& path, int mode) {
  std::vector<DIRENTRYH> entries;
  if (APIRET rc = DosReadDir(h, entries)) {
    ReportError(rc, "DosFindNext()||" + Shortened(path, 60));
    return static_cast<int>(rc);
  }
  bool kept = false;
  for (const DIRENTRYH& e : entries) {
    std::string sub = JoinPath(path, e.name);
    int rc = 0;
    if (e.type == PATH_TYPE_DIRECTORY) {
      HDIRH hs = 0;
      uint32_t walk = WALK_NOT_DIRECTORY;
      DosOpenDirAt(h, e.name, &hs, &walk);
      switch (walk) {
        case WALK_ENTER:
          rc = DeleteLevel(hs, sub, mode);
          DosCloseDir(hs);
          if (rc == 0) {
            if (APIRET drc = DosDeleteAt(h, e.name, DELETE_AT_DIRECTORY)) {
              ReportError(drc, "DosDeleteDir()||" + Shortened(sub, 60));
              rc = static_cast<int>(drc);
            }
          }
          break;
        case WALK_IS_LINK: rc = DeleteFileAt(h, sub, DIRENTRYH{e.name, PATH_TYPE_LINK, 0}); break;
        case WALK_OTHER_FILE_SYSTEM:
          NotEntered("Other file system not entered", sub);
          kept = true;
          break;
        case WALK_SYSTEM_TREE:
          NotEntered("System directory not entered", sub);
          kept = true;
          break;
        default: break;  // gone meanwhile
      }
    } else {
      rc = DeleteFileAt(h, sub, e);
    }
    if (rc == CANCELLED) return CANCELLED;
    if (rc > 0) return rc;
    if (rc < 0) kept = true;
  }
  return kept ? DELETE_DECLINED : 0;
}

}  // namespace

void DeleteWindowOpen() {
  if (deleteWindow && deleteWindow->open) return;
  deleteWindow = WinAlloc();
  Window* w = deleteWindow.get();
  w->title = "Deleting";
  w->width = WIN_WIDTH;
  w->height = 9;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BusyColour;
  w->buttons = CancelButton();
  WinOpen(w);
  WinDraw(w);
  lastShownDir.clear();
}

void DeleteWindowClose() {
  if (!deleteWindow) return;
  WinClose(deleteWindow.get(), WIN_RESTORE_SCREEN);
  WinFree(deleteWindow);
}

int DeleteFile(std::string_view path, int mode) {
  (void)mode;
  std::string full = AbsolutePath(path);
  ShowDeleting(full);
  if (DeleteCancelRequested() && !AskContinue()) return CANCELLED;
  FILESTATUS3 st;
  for (;;) {
    APIRET rc = DosDelete(full);
    if (rc == NO_ERROR) return 0;
    if (DosQueryPathInfo(full, FIL_STANDARD, st) == NO_ERROR && (st.attrFile & FILE_READONLY)) break;
    if (ReportError(rc, "DosDelete()||" + Shortened(full, 60), ERR_RETRY) != 'Y') return static_cast<int>(rc);
  }
  if (PanelSwitch.confirm && StillConfirming) {
    int key = AskQuestion(full + "||Attribute is READ ONLY ||DELETE ?", BTN_SET_YES_REST_NO_CANCEL, 'N', 70, 12);
    if (key == 'R') StillConfirming = false;
    if (key != 'Y' && key != 'R') return -key;
  }
  st.attrFile = FILE_NORMAL;
  if (APIRET rc = DosSetPathInfo(full, FIL_STANDARD, st, 0)) {
    ReportError(rc, "CHANGE ATTRIBUTES||" + Shortened(full, 60));
    return static_cast<int>(rc);
  }
  for (;;) {
    APIRET rc = DosDelete(full);
    if (rc == NO_ERROR) return 0;
    if (ReportError(rc, "DosDelete()||" + Shortened(full, 60), ERR_RETRY) != 'Y') return static_cast<int>(rc);
  }
}

int DeleteTree(std::string_view path, int mode) {
  std::string start = AbsolutePath(path);
  HDIRH h = 0;
  uint32_t walk = WALK_NOT_DIRECTORY;
  DosOpenDir(start, &h, &walk);
  if (walk == WALK_IS_LINK) return DeleteFile(start, mode);
  if (walk != WALK_ENTER) {
    NotEntered("Directory not entered", start);
    return static_cast<int>(ERROR_ACCESS_DENIED);
  }
  int rc = DeleteLevel(h, start, mode);
  DosCloseDir(h);
  if (rc != 0) return rc;
  // The start itself, by its name: the one the question showed.
  if (APIRET drc = DosDeleteDir(start)) {
    ReportError(drc, "DosDeleteDir()||" + Shortened(start, 60));
    return static_cast<int>(drc);
  }
  return 0;
}

int DeleteEntry(std::string_view name, uint32_t attributes, int mode, std::string_view dir) {
  if (mode == MODE_SINGLE) StillConfirming = true;
  std::string full = FullName(name, dir);
  if (attributes & FILE_DIRECTORY) {
    if (IsDotEntry(NamePart(name))) return -1;
    // The question names the whole path, whatever the Confirm switch says.
    if (StillConfirming) {
      int key = AskQuestion(full + "||Delete directory including all files ?", BTN_SET_YES_REST_NO_CANCEL, 'N', 70, 10);
      if (key == 'R') StillConfirming = false;
      if (key != 'Y' && key != 'R') return -key;
    }
    return DeleteTree(full, mode);
  }
  if (PanelSwitch.confirm && StillConfirming) {
    int set = mode == MODE_TAGGED ? BTN_SET_YES_REST_NO_CANCEL : BTN_SET_YES_NO_CANCEL;
    int key = AskQuestion(full + "|| Delete File ?", set, 'N', 70, 10);
    if (key == 'R') StillConfirming = false;
    if (key != 'Y' && key != 'R') return CANCELLED;
  }
  return DeleteFile(full, mode);
}

int DeleteCurrentCommand(FileList& list, int& count, int current, std::string_view dir) {
  if (current < 1 || current > count || IsDotEntry(EntryName(list[current]))) return -1;
  DeleteWindowOpen();
  int rc = DeleteEntry(EntryName(list[current]), list[current].attributes, MODE_SINGLE, dir);
  DeleteWindowClose();
  if (rc == 0) {
    StoreFileName(list, "", current);
    count = RemoveEmptyEntries(list, count);
  }
  return rc;
}

int DeleteMarkedCommand(FileList& list, int& count, std::string_view dir) {
  StillConfirming = true;
  DeleteWindowOpen();
  int result = 0;
  int i = 1;
  while (i <= count) {
    // File Find lists hold full paths: the name part decides.
    if (list[i].mark == 0 || IsDotEntry(NamePart(EntryName(list[i])))) {
      ++i;
      continue;
    }
    result = DeleteEntry(EntryName(list[i]), list[i].attributes, MODE_TAGGED, dir);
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
