// The command table of the file panel: which key runs which command, and
// what the panel does afterwards.
#include "core/panel/panel_commands.h"

#include "core/panel/file_panel.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

// The commands that act on the entries of the directory shown: when that
// directory has gone meanwhile they would act on what no longer exists.
bool ActsOnEntries(int key) {
  // RunPanelCommand asks this list before it runs a command, so a new command that works on the
  // entries has to be added here. Keys left out, such as '.', '\' and 'L', still run when the
  // directory has gone.
  switch (key) {
    case KEY_ENTER: case 'C': case KEY_CTRL_C: case 'M': case KEY_CTRL_M: case 'D': case KEY_CTRL_D:
    case 'A': case KEY_CTRL_A: case 'R': case KEY_F7: case KEY_SHIFT_F7: case KEY_CTRL_F7: case KEY_F8:
    case 'G': case 'V': case KEY_CTRL_V: case 'E': case 'X': case KEY_ALT_Z: case KEY_CTRL_F:
    case KEY_CTRL_F6: case KEY_ALT_ENTER:
      return true;
    default:
      return false;
  }
}

// Returns a copy, which stays valid whatever a command does to the list afterwards. No current
// entry gives an empty name.
std::string CurrentName(const FileEntry* current) {
  return current != nullptr ? std::string(EntryName(*current)) : std::string();
}

// 'E': a name with a blank goes in double quotes; a directory is no file
// to edit.
int EditCommand(const FileEntry* current) {
  if (Missing(PanelHooks().editFile)) return 0;
  std::string name;
  uint64_t size = 0;
  if (current != nullptr && !IsDirectory(*current)) {
    name = CurrentName(current);
    if (name.find(' ') != std::string::npos) name = "\"" + name + "\"";
    size = current->size;
  }
  // With no file under the cursor the editor is still called, with an empty name and size 0.
  PanelHooks().editFile(name, size);
  return 0;
}

// The directory of a File Find hit ("X:\DIR"), or the panel's path.
std::string JumpProposal(const PanelState& panel, const FileEntry* current) {
  if (!panel.findMode || current == nullptr) return panel.path;
  std::string_view name = EntryName(*current);
  std::string dir(name.substr(0, name.size() - EntryNamePart(name).size()));
  // "C:\DIR\A.TXT" leaves "C:\DIR\", which loses its last backslash here. "C:\A.TXT" leaves "C:\",
  // which keeps it, because "C:" alone would mean the drive's current directory and not its root.
  // A lone "\" is kept by the size test.
  if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
  return dir;
}

// After a cancel the old list is simply drawn again; any other result reads the directory anew and
// keeps the marks.
int AfterTree(int rc) { return rc == CANCELLED ? PANEL_REDRAW_LIST : PANEL_REREAD_KEEP_MARKS; }

}  // namespace

