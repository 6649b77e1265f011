// Copy and move as the panel runs them (the target proposed, the cursor
// kept, the moved entries taken out, both panels read again), and the
// delete commands with the loop over the marked entries.
#include "core/input.h"
#include "core/panel_commands.h"
#include "core/panel_state_loop.h"
#include "fileops/copy_engine.h"
#include "fileops/file_commands.h"
#include "ui/boxes.h"

namespace {

constexpr int KEY_CTRL_M = 511;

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
  int rc;
  if (!move) {
    std::string target = SplitScreen ? std::string(otherPath) : LastCopyTarget;
    rc = CopyCommand(list, panel.cursorIndex, count, target, panel.path, mode);
    if (rc > 0) return PANEL_REDRAW_LIST;
  } else {
    if (SplitScreen) LastMoveTarget = std::string(otherPath);
    std::string target = !LastMoveTarget.empty() ? LastMoveTarget : panel.path;
    rc = MoveCommand(list, panel.cursorIndex, count, target, panel.path, mode);
    LastMoveTarget = target;
    // What was moved has an empty name now.  A move that stopped part way
    // has moved some entries all the same: they leave the list too.
    const int left = RemoveEmptyEntries(list, count);
    if (left != count) drive.reselectIndex = panel.cursorIndex;
    if (left == count && rc != 0) return PANEL_REDRAW_LIST;
  }
  PanelsReread();
  return PANEL_REDRAW_LIST;
}

int DeleteCurrentEntryCommand(PanelState& panel, const FileEntry* current) {
  if (current == nullptr || IsDotEntry(EntryNamePart(EntryName(*current)))) return 0;
  int count = panel.list.count;
  int rc = DeleteCurrentCommand(panel.list, count, panel.cursorIndex, panel.path);
  Loop.diskQuery = true;
  return rc == 0 ? PANEL_REDRAW_LIST : PANEL_REDRAW_CURSOR;
}

int DeleteMarkedEntriesCommand(PanelState& panel) {
  DeleteMarkedCommand(panel.list, panel.list.count, panel.path);
  Loop.diskQuery = true;
  return PANEL_REDRAW_LIST;
}
