// The file panel loop: one pass draws what changed, reads one key or mouse
// event and handles it.  Cursor movement, panel switching, the split and the
// user screen live here; every other key goes to the dispatcher.
#include "core/panel/file_panel.h"

#include <algorithm>
#include <mutex>

#include "core/panel/panel_dispatch.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/glyphs.h"
#include "ui/menu.h"
#include "ui/screen.h"

PanelLoop Loop;

namespace {

bool IsScrollKey(int key) {
  return key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT || key == KEY_PGUP ||
         key == KEY_PGDN;
}

const FileEntry* CurrentEntry(PanelState& p) {
  if (p.list.count == 0 || p.cursorIndex < 1 || p.cursorIndex > p.list.count) return nullptr;
  return &p.list[p.cursorIndex];
}

void ReadVolumeLabel(uint32_t drive) {
  FSINFO info;
  DriveRecordOf(drive).volumeLabel = DosQueryFSInfo(drive, FSIL_VOLSER, info) == NO_ERROR ? info.szVolLabel : "";
}

void QueryDiskSpace(uint32_t drive) {
  FSALLOCATE a;
  if (DosQueryFSInfo(drive, FSIL_ALLOC, a) == NO_ERROR) {
    const uint64_t unit = static_cast<uint64_t>(a.cSectorUnit) * a.cbSector;
    Loop.diskSizeKb = a.cUnit * unit / 1024;
    Loop.diskFreeKb = a.cUnitAvail * unit / 1024;
  } else {
    Loop.diskSizeKb = Loop.diskFreeKb = 0;
  }
}

// The panel's path and the title line: "[" label "] " for a remote drive,
// the path with a trailing '\', and the file mask.
void BuildPathAndTitle(PanelState& p) {
  p.path = CurrentPath();
  DriveRecord& drive = DriveRecordOf(0);
  if (p.path != drive.lastDir) drive.reselectIndex = 0;
  drive.lastDir = p.path;
  std::string title;
  FSQBUFFER2 attach;
  std::string device = p.path.substr(0, 2);
  if (APIRET rc = DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, attach)) {
    ReportError(rc, device);
  } else if (!attach.rgFSAData.empty()) {
    std::string label = attach.rgFSAData;
    if (label.rfind("\\\\", 0) == 0) {
      size_t end = label.find('\\', 2);
      if (end != std::string::npos) label.resize(end);
    }
    title = "[" + label + "] ";
  }
  title += p.path;
  if (title.back() != '\\') title += '\\';
  title += PanelFileMask(p);
  Loop.title = title;
}

// The page that holds entry index: top a multiple of the page height, and
// the cursor on the last row rather than on row 0.
void PlaceOnPage(PanelState& p, int index) {
  const int pr = std::max(1, p.pageRows);
  p.top = (index / pr) * pr;
  p.row = index - p.top;
  if (p.row == 0) {
    p.top -= pr;
    p.row = pr;
  }
}

void Reselect(PanelState& p) {
  DriveRecord& drive = DriveRecordOf(0);
  const int count = p.list.count;
  int found = 0;
  if (!drive.reselectName.empty()) {
    for (int i = 1; i <= count; ++i) {
      if (EntryName(p.list[i]) == drive.reselectName) {
        found = i;
        break;
      }
    }
  }
  if (found > 0)
    PlaceOnPage(p, found);
  else if (drive.reselectIndex > 0 && count > 0)
    PlaceOnPage(p, std::min(drive.reselectIndex, count));
  drive.reselectName.clear();
  if (p.top >= count) p.top = std::max(0, count - p.pageRows);
}

void Resort(PanelState& p) {
  ScreenBuffer saved;
  SaveScreen(saved);
  SortingBox();
  ListSwitch.sortKey = p.sortKey;
  SortEntries(p.list, p.list.count);
  RestoreScreen(saved);
}

// An inactive half of the split screen: its page recomputed for its rows,
// drawn without the bar, and without a scroll bar.
void DrawInactivePanel(PanelState& other) {
  SetPanelRows(other);
  const int ci = std::clamp(other.cursorIndex, 0, other.list.count);
  if (ci > 0 && (ci <= other.top || ci > other.top + other.pageRows)) PlaceOnPage(other, ci);
  if (ci > 0) other.row = ci - other.top;
  DrawPanelPage(other, true);
  ClearRect(other.firstRow, VBAR_COL, other.lastRow, VBAR_COL, PanelColour);
}

