// The state records of the file commands and their resets.
#include "fileops/fileops_state.h"

#include "fileops/copy_engine.h"
#include "fileops/execute.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "fileops/path_list.h"
#include "fileops/screen_callbacks.h"

RememberedPaths Remembered;
ProgressWindows Windows;

// These refer to members of Remembered, so it must be defined above them. They stay valid after a
// reset, which assigns new values to the same object.
std::string& LastCopyTarget = Remembered.copyTarget;
std::string& LastMoveTarget = Remembered.moveTarget;
std::string& LastGetPath = Remembered.getPath;
std::string& LastCopyEntryName = Remembered.copyEntryName;

void ResetRememberedPaths() { Remembered = RememberedPaths{}; }

bool OpenProgressWindow(WindowPtr& slot, std::string_view title, int width, int height) {
  // A window already open keeps its title and size, and the caller learns that nothing was opened.
  // A slot holding a closed window gets a new one.
  if (slot && slot->open) return false;
  slot = WinAlloc();
  Window* w = slot.get();
  w->title = std::string(title);
  w->width = width;
  w->height = height;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BusyColour;
  w->buttons = CancelButton();
  WinOpen(w);
  WinDraw(w);
  return true;
}

void CloseProgressWindow(WindowPtr& slot) {
  if (!slot) return;
  WinClose(slot.get(), WIN_RESTORE_SCREEN);
  WinFree(slot);
}

void ResetProgressWindows() {
  CopyWindowClose();
  DeleteWindowClose();
  // Only after both windows are closed; this also clears lastShownDir.
  Windows = ProgressWindows{};
}

void ResetFileopsState() {
  CopyStatsReset();
  ResetRememberedPaths();
  ResetProgressWindows();
  ResetFileopsHooks();
  ResetRecentLists();
  ResetExecuteSettings();
}
