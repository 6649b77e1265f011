// Space management: the directories of a drive's tree as a flat, sortable
// list with their subtree and directory bytes, file counts and EA sizes,
// limited by the display filter.
#include <algorithm>
#include <vector>

#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/keys.h"
#include "tree/tree_commands.h"
#include "tree/tree_file.h"
#include "ui/ui_switches.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/list_window.h"
#include "ui/popup.h"
#include "ui/screen.h"

// The filter and sort mode outlive the screen, so the next opening starts with them. The dialog,
// the digit keys and the sort popup change them; Build, SortRows and DrawStatus read them.
SpaceFilter SpaceSettings;

namespace {

constexpr int COLUMNS = 5;
constexpr int MAX_ROWS = LW_DEFAULT_CAPACITY;
// Paths that agree in their first 300 characters count as equal when sorting.
constexpr size_t SORT_PATH_LENGTH = 300;

// One directory with its column texts. The list entries hold pointers to these strings and to the
// row itself, so a row must neither move nor change while entries refer to it.
struct SpaceRow {
  DirNode* node = nullptr;
  std::string tree, dir, files, eas, path, sortPath;
};

// The state shared by the key handlers through the window's screenData. passed carries the
// cursor's node from one filling of the list to the next, and result is what the screen returns.
struct SpaceScreen {
  uint32_t drive = 0;
  DriveTree* tree = nullptr;
  DirNode* original = nullptr;   // the node the screen was opened with
  DirNode* passed = nullptr;     // the node the cursor starts on
  DirNode* result = nullptr;
  std::vector<SpaceRow> rows;
  uint64_t totalFiles = 0;
  bool truncated = false;
};

// The slot after the text columns holds the entry's row, which leads from a sorted entry back to
// its node.
SpaceRow* RowOf(ListEntry e) { return static_cast<SpaceRow*>(const_cast<void*>(e[COLUMNS])); }

bool FilterIsOn(const DriveTree& tree, const SpaceFilter& f) {
  // A base path counts only while its switch is on, so a stored path alone does not raise the
  // filter notice.
  return (f.useBasePath && !tree.basePath.empty()) || f.levels != 0 || f.minTreeKB != 0 || f.minDirKB != 0 ||
         f.minFiles != 0;
}

bool ByName(ListEntry a, ListEntry b) { return RowOf(a)->sortPath < RowOf(b)->sortPath; }
// Larger keys come first and equal keys fall back to the path. Equal rows compare false both ways,
// which the sort needs for a consistent order.
template <typename Key>
bool LargestFirst(ListEntry a, ListEntry b, Key key) {
  auto ka = key(RowOf(a)->node), kb = key(RowOf(b)->node);
  if (ka != kb) return ka > kb;
  return ByName(a, b);
}
bool BySize(ListEntry a, ListEntry b) {
  return LargestFirst(a, b, [](const DirNode* n) { return n->bytesInDir; });
}
bool ByTreeSize(ListEntry a, ListEntry b) {
  return LargestFirst(a, b, [](const DirNode* n) { return n->subtreeBytes; });
}
bool ByEas(ListEntry a, ListEntry b) {
  return LargestFirst(a, b, [](const DirNode* n) { return n->eaSize; });
}
bool ByFiles(ListEntry a, ListEntry b) {
  return LargestFirst(a, b, [](const DirNode* n) { return n->fileCount; });
}

void SortRows(ListWindow* w) {
  static const ListEntryLess ORDERS[] = {ByName, BySize, ByTreeSize, ByEas, ByFiles};
  // The table follows the order of the items in SortCommand; the clamp keeps an odd sort mode from
  // indexing outside it.
  ListWindowSortEntries(w, ORDERS[std::clamp(SpaceSettings.sortMode, 0, 4)]);
}

std::string Grouped(uint64_t v) { return FormatNumber(static_cast<int64_t>(v), 0, FMT_GROUP | FMT_TRIM); }

// The rows of the nodes that pass the filter, in pre-order, at most
// MAX_ROWS; the columns grow for numbers wider than their titles allow.
void Build(ListWindow* w, SpaceScreen& s) {
  PleaseWait("", BusyColour);
  s.rows.clear();
  s.rows.reserve(std::min<uint32_t>(s.tree->dirCount + 1, MAX_ROWS));
  s.totalFiles = 0;
  s.truncated = false;
  DirNode* root = s.tree->root.get();
  for (DirNode* n = root; n != nullptr; n = NextPreOrder(root, n)) {
    if (!SpaceFilterPasses(*s.tree, n, SpaceSettings)) continue;
    // Checked only when one more node has passed the filter, so a list of exactly MAX_ROWS rows is
    // not marked as truncated.
    if (s.rows.size() >= static_cast<size_t>(MAX_ROWS)) {
      s.truncated = true;
      break;
    }
    SpaceRow r;
    r.node = n;
    r.tree = Grouped(n->subtreeBytes);
    r.dir = Grouped(n->bytesInDir);
    r.files = std::to_string(n->fileCount);
    r.eas = std::to_string(n->eaSize);
    r.path = PathOfNode(n);
    r.sortPath = UpperStr(r.path.substr(0, SORT_PATH_LENGTH));
    // Counts the files of the listed rows only, so the total follows the filter.
    s.totalFiles += n->fileCount;
    s.rows.push_back(std::move(r));
  }
  // These are the starting widths from Create. The first two are reset on every filling, so a
  // column widened for big numbers shrinks again under a narrower filter.
  size_t widths[COLUMNS] = {14, 15, 6, 5, 50};
  for (const SpaceRow& r : s.rows) {
    widths[0] = std::max(widths[0], r.tree.size());
    widths[1] = std::max(widths[1], r.dir.size());
  }
  for (int i = 0; i < 2; ++i) w->columns[i]->width = static_cast<uint16_t>(widths[i]);
  // This second pass starts when all rows are stored, as a growing vector would move them and
  // break the pointers. Each text is padded before its c_str() is taken because the assignment can
  // replace its buffer.
  for (SpaceRow& r : s.rows) {
    r.tree = std::string(widths[0] - r.tree.size(), ' ') + r.tree;
    r.dir = std::string(widths[1] - r.dir.size(), ' ') + r.dir;
    // The inner minimum keeps the unsigned subtraction from wrapping: a count of 7 digits gets no
    // padding, one of 2 digits gets 4 blanks.
    r.files = std::string(6 - std::min<size_t>(6, r.files.size()), ' ') + r.files;
    r.eas = std::string(5 - std::min<size_t>(5, r.eas.size()), ' ') + r.eas;
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, (COLUMNS + 1) * sizeof(void*)));
    if (e == nullptr) break;
    e[0] = r.tree.c_str();
    e[1] = r.dir.c_str();
    e[2] = r.files.c_str();
    e[3] = r.eas.c_str();
    e[4] = r.path.c_str();
    e[COLUMNS] = &r;
    ListWindowPushEntry(w, e);
  }
  SortRows(w);
  // The cursor is looked up after sorting, when the positions are final. It stays on the first row
  // when the filter has removed the passed node.
  w->cursor = 0;
  for (int i = 0; i < w->entryCount; ++i)
    if (RowOf(static_cast<ListEntry>(w->entries[i]))->node == s.passed) w->cursor = static_cast<int16_t>(i);
  w->printHeading = PadRight("Volume: " + s.tree->volumeLabel, 20);
  // PadRight takes the whole heading so far, so 20, 40 and 65 are the columns where the next part
  // starts, not widths of the parts.
  w->printHeading = PadRight(w->printHeading + "Directories: " + std::to_string(s.tree->dirCount), 40);
  w->printHeading = PadRight(w->printHeading + "Files: " + std::to_string(s.totalFiles), 65);
  w->printHeading += "Date: " + TreeDateText() + "\r\n\r\n";
}

