// State of the file panel: the two panels with their lists and cursors, the
// panel geometry, the switches the panel shows, and the per-drive records
// that remember where the user was on each drive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/filelist/file_list.h"
#include "platform/dos/dos.h"

// ---- Geometry -------------------------------------------------------------
// Set by ComputePanelGeometry() from ScreenRows.
extern int FirstRow;   // 3
extern int LastRow;    // ScreenRows - 5
extern int PageRows;   // ScreenRows - 7: the whole list area
extern int SplitRow;   // FirstRow + (LastRow - FirstRow) / 2
constexpr int LIST_RIGHT = 57;       // last column of a list line
constexpr int LIST_WIDTH = 58;       // a list line, columns 0..57
constexpr int VBAR_COL = 58;         // the vertical scroll bar
constexpr int STATUS_RULE_COL = 59;  // the status panel's vertical rule
constexpr int STATUS_COL = 60;       // first column of the status panel
void ComputePanelGeometry();

// ---- Switches -------------------------------------------------------------
constexpr int MAX_COLUMN_SHIFT = 8;
// The switches the panel shows.  Owned by the main thread (the file panel
// and the commands it runs, the file commands included).
struct PanelSwitches {
  int columnShift = 0;        // 0..8: how far the list line is shifted left
  bool showEAColumn = false;  // the EA size in place of the time (Ctrl-X)
  bool confirm = true;        // overwrite/delete questions (Alt-C); on at start
  bool splitScreen = false;   // two panels share the list area
};
extern PanelSwitches PanelSwitch;
// Every panel switch back to its value at start (tests).
void ResetPanelSwitches();

// ---- Panels ---------------------------------------------------------------
struct PanelState {
  FileList list;
  bool hasList = false;   // the list has been read once
  int number = 1;         // 1 or 2
  int top = 0;            // index of the entry on the first row, minus one
  int row = 1;            // cursor row within the page, 1-based
  int cursorIndex = 0;    // top + row, kept after each pass
  int firstRow = 0, lastRow = 0, pageRows = 0;  // the rows this panel uses now
  std::string path;       // "X:\DIR", the panel's directory
  int sortKey = SORT_NAME;
  bool findMode = false;  // the list holds File Find hits
  bool reread = false;    // re-read keeping marks on the next pass
};

extern PanelState Panels[2];
extern int ActivePanel;  // 1 or 2
inline PanelState& ActivePanelState() { return Panels[ActivePanel - 1]; }
inline PanelState& OtherPanelState() { return Panels[2 - ActivePanel]; }
// The file masks of a panel (ListSwitch.fileMask/dirMask of the list model).
inline std::string& PanelFileMask(const PanelState& p) { return ListSwitch.fileMask[p.number - 1]; }
inline std::string& PanelDirMask(const PanelState& p) { return ListSwitch.dirMask[p.number - 1]; }
// Puts the panel's rows for the current split mode into the panel.
void SetPanelRows(PanelState& panel);

// ---- Per-drive records ----------------------------------------------------
constexpr int DRIVE_COUNT = 26;
struct DriveRecord {
  std::string lastDir;        // "X:\DIR" last shown on this drive
  std::string reselectName;   // entry to put the cursor on after the next read
  int reselectIndex = 0;      // 0: none; else the entry index to come back to
  std::string volumeLabel;    // shown in the status panel
  APIRET lastError = 0;       // the last error met when the drive was chosen
};
// Drives[0] is A:, Drives[25] Z:.
extern DriveRecord Drives[DRIVE_COUNT];
// The record of drive number 1..26 (0 or out of range: the current drive).
DriveRecord& DriveRecordOf(uint32_t drive);
uint32_t CurrentDrive();
// "X:\" + the current directory of the current drive.
std::string CurrentPath();
// Puts the panels and drives back as at start (tests; start-up).
void ResetPanelState();

// ---- Changing directory ----------------------------------------------------
// Makes the drive of path current and changes to it ("\" first, then the
// path).  A failure is reported naming the path and the drive that was
// current before is made current again.  Returns the system's code.
APIRET ChangeDir(std::string_view path);

// The drive selection that takes over when a panel's directory cannot be
// reached (another drive is chosen and read): the registered selectDrive
// of the panel's hooks.  Until one is registered the panel stays on the
// current drive.
void SelectAnotherDrive();
