// The horizontal layout of a DirTree that the navigator draws and the
// printout writes: each level a column, a node's first child on its
// parent's row, every further child on a row of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tree/dir_tree.h"

constexpr int SIZE_MODE_STANDARD = 0;
constexpr int SIZE_MODE_DIRECTORY = 1;
constexpr int SIZE_MODE_SUBTREE = 2;

struct TreeLayout {
  int firstLevel = 0;      // the level drawn at the left edge
  int levels = 5;          // levels shown from there
  int columnWidth = 14;
  int sizeMode = SIZE_MODE_STANDARD;
  uint64_t threshold = 0;  // bytes; nodes below it get no size tag
};
// The screen's column width and visible levels for a size mode.
TreeLayout NavigatorLayout(int sizeMode, int firstLevel);
// All levels, for the printout.
TreeLayout PrintLayout(int sizeMode);

// Shown: no collapsed ancestor and a level inside the layout's levels.
bool NodeShown(const DirNode* n, const TreeLayout& layout);
// The node has children the layout does not show.
bool ChildrenHidden(const DirNode* n, const TreeLayout& layout);
// The first node of every row, top to bottom.  Rows with nothing at the
// shown levels (scrolled off to the left) are left out.
std::vector<DirNode*> TreeRows(DirNode* root, const TreeLayout& layout);
// The row that shows node (-1 when none does).
int RowOfNode(const std::vector<DirNode*>& rows, const DirNode* node, const TreeLayout& layout);

// What a cell of a row belongs to.
constexpr uint8_t CELL_BLANK = 0;
constexpr uint8_t CELL_LINE = 1;       // a line of an ancestor
constexpr uint8_t CELL_CONNECTOR = 2;  // the node's own connector
constexpr uint8_t CELL_EA = 3;         // the EA mark
constexpr uint8_t CELL_NAME = 4;       // name, size tag and the hidden-children mark
struct RowCells {
  std::string text;                    // code page 437
  std::vector<const DirNode*> owner;   // per cell: the node drawn there
  std::vector<uint8_t> role;
};
RowCells FormatTreeRow(const DirNode* first, const TreeLayout& layout, int width);

// The six-character size tag ("(1.5K)", "(999B)"); "" for 0.
std::string SizeTag(uint64_t bytes);
// The bytes a size mode tags a node with.
uint64_t TaggedBytes(const DirNode* n, int sizeMode);
