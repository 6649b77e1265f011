// The directory tree's commands: scanning a drive, the tree navigator,
// space management, and the entry points the file panel and the copy and
// move dialogs reach them through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tree/dir_tree.h"

// Sets the file panel's tree hooks (F9, Alt-T, Alt-R) and the copy and
// move dialogs' Alt-T.  Called once at start-up.
void RegisterTreeCommands();

// ---- Scanning ----------------------------------------------------------------------
// Builds the drive's tree from startPath ("\" for the whole drive, "\DIR"
// for a partial tree with on-path ancestors) in the "Scan Tree" window.
// Does nothing when the drive has a tree.  0, a system error (shown) or
// CANCELLED (the drive then has no tree).
int ScanDrive(uint32_t drive, std::string_view startPath);
// Reads node's subtree again; on cancel the node stays as it was.  0 or
// CANCELLED.
int RefreshSubtree(uint32_t drive, DirNode* node);

// ---- Navigator -----------------------------------------------------------------------
// What the navigator keeps for the program's run.
struct TreeNavigatorState {
  DirNode* selected = nullptr;
  DirNode* current = nullptr;     // the node of the current directory
  int firstRow = 0;               // first row shown
  int firstLevel = 0;             // level at the left edge
  int sizeMode = 0;               // kept for the run
  uint64_t threshold = 0;         // bytes; kept for the run
  std::string findText;           // up to 40 characters
  bool enterChosen = false;       // the last run ended with Enter on a directory
};
extern TreeNavigatorState TreeNav;
// Puts the navigator's state and every drive's tree back as at start.
void ResetTreeState();

// The navigator on a drive's tree (scanned first when it has none).  1 when
// the user chose a directory with Enter (it is now the current directory)
// or switched drive (drive tells which), else 0; CANCELLED when the first
// scan was cancelled.
int TreeNavigator(uint32_t& drive);

// ---- Space management -----------------------------------------------------------------
struct SpaceFilter {
  uint32_t levels = 0;
  bool useBasePath = false;
  uint32_t minTreeKB = 0, minDirKB = 0, minFiles = 0;
  int sortMode = 0;   // 0 name, 1 size, 2 treesize, 3 EAs, 4 file count
};
extern SpaceFilter SpaceSettings;
// Whether the space list shows node.
bool SpaceFilterPasses(const DriveTree& tree, const DirNode* node, const SpaceFilter& filter);
// The list of the drive's tree; the node selected when leaving with Enter
// or Tab, else the node passed in.
DirNode* SpaceManagement(uint32_t drive, DirNode* selected);

// ---- The file panel's entry points ------------------------------------------------------
int ReadSubtreeCommand(std::string_view dir);
int TreeViewCommand();
int ReadTreeFileAndView();
// Alt-T of the copy and move dialogs: the navigator picks a directory
// ("X:\DIR"); the current drive and directory are put back afterwards.
bool TreePickTarget(std::string& path);
