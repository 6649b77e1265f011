// Writers, fills, scrolls, reads, screen copies and the cursor: the screen
// layer over the platform's cell calls.  Every writer draws in the one
// current attribute; the clock and pointer threads pass theirs explicitly.
#include <algorithm>

#include "platform/vio/vio.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

int ScreenRows = 25;
int ScreenCols = 80;
int ScreenBytes = 25 * 80 * 2;

namespace {

constexpr size_t WRITE_MAX = 4095;

uint8_t CurrentAttr = 0x07;
VIOCURSORINFO StartShape{};
bool StartShapeSaved = false;

bool OnScreen(int row, int col) { return row >= 0 && row < ScreenRows && col >= 0 && col < ScreenCols; }

void Put(std::string_view text, int row, int col, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  text = text.substr(0, WRITE_MAX);
  VioWrtCharStrAtt(text.data(), static_cast<uint16_t>(text.size()), static_cast<uint16_t>(row),
                   static_cast<uint16_t>(col), &attr);
}

void PutCells(uint8_t ch, int count, int row, int col, uint8_t attr) {
  if (!OnScreen(row, col) || count <= 0) return;
  const uint8_t cell[2] = {ch, attr};
  VioWrtNCell(cell, static_cast<uint16_t>(count), static_cast<uint16_t>(row),
              static_cast<uint16_t>(col));
}

// Clamps a rectangle to the screen; false when nothing of it is left.
bool ClampRect(int& row1, int& col1, int& row2, int& col2) {
  row1 = std::max(row1, 0);
  col1 = std::max(col1, 0);
  row2 = std::min(row2, ScreenRows - 1);
  col2 = std::min(col2, ScreenCols - 1);
  return row1 <= row2 && col1 <= col2;
}

}  // namespace

void ReadScreenGeometry() {
  VIOMODEINFO mode;
  if (VioGetMode(&mode) != 0) return;
  ScreenRows = mode.row;
  ScreenCols = mode.col;
  ScreenBytes = ScreenRows * ScreenCols * 2;
}

uint8_t SetAttr(uint8_t attr) {
  const uint8_t old = CurrentAttr;
  CurrentAttr = attr;
  return old;
}

uint8_t GetAttr() { return CurrentAttr; }

void WriteStr(std::string_view text, int row, int col) {
  text = text.substr(0, WRITE_MAX);
  Put(text, row, col, CurrentAttr);
  SetCursor(row, col + static_cast<int>(text.size()));
}

void WriteStrAt(std::string_view text, int row, int col) { Put(text, row, col, CurrentAttr); }

void WriteStrPadded(std::string_view text, int row, int col, int width) {
  if (width <= 0) return;
  WriteStrAt(PadRight(text.substr(0, static_cast<size_t>(width)), width), row, col);
  SetCursor(row, col + width);
}

void WritePathFitted(std::string_view path, int row, int col, int width) {
  WriteStrPadded(FitPath(path, width), row, col, width);
}

int WriteCentred(std::string_view text, int row) {
  const int col = std::max(0, 40 - static_cast<int>(text.size()) / 2);
  WriteStr(text, row, col);
  return col;
}

void WriteChar(uint8_t ch, int row, int col) {
  PutCells(ch, 1, row, col, CurrentAttr);
  SetCursor(row, col + 1);
}

void WriteNumber(int64_t value, int row, int col, int width) {
  WriteStr(FormatNumber(value, width, 0), row, col);
}

void WriteNumberLeft(int64_t value, int row, int col, int width) {
  WriteStr(PadRight(FormatNumber(value, width, FMT_TRIM), width), row, col);
}

void WriteNumberZero(int64_t value, int row, int col, int width) {
  WriteStr(FormatNumber(value, width, FMT_ZERO), row, col);
}

void WriteNumberGrouped(int64_t value, int row, int col, int width) {
  WriteStr(FormatNumber(value, width, FMT_GROUP), row, col);
}

void WriteNumberGroupedLeft(int64_t value, int row, int col, int width) {
  const int grouped = width + std::max(width - 1, 0) / 3;
  WriteStr(PadRight(FormatNumber(value, width, FMT_GROUP | FMT_TRIM), grouped), row, col);
}

void HLine(int row) {
  PutCells(GLYPH_H, ScreenCols, row, 0, CurrentAttr);
  if (row + 1 == ScreenRows) SetCursor(0, 0);
}

void HLineSpan(int row, int col1, int col2) {
  col1 = std::max(col1, 0);
  col2 = std::min(col2, ScreenCols - 1);
  PutCells(GLYPH_H, col2 - col1 + 1, row, col1, CurrentAttr);
}

void VLine(int col, int row1, int row2) {
  for (int row = std::max(row1, 0); row <= row2 && row < ScreenRows; ++row)
    PutCells(GLYPH_V, 1, row, col, CurrentAttr);
}

void FillAttr(int row1, int col1, int row2, int col2, uint8_t attr) {
  if (!ClampRect(row1, col1, row2, col2)) return;
  for (int row = row1; row <= row2; ++row)
    VioWrtNAttr(&attr, static_cast<uint16_t>(col2 - col1 + 1), static_cast<uint16_t>(row),
                static_cast<uint16_t>(col1));
}

void ClearRect(int row1, int col1, int row2, int col2, uint8_t attr) {
  if (!ClampRect(row1, col1, row2, col2)) return;
  const uint8_t blank[2] = {' ', attr};
  VioScrollUp(static_cast<uint16_t>(row1), static_cast<uint16_t>(col1), static_cast<uint16_t>(row2),
              static_cast<uint16_t>(col2), static_cast<uint16_t>(row2 - row1 + 1), blank);
}

