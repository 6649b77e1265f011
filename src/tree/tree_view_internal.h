// What the navigator's files share: the run's record and the commands
// that change the disk and the tree (tree_edit.cpp).
#pragma once

#include <string_view>
#include <vector>

#include "tree/dir_tree.h"
#include "tree/tree_layout.h"

namespace treeview {

struct Navigator {
  uint32_t drive = 0;
  bool switchedDrive = false;
  bool chosen = false;
  bool done = false;
  TreeLayout layout;
  std::vector<DirNode*> rows;
};

inline DriveTree& TreeOf(const Navigator& nav) { return DriveTreeOf(nav.drive); }
inline DirNode* Root(const Navigator& nav) { return TreeOf(nav).root.get(); }

// The selected directory still exists; if not, 2111 is shown and the node
// leaves the tree (false then).
bool StillValid(Navigator& nav);
// F5 ("\\") and F9 (the selected node's path): a new scan that replaces
// the tree only when it completes.
void Rescan(Navigator& nav, std::string_view start);
void MakeDirectory(Navigator& nav);
void DeleteSelected(Navigator& nav);
void RenameSelected();
void ChangeCase(bool upper);

}  // namespace treeview
