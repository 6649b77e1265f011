// Drawing of the file panel: list lines, column header, title line, status
// panel and the split rule.
#include <algorithm>

#include "core/panel/file_panel.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/exit.h"
#include "core/runtime/input.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

namespace {

// ListSwitch.dateMode picks one of the entry's three stamps, and a value outside the two cases
// falls back to the last write. ShownTime switches on the same mode; the two must stay in step, or
// a line would pair one stamp's date with another's time.
uint16_t ShownDate(const FileEntry& e) {
  switch (ListSwitch.dateMode) {
    case DATE_LAST_ACCESS: return e.accessDate;
    case DATE_CREATION: return e.creationDate;
    default: return e.writeDate;
  }
}
uint16_t ShownTime(const FileEntry& e) {
  switch (ListSwitch.dateMode) {
    case DATE_LAST_ACCESS: return e.accessTime;
    case DATE_CREATION: return e.creationTime;
    default: return e.writeTime;
  }
}

// Right-aligns by padding on the left. Text longer than width comes back whole, so the caller must
// see to it that the text fits its columns.
std::string Field(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// 13 columns, the first always blank so that a size never runs into the
// column before it: bytes, or KB, MB, GB when the digits do not fit.  A
// directory's size (a server's figure) is in KB.
std::string SizeColumn(const FileEntry& e) {
  if (IsDirectory(e)) {
    // A directory with no size figure gets 13 blanks rather than a zero, which keeps the columns
    // after it aligned.
    if (e.size == 0) return std::string(13, ' ');
    return " " + SizeText(e.size, 12, 1024);
  }
  return " " + SizeText(e.size, 12);
}

// Each letter has a fixed place and a dot stands for a clear attribute: a read-only, archived file
// without EAs gives "...ra.". The 'x' comes from eaSize, not from an attribute bit.
std::string AttributeLetters(const FileEntry& e) {
  std::string s = "......";
  if (e.attributes & FILE_DIRECTORY) s[0] = 'd';
  if (e.attributes & FILE_SYSTEM) s[1] = 's';
  if (e.attributes & FILE_HIDDEN) s[2] = 'h';
  if (e.attributes & FILE_READONLY) s[3] = 'r';
  if (e.attributes & FILE_ARCHIVED) s[4] = 'a';
  if (e.eaSize != 0) s[5] = 'x';
  return s;
}

uint8_t Bright() { return static_cast<uint8_t>(White | 0x08); }

// Labels are written once; the value columns are rewritten every pass.
void Label(std::string_view text, int row, int col) { WriteStrAt(text, row, col); }

// The tee joins the rule to the vertical line of the status panel, so that line has to be drawn
// first.
void StatusRule(int row) {
  WriteChar(GLYPH_TEE_RIGHT, row, STATUS_RULE_COL);
  HLineSpan(row, STATUS_COL, ScreenCols - 1);
}

// A key outside 0 to 4 reads as "Name" instead of indexing past the table.
const char* SortName(int key) {
  static const char* const names[] = {"Name", "Attribute", "Date", "Extension", "Size"};
  return key >= 0 && key <= 4 ? names[key] : "Name";
}

// Disk figures: KB, or MB when the figure does not fit the column with
// the blank that parts it from its label.
void WriteDiskFigure(uint64_t kb, int row) {
  std::string text = FormatNumber(static_cast<int64_t>(kb), 0, FMT_GROUP);
  std::string unit = "KB";
  // Ten characters are the limit, separators included: 12,345,678 KB stays as it is, while
  // 123,456,789 KB has eleven and becomes 120,563 MB. The field of 11 and the unit then fill
  // columns 67 to 79.
  if (text.size() > 10) {
    text = FormatNumber(static_cast<int64_t>(kb / 1024), 0, FMT_GROUP);
    unit = "MB";
  }
  WriteStrAt(Field(text, 11) + unit, row, 67);
}

// Byte counts, grouped, right-aligned in columns 68-79; in KB, MB, GB
// once the digits do not fit.
void WriteBytes(uint64_t bytes, int row) { WriteStrAt(SizeText(bytes, 12), row, 68); }

}  // namespace

// Each shift drops one column: 1 the time or EA size, 2 the attributes, 3 the date, 4 the size.
// From 5 on the name itself slides left. DrawColumnHeader follows the same steps, so a change here
// needs one there.
std::string FormatListLine(const FileEntry& e, int shift) {
  std::string line;
  // The mark sign is written at every shift, so a marked entry can be told however far the list is
  // scrolled sideways.
  line += static_cast<char>(e.mark ? GLYPH_TRIANGLE_RIGHT : ' ');
  if (shift < 3) line += FormatDate(ShownDate(e), true);
  if (shift < 1) {
    line += ' ';
    if (PanelSwitch.showEAColumn)
      line += Field(FormatNumber(e.eaSize, 5, FMT_GROUP), 5) + "  ";
    else
      line += FormatTime(ShownTime(e));
  }
  if (shift < 4) line += SizeColumn(e);
  if (shift < 2) line += "  " + AttributeLetters(e);
  line += IsDirectory(e) ? " \\" : "  ";
  std::string_view name = ListSwitch.hidePath ? EntryNamePart(EntryName(e)) : EntryName(e);
  if (shift > 4) {
    // With the other columns gone, the mark and the directory sign take 3 places, which leaves 51
    // characters of name before the " ..." of a cut line. Skipping 51 per shift therefore goes on
    // exactly where the last view stopped. The min keeps remove_prefix within a short name, since
    // removing more than its length is undefined.
    size_t skip = static_cast<size_t>(shift - 4) * 51;
    name.remove_prefix(std::min(skip, name.size()));
  }
  line += name;
  if (line.size() >= 59) line = line.substr(0, 54) + " ...";
  // Padding to the full width wipes what a longer line left on the row.
  line.resize(LIST_WIDTH, ' ');
  return line;
}

void DrawPanelRow(const PanelState& p, int screenRow, bool bar, bool inactive) {
  if (screenRow < p.firstRow || screenRow > p.lastRow) return;
  // Entries count from 1 and top is the number scrolled off above: with top 10 and firstRow 3,
  // screen row 5 shows entry 13.
  int index = p.top + (screenRow - p.firstRow) + 1;
  // Rows below the last entry are cleared, or lines of a longer list would stay visible.
  if (index < 1 || index > p.list.count) {
    ClearRect(screenRow, 0, screenRow, LIST_RIGHT, PanelColour);
    return;
  }
  const FileEntry& e = p.list[index];
  // The order decides: an inactive panel shows neither bar nor mark colour, and on the cursor line
  // the bar wins over the mark. In both cases the triangle still shows the mark.
  uint8_t attr = inactive ? PanelColour : bar ? WarnColour : e.mark ? MarkColour : ListColour;
  uint8_t old = SetAttr(attr);
  WriteStrAt(FormatListLine(e, PanelSwitch.columnShift), screenRow, 0);
  SetAttr(old);
}

void DrawPanelPage(const PanelState& p, bool inactive) {
  // p.row counts from 1 within the panel, so row 1 is firstRow.
  int cursorRow = p.firstRow + p.row - 1;
  for (int r = p.firstRow; r <= p.lastRow; ++r) DrawPanelRow(p, r, !inactive && r == cursorRow, inactive);
}

void DrawSplitRule() {
  uint8_t old = SetAttr(PanelColour);
  HLineSpan(SplitRow, 0, VBAR_COL);
  WriteChar(GLYPH_TEE_LEFT, SplitRow, STATUS_RULE_COL);
  SetAttr(old);
}

void DrawColumnHeader() {
  const int s = PanelSwitch.columnShift;
  ClearRect(2, 0, 2, VBAR_COL, PanelColour);
  uint8_t old = SetAttr(PanelColour);
  if (s < 3) {
    const char* title = ListSwitch.dateMode == DATE_LAST_ACCESS ? "Last Access" : ListSwitch.dateMode == DATE_CREATION ? " Creation"
                                                                                                 : "Last Write";
    // The title sits further right when date and time are both shown, and at the left edge when
    // the date stands alone.
    WriteStrAt(title, 2, (s > 0 || PanelSwitch.showEAColumn) ? 0 : 6);
  }
  if (PanelSwitch.showEAColumn && s == 0) WriteStrAt("EA-Size", 2, 12);
  switch (s) {
    case 0: WriteStrAt("Size       Attr.  File", 2, 23); break;
    case 1: WriteStrAt("Size       Attr.  File", 2, 14); break;
    case 2: WriteStrAt("Size      File", 2, 14); break;
    case 3: WriteStrAt("Size        File", 2, 4); break;
    case 4: WriteStrAt("Filename", 2, 3); break;
    default: WriteStrAt("Filename (continued)", 2, 3); break;
  }
  SetAttr(old);
  // The thumb's column is kept because PanelMouse needs it to judge a click on this bar.
  Loop.thumbCol = DrawHScrollBar(2, ScreenRows - 4, 0, VBAR_COL, s, 0, 9);
}

void DrawPositionText(int cursorIndex, int count) {
  uint8_t old = SetAttr(PanelColour);
  std::string text = FormatNumber(cursorIndex, 5, 0) + "/" + FormatNumber(count, 5, FMT_TRIM);
  // Padding to 11 columns wipes the digits of a longer count shown before.
  WriteStrPadded(text, 2, 48, 11);
  SetAttr(old);
}

void DrawTitleLine(const PanelState& p) {
  const int row = ScreenRows - 3;
  std::string text = p.findMode ? std::string("Mode: File Find        Press CTRL-F2 To Hide/Show Path") : Loop.title;
  uint8_t old = SetAttr(PanelColour);
  std::string fitted = FitPath(text, 59);
  WriteStrPadded(fitted, row, 0, 59);
  SetAttr(old);
  if (p.findMode) return;
  // The mask after the last '\' stands out, on blue when it filters.
  size_t cut = fitted.find_last_of('\\');
  // Positions are taken from the fitted text, not from Loop.title, so the highlight also lands
  // right when the path was shortened. With nothing after the last backslash there is no mask to
  // colour.
  if (cut != std::string::npos && cut + 1 < fitted.size()) {
    const std::string& mask = PanelFileMask(p);
    uint8_t back = (mask == "*" || mask == "*.*") ? static_cast<uint8_t>(PanelColour & 0xF0) : BlueBack;
    FillAttr(row, static_cast<int>(cut + 1), row, static_cast<int>(fitted.size()) - 1,
             static_cast<uint8_t>(Bright() | back));
  }
  // So does the label of a remote drive.
  if (!fitted.empty() && fitted[0] == '[') {
    size_t close = fitted.find(']');
    if (close != std::string::npos)
      FillAttr(row, 0, row, static_cast<int>(close), static_cast<uint8_t>(Bright() | BlueBack));
  }
}

// While the quick-search latch is on, the title line says so and shows
// the text typed; the title comes back when the latch ends.
void DrawQuickSearchLine(const PanelState& p) {
  if (QuickSearchLatched.load() != 0) {
    uint8_t old = SetAttr(static_cast<uint8_t>(Bright() | BlueBack));
    std::string text = "Quick search: " + Loop.searchText + "_   (Esc ends)";
    // The fixed wording takes 28 characters, so this starts at 32 typed ones and the substr start
    // cannot fall below zero. The end of the text is kept, where typing goes on.
    if (text.size() > 59) text = "Quick search: ..." + Loop.searchText.substr(Loop.searchText.size() - 28) + "_";
    WriteStrPadded(text, ScreenRows - 3, 0, 59);
    SetAttr(old);
    Loop.searchShown = true;
  } else if (Loop.searchShown) {
    // Clearing the flag first makes the title come back once, not on every pass.
    Loop.searchShown = false;
    DrawTitleLine(p);
  }
}

void DrawStatusLabels() {
  uint8_t old = SetAttr(PanelColour);
  // This clears the values along with the labels, so DrawStatusValues has to run afterwards.
  ClearRect(2, STATUS_COL, ScreenRows - 3, ScreenCols - 1, PanelColour);
  WriteChar(GLYPH_TEE_DOWN, 1, STATUS_RULE_COL);
  for (int r = 2; r <= ScreenRows - 3; ++r) WriteChar(GLYPH_V, r, STATUS_RULE_COL);
  WriteChar(GLYPH_TEE_UP, ScreenRows - 2, STATUS_RULE_COL);
  Label("Sort:", 2, 60);
  Label("Disk:", 3, 60);
  StatusRule(4);
  Label("Bytes", 5, 60);
  Label("Match.", 6, 62);
  Label("Marked", 7, 62);
  Label("in EAs", 8, 62);
  StatusRule(9);
  Label("Files", 10, 60);
  Label("Matching:", 11, 62);
  Label("Marked:", 12, 62);
  StatusRule(13);
  Label("Disk", 14, 60);
  Label("Size:", 15, 62);
  Label("Free:", 16, 62);
  StatusRule(17);
  Label("List #", 18, 60);
  Label("Confirm:", 18, 68);
  // The cast matters: size() is unsigned, and a title longer than 20 would wrap to a huge number.
  // An odd blank goes to the right: 11 characters start 4 columns in.
  const int titleCol = STATUS_COL + (20 - static_cast<int>(ProductTitle.size())) / 2;
  WriteStrAt(ProductTitle, 20, titleCol);
  FillAttr(20, STATUS_COL, 21, ScreenCols - 1, static_cast<uint8_t>(Bright() | (PanelColour & 0xF0)));
  // With 25 rows the rule would fall on row 21, inside the title band coloured above.
  if (ScreenRows > 26) {
    StatusRule(ScreenRows - 4);
    WriteStrAt(FormatNumber(ScreenRows, 3, 0) + " Lines Mode", ScreenRows - 3, 61);
  }
  // Drawn last, because the loop for the vertical line would overwrite the tee of the split rule.
  if (PanelSwitch.splitScreen) DrawSplitRule();
  SetAttr(old);
}

void DrawStatusValues(const PanelState& p) {
  uint8_t old = SetAttr(PanelColour);
  WriteStrAt(PadRight(SortName(p.sortKey), 10) + (ListSwitch.sortDirection < 0 ? "(-)" : "(+)"), 2, 66);
  std::string disk = p.path.size() >= 2 ? p.path.substr(0, 2) : std::string("C:");
  WriteStrPadded(disk + DriveRecordOf(0).volumeLabel, 3, 66, 14);
  WriteBytes(Loop.totals.bytes, 6);
  WriteBytes(Loop.markedBytes, 7);
  WriteBytes(Loop.totals.eaBytes, 8);
  WriteStrAt(FormatNumber(Loop.totals.files, 5, 0), 11, 74);
  WriteStrAt(FormatNumber(Loop.totals.marked, 5, 0), 12, 74);
  WriteDiskFigure(Loop.diskSizeKb, 15);
  WriteDiskFigure(Loop.diskFreeKb, 16);
  WriteChar(static_cast<uint8_t>('0' + ActivePanel), 18, 66);
  if (PanelSwitch.confirm) {
    // The trailing blank wipes the last letter of an earlier "OFF".
    WriteStrAt("ON ", 18, 77);
  } else {
    SetAttr(OffColour);
    WriteStrAt("OFF", 18, 77);
  }
  SetAttr(old);
}
