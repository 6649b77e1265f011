// The mouse on the file panel: marking and moving on the list, the context
// menu, the hot spots of the header and the status panel, the split row and
// the scroll bars.
#include <algorithm>

#include "core/panel/file_panel.h"
#include "core/panel/panel_dispatch.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/screen.h"

namespace {

constexpr uint16_t BUTTON1_BITS = MOUSE_BN1_DOWN | MOUSE_MOTION_WITH_BN1_DOWN;
constexpr uint16_t BUTTON2_BITS = MOUSE_BN2_DOWN | MOUSE_MOTION_WITH_BN2_DOWN;

// Toggles the marks of entry index and of the entries above it that carry
// the same mark as it did.
void ToggleRun(FileList& list, int index) {
  const bool marked = list[index].mark != 0;
  for (int i = index; i >= 1 && (list[i].mark != 0) == marked; --i) SetMark(list, i, list.count, MARK_TOGGLE);
}

int ListPress(PanelState& p, const MOUEVENTINFO& ev, int index) {
  if (ev.fs & BUTTON1_BITS) {
    const bool ctrl = CtrlDown.load() != 0;
    const bool leftShift = LeftShiftDown.load() != 0;
    if ((ev.col == 0 && !leftShift && !ctrl) || ctrl) {
      SetMark(p.list, index, p.list.count, MARK_TOGGLE);
      Loop.cursorRedraw = true;  // the bar may stay on the toggled line
    } else if (leftShift) {
      ToggleRun(p.list, index);
      Loop.redraw = true;
    }
    CursorToEntry(index);
    if (DoubleClick1.load()) {
      DosSleep(100);
      FlushMouse();
      return KEY_ENTER;
    }
    // A press that is not the start of a double click leaves no repeats
    // behind.
    DosSleep(100);
    if (!DoubleClick1.load()) FlushMouse();
    return 0;
  }
  // The right button: the next pass opens the entry's context menu at the
  // pointer instead of reading a key.  What the press left in the ring
  // (its repeats while held) would otherwise reach the menu.
  CursorToEntry(index);
  Loop.contextMenu = true;
  DosSleep(100);
  FlushMouse();
  return 0;
}

}  // namespace

int PanelMouse(const MOUEVENTINFO& ev) {
  if ((ev.fs & (BUTTON1_BITS | BUTTON2_BITS)) == 0) return 0;
  PanelState& p = ActivePanelState();
  const int row = ev.row, col = ev.col;

  // The entries.
  if (col >= 0 && col <= LIST_RIGHT) {
    const int index = EntryAtRow(row);
    if (index > 0) return ListPress(p, ev, index);
  }

  // Hot spots.
  if (row == 2 && col >= 0 && col <= VBAR_COL) return KEY_F2;
  if (row == 2 && col >= 60) return 'S';
  if (row == 3 && col >= 69) return KEY_ALT_L;
  if (row == 3 && col >= 60 && col <= 67) return 'L';
  if (row == 18 && col >= 68) return KEY_ALT_C;
  if (row == 18 && col >= 60 && col <= 67) return PanelSwitch.splitScreen ? KEY_TAB : KEY_CTRL_RETURN;

  // The split screen.
  if (PanelSwitch.splitScreen && col >= 0 && col <= VBAR_COL) {
    if (row == SplitRow) return KEY_CTRL_RETURN;
    if (ActivePanel == 1 && row > SplitRow && row <= LastRow) return KEY_TAB;
    if (ActivePanel == 2 && row >= FirstRow && row < SplitRow) return KEY_TAB;
  }

  // The scroll bars.
  if (col == VBAR_COL && row >= p.firstRow && row <= p.lastRow) {
    MOUEVENTINFO e = ev;
    const int key = VScrollBarClick(p.firstRow, p.lastRow, VBAR_COL, Loop.thumbRow, e);
    // The arrows first put the cursor on the first or last line, so the
    // movement that follows scrolls.
    if (key == KEY_UP) p.row = 1;
    if (key == KEY_DOWN) p.row = std::max(1, Loop.linesDrawn);
    if (p.list.count > 0) p.cursorIndex = p.top + p.row;
    return key;
  }
  if (row == ScreenRows - 4 && col >= 0 && col <= VBAR_COL) {
    MOUEVENTINFO e = ev;
    int key = HScrollBarClick(0, VBAR_COL, row, Loop.thumbCol, e);
    if (key == KEY_CTRL_LEFT) key = KEY_LEFT;
    if (key == KEY_CTRL_RIGHT) key = KEY_RIGHT;
    return key;
  }
  return 0;
}