// The other panel, when a copy or move may have changed its directory:
// read again at once in its own directory, keeping its marks and its
// cursor on the same entry (or the same place when the entry went), and
// shown again when the screen is split.
void RereadOtherPanel() {
  PanelState& o = OtherPanelState();
  if (!o.reread) return;
  o.reread = false;
  if (!o.hasList || o.findMode || o.path.empty()) return;
  const std::string here = ActivePanelState().path.empty() ? CurrentPath() : ActivePanelState().path;
  const int ci = std::clamp(o.cursorIndex, 0, o.list.count);
  const std::string name = ci > 0 ? std::string(EntryName(o.list[ci])) : std::string();
  if (ChangeDir(o.path) != NO_ERROR) return;
  ListSwitch.sortKey = o.sortKey;
  RereadKeepMarks(o.list, PanelFileMask(o), PanelDirMask(o));
  ListSwitch.sortKey = ActivePanelState().sortKey;
  ChangeDir(here);
  int found = 0;
  for (int i = 1; i <= o.list.count && found == 0; ++i)
    if (EntryName(o.list[i]) == name) found = i;
  o.cursorIndex = found > 0 ? found : std::min(std::max(ci, 1), o.list.count);
  SetPanelRows(o);
  if (o.cursorIndex > 0) {
    if (o.cursorIndex <= o.top || o.cursorIndex > o.top + o.pageRows) PlaceOnPage(o, o.cursorIndex);
    o.row = o.cursorIndex - o.top;
  }
  if (PanelSwitch.splitScreen) DrawInactivePanel(o);
  Loop.lastDrive = CurrentDrive();
}

// After ChangeDir failed for a panel: another drive, read afresh.
void PanelDirLost() {
  SelectAnotherDrive();
  Loop.fullRead = true;
}

// Everything on the screen is drawn again on the next pass.
void ForgetScreen() {
  Loop.redraw = true;
  Loop.headerKey = -1;
  Loop.lastCursorIndex = -1;
  Loop.barRow = -1;
  Loop.lastActive = 0;
}

// The next key: the context menu's choice, a mouse repeat on a scroll bar,
// or what the menu and key bar reader gives.
int NextKey(PanelState& p, MOUEVENTINFO& ev) {
  ev = MOUEVENTINFO{};
  if (Loop.contextMenu) {
    Loop.contextMenu = false;
    const FileEntry* e = CurrentEntry(p);
    if (e != nullptr) return EntryContextMenu(EntryName(*e), Loop.totals.marked > 0, PointerRow, PointerCol);
  }
  if (p.findMode && p.list.count == 0) {
    ShowMessage(2108, "", BoxColour);
    p.findMode = false;
    Loop.fullRead = true;
    return KEY_DUMMY;
  }
  if (Loop.lastKeyFromMouse && IsScrollKey(Loop.lastKey) && Button1Down.load()) {
    DosSleep(Loop.repeating ? 20 : 100);
    if (Button1Down.load()) {
      Loop.repeating = true;
      return Loop.lastKey;
    }
  }
  Loop.repeating = false;
  Loop.lastKeyFromMouse = false;
  return MenuKeyReader(MENU_SET_PANEL, "@!", &ev, 0);
}

// The check marks of the Switches menu show the panel's own switches.
void BindMenuSwitches() {
  MenuBindToggle(KEY_CTRL_RETURN, [] { return PanelSwitch.splitScreen; });
  MenuBindToggle(KEY_ALT_C, [] { return PanelSwitch.confirm; });
  MenuBindToggle(KEY_CTRL_X, [] { return PanelSwitch.showEAColumn; });
  MenuBindToggle(KEY_CTRL_H, [] { return ListSwitch.showDirSize; });
}

