// The commands of the file panel: the normalisation of the key codes
// (marked-entry guard, aliases, internal codes, the Net keys) and the
// commands the dispatcher carries out itself: marking, masks, list search,
// the switches, re-reading, the delete, view and text-search loops over the
// marked entries, File Find mode, and the preparation and aftermath of
// copy and move.  PanelDispatch (core/panel/panel_dispatch.h) runs them.
#pragma once

#include <string>
#include <string_view>

#include "core/filelist/file_list.h"
#include "core/panel/panel_dispatch.h"
#include "core/panel/panel_state.h"

// ---- Remembered for the whole run ---------------------------------------------
constexpr size_t FIND_TEXT_MAX = 40;
constexpr size_t MARK_MASK_MAX = 20;
// The texts the panel's dialogs propose again.  Owned by the main thread.
struct PanelTexts {
  // "Find:" of the text search; also the viewer's search text, and File
  // Find puts its find string here.
  std::string findText;
  // "String:" of the list search ('F', 'N').
  std::string listSearchText;
  // "Mask:" of marking and unmarking by mask.
  std::string markMaskText;
};
extern PanelTexts PanelText;
// Every text emptied (tests).
void ResetPanelTexts();

// ---- Normalisation -------------------------------------------------------------
// The key a key stands for (F3 -> Esc, Ins -> F8, Del -> 'D', Tab -> Ctrl-Up,
// ...); any other key is itself.
int PanelKeyAlias(int key);
// Ctrl-A, Ctrl-C, Ctrl-D, Ctrl-F, Ctrl-P, Ctrl-V, Ctrl-F6, Ctrl-F7, Ctrl-M.
bool NeedsMarkedEntries(int key);
// The path of an entry as the Net screens want it: a name beginning with
// '\' as it is; otherwise "\" + name at the root, else the current
// directory (no drive, no leading '\'), '\' and the name.
std::string NetEntryPath(std::string_view name);
// Puts a key through the normalisation.  Returns the key to run, or -1
// when the key was dropped or already carried out (guard, mouse speed,
// Alt-X, Net keys).  For KEY_MARK_BY_MASK the mark mode is left for the command.
int NormalisePanelKey(int key, PanelState& panel, const FileEntry* current);
// After NormalisePanelKey: '+' (true) or '-' (false) for KEY_MARK_BY_MASK, and
// whether 'F' continues after the cursor (it was 'N').
bool MarkByMaskMarks();
bool FindContinues();

// Runs a normalised key.  Returns the PANEL_* bits, or -1 for a key that
// is no command of the panel.
int RunPanelCommand(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath);

// ---- Commands carried out here -------------------------------------------------
// Enter on a directory: ".." goes to the parent, any other is changed into;
// a failure is reported with the name and the directory is read again.
int EnterDirectory(PanelState& panel, const FileEntry& entry);
// Space, 'T', 'U': toggle, mark, unmark the current entry; the cursor moves down.
int MarkCurrentCommand(PanelState& panel, int mode);
// The "Mark Entries" / "Unmark Entries" dialog and the marking by mask.
int MarkByMaskCommand(PanelState& panel, bool mark);
// The "Specifications" box of the file and directory masks.
int MasksCommand(PanelState& panel);
// "Find List Entry": from entry 1, or after the cursor (continueAfter, no
// dialog).  Puts the cursor on the page of the entry found.
int FindListEntryCommand(PanelState& panel, bool continueAfter);

// F2, Ctrl-X, Ctrl-H, Alt-C, Ctrl-F2, F5, Ctrl-F5, '\', 'S'.
int DateModeCommand(PanelState& panel);
int RefreshCommand(PanelState& panel);
int ReloadConfigCommand();
int RootCommand(PanelState& panel);
int SortModeCommand(PanelState& panel);
// The directory the panel shows was removed: message 2111 and true.
bool PanelDirectoryGone(const PanelState& panel);

// Copy ('C', Ctrl-C) and move ('M', Ctrl-M) with the target proposal
// before and the list and panels brought up to date after.
int CopyMoveCommand(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath);
// Deleting: the current entry ('D'), and every marked entry (Ctrl-D).
int DeleteCurrentEntryCommand(PanelState& panel, const FileEntry* current);
int DeleteMarkedEntriesCommand(PanelState& panel);

// The loops over the marked files: the viewer in turn (Ctrl-V), the text
// search (Ctrl-F).
int ViewMarkedCommand(PanelState& panel);
int TextSearchCommand(PanelState& panel);
// 'V' on the current file.
int ViewCurrentCommand(PanelState& panel, const FileEntry* current);
// File Find (Ctrl-S), Esc in File Find mode, Ctrl-Tab.
int FileFindCommand(PanelState& panel);
int LeaveFileFindCommand(PanelState& panel);
int OpenHitInOtherPanelCommand(PanelState& panel, const FileEntry* current);
// Forgets where the view loop left off (tests; a new list).
void ResetViewMarkedPosition();
