// The file commands as the panel's hooks call them.
#include "fileops/fileops_register.h"

#include <string>
#include <string_view>

#include "core/panel/panel_commands_hooks.h"
#include "fileops/compare.h"
#include "fileops/execute.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "fileops/jump.h"
#include "fileops/path_list.h"
#include "fileops/print_list.h"

namespace {

// The proposal of the copy dialog: the other panel's directory in split
// screen, else the last target copied to.
int CopyEntriesHook(FileList& list, int current, int count, bool split, std::string_view otherPath,
                    std::string_view dir, int mode) {
  std::string target = split ? std::string(otherPath) : LastCopyTarget;
  return CopyCommand(list, current, count, target, dir, mode);
}

// The proposal of the move dialog: the other panel's directory in split
// screen (it becomes the remembered target), else the remembered target,
// else the panel's own directory.  What was moved has an empty name
// afterwards and leaves the list.
int MoveEntriesHook(FileList& list, int current, int& count, bool split, std::string_view otherPath,
                    std::string_view dir, int mode) {
  if (split) LastMoveTarget = std::string(otherPath);
  std::string target = !LastMoveTarget.empty() ? LastMoveTarget : std::string(dir);
  int rc = MoveCommand(list, current, count, target, dir, mode);
  LastMoveTarget = target;
  count = RemoveEmptyEntries(list, count);
  return rc;
}

void RememberPath(std::string_view path) { PathListAdd(path); }

}  // namespace

void RegisterFileops() {
  PanelCommandHooks& hooks = PanelHooks();
  hooks.copyEntries = &CopyEntriesHook;
  hooks.moveEntries = &MoveEntriesHook;
  hooks.getFiles = &GetFilesCommand;
  hooks.deleteCurrent = &DeleteCurrentCommand;
  hooks.deleteMarked = &DeleteMarkedCommand;
  hooks.setAttributes = &SetAttributesCommand;
  hooks.rename = &RenameCommand;
  hooks.changeCaseOne = &ChangeCaseOne;
  hooks.changeCase = &ChangeCaseCommand;
  hooks.makeDirectory = &MakeDirectoryCommand;
  hooks.execute = &ExecuteCommand;
  hooks.printList = &PrintListCommand;
  hooks.compareFiles = &CompareCommand;
  hooks.jumpToDirectory = &JumpCommand;
  // The path list behind F4 of the copy, move, compare and jump dialogs;
  // the tree navigator, when registered, stays.
  FileopsUiHooks ui = UiHooks();
  ui.pathListAdd = &RememberPath;
  ui.pathListPick = &PathListWindow;
  SetFileopsUiHooks(ui);
}
