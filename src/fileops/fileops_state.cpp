// The state records of the file commands and their resets.
#include "fileops/fileops_state.h"

#include "fileops/copy_engine.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "fileops/screen_callbacks.h"

RememberedPaths Remembered;
ProgressWindows Windows;

std::string& LastCopyTarget = Remembered.copyTarget;
std::string& LastMoveTarget = Remembered.moveTarget;
std::string& LastGetPath = Remembered.getPath;
std::string& LastCopyEntryName = Remembered.copyEntryName;

void ResetRememberedPaths() { Remembered = RememberedPaths{}; }

void ResetProgressWindows() {
  CopyWindowClose();
  DeleteWindowClose();
  Windows = ProgressWindows{};
}

void ResetFileopsState() {
  CopyStatsReset();
  ResetRememberedPaths();
  ResetProgressWindows();
  ResetFileopsHooks();
}
