// The keys of the file panel that run the file commands, and what the panel
// does afterwards.
#include "core/panel_dispatch.h"
#include "fileops/file_commands.h"

namespace {

// Turns a key pressed in a file panel into one file command and tells the caller, through PANEL_
// flags, how much of the panel to draw or read again. FileopsPanelCommand passes the list and
// cursor to the command and picks the flags from its return code. Copy and move also mark the
// other panel for rereading. A result of 0 asks for nothing, while -1 says that the key is none of
// those handled here.
constexpr int KEY_CTRL_A = 1, KEY_CTRL_C = 3, KEY_CTRL_D = 4, KEY_CTRL_M = 511;
constexpr int KEY_F7 = 321, KEY_SHIFT_F7 = 346, KEY_CTRL_F7 = 356, KEY_F8 = 322, KEY_INS = 338, KEY_DEL = 339;

// After a copy or move: the other panel shows the same files anew.
void OtherPanelRereads(const PanelState& panel) {
  // Panel number 1 is Panels[0], so its partner is Panels[1]. A panel in find mode keeps its list.
  PanelState& other = Panels[panel.number == 1 ? 1 : 0];
  if (&other != &panel && other.hasList && !other.findMode) other.reread = true;
}

}  // namespace

int FileopsPanelCommand(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath) {
  FileList& list = panel.list;
  int count = list.count;
  int index = panel.cursorIndex;
  std::string_view name = current != nullptr ? EntryName(*current) : std::string_view();
  // No entry under the cursor counts as a dot entry, so one test guards the single-entry keys.
  const bool dotEntry = current == nullptr || IsDotEntry(name);
  switch (key) {
    case 'C':
    case KEY_CTRL_C: {
      if (key == 'C' && dotEntry) return 0;
      std::string target = SplitScreen ? std::string(otherPath) : LastCopyTarget;
      int rc = CopyCommand(list, index, count, target, panel.path, key == 'C' ? MODE_SINGLE : MODE_TAGGED);
      if (rc > 0) return PANEL_REDRAW_LIST;
      OtherPanelRereads(panel);
      return PANEL_REREAD_KEEP_MARKS | PANEL_SAVE_CURSOR;
    }
    case 'M':
    case KEY_CTRL_M: {
      if (key == 'M' && dotEntry) return 0;
      if (SplitScreen) LastMoveTarget = std::string(otherPath);
      std::string target = SplitScreen ? std::string(otherPath) : (LastMoveTarget.empty() ? panel.path : LastMoveTarget);
      int rc = MoveCommand(list, index, count, target, panel.path, key == 'M' ? MODE_SINGLE : MODE_TAGGED);
      LastMoveTarget = target;
      // count dates from before the move: with 10 entries and 7 left, removed is 3. A move that
      // ends with rc > 0 after removing entries therefore still causes a reread.
      int removed = count - RemoveEmptyEntries(list, count);
      if (removed > 0) OtherPanelRereads(panel);
      if (rc > 0 && removed == 0) return PANEL_REDRAW_LIST;
      return PANEL_REDRAW_LIST | PANEL_REREAD_KEEP_MARKS;
    }
    case 'G': {
      int rc = GetFilesCommand(panel.path);
      return rc == CANCELLED ? PANEL_REDRAW_LIST : PANEL_REREAD_KEEP_MARKS;
    }
    case 'D':
    case KEY_DEL: {
      if (dotEntry) return 0;
      int rc = DeleteCurrentCommand(list, count, index, panel.path);
      return rc == 0 ? PANEL_REDRAW_LIST : PANEL_REDRAW_CURSOR;
    }
    case KEY_CTRL_D:
      DeleteMarkedCommand(list, count, panel.path);
      return PANEL_REDRAW_LIST;
    case 'A':
    case KEY_CTRL_A: {
      int rc = SetAttributesCommand(list, count, index, key == 'A' ? MODE_SINGLE : MODE_TAGGED, panel.path);
      return rc >= 2 ? PANEL_REREAD_KEEP_MARKS | PANEL_SAVE_CURSOR : rc >= 1 ? PANEL_REDRAW_LIST : 0;
    }
    case 'R': {
      if (dotEntry) return 0;
      std::string newName;
      // The new name goes into the list in place, so redrawing the cursor is enough.
      if (!RenameCommand(name, newName, panel.path)) return 0;
      StoreFileName(list, newName, index);
      return PANEL_REDRAW_CURSOR;
    }
    case KEY_F7:
    case KEY_SHIFT_F7:
      if (dotEntry) return 0;
      return ChangeCaseOne(list, index, key == KEY_F7, panel.path) == 0 ? PANEL_REDRAW_CURSOR : 0;
    case KEY_CTRL_F7:
      return ChangeCaseCommand(list, count, panel.path) == 0 ? PANEL_REDRAW_LIST : 0;
    case KEY_F8:
    case KEY_INS: {
      std::string created;
      if (MakeDirectoryCommand(created, panel.path) != 0) return 0;
      // Only the first part of the created path shows up in this panel: "NEW\SUB" reselects "NEW".
      // Without a "\" find gives npos and substr keeps the whole name.
      DriveRecordOf(0).reselectName = created.substr(0, created.find('\\'));
      return PANEL_REREAD_KEEP_MARKS;
    }
    default:
      return -1;
  }
}
