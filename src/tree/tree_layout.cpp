// Rows and cells of the horizontal tree.
#include "tree/tree_layout.h"

#include <algorithm>
#include <climits>

#include "ui/glyphs.h"

namespace {

// Longer names are cut here. Two connector cells and 12 name cells fill the 14 columns of the
// standard mode; with a six-character size tag they fill the 20 of the other modes.
constexpr int NAME_COLUMNS = 12;

// Cells outside the row are dropped, so callers may draw past the right edge without checking.
void Put(RowCells& r, int col, uint8_t ch, const DirNode* owner, uint8_t role) {
  if (col < 0 || col >= static_cast<int>(r.text.size())) return;
  r.text[col] = static_cast<char>(ch);
  r.owner[col] = owner;
  r.role[col] = role;
}

// The first-child chain of a row: the first node's first children as far
// as they are shown.
const DirNode* ShownFirstChild(const DirNode* n, const TreeLayout& layout) {
  // A collapsed n ends the chain here, because NodeShown looks at the child's ancestors.
  const DirNode* c = n->firstChild;
  return c != nullptr && NodeShown(c, layout) ? c : nullptr;
}

}  // namespace

TreeLayout NavigatorLayout(int sizeMode, int firstLevel) {
  TreeLayout l;
  l.sizeMode = sizeMode;
  l.firstLevel = firstLevel;
  l.levels = sizeMode == SIZE_MODE_STANDARD ? 5 : 3;
  l.columnWidth = sizeMode == SIZE_MODE_STANDARD ? 14 : 20;
  return l;
}

TreeLayout PrintLayout(int sizeMode) {
  TreeLayout l = NavigatorLayout(sizeMode, 0);
  l.levels = INT_MAX / 2;
  return l;
}

bool NodeShown(const DirNode* n, const TreeLayout& layout) {
  // With first level 2 and 5 levels, level 6 passes and 7 does not. Levels left of the first also
  // pass: a row may start there and run into view.
  if (n->level >= static_cast<int64_t>(layout.firstLevel) + layout.levels) return false;
  for (const DirNode* p = n->parent; p != nullptr; p = p->parent)
    if (p->collapsed) return false;
  return true;
}

bool ChildrenHidden(const DirNode* n, const TreeLayout& layout) {
  if (n->firstChild == nullptr) return false;
  return n->collapsed || n->level + 1 >= static_cast<int64_t>(layout.firstLevel) + layout.levels;
}

std::vector<DirNode*> TreeRows(DirNode* root, const TreeLayout& layout) {
  std::vector<DirNode*> rows;
  if (root == nullptr) return rows;
  const int64_t limit = static_cast<int64_t>(layout.firstLevel) + layout.levels;
  DirNode* n = root;
  while (n != nullptr) {
    // A first child is drawn on its parent's row, so it heads none of its own.
    bool sameRow = n->parent != nullptr && n->parent->firstChild == n;
    if (!sameRow) {
      // The row reaches as deep as its first-child chain goes.
      const DirNode* deepest = n;
      while (const DirNode* c = ShownFirstChild(deepest, layout)) deepest = c;
      // With first level 2, a head on level 1 keeps its row if a shown first child follows on
      // level 2; without one the row is dropped.
      if (deepest->level >= layout.firstLevel) rows.push_back(n);
    }
    // Next shown node in pre-order.
    if (n->firstChild != nullptr && !n->collapsed && n->level + 1 < limit) {
      n = n->firstChild;
      continue;
    }
    while (n != nullptr && n->nextSibling == nullptr) n = n->parent;
    if (n != nullptr) n = n->nextSibling;
  }
  return rows;
}