void DrawStatus(ListWindow* w, int*, MOUEVENTINFO*) {
  auto& s = *static_cast<SpaceScreen*>(w->screenData);
  int row = ScreenRows - 3;
  ClearRect(row, 0, row, ScreenCols - 1, ListColour);
  uint8_t old = SetAttr(ListColour);
  std::string left = "Total File Count: " + Grouped(s.totalFiles);
  if (s.truncated) left += "  (list truncated)";
  WriteStrAt(left, row, 0);
  // The cursor counts from 0 and the display from 1: cursor 4 of 20 rows reads 5/20, and an empty
  // list reads 0/0.
  std::string entry = "Entry:" + std::to_string(w->entryCount == 0 ? 0 : w->cursor + 1) + "/" +
                      std::to_string(w->entryCount);
  WriteStrAt(entry, row, ScreenCols - 18);
  if (FilterIsOn(*s.tree, SpaceSettings)) {
    SetAttr(WarnColour);
    WriteStrAt(" ** Filter is ON ** ", row, 30);
  }
  SetAttr(old);
}

DirNode* CursorNode(ListWindow* w) {
  if (w->entryCount == 0) return nullptr;
  return RowOf(static_cast<ListEntry>(w->entries[w->cursor]))->node;
}

// The "Display Filter" dialog; true after Execute.
bool FilterDialog(SpaceScreen& s, DirNode* cursorNode) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame(" Display Filter ", BoxColour, 70, 16);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  // With an empty list there is no cursor node, and the root is offered as base path.
  std::string shown = cursorNode != nullptr ? PathOfNode(cursorNode) : std::string("\\");
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt("Levels:", r.top + 3, r.left + 5);
  WriteStrAt("Use Basepath: ( )", r.top + 5, r.left + 5);
  WriteStrAt(FitPath(shown, 45), r.top + 5, r.left + 24);
  WriteStrAt("KBytes in Tree >= :", r.top + 7, r.left + 5);
  WriteStrAt(" KBytes in Dir >= :", r.top + 8, r.left + 5);
  WriteStrAt("    File Count >= :", r.top + 9, r.left + 5);
  SetAttr(old);
  // The dialog edits text, so the switch travels as "X" or a blank and is turned back by
  // IsChecked.
  std::string check = SpaceSettings.useBasePath ? "X" : " ";
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  DialogNumField(&SpaceSettings.levels, r.top + 3, r.left + 25, 2);
  DialogField(check, r.top + 5, r.left + 20, "@L@!$ X");
  DialogNumField(&SpaceSettings.minTreeKB, r.top + 7, r.left + 25, 9);
  DialogNumField(&SpaceSettings.minDirKB, r.top + 8, r.left + 25, 9);
  DialogNumField(&SpaceSettings.minFiles, r.top + 9, r.left + 25, 9);
  int key = DialogRun(1);
  // The dialog was given the buttons' pointer, so it is ended before they are freed.
  DialogEnd();
  FreeButtons(buttons);
  RestoreScreen(saved);
  SpaceSettings.useBasePath = IsChecked(check);
  if (key != KEY_ENTER) return false;
  // Stored in upper case because SpaceFilterPasses compares it with an upper-case path. The full
  // path is kept, not the shortened one on the screen.
  s.tree->basePath = UpperStr(shown);
  return true;
}

