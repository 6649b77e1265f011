// The tree navigator: the horizontal tree of a drive, its status row, and
// the keys and clicks that move through it (the commands that change the
// disk are in tree_edit.cpp).
#include <algorithm>
#include <vector>

#include "core/runtime/input.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/keys.h"
#include "tree/tree_commands.h"
#include "tree/tree_file.h"
#include "tree/tree_layout.h"
#include "tree/tree_view_internal.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/glyphs.h"
#include "ui/menu.h"
#include "ui/screen.h"

// Selection, scroll position, size mode and find text outlive one call of TreeNavigator, until
// ResetTreeState. Its node pointers refer into the drive trees and must be renewed when those
// nodes are freed.
TreeNavigatorState TreeNav;

using namespace treeview;

namespace {

constexpr int TREE_TOP = 2;
constexpr size_t FIND_LENGTH = 40;

// On a 25-row screen the tree fills rows 2 to 19, which makes a page of 18. Below it come two rows
// for messages and arrows, the status row 22 and a line on 23.
int TreeBottom() { return ScreenRows - 6; }
int PageRows() { return TreeBottom() - TREE_TOP + 1; }

// The rows hold node pointers and depend on levels, mode and collapsed marks, so they must be
// rebuilt after a change to any of these and before they are used.
void Relayout(Navigator& nav) {
  nav.layout = NavigatorLayout(TreeNav.sizeMode, TreeNav.firstLevel);
  nav.layout.threshold = TreeNav.threshold;
  nav.rows = TreeRows(Root(nav), nav.layout);
}

// Scrolls so that the selected node is shown: levels first, then rows.
void ShowSelected(Navigator& nav) {
  DirNode* sel = TreeNav.selected;
  if (sel == nullptr) return;
  // A collapsed ancestor would hide the selection and leave it without a row, so the branch is
  // opened before the layout is built.
  ExpandAncestors(sel);
  int levels = NavigatorLayout(TreeNav.sizeMode, 0).levels;
  if (sel->level < TreeNav.firstLevel) TreeNav.firstLevel = sel->level;
  // With 5 levels shown from 0, a selection on level 7 moves the first level to 3, so that 3 to 7
  // are shown.
  if (sel->level >= TreeNav.firstLevel + levels) TreeNav.firstLevel = sel->level - levels + 1;
  Relayout(nav);
  int row = RowOfNode(nav.rows, sel, nav.layout);
  if (row < 0) return;
  if (row < TreeNav.firstRow) TreeNav.firstRow = row;
  if (row >= TreeNav.firstRow + PageRows()) TreeNav.firstRow = row - PageRows() + 1;
  int maxFirst = std::max(0, static_cast<int>(nav.rows.size()) - PageRows());
  // Paging may have left firstRow negative. With an 18-row page, going up from 0 gives -18; the
  // test above makes it -17 for row 0, and the clamp brings it to 0.
  TreeNav.firstRow = std::clamp(TreeNav.firstRow, 0, std::max(maxFirst, row));
}

// The order of the tests sets the priority: the selection wins over the current directory, that
// over a path node, and that over the size limit. A limit of 0 turns its colour off.
uint8_t CellColour(const Navigator& nav, const DirNode* owner, uint8_t role) {
  if (owner == nullptr || role == CELL_LINE) return PanelColour;
  if (role == CELL_EA) return ArrowColour;
  if (role == CELL_CONNECTOR) return PanelColour;
  if (owner == TreeNav.selected) return ListHotColour;
  if (owner == TreeNav.current) return MarkColour;
  if (owner->onPath) return WarnColour;
  if (TreeNav.sizeMode != SIZE_MODE_STANDARD && TreeNav.threshold > 0 &&
      TaggedBytes(owner, TreeNav.sizeMode) >= TreeNav.threshold)
    return ListTitleColour;
  (void)nav;
  return PanelColour;
}

void DrawStatus(const Navigator& nav) {
  const DriveTree& tree = TreeOf(nav);
  int row = ScreenRows - 3;
  ClearRect(row, 0, row, ScreenCols - 1, PanelColour);
  uint8_t old = SetAttr(PanelColour);
  std::string text = (Root(nav) != nullptr ? Root(nav)->name : std::string()) + "  Vol: " +
                     PadRight(tree.volumeLabel.substr(0, 11), 11) + "  Count: " + std::to_string(tree.dirCount) +
                     "  Free(KB): " + FormatNumber(static_cast<int64_t>(tree.freeKB), 0, FMT_GROUP | FMT_TRIM);
  WriteStrAt(text.substr(0, 60), row, 0);
  // Indexed by the size mode, so the order must follow the SIZE_MODE constants 0, 1 and 2.
  static const char* MODES[] = {"Standard", "Bytes in Directory", "Bytes in Subtrees"};
  std::string mode = std::string("Mode: ") + MODES[TreeNav.sizeMode];
  WriteStrAt(mode, row, ScreenCols - static_cast<int>(mode.size()));
  SetAttr(old);
}

void Draw(Navigator& nav) {
  // Must come first: it settles the scroll position and rebuilds the rows that the loop below
  // reads.
  ShowSelected(nav);
  ClearRect(TREE_TOP, 0, TreeBottom(), ScreenCols - 1, PanelColour);
  HLine(1);
  HLine(ScreenRows - 2);
  ClearRect(ScreenRows - 5, 0, ScreenRows - 4, ScreenCols - 1, PanelColour);
  WriteChar(GLYPH_TRIANGLE_LEFT, ScreenRows - 4, 0);
  WriteChar(GLYPH_TRIANGLE_RIGHT, ScreenRows - 4, ScreenCols - 1);
  for (int i = 0; i < PageRows(); ++i) {
    size_t index = static_cast<size_t>(TreeNav.firstRow + i);
    if (index >= nav.rows.size()) break;
    RowCells cells = FormatTreeRow(nav.rows[index], nav.layout, ScreenCols);
    for (int c = 0; c < ScreenCols; ++c) {
      uint8_t old = SetAttr(CellColour(nav, cells.owner[c], cells.role[c]));
      WriteChar(static_cast<uint8_t>(cells.text[c]), TREE_TOP + i, c);
      SetAttr(old);
    }
  }
  DrawStatus(nav);
}

// Shown nodes in pre-order, at any level (collapsed branches left out).
std::vector<DirNode*> OpenNodes(DirNode* root) {
  std::vector<DirNode*> out;
  for (DirNode* n = root; n != nullptr; n = NextPreOrder(root, n, true)) out.push_back(n);
  return out;
}

// Goes to the adjacent sibling if there is one, otherwise to the nearest open node of the same
// level under another parent. With none in that direction the selection stays.
void MoveSameLevel(Navigator& nav, int direction) {
  DirNode* sel = TreeNav.selected;
  if (direction > 0 && sel->nextSibling != nullptr) {
    TreeNav.selected = sel->nextSibling;
    return;
  }
  if (direction < 0 && sel->prevSibling != nullptr) {
    TreeNav.selected = sel->prevSibling;
    return;
  }
  // If A holds A1 and the next directory B holds B1, moving down from A1 finds B1, provided B is
  // not collapsed.
  std::vector<DirNode*> open = OpenNodes(Root(nav));
  auto it = std::find(open.begin(), open.end(), sel);
  if (it == open.end()) return;
  if (direction > 0) {
    for (auto j = it + 1; j != open.end(); ++j)
      if ((*j)->level == sel->level) {
        TreeNav.selected = *j;
        return;
      }
  } else {
    for (auto j = it; j != open.begin();) {
      // Stepping back before the read skips the selection itself and still reaches the first
      // element.
      --j;
      if ((*j)->level == sel->level) {
        TreeNav.selected = *j;
        return;
      }
    }
  }
}

void MovePage(Navigator& nav, int direction) {
  // Commands may have changed the tree or its marks since the last drawing, so the rows are built
  // anew.
  Relayout(nav);
  int row = RowOfNode(nav.rows, TreeNav.selected, nav.layout);
  if (row < 0 || nav.rows.empty()) return;
  int target = std::clamp(row + direction * PageRows(), 0, static_cast<int>(nav.rows.size()) - 1);
  // The head of a row can lie left of the first shown level; following its first children finds a
  // node that is in view.
  DirNode* n = nav.rows[target];
  while (n->level < TreeNav.firstLevel && n->firstChild != nullptr) n = n->firstChild;
  TreeNav.selected = n;
  // May run past either end of the list. ShowSelected corrects it before the next drawing.
  TreeNav.firstRow += direction * PageRows();
}

void SetAllCollapsed(DirNode* root, bool collapsed) {
  for (DirNode* n = root; n != nullptr; n = NextPreOrder(root, n)) n->collapsed = collapsed;
}

// Replaces all earlier collapsed marks. Level 0 opens everything; level 1 collapses the nodes on
// level 1, so just they and the root stay in view.
void LevelFilter(Navigator& nav, int level) {
  DirNode* root = Root(nav);
  SetAllCollapsed(root, false);
  if (level > 0) {
    for (DirNode* n = root; n != nullptr; n = NextPreOrder(root, n))
      if (n->level == level) n->collapsed = true;
  }
  // A selection that became hidden moves up to its shown ancestor.
  DirNode* sel = TreeNav.selected;
  // Only nodes of one level are collapsed now, so at most one ancestor matches, and that one is
  // shown.
  for (DirNode* p = sel->parent; p != nullptr; p = p->parent)
    if (p->collapsed) sel = p;
  TreeNav.selected = sel;
}

// The post-order walk of the find: after n, the first leaf of the next
// sibling's subtree, else the parent; nullptr at the root.
DirNode* FirstLeaf(DirNode* n) {
  while (n->firstChild != nullptr) n = n->firstChild;
  return n;
}
// For a root with A (holding A1 and A2) and B, the order is A1, A2, A, B, root.
DirNode* NextPostOrder(DirNode* n) {
  if (n->parent == nullptr) return nullptr;
  if (n->nextSibling != nullptr) return FirstLeaf(n->nextSibling);
  return n->parent;
}

// Compares in upper case on both sides. The root ends the walk without being tested, and the
// search does not wrap round. Without a match the selection stays as it was.
void FindFrom(Navigator& nav, DirNode* start) {
  std::string text = UpperStr(TreeNav.findText);
  for (DirNode* n = start; n != nullptr && n->parent != nullptr; n = NextPostOrder(n)) {
    if (UpperStr(n->name).find(text) != std::string::npos) {
      TreeNav.selected = n;
      ExpandAncestors(n);
      return;
    }
  }
  (void)nav;
  OkBox("No match", WarnColour);
}

void FindCommand(Navigator& nav, bool next) {
  if (!next) {
    std::string buffer = PadRight(TreeNav.findText.substr(0, FIND_LENGTH), FIND_LENGTH);
    if (TextDialog(buffer, FIND_LENGTH, "@C@!", "String:", "Find Directory") != 0) return;
    TreeNav.findText = TrimRight(buffer);
    // A new search starts at the very first node of the post-order, wherever the selection is. A
    // root without children has nothing to search.
    FindFrom(nav, Root(nav)->firstChild != nullptr ? FirstLeaf(Root(nav)) : nullptr);
    return;
  }
  if (TreeNav.findText.empty()) return;
  // Starts one node after the selection, so the last match is not found again.
  FindFrom(nav, NextPostOrder(TreeNav.selected));
}

void SizeLimitCommand() {
  // Held to 999999 so that the number fits the six-character field.
  uint32_t kb = static_cast<uint32_t>(std::min<uint64_t>(TreeNav.threshold / 1000, 999999));
  std::string buffer = PadRight(kb == 0 ? std::string() : std::to_string(kb), 6);
  if (TextDialog(buffer, 6, "@N", "", "Size Limit (KB)") == 27) return;
  std::string t = TrimLeft(TrimRight(buffer));
  // A KB is 1000 bytes here: "250" sets 250000. An empty field sets 0, which tags nodes of any
  // size.
  TreeNav.threshold = t.empty() ? 0 : std::stoull(t) * 1000;
}

// After another screen: every bar and the whole tree again.
void Redraw(Navigator& nav) {
  MenuResetState();
  Draw(nav);
}

// A new drive, tree or selection: the current directory's node and the
// first rows again.
// The node of the drive's current directory (none when the tree does not
// hold it); nodes come and go with every change, so it is looked up again
// after each command.
void FindCurrent(Navigator& nav, bool expand) {
  DirNode* root = Root(nav);
  std::string dir;
  DosQueryCurrentDir(nav.drive, dir);
  TreeNav.current = root != nullptr ? FindByPath(root, "\\" + dir, expand) : nullptr;
  // A current directory below the root must not be shown as the root, so that result counts as not
  // found.
  if (TreeNav.current == root && !dir.empty()) TreeNav.current = nullptr;
}

// Ends the navigator when the drive has no tree. It does not set the selection; callers do that
// themselves.
void Reload(Navigator& nav) {
  if (Root(nav) == nullptr) {
    nav.done = true;
    return;
  }
  FindCurrent(nav, true);
  TreeNav.firstRow = TreeNav.firstLevel = 0;
}

void HandleClick(Navigator& nav, const MOUEVENTINFO& ev, int& key) {
  if (!(ev.fs & MOUSE_BN1_DOWN)) return;
  // Clicks on the rows around the tree become keys, handed back through key for the main loop to
  // pass to Command.
  if (ev.row == TREE_TOP - 1) key = KEY_UP;
  else if (ev.row == TreeBottom() + 1) key = KEY_DOWN;
  else if (ev.row == TreeBottom() + 2 && ev.col == 0) key = KEY_LEFT;
  else if (ev.row == TreeBottom() + 2 && ev.col == ScreenCols - 1) key = KEY_RIGHT;
  if (key != 0 || ev.row < TREE_TOP || ev.row > TreeBottom()) return;
  size_t index = static_cast<size_t>(TreeNav.firstRow + ev.row - TREE_TOP);
  if (index >= nav.rows.size() || ev.col < 0 || ev.col >= ScreenCols) return;
  // Formats the row with the same arguments as Draw, so the clicked cell has the owner and role
  // seen on the screen.
  RowCells cells = FormatTreeRow(nav.rows[index], nav.layout, ScreenCols);
  auto* owner = const_cast<DirNode*>(cells.owner[ev.col]);
  if (owner == nullptr) return;
  uint8_t ch = static_cast<uint8_t>(cells.text[ev.col]);
  // A click on a line or tee collapses the owner. A corner or left triangle falls through and
  // selects it, as a name does.
  if (cells.role[ev.col] == CELL_CONNECTOR && (ch == GLYPH_TEE_DOWN || ch == GLYPH_TEE_RIGHT || ch == GLYPH_H)) {
    owner->collapsed = true;
    // The selection must leave the collapsed branch, or ShowSelected would open it again at the
    // next drawing.
    if (IsAncestorOf(owner, TreeNav.selected)) TreeNav.selected = owner;
    return;
  }
  ExpandAncestors(owner);
  TreeNav.selected = owner;
}

// Scrolls by one level and keeps the selection among the shown levels; otherwise ShowSelected
// would scroll straight back.
void ScrollLevels(Navigator& nav, int direction) {
  DirNode* sel = TreeNav.selected;
  int levels = NavigatorLayout(TreeNav.sizeMode, 0).levels;
  if (direction < 0) {
    if (TreeNav.firstLevel == 0) return;
    // Going from first level 3 to 2 with 5 levels shows 2 to 6, so a selection on level 7 moves up
    // to its parent.
    --TreeNav.firstLevel;
    while (sel->level >= TreeNav.firstLevel + levels && sel->parent != nullptr) sel = sel->parent;
  } else {
    // A selection at the left edge would scroll out of view, so it moves to its first child.
    // Without a child nothing scrolls.
    if (sel->level == TreeNav.firstLevel) {
      if (sel->firstChild == nullptr) return;
      sel->collapsed = false;
      sel = sel->firstChild;
    }
    ++TreeNav.firstLevel;
  }
  TreeNav.selected = sel;
  (void)nav;
}

void OtherDrive(Navigator& nav) {
  if (PanelHooks().selectDrive == nullptr || PanelHooks().selectDrive() != 1) return;
  uint32_t drive = 0, logical = 0;
  DosQueryCurrentDisk(&drive, &logical);
  // nav.drive still names the old drive here, so a cancelled or failed scan leaves the navigator
  // where it was.
  if (ScanDrive(drive, "\\") != 0) return;
  nav.drive = drive;
  nav.switchedDrive = true;
  // The old selection belongs to the other drive's tree and must be replaced before the next
  // drawing.
  TreeNav.selected = Root(nav);
  Reload(nav);
}

// The keys that first check that the selected directory still exists.
bool ChecksValidity(int key) {
  switch (key) {
    case KEY_ENTER: case 'D': case 'R': case KEY_F8: case KEY_CTRL_F5: case KEY_F9: case 'X': case 'Z':
      return true;
    default:
      return false;
  }
}

void Command(Navigator& nav, int key) {
  DirNode* root = Root(nav);
  // A reference, so assigning to sel below moves the shared selection itself.
  DirNode*& sel = TreeNav.selected;
  if (ChecksValidity(key) && !StillValid(nav)) return;
  PanelCommandHooks& hooks = PanelHooks();
  switch (key) {
    case KEY_ESC: case KEY_F3:
      nav.done = true;
      break;
    case KEY_ENTER:
      // Leaves the navigator only if both the drive and the directory could be set; otherwise it
      // stays open.
      if (DosSetDefaultDisk(nav.drive) == NO_ERROR && DosSetCurrentDir(FullPathOfNode(sel)) == NO_ERROR) {
        nav.chosen = true;
        nav.done = true;
      }
      break;
    case KEY_UP: MoveSameLevel(nav, -1); break;
    case KEY_DOWN: MoveSameLevel(nav, 1); break;
    case KEY_PGUP: MovePage(nav, -1); break;
    case KEY_PGDN: MovePage(nav, 1); break;
    case KEY_LEFT:
      // On level 1 just the first child goes left to the root; its siblings there stay put.
      if (sel->parent != nullptr && (sel->level != 1 || sel->prevSibling == nullptr)) sel = sel->parent;
      break;
    case KEY_RIGHT:
      if (sel->firstChild != nullptr) {
        sel->collapsed = false;
        sel = sel->firstChild;
      }
      break;
    case KEY_CTRL_LEFT: ScrollLevels(nav, -1); break;
    case KEY_CTRL_RIGHT: ScrollLevels(nav, 1); break;
    case KEY_HOME: case KEY_CTRL_HOME: case '\\':
      sel = root;
      break;
    case KEY_END: case KEY_CTRL_END:
      // The last node may lie in a collapsed branch, so all branches are opened before it is
      // selected.
      SetAllCollapsed(root, false);
      sel = LastNode(root);
      break;
    case '+': sel->collapsed = false; break;
    case '-': if (sel->firstChild != nullptr) sel->collapsed = true; break;
    case '0': case '1': case '2': LevelFilter(nav, key - '0'); break;
    case 'F': FindCommand(nav, false); break;
    case 'N': FindCommand(nav, true); break;
    case KEY_F2: TreeNav.sizeMode = (TreeNav.sizeMode + 1) % 3; break;
    case KEY_CTRL_F: SizeLimitCommand(); break;
    case KEY_F5: Rescan(nav, "\\"); break;
    case KEY_CTRL_F5: RefreshSubtree(nav.drive, sel); break;
    case KEY_F9: Rescan(nav, PathOfNode(sel)); break;
    case KEY_F8: case KEY_INS: MakeDirectory(nav); break;
    case 'D': case KEY_DEL: DeleteSelected(nav); break;
    case 'R': RenameSelected(); break;
    case KEY_F7: ChangeCase(true); break;
    case KEY_SHIFT_F7: ChangeCase(false); break;
    case 'X': if (hooks.showEAs != nullptr) hooks.showEAs(FullPathOfNode(sel)); break;
    case 'Z': if (hooks.directoryInfo != nullptr) hooks.directoryInfo(FullPathOfNode(sel), sel->eaSize); break;
    case 'P': PrintTreeCommand(TreeOf(nav), TreeNav.sizeMode, TreeNav.threshold); break;
    case KEY_ALT_W: WriteTreeFileCommand(nav.drive); break;
    case KEY_ALT_R: {
      // A copy, so nav.drive changes only after the file has been read successfully.
      uint32_t drive = nav.drive;
      if (ReadTreeFileCommand(drive) == 0) {
        // Once set, the flag stays set, even if a later file is for the same drive.
        nav.switchedDrive = nav.switchedDrive || drive != nav.drive;
        nav.drive = drive;
        TreeNav.selected = Root(nav);
        Reload(nav);
      }
      break;
    }
    case KEY_TAB: case KEY_SHIFT_TAB:
      sel = SpaceManagement(nav.drive, sel);
      break;
    case 'L': OtherDrive(nav); break;
    case KEY_ALT_L:
      if (hooks.volumeLabel != nullptr) hooks.volumeLabel();
      ReadDriveSpace(nav.drive, TreeOf(nav));
      break;
    case 'O': if (hooks.commandSession != nullptr) hooks.commandSession(); break;
    case KEY_F1: if (hooks.help != nullptr) hooks.help(); break;
    case KEY_ALT_A: AsciiTable(); break;
    case KEY_CTRL_F12: if (hooks.systemInfo != nullptr) hooks.systemInfo(); break;
    default:
      if (IsNetCommand(key)) RunNetCommand(key, FullPathOfNode(sel));
      break;
  }
}

}  // namespace