int RowOfNode(const std::vector<DirNode*>& rows, const DirNode* node, const TreeLayout& layout) {
  if (node == nullptr || !NodeShown(node, layout)) return -1;
  const DirNode* head = node;
  while (head->parent != nullptr && head->parent->firstChild == head) head = head->parent;
  // The list holds row heads, so node was traced back to its head first. A head whose row was left
  // out gives -1.
  auto it = std::find(rows.begin(), rows.end(), head);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

uint64_t TaggedBytes(const DirNode* n, int sizeMode) {
  return sizeMode == SIZE_MODE_SUBTREE ? n->subtreeBytes : n->bytesInDir;
}

// Digits are cut, not rounded: 1999 gives "(1.9K)" and 12345 gives "( 12K)".
std::string SizeTag(uint64_t bytes) {
  if (bytes == 0) return "";
  std::string body;
  if (bytes < 1000) {
    body = std::to_string(bytes);
    body = std::string(3 - body.size(), ' ') + body + "B";
  } else {
    static const char UNITS[] = "KMGTPE";
    uint64_t unit = 1000;
    int u = 0;
    // 2500000 moves on once, to a unit of 1000000 and the M. The stop at 5 keeps u inside UNITS;
    // 64 bits reach no further than 18E.
    while (u < 5 && bytes / unit >= 1000) {
      unit *= 1000;
      ++u;
    }
    uint64_t whole = bytes / unit;
    if (whole < 10) {
      body = std::to_string(whole) + "." + std::to_string(bytes % unit * 10 / unit);
    } else {
      body = std::to_string(whole);
      body = std::string(3 - std::min<size_t>(3, body.size()), ' ') + body;
    }
    body += UNITS[u];
  }
  return "(" + body + ")";
}

RowCells FormatTreeRow(const DirNode* first, const TreeLayout& layout, int width) {
  RowCells r;
  r.text.assign(static_cast<size_t>(width), ' ');
  r.owner.assign(static_cast<size_t>(width), nullptr);
  r.role.assign(static_cast<size_t>(width), CELL_BLANK);
  const int w = layout.columnWidth;
  auto columnOf = [&](int level) { return (level - layout.firstLevel) * w; };
  // Lines of the ancestors that have further siblings below this row.
  for (const DirNode* a = first->parent; a != nullptr && a->parent != nullptr; a = a->parent)
    if (a->nextSibling != nullptr && a->level >= layout.firstLevel)
      Put(r, columnOf(a->level), GLYPH_V, a, CELL_LINE);
  for (const DirNode* n = first; n != nullptr; n = ShownFirstChild(n, layout)) {
    // Scrolled-off nodes are skipped, but the chain goes on to their shown children.
    if (n->level < layout.firstLevel) continue;
    int x = columnOf(n->level);
    if (n->parent != nullptr) {
      uint8_t c1;
      // The left triangle marks a row whose start is scrolled off. Otherwise a node after the
      // first joins the line from its parent, and the first hangs below an earlier sibling.
      if (n != first && n->parent->level < layout.firstLevel) c1 = GLYPH_TRIANGLE_LEFT;
      else if (n != first) c1 = n->nextSibling != nullptr ? GLYPH_TEE_DOWN : GLYPH_H;
      else c1 = n->nextSibling != nullptr ? GLYPH_TEE_RIGHT : GLYPH_BOTTOM_LEFT;
      Put(r, x, c1, n, CELL_CONNECTOR);
      Put(r, x + 1, GLYPH_H, n, CELL_CONNECTOR);
    }
    // Replaces the second connector cell, so it must be drawn after it.
    if (n->eaSize > 0) Put(r, x + 1, GLYPH_EA_MARK, n, CELL_EA);
    std::string name = n->name.substr(0, NAME_COLUMNS);
    int at = x + 2;
    for (char ch : name) Put(r, at++, static_cast<uint8_t>(ch), n, CELL_NAME);
    if (layout.sizeMode != SIZE_MODE_STANDARD) {
      uint64_t bytes = TaggedBytes(n, layout.sizeMode);
      // A threshold of 0 lets empty directories through, but SizeTag returns no text for them.
      if (bytes >= layout.threshold)
        for (char ch : SizeTag(bytes)) Put(r, at++, static_cast<uint8_t>(ch), n, CELL_NAME);
    }
    if (ShownFirstChild(n, layout) != nullptr) {
      // Runs the line on to the next column, where the first child's connector begins.
      for (int c = at; c < x + w; ++c) Put(r, c, GLYPH_H, n, CELL_CONNECTOR);
    } else if (ChildrenHidden(n, layout)) {
      Put(r, at, GLYPH_TRIANGLE_RIGHT, n, CELL_NAME);
    }
  }
  return r;
}
