// The mutable state of the file commands, one record per family, each
// with its reset.  All of it belongs to the main thread.
//   Copying      (copy_engine.h)   counters and size-limit switch of the running copy
//   Remembered   the targets and paths the dialogs propose again
//   Windows      the progress windows of the commands that are open
//   hooks        (fileops_hooks.h) the services other parts registered
//   RecentLists  (path_list.h)     the path list and the program list
//   ExecuteSettings (execute.h)    what the Execute dialog proposes again
// ResetFileopsState() resets every family: a test fixture calls it.
#pragma once

#include <string>

#include "ui/boxes.h"

struct RememberedPaths {
  std::string copyTarget;     // the last target of a copy
  std::string moveTarget;     // the last target of a move
  std::string getPath;        // the last path of Get File(s)
  std::string copyEntryName;  // the name Ctrl-Ins adds to the copy target
};
extern RememberedPaths Remembered;
void ResetRememberedPaths();

struct ProgressWindows {
  WindowPtr copy;            // "Copying File(s)"
  WindowPtr remove;          // "Deleting"
  std::string lastShownDir;  // the directory line of the delete window
};
extern ProgressWindows Windows;
// Closes the windows that are open.
void ResetProgressWindows();
// Opens a busy window (double frame, shadow, centred, Cancel button) in
// slot unless one is open there; true when it was opened now.
bool OpenProgressWindow(WindowPtr& slot, std::string_view title, int width, int height);
void CloseProgressWindow(WindowPtr& slot);

void ResetFileopsState();