// Runs one key's command and returns what the panel has to do next: PANEL_ values, which can be
// combined, or 0 for nothing further. Most commands test their hook with Missing before calling
// it, and a new one should do the same.
int RunPanelCommand(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath) {
  // Has to come before the switch, since the commands behind it use the list and current as if the
  // directory were still there.
  if (ActsOnEntries(key) && PanelDirectoryGone(panel)) return PANEL_READ_NEW;
  PanelCommandHooks& hooks = PanelHooks();
  FileList& list = panel.list;
  const int count = list.count;
  const std::string name = CurrentName(current);
  switch (key) {
    // ---- Running and changing directory ----
    case KEY_ENTER:
      if (current == nullptr) return 0;
      // In a File Find list Enter does nothing on a directory; elsewhere it goes into it. Files go
      // on to execute, with 0 here and 1 for Alt-Enter.
      if (IsDirectory(*current)) return panel.findMode ? 0 : EnterDirectory(panel, *current);
      if (!Missing(hooks.execute)) hooks.execute(name, 0);
      return 0;
    case KEY_ALT_ENTER:
      if (current != nullptr && !IsDirectory(*current) && !Missing(hooks.execute)) hooks.execute(name, 1);
      return 0;
    case KEY_SHIFT_ENTER:
      // The empty name means no entry is needed, so this also works on an empty list. QuickSearch
      // produces this key when Shift-Enter has no search to continue.
      if (!Missing(hooks.execute)) hooks.execute("", 0);
      return 0;
    case '.':
      return panel.findMode ? 0 : GoToParent(panel);
    case '\\':
      return RootCommand(panel);
    case KEY_F4: {
      if (Missing(hooks.jumpToDirectory)) return 0;
      // A result of 0 means another directory has to be read; otherwise the old list is redrawn.
      return hooks.jumpToDirectory(JumpProposal(panel, current)) == 0 ? PANEL_READ_NEW : PANEL_REDRAW_LIST;
    }

    // ---- File commands ----
    case 'C': case KEY_CTRL_C: case 'M': case KEY_CTRL_M:
      return CopyMoveCommand(key, panel, current, otherPath);
    case 'G':
      if (Missing(hooks.getFiles)) return 0;
      return hooks.getFiles(panel.path) == CANCELLED ? PANEL_REDRAW_LIST : PANEL_REREAD_KEEP_MARKS;
    case 'D':
      return DeleteCurrentEntryCommand(panel, current);
    case KEY_CTRL_D:
      return DeleteMarkedEntriesCommand(panel);
    case 'A': case KEY_CTRL_A: {
      // 'A' works on the cursor's entry and needs one; Ctrl-A works on the tagged entries and runs
      // without.
      if ((key == 'A' && current == nullptr) || Missing(hooks.setAttributes)) return 0;
      int rc = hooks.setAttributes(list, count, panel.cursorIndex, key == 'A' ? MODE_SINGLE : MODE_TAGGED,
                                   panel.path);
      // The higher result is tested first: 2 or more rereads the directory, 1 only redraws, and
      // less leaves the screen alone.
      return rc >= 2 ? PANEL_REREAD_KEEP_MARKS : rc >= 1 ? PANEL_REDRAW_LIST : 0;
    }
    case 'R': {
      // The dot entries stand for the directory itself and its parent, so they are not offered for
      // renaming. The test uses the name part, as a name may carry its path.
      if (current == nullptr || IsDotEntry(EntryNamePart(name)) || Missing(hooks.rename)) return 0;
      std::string newName;
      if (!hooks.rename(name, newName, panel.path)) return 0;
      // The new name goes straight into the list entry, so redrawing at the cursor is enough and
      // the directory is not read again.
      StoreFileName(list, newName, panel.cursorIndex);
      return PANEL_REDRAW_CURSOR;
    }
    case KEY_F7: case KEY_SHIFT_F7:
      if (current == nullptr || IsDotEntry(EntryNamePart(name)) || Missing(hooks.changeCaseOne)) return 0;
      return hooks.changeCaseOne(list, panel.cursorIndex, key == KEY_F7, panel.path) == 0 ? PANEL_REDRAW_CURSOR : 0;
    case KEY_CTRL_F7:
      if (Missing(hooks.changeCase)) return 0;
      return hooks.changeCase(list, count, panel.path) == 0 ? PANEL_REDRAW_LIST : 0;
    case KEY_F8: {
      // The name may have several levels: for "A\B" the cursor comes back to "A", the only part
      // that appears in this list. Without a backslash, find returns npos and the whole name is
      // kept.
      std::string created;
      if (Missing(hooks.makeDirectory) || hooks.makeDirectory(created, panel.path) != 0) return 0;
      // The new directory is the entry the cursor comes back to.
      DriveRecordOf(0).reselectName = created.substr(0, created.find('\\'));
      // The reread is requested through the panel's own flag, as the value returned asks only for
      // a redraw.
      panel.reread = true;
      return PANEL_REDRAW_LIST;
    }

    // ---- Viewing and searching ----
    case 'V':
      return ViewCurrentCommand(panel, current);
    case KEY_CTRL_V:
      return ViewMarkedCommand(panel);
    case KEY_CTRL_F:
      return TextSearchCommand(panel);
    case KEY_CTRL_S:
      return FileFindCommand(panel);
    case 'E':
      return EditCommand(current);
    case 'X':
      if (current != nullptr && !Missing(hooks.showEAs)) hooks.showEAs(name);
      return 0;
    case KEY_ALT_Z:
      if (current != nullptr && !Missing(hooks.extendedInfo)) hooks.extendedInfo(name);
      return 0;
    case 'P': case KEY_CTRL_P: {
      if (Missing(hooks.printList)) return 0;
      // A result of 0 leads to a reread only outside File Find; a list of hits is just redrawn.
      if (hooks.printList(list, count, key == KEY_CTRL_P) != 0 || panel.findMode) return PANEL_REDRAW_LIST;
      return PANEL_REREAD_KEEP_MARKS;
    }
    case KEY_CTRL_F6:
      if (!Missing(hooks.compareFiles)) hooks.compareFiles(list, count, otherPath);
      return PANEL_REDRAW_LIST;

    // ---- Tree ----
    case KEY_F9: {
      if (Missing(hooks.readSubtree)) return 0;
      std::string dir;
      // Drive 0 is the current drive. The directory comes without its leading backslash, which is
      // added below; if the query fails, the empty text makes the subtree start at the root.
      if (DosQueryCurrentDir(0, dir) != NO_ERROR) dir.clear();
      return AfterTree(hooks.readSubtree("\\" + dir));
    }
    case KEY_ALT_T:
      if (Missing(hooks.treeView)) return 0;
      return AfterTree(hooks.treeView());
    case KEY_ALT_R:
      if (Missing(hooks.readTreeFile)) return 0;
      return hooks.readTreeFile() == 0 ? PANEL_REREAD_KEEP_MARKS : PANEL_REDRAW_LIST;

    // ---- Drives and the system ----
    case 'L':
      if (Missing(hooks.selectDrive)) return 0;
      // Only 1 stands for a newly chosen drive; any other result rereads the present directory and
      // keeps the marks.
      return hooks.selectDrive() == 1 ? PANEL_READ_NEW : PANEL_REREAD_KEEP_MARKS;
    case KEY_ALT_L:
      if (!Missing(hooks.volumeLabel)) hooks.volumeLabel();
      return 0;
    case 'J':
      if (Missing(hooks.attachDrive)) return 0;
      return hooks.attachDrive() == 0 ? PANEL_READ_NEW : 0;
    case 'K':
      if (Missing(hooks.detachDrive)) return 0;
      return hooks.detachDrive() == 0 ? PANEL_READ_NEW : 0;
    case 'Q':
      if (Missing(hooks.quickFormat)) return 0;
      // The test runs the other way round from its neighbours: a positive result leaves the panel
      // alone, while zero or less rereads it.
      return hooks.quickFormat() > 0 ? 0 : PANEL_REREAD_KEEP_MARKS;
    case KEY_CTRL_L:
      if (!Missing(hooks.diskSpace)) hooks.diskSpace();
      return 0;
    case 'O':
      if (Missing(hooks.commandSession)) return 0;
      hooks.commandSession();
      // Commands run in the session may have changed the directory, so it is read again.
      return PANEL_REREAD_KEEP_MARKS;
    case KEY_F1:
      if (!Missing(hooks.help)) hooks.help();
      return 0;
    case KEY_CTRL_F12:
      if (!Missing(hooks.systemInfo)) hooks.systemInfo();
      return 0;
    case KEY_EDITOR_NAME:
      if (!Missing(hooks.editorName)) hooks.editorName();
      return 0;
    case KEY_ALT_A:
      AsciiTable();
      return 0;

    // ---- Switches ----
    case 'S':
      return SortModeCommand(panel);
    case KEY_F2:
      return DateModeCommand(panel);
    case KEY_CTRL_X:
      PanelSwitch.showEAColumn = !PanelSwitch.showEAColumn;
      // The entries stay the same and only their lines change, so no reread is needed.
      return PANEL_REDRAW_LIST | PANEL_SAVE_CURSOR;
    case KEY_CTRL_H:
      ListSwitch.showDirSize = !ListSwitch.showDirSize;
      // Unlike the switch for the path, this one needs a reread, because the directory sizes are
      // part of the entries and not worked out while drawing.
      return PANEL_REREAD_KEEP_MARKS;
    case KEY_ALT_C:
      PanelSwitch.confirm = !PanelSwitch.confirm;
      return PANEL_REDRAW_LIST;
    case KEY_CTRL_F2:
      ListSwitch.hidePath = !ListSwitch.hidePath;
      // FormatListLine applies hidePath while drawing, so a redraw is enough.
      return PANEL_REDRAW_LIST;
    case KEY_F5:
      return RefreshCommand(panel);
    case KEY_CTRL_F5:
      return ReloadConfigCommand();
    case KEY_F12:
      ShowUserScreen();
      return 0;

    // ---- Marking, masks, list search ----
    case ' ':
      return MarkCurrentCommand(panel, MARK_TOGGLE);
    case 'T':
      return MarkCurrentCommand(panel, MARK_ON);
    case 'U':
      return MarkCurrentCommand(panel, MARK_OFF);
    case KEY_CTRL_T:
      MarkAllFiles(list, count);
      // Any visible line may have changed its mark, so the whole list is redrawn, not just the
      // cursor line.
      return PANEL_REDRAW_LIST;
    case KEY_CTRL_U:
      UnmarkAll(list, count);
      return PANEL_REDRAW_LIST;
    case KEY_MARK_BY_MASK:
      return MarkByMaskCommand(panel, MarkByMaskMarks());
    case '?':
      return MasksCommand(panel);
    case 'F':
      return FindListEntryCommand(panel, FindContinues());

    // ---- Panels ----
    case KEY_CTRL_UP:
      // The switch itself is left to the caller, which gets it as a request.
      return PANEL_SWITCH_PANEL;
    case KEY_CTRL_TAB:
      if (!PanelSwitch.splitScreen) return 0;
      // The hit has to be opened before the switch is requested, while panel and current still
      // refer to the File Find list.
      if (panel.findMode) OpenHitInOtherPanelCommand(panel, current);
      return PANEL_SWITCH_PANEL;
    case KEY_CTRL_RETURN:
      return PANEL_TOGGLE_SPLIT;
    case KEY_ESC:
      // Esc goes back one step at a time: it first leaves File Find, and only in a normal list
      // does it ask to quit. If QuitCommand returns, the panel carries on unchanged.
      if (panel.findMode) return LeaveFileFindCommand(panel);
      QuitCommand(1);
      return 0;
    case KEY_LEFT: case KEY_RIGHT: case KEY_CTRL_HOME: case KEY_CTRL_END:
      MoveCursor(key);
      return 0;
    default:
      // Differs from 0, so the caller can tell a key without a command from a command that needs
      // nothing more.
      return -1;
  }
}
