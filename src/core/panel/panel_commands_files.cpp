// Copy and move as the panel runs them (the target proposed, the cursor
// kept, the moved entries taken out, both panels read again), and the
// delete commands with the loop over the marked entries.
#include "core/panel/panel_commands.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"

namespace {

// After a copy or move that did not fail: every panel with a list that is
// not showing File Find hits is read again, keeping its marks.
void PanelsReread() {
  for (PanelState& p : Panels)
    if (p.hasList && !p.findMode) p.reread = true;
  Loop.diskQuery = true;
}

}  // namespace

int CopyMoveCommand(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath) {
  const bool single = key == 'C' || key == 'M';
  const bool move = key == 'M' || key == KEY_CTRL_M;
  if (single && (current == nullptr || IsDotEntry(EntryNamePart(EntryName(*current))))) return 0;
  if (panel.list.count == 0) return 0;
  DriveRecord& drive = DriveRecordOf(0);
  if (current != nullptr) drive.reselectName = EntryName(*current);
  FileList& list = panel.list;
  const int count = list.count;
  const int mode = single ? MODE_SINGLE : MODE_TAGGED;
  const PanelCommandHooks& hooks = PanelHooks();
  int rc;
  if (!move) {
    if (Missing(hooks.copyEntries)) return 0;
    rc = hooks.copyEntries(list, panel.cursorIndex, count, PanelSwitch.splitScreen, otherPath, panel.path, mode);
    if (rc > 0) return PANEL_REDRAW_LIST;
  } else {
    if (Missing(hooks.moveEntries)) return 0;
    // A move that stopped part way has moved some entries all the same:
    // they leave the list too.
    int left = count;
    rc = hooks.moveEntries(list, panel.cursorIndex, left, PanelSwitch.splitScreen, otherPath, panel.path, mode);
    if (left != count) drive.reselectIndex = panel.cursorIndex;
    if (left == count && rc != 0) return PANEL_REDRAW_LIST;
  }
  PanelsReread();
  return PANEL_REDRAW_LIST;
}

int DeleteCurrentEntryCommand(PanelState& panel, const FileEntry* current) {
  if (current == nullptr || IsDotEntry(EntryNamePart(EntryName(*current)))) return 0;
  const PanelCommandHooks& hooks = PanelHooks();
  if (Missing(hooks.deleteCurrent)) return 0;
  int count = panel.list.count;
  int rc = hooks.deleteCurrent(panel.list, count, panel.cursorIndex, panel.path);
  Loop.diskQuery = true;
  return rc == 0 ? PANEL_REDRAW_LIST : PANEL_REDRAW_CURSOR;
}

int DeleteMarkedEntriesCommand(PanelState& panel) {
  const PanelCommandHooks& hooks = PanelHooks();
  if (Missing(hooks.deleteMarked)) return 0;
  hooks.deleteMarked(panel.list, panel.list.count, panel.path);
  Loop.diskQuery = true;
  return PANEL_REDRAW_LIST;
}