void ApplyActions(int actions) {
  if (actions & (PANEL_SAVE_CURSOR | PANEL_REREAD_KEEP_MARKS | PANEL_RESORT)) SaveCursor();
  if (actions & PANEL_REDRAW_LIST) Loop.redraw = true;
  if (actions & PANEL_REDRAW_CURSOR) Loop.cursorRedraw = true;
  if (actions & PANEL_REREAD_KEEP_MARKS) Loop.reread = true;
  if (actions & PANEL_READ_NEW) Loop.fullRead = true;
  if (actions & PANEL_RESORT) Loop.resort = true;
  if (actions & PANEL_SAVE_CURSOR) Loop.reselect = true;
  if (actions & PANEL_SWITCH_PANEL) SwitchPanel();
  if (actions & PANEL_TOGGLE_SPLIT) ToggleSplit();
}

void HandleKey(int key, const MOUEVENTINFO& ev) {
  if (key == 0) {
    key = PanelMouse(ev);
    if (key == 0) return;
    if (IsScrollKey(key) || key == KEY_CTRL_LEFT || key == KEY_CTRL_RIGHT) {
      Loop.lastKey = key;
      Loop.lastKeyFromMouse = true;
    }
  }
  if (QuickSearch(key)) return;
  // Backspace shares its code with Ctrl-H; on the panel it does nothing.
  if (key == KEY_BACKSPACE && TakenScanCode() == SCAN_BACKSPACE) return;
  if (MoveCursor(key)) return;
  if (key == KEY_DUMMY) return;
  if (key == KEY_F12) {
    ShowUserScreen();
    return;
  }
  PanelState& p = ActivePanelState();
  ApplyActions(PanelDispatch(key, p, CurrentEntry(p), OtherPanelState().path));
  RereadOtherPanel();
}

}  // namespace

void SaveCursor() {
  PanelState& p = ActivePanelState();
  DriveRecord& drive = DriveRecordOf(0);
  const FileEntry* e = CurrentEntry(p);
  drive.reselectName = e != nullptr ? std::string(EntryName(*e)) : std::string();
  drive.reselectIndex = p.cursorIndex;
  Loop.reselect = true;
}

void CursorToEntry(int index) {
  PanelState& p = ActivePanelState();
  if (index < 1 || index > p.list.count) return;
  const int pr = std::max(1, p.pageRows);
  int top = ((index - 1) / pr) * pr;
  if (top != p.top) Loop.redraw = true;
  p.top = top;
  p.row = index - top;
}

int EntryAtRow(int row) { return row >= 0 && row < VIO_MAX_ROWS ? Loop.entryMap[row] : -1; }

void FilePanelReset() {
  BindMenuSwitches();
  Loop = PanelLoop{};
  for (int& e : Loop.entryMap) e = -1;
  ComputePanelGeometry();
  for (int i = 0; i < 2; ++i) {
    Panels[i].number = i + 1;
    SetPanelRows(Panels[i]);
  }
}

bool MoveCursor(int key) {
  PanelState& p = ActivePanelState();
  const int count = p.list.count;
  const int pr = p.pageRows;
  switch (key) {
    case KEY_DOWN:
      if (p.cursorIndex < count) {
        if (p.row >= pr) {
          ScrollRect(p.firstRow, 0, p.lastRow, LIST_RIGHT, -1);
          Loop.barRow -= 1;
          p.top += 1;
        } else {
          p.row += 1;
        }
      }
      break;
    case KEY_UP:
      if (p.cursorIndex >= 2) {
        if (p.row <= 1 && p.top >= 1) {
          ScrollRect(p.firstRow, 0, p.lastRow, LIST_RIGHT, 1);
          Loop.barRow += 1;
          p.top -= 1;
        } else if (p.row > 1) {
          p.row -= 1;
        }
      }
      break;
    case KEY_PGDN:
      if (p.top + pr < count) {
        p.top += pr;
        Loop.redraw = true;
      } else if (p.cursorIndex < count) {
        p.row = count - p.top;
      }
      break;
    case KEY_PGUP:
      if (p.top >= 1) {
        if (p.top - Loop.linesDrawn < 0)
          p.top = 0;
        else if (p.top - pr < 0)
          p.top -= Loop.linesDrawn;
        else
          p.top -= pr;
        Loop.redraw = true;
      } else if (p.row >= 2) {
        p.row = 1;
      }
      break;
    case KEY_HOME:
      p.row = 1;
      break;
    case KEY_END:
      p.row = std::max(1, Loop.linesDrawn);
      break;
    case KEY_CTRL_HOME:
    case KEY_CTRL_PGUP:
      if (p.top != 0) Loop.redraw = true;
      p.top = 0;
      p.row = 1;
      break;
    case KEY_CTRL_END:
    case KEY_CTRL_PGDN: {
      int top = count < pr ? 0 : count - pr;
      if (top != p.top) Loop.redraw = true;
      p.top = top;
      p.row = count < pr ? std::max(1, count) : pr;
      break;
    }
    case KEY_RIGHT:
    case KEY_CTRL_RIGHT:
      if (PanelSwitch.columnShift < MAX_COLUMN_SHIFT) {
        ++PanelSwitch.columnShift;
        Loop.redraw = true;
      }
      break;
    case KEY_LEFT:
    case KEY_CTRL_LEFT:
      if (PanelSwitch.columnShift > 0) {
        --PanelSwitch.columnShift;
        Loop.redraw = true;
      }
      break;
    default:
      return false;
  }
  return true;
}

