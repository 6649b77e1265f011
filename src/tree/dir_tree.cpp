// The DirTree model: node links, walks, sums, paths and the drive records.
#include "tree/dir_tree.h"

#include <vector>

#include "platform/dos/dos.h"
#include "ui/screen.h"

namespace {

// Indexed directly by drive number, hence 27 slots for drives 1 to 26; DriveTreeOf never hands out
// slot 0.
DriveTree Trees[TREE_DRIVES + 1];

bool SameNameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts keep characters above 127 from turning negative before they are folded.
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(static_cast<uint8_t>(a[i])) != UpperChar(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

// Frees node and its subtree without recursion (trees can be deep).
void FreeSubtree(DirNode* node) {
  std::vector<DirNode*> stack{node};
  while (!stack.empty()) {
    DirNode* n = stack.back();
    stack.pop_back();
    // The children are stacked before the node is deleted, since their links start in it. Links
    // from outside into the subtree are not touched, so callers detach the node or drop their
    // pointer to it.
    for (DirNode* c = n->firstChild; c != nullptr; c = c->nextSibling) stack.push_back(c);
    delete n;
  }
}

// A node without a previous sibling is its parent's first child, so the parent's link moves on
// instead. The node keeps its own children.
void Unlink(DirNode* node) {
  if (node->prevSibling != nullptr) node->prevSibling->nextSibling = node->nextSibling;
  else if (node->parent != nullptr) node->parent->firstChild = node->nextSibling;
  if (node->nextSibling != nullptr) node->nextSibling->prevSibling = node->prevSibling;
  node->parent = node->prevSibling = node->nextSibling = nullptr;
}

}  // namespace

void DirTreeDeleter::operator()(DirNode* root) const {
  if (root != nullptr) FreeSubtree(root);
}

DirNode* NewDirNode(std::string_view name) {
  auto* n = new DirNode;
  n->name = std::string(name);
  return n;
}

// The child must not be linked anywhere else, as its old neighbours are not updated. The last
// sibling is found by walking the list, so the cost grows with the number of children.
void AppendChild(DirNode* parent, DirNode* child) {
  child->parent = parent;
  child->nextSibling = nullptr;
  DirNode* last = parent->firstChild;
  if (last == nullptr) {
    parent->firstChild = child;
    child->prevSibling = nullptr;
    return;
  }
  while (last->nextSibling != nullptr) last = last->nextSibling;
  last->nextSibling = child;
  child->prevSibling = last;
}

void RemoveDirNode(DirNode* node) {
  Unlink(node);
  FreeSubtree(node);
}

void FreeChildren(DirNode* node) {
  DirNode* c = node->firstChild;
  node->firstChild = nullptr;
  while (c != nullptr) {
    // The sibling link is read before FreeSubtree deletes the node that holds it.
    DirNode* next = c->nextSibling;
    FreeSubtree(c);
    c = next;
  }
}

// Unlinking the first child brings the next one to the front, which ends the loop and keeps the
// order. The two nodes must differ, or the loop would never run out of children.
void MoveChildren(DirNode* from, DirNode* to) {
  while (DirNode* c = from->firstChild) {
    Unlink(c);
    AppendChild(to, c);
  }
}

DirNode* NextPreOrder(const DirNode* root, const DirNode* n, bool skipHidden) {
  if (n->firstChild != nullptr && !(skipHidden && n->collapsed)) return n->firstChild;
  // Without a child to enter, the walk climbs until a node has a next sibling. With A (child A1)
  // and B below the root, A1 climbs to A and gives B, and B climbs to the root and gives nullptr.
  // Stopping at root keeps the walk out of root's own siblings.
  while (n != nullptr && n != root) {
    if (n->nextSibling != nullptr) return n->nextSibling;
    n = n->parent;
  }
  return nullptr;
}

DirNode* LastNode(DirNode* root) {
  DirNode* n = root;
  for (;;) {
    DirNode* c = n->firstChild;
    if (c == nullptr) return n;
    while (c->nextSibling != nullptr) c = c->nextSibling;
    n = c;
  }
}

uint32_t SumSubtreeSizes(DirNode* root) {
  // Pre-order lists every node after its parent; adding in reverse order
  // puts each subtree into its parent after the subtree is complete.
  std::vector<DirNode*> order;
  for (DirNode* n = root; n != nullptr; n = NextPreOrder(root, n)) {
    n->subtreeBytes = n->bytesInDir;
    // The parent's level is already set, because the walk reaches a parent before its children.
    n->level = n == root ? 0 : static_cast<uint16_t>(n->parent->level + 1);
    order.push_back(n);
  }
  // The loop ends before index 0, so the root's parent is never touched. With own bytes of root
  // 10, A 20 and A1 5, A becomes 25 and then root 35.
  for (size_t i = order.size(); i-- > 1;) order[i]->parent->subtreeBytes += order[i]->subtreeBytes;
  return static_cast<uint32_t>(order.size());
}

std::string PathOfNode(const DirNode* node) {
  if (node == nullptr || node->parent == nullptr) return "\\";
  std::vector<const DirNode*> chain;
  // The root is left out of the chain because its name is a drive, not a path component; the names
  // are then joined from the top down.
  for (const DirNode* n = node; n->parent != nullptr; n = n->parent) chain.push_back(n);
  std::string path;
  for (size_t i = chain.size(); i-- > 0;) path += "\\" + chain[i]->name;
  return path;
}

std::string FullPathOfNode(const DirNode* node) {
  const DirNode* root = node;
  while (root->parent != nullptr) root = root->parent;
  return root->name.substr(0, 2) + PathOfNode(node);
}

void ExpandAncestors(DirNode* node) {
  for (DirNode* p = node->parent; p != nullptr; p = p->parent) p->collapsed = false;
}

bool IsAncestorOf(const DirNode* ancestor, const DirNode* node) {
  for (const DirNode* p = node->parent; p != nullptr; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// A drive prefix is dropped without being compared. Empty components are skipped, so leading,
// doubled and trailing backslashes do not matter. One missing component gives the root, not the
// deepest match, and leaves the collapsed flags alone.
DirNode* FindByPath(DirNode* root, std::string_view path, bool expand) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  DirNode* at = root;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    DirNode* c = at->firstChild;
    while (c != nullptr && !SameNameFolded(c->name, part)) c = c->nextSibling;
    if (c == nullptr) return root;
    at = c;
  }
  if (expand) ExpandAncestors(at);
  return at;
}

// An invalid number is replaced by the current drive, and by 3 (C:) if that is out of range too,
// so the index is valid.
DriveTree& DriveTreeOf(uint32_t drive) {
  if (drive < 1 || drive > TREE_DRIVES) {
    uint32_t logical = 0;
    DosQueryCurrentDisk(&drive, &logical);
    if (drive < 1 || drive > TREE_DRIVES) drive = 3;
  }
  return Trees[drive];
}

void ResetDriveTrees() {
  // Assigning an empty record frees the old tree through its deleter; node pointers into it are
  // dead afterwards.
  for (DriveTree& t : Trees) t = DriveTree{};
}

void ReadDriveSpace(uint32_t drive, DriveTree& tree) {
  FSALLOCATE a;
  if (DosQueryFSInfo(drive, FSIL_ALLOC, a) == NO_ERROR) {
    auto kb = [&](uint64_t units) {
      // Small sectors are counted in half KB and halved at the end: 512-byte sectors, 8 per unit,
      // 1000 units give 1 * 8 * 1000 / 2 = 4000 KB.
      if (a.cbSector < 1024) return uint64_t{a.cbSector / 512} * a.cSectorUnit * units / 2;
      return uint64_t{a.cbSector / 1024} * a.cSectorUnit * units;
    };
    tree.totalKB = kb(a.cUnit);
    tree.freeKB = kb(a.cUnitAvail);
  }
  FSINFO info;
  if (DosQueryFSInfo(drive, FSIL_VOLSER, info) == NO_ERROR) tree.volumeLabel = info.szVolLabel;
}
