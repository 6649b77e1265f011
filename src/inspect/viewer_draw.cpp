// Drawing the viewer: the text area, the two status rows, and the
// highlight of every occurrence of the search text on the shown rows.
#include <algorithm>

#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

namespace {

// The highlight covers cells [from, 80) of a row; in hex mode only the
// character columns count, so the hex digits stay plain.
void Highlight(const std::string& cells, int row, int from, const std::vector<SearchPattern>& patterns) {
  for (const SearchPattern& p : patterns) {
    if (p.empty() || p.size() > cells.size()) continue;
    for (size_t c = static_cast<size_t>(from); c + p.size() <= cells.size(); ++c) {
      if (!PatternMatchesAt(p, reinterpret_cast<const uint8_t*>(cells.data()) + c)) continue;
      FillAttr(row, static_cast<int>(c), row, static_cast<int>(c + p.size() - 1), MarkColour);
    }
  }
}

// What the highlight looks for on the screen: the typed text as the screen
// shows it (case ignored), or the hex bytes.
std::vector<SearchPattern> ScreenPatterns() {
  std::vector<SearchPattern> out;
  std::vector<uint8_t> bytes = HexFieldBytes(ViewSearchHex);
  if (!bytes.empty()) out.push_back(BytePattern(bytes));
  else if (!ViewSearchText.empty()) out.push_back(TextPattern(ViewSearchText, true));
  return out;
}

const char* ModeName(const Viewer& v) {
  if (ViewIsHex(v)) return "Hex";
  return v.textMode == TEXT_RAW ? "Raw" : "Formatted";
}

}  // namespace

std::vector<SearchPattern> ViewPatterns() {
  std::vector<uint8_t> bytes = HexFieldBytes(ViewSearchHex);
  if (!bytes.empty()) return {BytePattern(bytes)};
  return TextPatterns(ViewSearchText);
}

void DrawViewerStatus(Viewer& v) {
  const int row1 = ScreenRows - 4, row2 = ScreenRows - 3;
  uint8_t old = SetAttr(PanelColour);
  ClearRect(row1, 0, row2, ScreenCols - 1, PanelColour);
  WriteStrAt("Size:", row1, 1);
  std::string size = FormatNumber(static_cast<int64_t>(v.size), 0, FMT_GROUP | FMT_TRIM);
  if (v.shrank) size += "  (file shrank while shown)";
  WriteStrAt(size, row1, 7);
  const int nameCol = std::max<int>(30, 8 + static_cast<int>(size.size()) + 2);
  WriteStrAt("File:", row1, nameCol);
  WritePathFitted(v.name, row1, nameCol + 6, ScreenCols - nameCol - 7);
  WriteStrAt("Pos :", row2, 1);
  WriteStrAt(FormatNumber(v.top, 0, FMT_TRIM), row2, 7);
  WriteStrAt("Col:", row2, 22);
  WriteStrAt(FormatNumber(v.col, 0, FMT_TRIM), row2, 27);
  WriteStrAt("Mode:", row2, 34);
  WriteStrAt(ModeName(v), row2, 40);
  if (v.found) {
    WriteStrAt("Found at:", row2, 60);
    WriteStrAt(FormatNumber(v.foundAt, 8, 0), row2, 70);
  }
  SetAttr(old);
}

void DrawViewer(Viewer& v) {
  const int first = ViewFirstRow();
  const int rows = ViewRows();
  const auto size = static_cast<int64_t>(v.size);
  const std::vector<SearchPattern> patterns = v.highlight ? ScreenPatterns() : std::vector<SearchPattern>{};
  uint8_t old = SetAttr(PanelColour);
  HLine(first - 1);
  int64_t p = v.top;
  const bool hex = ViewIsHex(v);
  const int hexFrom = HexLayoutFor(v.size).charCol - 1;
  for (int r = 0; r < rows; ++r) {
    const int row = first + r;
    std::string shown(80, ' ');
    if (p < size) {
      if (hex) {
        shown = HexRowCells(v, p);
      } else {
        std::string cells = RowCells(v, p);
        const size_t from = v.textMode == TEXT_RAW ? 0 : static_cast<size_t>(v.col);
        if (from < cells.size()) {
          std::string part = cells.substr(from, VIEW_COLS);
          shown.replace(0, part.size(), part);
        }
      }
      p = NextRow(v, p);
    }
    FillAttr(row, 0, row, ScreenCols - 1, PanelColour);
    WriteStrAt(shown.substr(0, static_cast<size_t>(ScreenCols)), row, 0);
    if (!patterns.empty()) Highlight(shown.substr(0, 80), row, hex ? hexFrom : 0, patterns);
  }
  HLine(first + rows);
  DrawViewerStatus(v);
  HLine(ScreenRows - 2);
  SetAttr(old);
}
