// The DirTree: an in-memory tree of the directories of one drive (or of
// one subtree of it) with each directory's file count, bytes and EA size,
// and the per-drive records that keep a drive's tree for the program's run.
//
// Nodes are linked as the tree file stores them (parent, first child,
// previous and next sibling); children stay in the order the file system
// listed them.  A tree is owned through its root (DirTreePtr) and freed in
// one piece; a node taken out of a tree is freed with its subtree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct DirNode {
  std::string name;              // own name; the root's is "X:\"
  DirNode* parent = nullptr;
  DirNode* firstChild = nullptr;
  DirNode* prevSibling = nullptr;
  DirNode* nextSibling = nullptr;
  uint32_t fileCount = 0;        // files directly in the directory
  uint64_t bytesInDir = 0;       // sum of their sizes
  uint32_t eaSize = 0;           // the directory's own EA list; an empty list (4) is 0
  uint64_t subtreeBytes = 0;     // the directory and everything below it
  bool onPath = false;           // an ancestor a partial scan created above its start
  bool collapsed = false;        // children hidden
  uint16_t level = 0;            // depth below the root
};

// The subtree total as the tree file and the space list show it.
constexpr uint64_t MILLION = 1000000;
inline uint64_t SubtreeMillions(const DirNode& n) { return n.subtreeBytes / MILLION; }
inline uint64_t SubtreeUnits(const DirNode& n) { return n.subtreeBytes % MILLION; }

struct DirTreeDeleter {
  void operator()(DirNode* root) const;
};
using DirTreePtr = std::unique_ptr<DirNode, DirTreeDeleter>;

// A zeroed node with its name.
DirNode* NewDirNode(std::string_view name);
// Appends child as the last child of parent.
void AppendChild(DirNode* parent, DirNode* child);
// Takes node (with its subtree) out of its tree and frees it.
void RemoveDirNode(DirNode* node);
// Frees every child of node (node itself stays).
void FreeChildren(DirNode* node);
// Moves the children of from to the end of to's children.
void MoveChildren(DirNode* from, DirNode* to);

// Pre-order walk: the node after n (nullptr after the last node of root's
// tree).  With skipHidden the children of collapsed nodes are passed over.
DirNode* NextPreOrder(const DirNode* root, const DirNode* n, bool skipHidden = false);
// The last node of the tree in pre-order.
DirNode* LastNode(DirNode* root);

// Recomputes every node's subtree total and level; returns the number of
// nodes (root included).
uint32_t SumSubtreeSizes(DirNode* root);

// "\" for the root, else "\" and the names from the first level down.
std::string PathOfNode(const DirNode* node);
// The root's drive letter ("X:") and the path: "X:\DIR\SUB".
std::string FullPathOfNode(const DirNode* node);
// The node whose path matches (components compared without case), else the
// root; with expand the found node's ancestors are expanded.
DirNode* FindByPath(DirNode* root, std::string_view path, bool expand = true);
// Clears the collapsed flag of every ancestor of node.
void ExpandAncestors(DirNode* node);
bool IsAncestorOf(const DirNode* ancestor, const DirNode* node);

// ---- Per-drive trees -----------------------------------------------------------
struct DriveTree {
  DirTreePtr root;               // none when the drive was never scanned
  bool partial = false;          // the scan started below the drive's root
  uint32_t dirCount = 0;
  uint64_t totalKB = 0, freeKB = 0;
  std::string volumeLabel;
  std::string basePath;          // the space-management filter's base path
};
constexpr int TREE_DRIVES = 26;
// Drive 1 = A: .. 26 = Z:; any other number gives the record of the
// current drive.
DriveTree& DriveTreeOf(uint32_t drive);
// Forgets every drive's tree (tests; start-up).
void ResetDriveTrees();
// Reads the drive's total and free space (KB) and its volume label.
void ReadDriveSpace(uint32_t drive, DriveTree& tree);
