// The file panel: the program's home screen and its main loop.
#pragma once

#include <string>

#include "core/filelist/file_list.h"

// Runs the file panel loop; never returns (the program ends through
// ExitProgram).
[[noreturn]] void RunFilePanel();

// One pass of the loop: draws what changed, reads one key or mouse event and
// handles it.  The loop is these passes, one after the other.
void FilePanelPass();
// Forgets what the loop knows about the screen and the panels, as before the
// first pass (start-up and tests).
void FilePanelReset();

// The list line of an entry for a column shift (58 characters, without
// attributes).
std::string FormatListLine(const FileEntry& entry, int shift);

// The entry shown on a screen row, -1 for none (rebuilt every pass).
int EntryAtRow(int row);

// Panel switching and the split screen (Tab and Ctrl-Return).
void SwitchPanel();
void ToggleSplit();
// Shows the user's own screen until a key is pressed (F12).
void ShowUserScreen();