// The screen's row count changed (the window was resized): the layout is
// made again for the new rows and everything is drawn afresh.
void FollowScreenRows() {
  VIOMODEINFO mode;
  VioGetMode(&mode);
  if (mode.row == ScreenRows) return;
  ReadScreenGeometry();
  ComputePanelGeometry();
  for (PanelState& panel : Panels) SetPanelRows(panel);
  ClearScreen(PanelColour);
  HLine(1);
  HLine(ScreenRows - 2);
  MenuResetState();  // the menu bar and the key bar too
  Loop.labelsDrawn = false;
  ForgetScreen();
  SaveCursor();
  if (PanelSwitch.splitScreen) {
    DrawSplitRule();
    if (OtherPanelState().hasList) DrawInactivePanel(OtherPanelState());
  }
}

void FilePanelPass() {
  FollowScreenRows();
  PanelState& p = ActivePanelState();
  SetPanelRows(p);

  // A list to show, read when asked or when the drive changed.
  if (!p.hasList) {
    p.list = FileList();
    p.hasList = true;
    Loop.fullRead = true;
  }
  const uint32_t drive = CurrentDrive();
  if (drive != Loop.lastDrive) Loop.fullRead = true;
  Loop.lastDrive = drive;
  bool read = false;
  if (Loop.fullRead || Loop.reread || p.reread) {
    const bool keepMarks = !Loop.fullRead;
    p.findMode = false;
    p.top = 0;
    p.row = 1;
    ListSwitch.sortKey = p.sortKey;
    if (keepMarks)
      RereadKeepMarks(p.list, PanelFileMask(p), PanelDirMask(p));
    else
      ReadDirectory(p.list, PanelFileMask(p), PanelDirMask(p));
    ReadVolumeLabel(drive);
    Loop.fullRead = Loop.reread = p.reread = false;
    Loop.redraw = Loop.reselect = Loop.diskQuery = true;
    Loop.lastMarked = -1;
    read = true;
  }

  // The path and title of the panel.
  if (Loop.lastActive != ActivePanel || read) {
    BuildPathAndTitle(p);
    Loop.lastActive = ActivePanel;
    Loop.redraw = true;
  }
  if (Loop.resort) {
    Resort(p);
    Loop.resort = false;
    Loop.redraw = Loop.reselect = true;
  }

  // The entry to come back to.
  const int count = p.list.count;
  if (count != Loop.lastCount) Loop.redraw = Loop.reselect = true;
  if (Loop.reselect) Reselect(p);
  Loop.lastCount = count;

  // Totals.
  Loop.totals = ListTotals(p.list, count);
  if (Loop.totals.marked != Loop.lastMarked) {
    Loop.markedBytes = MarkedBytes(p.list, count);
    Loop.lastMarked = Loop.totals.marked;
  }
  if (Loop.diskQuery) {
    QueryDiskSpace(drive);
    Loop.diskQuery = false;
  }

  // The whole page.
  Loop.linesDrawn = std::clamp(count - p.top, 0, p.pageRows);
  if (p.row > Loop.linesDrawn) p.row = std::max(1, Loop.linesDrawn);
  if (p.row < 1) p.row = 1;
  p.cursorIndex = count == 0 ? 0 : p.top + p.row;
  const int barRow = count == 0 ? -1 : p.firstRow + p.row - 1;
  if (!Loop.labelsDrawn) {
    DrawStatusLabels();
    Loop.labelsDrawn = true;
  }
  if (Loop.redraw) {
    const int headerKey = PanelSwitch.columnShift | (ListSwitch.dateMode << 4) | (PanelSwitch.showEAColumn ? 0x100 : 0);
    if (headerKey != Loop.headerKey) {
      DrawColumnHeader();
      Loop.headerKey = headerKey;
    }
    DrawTitleLine(p);
    DrawPanelPage(p, false);
    Loop.barRow = barRow;
  } else if (barRow != Loop.barRow || Loop.cursorRedraw) {
    // Only the two lines the bar left and reached.
    if (Loop.barRow >= p.firstRow && Loop.barRow <= p.lastRow && Loop.barRow != barRow)
      DrawPanelRow(p, Loop.barRow, false, false);
    if (barRow >= 0) DrawPanelRow(p, barRow, true, false);
    Loop.barRow = barRow;
  }

  // Status values, scroll bar and position text.
  DrawStatusValues(p);
  if (p.cursorIndex != Loop.lastCursorIndex || count != Loop.lastBarCount || Loop.redraw) {
    Loop.thumbRow = DrawVScrollBar(1, VBAR_COL, p.firstRow, p.lastRow, p.cursorIndex, 1, count);
    DrawPositionText(p.cursorIndex, count);
    Loop.lastCursorIndex = p.cursorIndex;
    Loop.lastBarCount = count;
  }

  // Forget the name to come back to; the entry map.
  DriveRecordOf(drive).reselectName.clear();
  for (int r = 0; r < VIO_MAX_ROWS; ++r) {
    const int index = p.top + (r - p.firstRow) + 1;
    Loop.entryMap[r] = (r >= p.firstRow && r <= p.lastRow && index >= 1 && index <= count) ? index : -1;
  }
  Loop.redraw = Loop.cursorRedraw = Loop.reselect = false;

  DrawQuickSearchLine(p);

  // The next key.
  SetCursor(barRow >= 0 ? barRow : p.firstRow, 0);
  MOUEVENTINFO ev;
  int key = NextKey(p, ev);
  HandleKey(key, ev);
}

