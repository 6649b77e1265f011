// The panels, the per-drive records, the panel geometry and ChangeDir.
#include "core/panel/panel_state.h"

#include "core/panel/panel_commands_hooks.h"
#include "ui/boxes.h"
#include "ui/screen.h"

// Holds the state shared by the panel code and works out screen rows, drive records and directory
// changes. Geometry flows from ScreenRows through ComputePanelGeometry into the globals, and
// SetPanelRows copies it into each panel, so it must run again after a change of size or split.
// The starting values fit 25 rows.
int FirstRow = 3;
int LastRow = 20;
int PageRows = 18;
int SplitRow = 11;

PanelSwitches PanelSwitch;

PanelState Panels[2];
int ActivePanel = 1;
DriveRecord Drives[DRIVE_COUNT];

void ResetPanelSwitches() { PanelSwitch = PanelSwitches(); }

void ComputePanelGeometry() {
  FirstRow = 3;
  LastRow = ScreenRows - 5;
  PageRows = ScreenRows - 7;
  SplitRow = FirstRow + (LastRow - FirstRow) / 2;
}

void SetPanelRows(PanelState& panel) {
  // With 25 rows, a split gives panel 1 rows 3 to 10 and panel 2 rows 12 to 20; row 11 stays free
  // between them.
  if (!PanelSwitch.splitScreen) {
    panel.firstRow = FirstRow;
    panel.lastRow = LastRow;
  } else if (panel.number == 1) {
    panel.firstRow = FirstRow;
    panel.lastRow = SplitRow - 1;
  } else {
    panel.firstRow = SplitRow + 1;
    panel.lastRow = LastRow;
  }
  panel.pageRows = panel.lastRow - panel.firstRow + 1;
}

uint32_t CurrentDrive() {
  uint32_t drive = 0, logical = 0;
  DosQueryCurrentDisk(&drive, &logical);
  return drive;
}

DriveRecord& DriveRecordOf(uint32_t drive) {
  if (drive < 1 || drive > DRIVE_COUNT) drive = CurrentDrive();
  // The second fallback, C:, keeps the index within Drives even when the current drive is out of
  // range.
  if (drive < 1 || drive > DRIVE_COUNT) drive = 3;
  return Drives[drive - 1];
}

std::string CurrentPath() {
  uint32_t drive = CurrentDrive();
  std::string dir;
  DosQueryCurrentDir(0, dir);
  // Drive 4 gives 'A' + 3 = 'D'; a number outside 1 to 26 gives 'C'.
  std::string path(1, static_cast<char>('A' + (drive >= 1 && drive <= 26 ? drive - 1 : 2)));
  path += ":\\";
  path += dir;
  return path;
}

void ResetPanelState() {
  ComputePanelGeometry();
  for (int i = 0; i < 2; ++i) {
    Panels[i] = PanelState{};
    Panels[i].number = i + 1;
    ListSwitch.fileMask[i] = "*";
    ListSwitch.dirMask[i] = "*";
  }
  for (DriveRecord& d : Drives) d = DriveRecord{};
  ActivePanel = 1;
  // The switches and geometry must be set before SetPanelRows, which reads both.
  ResetPanelSwitches();
  SetPanelRows(Panels[0]);
  SetPanelRows(Panels[1]);
}

APIRET ChangeDir(std::string_view path) {
  uint32_t before = CurrentDrive();
  if (path.size() >= 2 && path[1] == ':') {
    // Either case works: "d:" gives 'D' - 'A' + 1 = 4.
    uint32_t drive = UpperChar(static_cast<uint8_t>(path[0])) - 'A' + 1;
    if (APIRET rc = DosSetDefaultDisk(drive)) {
      ReportError(rc, path);
      return rc;
    }
  }
  APIRET rc = DosSetCurrentDir("\\");
  if (rc == NO_ERROR) rc = DosSetCurrentDir(path);
  if (rc != NO_ERROR) {
    ReportError(rc, path);
    DosSetDefaultDisk(before);
  }
  return rc;
}

void SelectAnotherDrive() {
  if (PanelHooks().selectDrive != nullptr) PanelHooks().selectDrive();
}