void ClearScreen(uint8_t attr) { ClearRect(0, 0, ScreenRows - 1, ScreenCols - 1, attr); }

void ScrollRect(int row1, int col1, int row2, int col2, int n) {
  if (n == 0 || !ClampRect(row1, col1, row2, col2)) return;
  const uint8_t blank[2] = {' ', CurrentAttr};
  const auto lines = static_cast<uint16_t>(std::min(n > 0 ? n : -n, row2 - row1 + 1));
  if (n > 0)
    VioScrollDn(static_cast<uint16_t>(row1), static_cast<uint16_t>(col1),
                static_cast<uint16_t>(row2), static_cast<uint16_t>(col2), lines, blank);
  else
    VioScrollUp(static_cast<uint16_t>(row1), static_cast<uint16_t>(col1),
                static_cast<uint16_t>(row2), static_cast<uint16_t>(col2), lines, blank);
}

uint8_t ReadAttr(int row, int col) {
  if (!OnScreen(row, col)) return 0;
  char cell[2] = {0, 0};
  uint16_t length = 2;
  VioReadCellStr(cell, &length, static_cast<uint16_t>(row), static_cast<uint16_t>(col));
  return static_cast<uint8_t>(cell[1]);
}

uint8_t ReadChar(int row, int col) {
  if (!OnScreen(row, col)) return 0;
  char cell[2] = {0, 0};
  uint16_t length = 2;
  VioReadCellStr(cell, &length, static_cast<uint16_t>(row), static_cast<uint16_t>(col));
  return static_cast<uint8_t>(cell[0]);
}

// ---- Copies ----------------------------------------------------------------

void SaveScreen(ScreenBuffer& buf) {
  if (buf.size() < static_cast<size_t>(ScreenBytes)) buf.resize(ScreenBytes);
  uint16_t length = static_cast<uint16_t>(ScreenBytes);
  VioReadCellStr(reinterpret_cast<char*>(buf.data()), &length, 0, 0);
}

void RestoreScreenRaw(const ScreenBuffer& buf) {
  const size_t n = std::min(buf.size(), static_cast<size_t>(ScreenBytes)) & ~size_t{1};
  VioWrtCellStr(reinterpret_cast<const char*>(buf.data()), static_cast<uint16_t>(n), 0, 0);
}

void RestoreScreen(const ScreenBuffer& buf) {
  RestoreScreenRaw(buf);
  ShowClock();
}

void SaveRect(ScreenBuffer& buf, int row1, int col1, int row2, int col2) {
  if (buf.size() < static_cast<size_t>(ScreenBytes)) buf.resize(ScreenBytes);
  if (!ClampRect(row1, col1, row2, col2)) return;
  for (int row = row1; row <= row2; ++row) {
    const size_t offset = (static_cast<size_t>(row) * ScreenCols + col1) * 2;
    uint16_t length = static_cast<uint16_t>((col2 - col1 + 1) * 2);
    VioReadCellStr(reinterpret_cast<char*>(buf.data() + offset), &length,
                   static_cast<uint16_t>(row), static_cast<uint16_t>(col1));
  }
}

void RestoreRect(const ScreenBuffer& buf, int row1, int col1, int row2, int col2) {
  if (buf.size() < static_cast<size_t>(ScreenBytes) || !ClampRect(row1, col1, row2, col2)) return;
  for (int row = row1; row <= row2; ++row) {
    const size_t offset = (static_cast<size_t>(row) * ScreenCols + col1) * 2;
    VioWrtCellStr(reinterpret_cast<const char*>(buf.data() + offset),
                  static_cast<uint16_t>((col2 - col1 + 1) * 2), static_cast<uint16_t>(row),
                  static_cast<uint16_t>(col1));
  }
  if (row1 == 0) ShowClock();
}

ScreenBuffer GetScrMem() { return ScreenBuffer(static_cast<size_t>(ScreenBytes), 0); }

ScreenBuffer ScreenSnapshot() {
  ScreenBuffer buf(std::max<size_t>(static_cast<size_t>(ScreenBytes), 512), 0);
  SaveScreen(buf);
  return buf;
}

// ---- Cursor -------------------------------------------------------------------

bool ShowCursor(bool on) {
  VIOCURSORINFO info;
  VioGetCurType(&info);
  const bool wasVisible = info.attr != VIO_CURSOR_HIDDEN;
  info.attr = on ? 0 : VIO_CURSOR_HIDDEN;
  VioSetCurType(&info);
  return wasVisible;
}

void SetCursor(int row, int col) {
  if (!OnScreen(row, col)) return;
  VioSetCurPos(static_cast<uint16_t>(row), static_cast<uint16_t>(col));
}

int CursorRow() {
  uint16_t row = 0, col = 0;
  VioGetCurPos(&row, &col);
  return row;
}

int CursorCol() {
  uint16_t row = 0, col = 0;
  VioGetCurPos(&row, &col);
  return col;
}

void SaveCursorShape() {
  VioGetCurType(&StartShape);
  StartShapeSaved = true;
}

void RestoreCursorShape() {
  if (StartShapeSaved) VioSetCurType(&StartShape);
}

// normal: the shape found at start, one scan line taller (a terminal is a
// windowed session); otherwise the insert shape from line 4 down.
void SetCursorShape(bool normal) {
  if (!StartShapeSaved) SaveCursorShape();
  VIOCURSORINFO info;
  VioGetCurType(&info);
  const uint16_t attr = info.attr;
  info = StartShape;
  info.attr = attr;
  if (normal) {
    if (info.yStart > 0) --info.yStart;
  } else {
    info.yStart = 4;
  }
  VioSetCurType(&info);
}