// P: the list as the list window prints it, but written through a
// temporary file that replaces the target only when complete.
void PrintList(ListWindow* w) {
  ScreenBuffer saved = ScreenSnapshot();
  if (PrintFileAsk() != NO_ERROR || !MayReplaceFile(Ui.printFileName, Ui.lastPrintFileWritten)) {
    RestoreScreen(saved);
    return;
  }
  InfoBox("Creating Printfile", BusyColour, 0, 0);
  std::string text = w->printHeading + TrimRight(w->header) + "\r\n\r\n";
  for (int i = 0; i < w->entryCount; ++i) text += TrimRight(ListWindowFormatRow(w, i, LW_PRINT_LINE)) + "\r\n";
  APIRET rc = WriteFileReplacing(Ui.printFileName, text);
  RestoreScreen(saved);
  // The name is remembered only after a successful write, for the replace question of the next
  // print.
  if (rc != NO_ERROR) ReportError(rc, "Print file " + FitPath(Ui.printFileName, 50));
  else Ui.lastPrintFileWritten = Ui.printFileName;
}

void SortCommand(ListWindow* w) {
  ChoicePopupSpec spec;
  spec.title = " Sort Mode ";
  spec.items = {"~Name", "~Size", "~Treesize", "~EAs", "~File count"};
  spec.keys = {'N', 'S', 'T', 'E', 'F'};
  spec.options = 0x21 | LW_TICK_COLUMN;
  spec.tickIndex = static_cast<int16_t>(SpaceSettings.sortMode);
  spec.cursor = static_cast<int16_t>(SpaceSettings.sortMode);
  int key = ChoicePopup(spec);
  // The position of the key is the sort mode: 'T' is at index 2, tree size. A key outside the list
  // leaves the mode as it was.
  for (size_t i = 0; i < spec.keys.size(); ++i)
    if (key == spec.keys[i]) SpaceSettings.sortMode = static_cast<int>(i);
  // Sorting moves the entries but not the cursor index, so the node is noted first and looked up
  // again afterwards.
  DirNode* at = CursorNode(w);
  SortRows(w);
  for (int i = 0; i < w->entryCount; ++i)
    if (RowOf(static_cast<ListEntry>(w->entries[i]))->node == at) w->cursor = static_cast<int16_t>(i);
}