void RunFilePanel() {
  FilePanelReset();
  for (;;) FilePanelPass();
}

void SwitchPanel() {
  PanelState& old = ActivePanelState();
  PanelState& other = OtherPanelState();
  if (!PanelSwitch.splitScreen && !(old.hasList && other.hasList)) return;
  // The panel left keeps its list; its drive record its place.
  DriveRecord& oldDrive = DriveRecordOf(0);
  oldDrive.reselectIndex = old.cursorIndex;
  ActivePanel = 3 - ActivePanel;
  PanelState& p = ActivePanelState();
  SetPanelRows(p);
  if (PanelSwitch.splitScreen) {
    ClearRect(p.firstRow, 0, p.lastRow, VBAR_COL, PanelColour);
    if (old.hasList) DrawInactivePanel(old);
  }
  if (p.hasList && !p.findMode && !p.path.empty()) {
    if (ChangeDir(p.path) != NO_ERROR) PanelDirLost();
  }
  // The list shown is the panel's own: no re-read for the change of drive.
  if (!Loop.fullRead) Loop.lastDrive = CurrentDrive();
  Loop.lastCount = p.list.count;
  ForgetScreen();
}

void ToggleSplit() {
  PanelState& p = ActivePanelState();
  SaveCursor();
  ClearRect(FirstRow, 0, LastRow, VBAR_COL, PanelColour);
  if (PanelSwitch.splitScreen) {
    PanelSwitch.splitScreen = false;
    SetPanelRows(p);
    uint8_t old = SetAttr(PanelColour);
    WriteChar(GLYPH_V, SplitRow, STATUS_RULE_COL);
    SetAttr(old);
  } else {
    PanelSwitch.splitScreen = true;
    DrawSplitRule();
    SetPanelRows(p);
    PanelState& other = OtherPanelState();
    if (other.hasList) DrawInactivePanel(other);
  }
  ForgetScreen();
  Loop.reselect = true;
}

void ShowUserScreen() {
  std::lock_guard<std::recursive_mutex> hold(ScreenLock);
  VioLeaveScreen(true);
  GetKeySimple("");
  VioEnterScreen();
}