// Both are reset together, because the navigator state points at nodes of the trees.
void ResetTreeState() {
  ResetDriveTrees();
  TreeNav = TreeNavigatorState{};
}

// Returns 1 when a directory was chosen or the drive switched, CANCELLED when the first scan was
// cancelled, otherwise 0. drive is also an output; a number out of range is first replaced by the
// current disk.
int TreeNavigator(uint32_t& drive) {
  if (drive < 1 || drive > TREE_DRIVES) {
    uint32_t logical = 0;
    DosQueryCurrentDisk(&drive, &logical);
  }
  TreeNav.enterChosen = false;
  ScreenBuffer saved;
  // Saved before the scan opens its window, so the early return can restore the screen too.
  SaveScreen(saved);
  int rc = ScanDrive(drive, "\\");
  if (rc != 0) {
    RestoreScreen(saved);
    // ScanDrive has already reported other errors, so they return as 0.
    return rc == CANCELLED ? CANCELLED : 0;
  }
  Navigator nav;
  nav.drive = drive;
  Reload(nav);
  TreeNav.selected = TreeNav.current != nullptr ? TreeNav.current : Root(nav);
  ClearScreen(PanelColour);
  Redraw(nav);
  while (!nav.done) {
    MOUEVENTINFO ev{};
    int key = MenuKeyReader(MENU_SET_TREE, "@!", &ev);
    // A click may set key, and then runs as that command in the same pass.
    if (key == 0) HandleClick(nav, ev, key);
    if (key != 0) Command(nav, key);
    if (nav.done) break;
    // A command can leave the drive without a tree, and nothing could be drawn then.
    if (Root(nav) == nullptr) break;
    // The command may have freed the current directory's node, so it is looked up before Redraw
    // compares against it.
    FindCurrent(nav, false);
    if (TreeNav.selected == nullptr) TreeNav.selected = Root(nav);
    Redraw(nav);
  }
  drive = nav.drive;
  TreeNav.enterChosen = nav.chosen;
  RestoreScreen(saved);
  MenuResetState();
  return nav.chosen || nav.switchedDrive ? 1 : 0;
}