// Setting the key to 0 marks it as handled; a key that neither this switch nor
// ListWindowCommonKeys knows is left unchanged.
void Keys(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto& s = *static_cast<SpaceScreen*>(w->screenData);
  int k = *key;
  if (k == 0) return;
  // An empty list accepts only leaving and changing the filter. The cases below rely on this when
  // they use the cursor's node without a null check.
  if (w->entryCount == 0 && k != KEY_ESC && k != KEY_CTRL_F) {
    DosBeep(1000, 10);
    *key = 0;
    return;
  }
  switch (k) {
    case KEY_ESC:
      // Leaving with ESC returns the node the screen was opened with, wherever the cursor went.
      s.result = s.original;
      w->runState = LW_ENDED;
      break;
    case KEY_ENTER: case KEY_TAB: case KEY_SHIFT_TAB:
      s.result = CursorNode(w);
      w->runState = LW_ENDED;
      break;
    case KEY_CTRL_F:
      // LW_REFILL ends the window's run, and the loop in SpaceManagement then builds the list
      // again with the new filter.
      if (FilterDialog(s, CursorNode(w))) w->runState = LW_REFILL;
      w->redraw = LW_DRAW_FRAME | LW_DRAW_LIST;
      break;
    case 'S':
      SortCommand(w);
      w->redraw = LW_DRAW_FRAME | LW_DRAW_LIST;
      break;
    case 'Z':
      if (PanelHooks().directoryInfo != nullptr)
        PanelHooks().directoryInfo(FullPathOfNode(CursorNode(w)), CursorNode(w)->eaSize);
      w->redraw = LW_DRAW_FRAME | LW_DRAW_LIST;
      break;
    case KEY_F1:
      if (PanelHooks().help != nullptr) PanelHooks().help();
      w->redraw = LW_DRAW_FRAME | LW_DRAW_LIST;
      break;
    default:
      if (k >= '0' && k <= '9') {
        // '3' limits the list to three levels, and '0' switches the level limit off.
        SpaceSettings.levels = static_cast<uint32_t>(k - '0');
        w->runState = LW_REFILL;
      } else if (k == 'P') {
        PrintList(w);
      } else if (!ListWindowCommonKeys(w, k)) {
        return;
      }
      w->redraw = LW_DRAW_FRAME | LW_DRAW_LIST;
      break;
  }
  *key = 0;
}

