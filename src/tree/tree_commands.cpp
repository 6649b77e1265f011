// The entry points of the tree for the file panel and the file commands.
#include "tree/tree_commands.h"

#include <vector>

#include "core/panel/panel_commands_hooks.h"
#include "fileops/fileops_hooks.h"
#include "tree/tree_file.h"
#include "ui/boxes.h"

namespace {

// Runs the tree navigator on the default drive: on its tree as it stands, after dropping that tree
// and scanning again, or after restoring one from a file. A nonzero result from the scan or the
// restore goes back to the caller and no navigator opens. Registration hands the functions over as
// hooks.
uint32_t DefaultDrive() {
  uint32_t drive = 0, logical = 0;
  DosQueryCurrentDisk(&drive, &logical);
  return drive;
}

}  // namespace

int ReadSubtreeCommand(std::string_view dir) {
  uint32_t drive = DefaultDrive();
  DriveTree& tree = DriveTreeOf(drive);
  // ScanDrive does nothing for a drive that has a tree, so the old one must go first; a failed
  // scan does not bring it back.
  tree = DriveTree{};
  std::string start(dir.empty() ? std::string_view("\\") : dir);
  int rc = ScanDrive(drive, start);
  if (rc != 0) return rc;
  TreeNavigator(drive);
  return 0;
}

int TreeViewCommand() {
  uint32_t drive = DefaultDrive();
  return TreeNavigator(drive);
}

int ReadTreeFileAndView() {
  uint32_t drive = DefaultDrive();
  int rc = ReadTreeFileCommand(drive);
  if (rc != 0) return rc;
  TreeNavigator(drive);
  return 0;
}

bool TreePickTarget(std::string& path) {
  // Enter in the navigator changes the current drive and directory; the
  // dialog that asked only wants the name, so both are put back.
  uint32_t before = DefaultDrive();
  std::vector<std::string> dirs(TREE_DRIVES + 1);
  std::vector<bool> known(TREE_DRIVES + 1, false);
  // A drive whose directory cannot be read here is left out of the restore loop too.
  for (uint32_t d = 1; d <= TREE_DRIVES; ++d) known[d] = DosQueryCurrentDir(d, dirs[d]) == NO_ERROR;
  uint32_t drive = before;
  TreeNavigator(drive);
  bool chosen = TreeNav.enterChosen;
  if (chosen) {
    std::string dir;
    DosQueryCurrentDir(drive, dir);
    // Drive 3 with directory TMP gives C:\TMP.
    path = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir;
  }
  for (uint32_t d = 1; d <= TREE_DRIVES; ++d) {
    if (!known[d]) continue;
    std::string now;
    if (DosQueryCurrentDir(d, now) == NO_ERROR && now != dirs[d])
      DosSetCurrentDir(std::string(1, static_cast<char>('A' + d - 1)) + ":\\" + dirs[d]);
  }
  DosSetDefaultDisk(before);
  return chosen;
}

void RegisterTreeCommands() {
  PanelCommandHooks& hooks = PanelHooks();
  hooks.readSubtree = ReadSubtreeCommand;
  hooks.treeView = TreeViewCommand;
  hooks.readTreeFile = ReadTreeFileAndView;
  // The hooks already set are copied and written back, so only treePick changes.
  FileopsUiHooks ui = UiHooks();
  ui.treePick = TreePickTarget;
  SetFileopsUiHooks(ui);
}
