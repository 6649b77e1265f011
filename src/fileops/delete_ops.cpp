// Deleting files and directory trees, with the questions for directories,
// files and read-only files.
//
// Every path is absolute (the panel's directory and the name), so a
// delete never depends on which directory happens to be current.  A tree
// is listed before anything in it is removed, each subdirectory is
// checked before it is entered (a symbolic link is removed as itself,
// another file system or a system tree is never entered), and what could
// not or should not be removed keeps its parents.
#include <vector>

#include "core/input.h"
#include "core/panel_state.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t FIND_ALL = FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY;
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

struct Entry {
  std::string name;
  uint32_t attr = 0;
};

// The entries of dir, without "." and "..".
APIRET ListDirectory(const std::string& dir, std::vector<Entry>& out) {
  HDIR h = HDIR_CREATE;
  FILEFINDBUF3 buf;
  uint32_t found = 1;
  APIRET rc = DosFindFirst(JoinPath(dir, "*"), &h, FIND_ALL, buf, &found);
  if (rc == ERROR_NO_MORE_FILES) return NO_ERROR;
  if (rc != NO_ERROR) {
    ReportError(rc, "DosFindFirst()||" + Shortened(dir, 60));
    return rc;
  }
  for (;;) {
    std::string name(buf.achName, buf.cchName);
    if (name != "." && name != "..") out.push_back({name, buf.attrFile});
    found = 1;
    rc = DosFindNext(h, buf, &found);
    if (rc != NO_ERROR) break;
  }
  DosFindClose(h);
  if (rc != ERROR_NO_MORE_FILES) {
    ReportError(rc, "DosFindNext()||" + Shortened(dir, 60));
    return rc;
  }
  return NO_ERROR;
}

void NotEntered(std::string_view why, std::string_view path) {
  OkBox(std::string(why) + "||" + Shortened(path, 60), ErrorColour);
}

int DeleteLevel(const std::string& start, const std::string& dir, int mode) {
  std::vector<Entry> entries;
  if (APIRET rc = ListDirectory(dir, entries)) return static_cast<int>(rc);
  bool kept = false;
  for (const Entry& e : entries) {
    std::string path = JoinPath(dir, e.name);
    int rc = 0;
    if (e.attr & FILE_DIRECTORY) {
      switch (DosWalkCheck(start, path)) {
        case WALK_ENTER: rc = DeleteLevel(start, path, mode); break;
        case WALK_IS_LINK: rc = DeleteFile(path, mode); break;
        case WALK_OTHER_FILE_SYSTEM:
          NotEntered("Other file system not entered", path);
          kept = true;
          break;
        case WALK_SYSTEM_TREE:
          NotEntered("System directory not entered", path);
          kept = true;
          break;
        default: break;  // gone meanwhile
      }
    } else {
      rc = DeleteFile(path, mode);
    }
    if (rc == CANCELLED) return CANCELLED;
    if (rc > 0) return rc;
    if (rc < 0) kept = true;
  }
  if (kept) return DELETE_DECLINED;
  APIRET rc = DosDeleteDir(dir);
  if (rc != NO_ERROR) {
    ReportError(rc, "DosDeleteDir()||" + Shortened(dir, 60));
    return static_cast<int>(rc);
  }
  return 0;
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
  if (Confirm && StillConfirming) {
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
  uint32_t check = DosWalkCheck(start, start);
  if (check == WALK_IS_LINK) return DeleteFile(start, mode);
  if (check != WALK_ENTER) {
    NotEntered("Directory not entered", start);
    return static_cast<int>(ERROR_ACCESS_DENIED);
  }
  return DeleteLevel(start, start, mode);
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
  if (Confirm && StillConfirming) {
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
    if (list[i].mark == 0 || IsDotEntry(EntryName(list[i]))) {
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