ListWindow* Create(SpaceScreen& s) {
  ListWindow* w = ListWindowCreate();
  // The window keeps a bare pointer, so the SpaceScreen has to outlive it.
  w->screenData = &s;
  ListWindowScreenLayout(w);
  w->options = LW_HBAR | LW_VBAR;
  w->keyBar = KeyBarCreate();
  KeyBarAdd(w->keyBar, "~ESC~", KEY_ESC);
  KeyBarAdd(w->keyBar, "~TAB~ Tree", KEY_TAB);
  KeyBarAdd(w->keyBar, "~0..9~ Level Filter", '0');
  KeyBarAdd(w->keyBar, "~Ctrl-F~ Set Filter", KEY_CTRL_F);
  KeyBarAdd(w->keyBar, "~Sort", 'S');
  KeyBarAdd(w->keyBar, "~Zoom", 'Z');
  KeyBarFind(w->keyBar);
  KeyBarAdd(w->keyBar, "~Next", 'N');
  w->preKey = DrawStatus;
  w->postKey = Keys;
  static const struct {
    uint16_t width;
    const char* title;
  } COLS[COLUMNS] = {{14, " Bytes in Tree"}, {15, "   in Directory"}, {6, "Files"}, {5, " EAs"}, {50, "Path"}};
  // The columns must stay in the order in which Build fills the entries, and Build also sets the
  // widths of the first two by index.
  for (const auto& c : COLS) {
    ListColumn* lc = ListWindowAddColumn(w);
    lc->type = LC_TEXT;
    lc->width = c.width;
    lc->gap = 1;
    lc->title = c.title;
  }
  ListWindowAllocate(w);
  return w;
}

}  // namespace

bool SpaceFilterPasses(const DriveTree& tree, const DirNode* node, const SpaceFilter& f) {
  // Tested ahead of the shortcut below, which is why that condition does not mention minFiles.
  if (node->fileCount < f.minFiles) return false;
  // In a partial tree the root was not scanned itself, so it is not listed.
  if (tree.partial && node->parent == nullptr) return false;
  // Without any other limit the path need not be built for each node.
  if (tree.basePath.empty() && f.levels == 0 && f.minTreeKB == 0 && f.minDirKB == 0) return true;
  std::string path = PathOfNode(node);
  if (!tree.basePath.empty() && f.useBasePath) {
    // The base directory and what lies below it, by whole path components.
    const std::string& base = tree.basePath;
    std::string upper = UpperStr(path);
    // For base "\DIR", "\DIR\SUB" passes and "\DIRX" fails on the character after the base. That
    // index is valid, since a path that starts with the base and differs from it is longer. A base
    // ending in a backslash, such as the root, needs no such check.
    bool below = upper == base || (upper.starts_with(base) && (base.back() == '\\' || upper[base.size()] == '\\'));
    if (!below) return false;
  }
  // A KB counts as 1000 bytes here, so a limit of 5 needs 5000 bytes. Widening first keeps large
  // limits from overflowing 32 bits.
  if (node->subtreeBytes < uint64_t{f.minTreeKB} * 1000) return false;
  if (node->bytesInDir < uint64_t{f.minDirKB} * 1000) return false;
  // The number of backslashes is the depth: "\A\B" has two and fails a limit of 1, while the root
  // and its direct children have one each.
  if (f.levels != 0 && static_cast<uint32_t>(std::count(path.begin(), path.end(), '\\')) > f.levels) return false;
  return true;
}

DirNode* SpaceManagement(uint32_t drive, DirNode* selected) {
  SpaceScreen s;
  s.drive = drive;
  s.tree = &DriveTreeOf(drive);
  // A drive without a tree returns at once, before the screen is saved or a window created.
  if (!s.tree->root) return selected;
  s.original = s.passed = s.result = selected;
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string head = "Drive   " + std::string(1, s.tree->root->name[0]) + ":" + "  Label: " + s.tree->volumeLabel;
  ListWindow* w = Create(s);
  for (;;) {
    ListScreenFrame("Space Management", head, 4);
    Build(w, s);
    int key = 0;
    ListWindowRun(w, &key);
    if (w->runState != LW_REFILL) break;
    // The cursor's node is read while the rows still exist, as Build clears them. An empty list
    // keeps the earlier node, so the cursor can return to it when the filter is loosened.
    s.passed = CursorNode(w) != nullptr ? CursorNode(w) : s.passed;
    // The old entries point into rows that Build is about to clear, so the list is emptied before
    // it is filled again.
    w->entryCount = 0;
  }
  ListWindowDestroy(w);
  RestoreScreen(saved);
  return s.result != nullptr ? s.result : selected;
}
