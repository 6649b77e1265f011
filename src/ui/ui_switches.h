// The screen layer's program-wide switches and texts, in one record.  They
// outlive every dialog and list window and start empty or off; tests put
// them back with ResetUiSwitches.  Owned by the main thread: only it draws,
// edits fields and runs list windows.
#pragma once

#include <string>

struct UiSwitches {
  // Insert mode of every dialog field (Ins toggles it); off = overwrite.
  bool insertMode = false;
  // The last search string of every list window (upper case, up to 40).
  std::string lastSearchText;
  // The current print-file name, shared by every print command.
  std::string printFileName;
  // The file the program itself wrote last: it may be replaced again
  // without a question.
  std::string lastPrintFileWritten;
};

extern UiSwitches Ui;

// Everything back to its start value.
void ResetUiSwitches();
