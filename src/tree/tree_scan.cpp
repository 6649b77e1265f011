// Scanning a drive and refreshing a subtree in the "Scan Tree" window.
#include <vector>

#include "core/runtime/input.h"
#include "tree/dir_scan.h"
#include "tree/tree_commands.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Handed to the scan as its untyped context; the callbacks cast it back to reach the window.
struct ScanWindow {
  WindowPtr window;
};

void ShowCount(void* context, uint32_t directories) {
  auto* sw = static_cast<ScanWindow*>(context);
  if (sw->window && sw->window->open) WinWriteNumber(sw->window.get(), directories, 2, 14, 7, BusyColour);
}

bool CancelAsked(void* context) {
  auto* sw = static_cast<ScanWindow*>(context);
  bool asked = EscPending() || (sw->window && sw->window->open && MouseEscape(sw->window->buttons.get()));
  // Drops the keys still waiting, so the Esc that cancelled does not act on the next screen.
  if (asked) FlushKeys();
  return asked;
}

bool GoOnAfter(void*, APIRET rc, std::string_view path) {
  return ReportError(rc, FitPath(path, 60), ERR_ASK_CONTINUE) == 'Y';
}

void OpenScanWindow(ScanWindow& sw, std::string_view title, std::string_view rootName) {
  sw.window = WinAlloc();
  Window* w = sw.window.get();
  w->title = std::string(title);
  w->width = 64;
  w->height = 8;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BusyColour;
  w->buttons = CancelButton();
  WinOpen(w);
  WinDraw(w);
  WinWrite(w, "Directories read on Disk " + std::string(rootName), 2, 22, BusyColour);
  ShowCount(&sw, 1);
}

void CloseScanWindow(ScanWindow& sw) {
  if (!sw.window) return;
  WinClose(sw.window.get(), WIN_RESTORE_SCREEN);
  WinFree(sw.window);
}

int Scan(ScanWindow& sw, DirNode* node) {
  ScanCallbacks cb;
  cb.context = &sw;
  cb.progress = ShowCount;
  cb.cancelRequested = CancelAsked;
  cb.readFailed = GoOnAfter;
  return ScanDirTree(node, FullPathOfNode(node), cb);
}

}  // namespace

// Returns 0 at once when the drive already has a tree. The new one is built aside and put in place
// after a successful scan, so a cancel or an error leaves the drive without a tree.
int ScanDrive(uint32_t drive, std::string_view startPath) {
  DriveTree& tree = DriveTreeOf(drive);
  if (tree.root) return 0;
  // Drives count from 1, so 3 gives "C:\".
  std::string rootName = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  DirTreePtr root(NewDirNode(rootName));
  DirNode* start = root.get();
  size_t pos = 0;
  while (pos < startPath.size()) {
    size_t end = startPath.find('\\', pos);
    if (end == std::string_view::npos) end = startPath.size();
    // Empty parts are skipped: "\" leaves start at the root, while "\A\B" builds root, A, B and
    // starts at B.
    if (end > pos) {
      DirNode* n = NewDirNode(startPath.substr(pos, end - pos));
      AppendChild(start, n);
      n->onPath = true;
      start = n;
    }
    pos = end + 1;
  }
  start->onPath = false;   // the start itself is scanned, not only passed
  ScanWindow sw;
  OpenScanWindow(sw, "Scan Tree", rootName);
  int rc = Scan(sw, start);
  CloseScanWindow(sw);
  if (rc == CANCELLED) return CANCELLED;
  if (rc != 0) {
    ReportError(static_cast<APIRET>(rc), FitPath(FullPathOfNode(start), 60));
    return rc;
  }
  // A scan begun below the root has read just that branch.
  tree.partial = start != root.get();
  tree.root = std::move(root);
  tree.dirCount = SumSubtreeSizes(tree.root.get());
  tree.basePath.clear();
  ReadDriveSpace(drive, tree);
  return 0;
}

int RefreshSubtree(uint32_t drive, DirNode* node) {
  DriveTree& tree = DriveTreeOf(drive);
  // The new reading goes into a stand-in, so a cancel leaves node as it was.
  DirTreePtr fresh(NewDirNode(node->name));
  fresh->onPath = node->onPath;
  // The stand-in needs node's place for its path: it borrows node's parent.
  fresh->parent = node->parent;
  ScanWindow sw;
  OpenScanWindow(sw, "Directory Entries Refreshed ", FullPathOfNode(node));
  int rc = Scan(sw, fresh.get());
  CloseScanWindow(sw);
  // Ends the loan before any return, so fresh is not freed while it still points into the tree.
  fresh->parent = nullptr;
  if (rc != 0) return rc == CANCELLED ? CANCELLED : rc;
  // The old children are freed, so pointers to nodes below node are dead from here on; node itself
  // keeps its address.
  FreeChildren(node);
  MoveChildren(fresh.get(), node);
  node->fileCount = fresh->fileCount;
  node->bytesInDir = fresh->bytesInDir;
  node->eaSize = fresh->eaSize;
  // Totals of the ancestors include this subtree, so the sum runs over the whole tree, not just
  // node.
  tree.dirCount = SumSubtreeSizes(tree.root.get());
  return 0;
}
