// The navigator's commands that change the disk: make, delete, rename and
// re-case a directory, the validity check, and the rescans.
#include "core/runtime/messages.h"
#include "core/panel/panel_state.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "fileops/screen_callbacks.h"
#include "tree/tree_commands.h"
#include "tree/tree_view_internal.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {
// Keeps the tree in memory in step with the disk: the commands that alter a directory do so on
// disk first and touch the nodes afterwards. Before a node is removed, TreeNav.selected moves off
// it and TreeNav.current is cleared if it lies in that subtree, since both are bare pointers into
// the tree. The directory count is then summed again from the root.
constexpr size_t NAME_BUFFER = 254;
}  // namespace

namespace treeview {

// The directory of the selected node still exists; if not, the node goes.
bool StillValid(Navigator& nav) {
  DirNode* sel = TreeNav.selected;
  FILESTATUS3 info;
  std::string path = FullPathOfNode(sel);
  // A plain file that now bears the name counts as a missing directory, hence the attribute test.
  if (DosQueryPathInfo(path, FIL_STANDARD, info) == NO_ERROR && (info.attrFile & FILE_DIRECTORY)) return true;
  ShowMessage(2111, FitPath(path, 60), 0);
  // The root node stays even when its path fails the test; the caller still gets false.
  if (sel->parent != nullptr) {
    TreeNav.selected = sel->parent;
    if (TreeNav.current != nullptr && (TreeNav.current == sel || IsAncestorOf(sel, TreeNav.current)))
      TreeNav.current = nullptr;
    RemoveDirNode(sel);
    TreeOf(nav).dirCount = SumSubtreeSizes(Root(nav));
  }
  return false;
}

void Rescan(Navigator& nav, std::string_view start) {
  DriveTree& tree = TreeOf(nav);
  // Saved as text because the old nodes are gone by the time the new tree is searched.
  std::string oldPath = PathOfNode(TreeNav.selected);
  DriveTree kept;
  // ScanDrive builds only when the drive has no tree, so the root is moved aside. The nodes
  // themselves stay put, so TreeNav's pointers still fit when a failed scan puts the root back.
  kept.root = std::move(tree.root);
  kept.partial = tree.partial;
  kept.dirCount = tree.dirCount;
  if (ScanDrive(nav.drive, start) != 0) {
    tree.root = std::move(kept.root);
    tree.partial = kept.partial;
    tree.dirCount = kept.dirCount;
    return;
  }
  TreeNav.current = nullptr;
  TreeNav.firstRow = TreeNav.firstLevel = 0;
  TreeNav.selected = start == "\\" ? FindByPath(tree.root.get(), oldPath) : tree.root.get();
}

void MakeDirectory(Navigator& nav) {
  DirNode* sel = TreeNav.selected;
  std::string buffer(NAME_BUFFER, ' ');
  for (;;) {
    if (TextDialog(buffer, NAME_BUFFER, "@S55@9@X$\\:" + AllowedNameChars(), "Make Directory:", "") != 0) return;
    std::string name = TrimRight(buffer);
    // The entry goes back into the buffer before its leading backslashes are cut, so a retry shows
    // it as typed. Under X:\DIR, \A becomes X:\DIR\A.
    buffer = PadRight(name, NAME_BUFFER);
    while (!name.empty() && name.front() == '\\') name.erase(0, 1);
    if (name.empty()) return;
    std::string path = JoinPath(FullPathOfNode(sel), name);
    if (IsExistingDirectory(path)) {
      ShowMessage(2119, name, 0);
      continue;
    }
    if (CreateDirPath("", path, 0) != NO_ERROR) continue;
    RefreshSubtree(nav.drive, sel);
    return;
  }
}

void DeleteSelected(Navigator& nav) {
  DirNode* sel = TreeNav.selected;
  if (sel->parent == nullptr) {
    OkBox("The root of the tree cannot be deleted", WarnColour);
    return;
  }
  std::string path = FullPathOfNode(sel);
  DeleteJob job;
  job.cb = DeleteScreenCallbacks();
  job.confirm = PanelSwitch.confirm;
  DeleteWindowOpen();
  const int rc = CommandResult(DeleteEntry(job, path, FILE_DIRECTORY, ""), DELETE_DECLINED);
  DeleteWindowClose();
  // A partly deleted tree is read again so that the tree shows what is left.
  if (rc != 0) {
    FILESTATUS3 info;
    // After an error with the path gone all the same, control falls through and the node is
    // removed as after a success.
    if (DosQueryPathInfo(path, FIL_STANDARD, info) == NO_ERROR) {
      if (rc > 0) RefreshSubtree(nav.drive, sel);
      return;
    }
  }
  // Both neighbours are read from the node, so this must come before RemoveDirNode.
  TreeNav.selected = sel->prevSibling != nullptr ? sel->prevSibling : sel->parent;
  if (TreeNav.current != nullptr && (TreeNav.current == sel || IsAncestorOf(sel, TreeNav.current)))
    TreeNav.current = nullptr;
  RemoveDirNode(sel);
  TreeOf(nav).dirCount = SumSubtreeSizes(Root(nav));
}

void RenameSelected() {
  DirNode* sel = TreeNav.selected;
  if (sel->parent == nullptr) return;
  std::string newName;
  if (!RenameCommand(FullPathOfNode(sel), newName, "")) return;
  sel->name = std::string(NamePart(newName));
}

void ChangeCase(bool upper) {
  DirNode* sel = TreeNav.selected;
  if (sel->parent == nullptr) return;
  std::string changed = upper ? UpperStr(sel->name) : LowerStr(sel->name);
  if (changed == sel->name) return;
  std::string from = FullPathOfNode(sel);
  if (PanelSwitch.confirm) {
    std::string q = from + "||Rename to " + (upper ? "upper" : "lower") + " case  ?";
    if (MessageBox(q, 'Y', BoxColour, 1) != 'Y') return;
  }
  // Only the last part changes: X:\Dir\Sub in upper case gives X:\Dir\SUB.
  std::string to = std::string(DirPart(from)) + changed;
  if (APIRET rc = DosMove(from, to)) {
    ReportError(rc, "Function: RENAME||" + FitPath(to, 60));
    return;
  }
  sel->name = changed;
}

}  // namespace treeview
