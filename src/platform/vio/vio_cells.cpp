// The video calls on the cell buffer.  Every call takes the video lock;
// output to a terminal happens only in VioFlush (and the backend's own
// 20 ms flush), so a write is a copy into the buffer and a dirty mark.
#include <algorithm>
#include <cstring>

#include "platform/vio/terminal.h"
#include "platform/vio/vio.h"
#include "platform/vio/vio_state.h"

namespace {

constexpr uint8_t BLANK_ATTR = 0x07;

using Guard = std::lock_guard<std::recursive_mutex>;

// Counts cells, not bytes; s.cells holds twice as many bytes.
int CellCount(const VioState& s) { return s.rows * VIO_COLUMNS; }

// The row is tested first, so a position wrong in both gives ERROR_VIO_ROW. Call it with the lock
// held, since a resize changes s.rows.
APIRET CheckPosition(const VioState& s, uint16_t row, uint16_t col) {
  if (row >= s.rows) return ERROR_VIO_ROW;
  if (col >= VIO_COLUMNS) return ERROR_VIO_COL;
  return NO_ERROR;
}

// Turns a run of cells into the rows it touches: 20 cells from index 150 end at 169 and mark rows
// 1 and 2. The run must already be clipped to the screen, as dirtyRows has one entry per row.
void MarkCells(VioState& s, int first, int count) {
  if (count <= 0) return;
  const int firstRow = first / VIO_COLUMNS;
  const int lastRow = (first + count - 1) / VIO_COLUMNS;
  for (int r = firstRow; r <= lastRow; ++r) s.dirtyRows[r] = 1;
  VioMarkDirty(s);
}

// Writes count cells from the cell index start on, through put(i, cell*).
// Stops at the end of the screen.
template <typename Put>
APIRET WriteCells(uint16_t row, uint16_t col, int count, Put put) {
  // The lock is held from the position check to the dirty mark, so no resize can move the buffer
  // while put writes into it.
  VioState& s = Vio();
  Guard guard(s.lock);
  if (APIRET rc = CheckPosition(s, row, col)) return rc;
  const int start = row * VIO_COLUMNS + col;
  // On 25 rows, 30 cells from row 24, column 70 start at index 1990 of 2000, so 10 are written and
  // the rest is dropped without an error.
  count = std::min(count, CellCount(s) - start);
  for (int i = 0; i < count; ++i) put(i, &s.cells[(start + i) * 2]);
  MarkCells(s, start, count);
  return NO_ERROR;
}

APIRET Scroll(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
              const uint8_t* cell, bool up) {
  VioState& s = Vio();
  Guard guard(s.lock);
  if (!cell) return ERROR_VIO_INVALID_PARMS;
  // A top or left edge off the screen is an error, while bottom and right are clamped just below.
  // A rectangle turned inside out succeeds and changes nothing.
  if (top >= s.rows) return ERROR_VIO_ROW;
  if (left >= VIO_COLUMNS) return ERROR_VIO_COL;
  const int b = std::min<int>(bottom, s.rows - 1);
  const int r = std::min<int>(right, VIO_COLUMNS - 1);
  if (b < top || r < left) return NO_ERROR;
  const int height = b - top + 1;
  const int width = r - left + 1;
  // With n equal to the height the move loops do nothing and the whole rectangle is filled. With 0
  // lines nothing is filled and the cells stay as they are.
  const int n = std::min<int>(lines, height);
  auto rowAt = [&](int row) { return &s.cells[(row * VIO_COLUMNS + left) * 2]; };
  if (up) {
    // Goes from the top down so that each row is read before it is overwritten. For rows 2 to 6
    // and n = 2, rows 4 to 6 move to 2 to 4, and rows 5 and 6 are filled.
    for (int row = top; row + n <= b; ++row) std::memmove(rowAt(row), rowAt(row + n), width * 2);
    for (int row = b - n + 1; row <= b; ++row)
      for (int c = 0; c < width; ++c) std::memcpy(rowAt(row) + c * 2, cell, 2);
  } else {
    // The mirror image: it must start at the bottom, or the first copies would destroy rows still
    // to be moved. With the same numbers, rows 2 to 4 move to 4 to 6, and rows 2 and 3 are filled.
    for (int row = b; row - n >= top; --row) std::memmove(rowAt(row), rowAt(row - n), width * 2);
    for (int row = top; row < top + n; ++row)
      for (int c = 0; c < width; ++c) std::memcpy(rowAt(row) + c * 2, cell, 2);
  }
  for (int row = top; row <= b; ++row) s.dirtyRows[row] = 1;
  VioMarkDirty(s);
  return NO_ERROR;
}

}  // namespace

VioState& Vio() {
  // Built once on first use, even if several threads come at the same time. The set-up uses
  // helpers that take the state as a parameter; one that called Vio() would re-enter this
  // initialisation.
  static VioState* state = [] {
    auto* s = new VioState;  // lives to the very end: the exit path draws late
    VioResizeBuffer(*s, VIO_MIN_ROWS);
    return s;
  }();
  return *state;
}

void VioMarkDirty(VioState& state) {
  // The terminal is notified just on the change from clean to dirty; further writes before the
  // next flush cost no more than this test. Callers hold the lock.
  if (state.dirty) return;
  state.dirty = true;
  if (state.terminal) VioTerminalNoteDirty();
}

void VioMarkAllDirty(VioState& state) {
  std::fill(state.dirtyRows.begin(), state.dirtyRows.end(), 1);
  VioMarkDirty(state);
}

// The width never changes, so copying the front of the old buffer keeps whole rows in place. From
// 25 to 30 rows, 4000 bytes are kept and the last 800 stay blank; shrinking loses the bottom rows.
void VioResizeBuffer(VioState& state, int rows) {
  std::vector<uint8_t> cells(static_cast<size_t>(rows) * VIO_COLUMNS * 2);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = BLANK_ATTR;
  }
  const size_t keep = std::min(cells.size(), state.cells.size());
  std::copy_n(state.cells.begin(), keep, cells.begin());
  state.cells = std::move(cells);
  state.rows = rows;
  // The row marks must match the new row count before anything is written or flushed, and every
  // row is to be drawn again.
  state.dirtyRows.assign(rows, 1);
  VioMarkDirty(state);
  // Keeps the cursor inside a screen that became shorter; its column is still valid.
  if (state.cursorRow >= rows) state.cursorRow = rows - 1;
}

void VioOpenMemory(int rows) {
  VioState& s = Vio();
  VioRestoreTerminal();
  Guard guard(s.lock);
  // Emptied first so that VioResizeBuffer finds nothing to keep and the new screen starts blank.
  s.cells.clear();
  VioResizeBuffer(s, std::clamp(rows, VIO_TERMINAL_MIN_ROWS, VIO_MAX_ROWS));
  s.cursorRow = s.cursorCol = 0;
  s.cursorType = VIOCURSORINFO{};
  s.sent.clear();
  s.bells = 0;
}

bool VioIsTerminal() {
  VioState& s = Vio();
  Guard guard(s.lock);
  return s.terminal;
}

APIRET VioGetMode(VIOMODEINFO* mode, HVIO) {
  if (!mode) return ERROR_VIO_INVALID_PARMS;
  VioState& s = Vio();
  Guard guard(s.lock);
  // The memory screen always reports colour; a terminal is asked.
  const bool colour = !s.terminal || VioTerminalColour();
  *mode = VIOMODEINFO{};
  mode->fbType = colour ? VGMT_OTHER : 0;
  mode->color = colour ? 4 : 0;
  mode->col = VIO_COLUMNS;
  mode->row = static_cast<uint16_t>(s.rows);
  mode->hres = 720;
  mode->vres = 400;
  return NO_ERROR;
}

APIRET VioSetMode(const VIOMODEINFO* mode, HVIO) {
  if (!mode) return ERROR_VIO_INVALID_PARMS;
  if (mode->col != VIO_COLUMNS || mode->row < VIO_MIN_ROWS || mode->row > VIO_MAX_ROWS)
    return ERROR_VIO_INVALID_MODE;
  VioState& s = Vio();
  Guard guard(s.lock);
  int rows = mode->row;
  // Asking for the present row count returns before the terminal is involved and redraws nothing.
  if (rows == s.rows) return NO_ERROR;
  // The terminal may settle on another row count than asked, and the buffer takes the count it
  // returns.
  if (s.terminal) rows = VioTerminalSetRows(s, rows);
  VioResizeBuffer(s, rows);
  return NO_ERROR;
}

APIRET VioGetCp(uint16_t, uint16_t* codePage, HVIO) {
  if (!codePage) return ERROR_VIO_INVALID_PARMS;
  *codePage = 437;
  return NO_ERROR;
}

APIRET VioWrtCharStr(const char* text, uint16_t length, uint16_t row, uint16_t col, HVIO) {
  // A null text is accepted with length 0, because the writer then never reads it; the position is
  // still checked.
  if (!text && length) return ERROR_VIO_INVALID_PARMS;
  return WriteCells(row, col, length, [&](int i, uint8_t* cell) { cell[0] = text[i]; });
}

APIRET VioWrtCharStrAtt(const char* text, uint16_t length, uint16_t row, uint16_t col,
                        const uint8_t* attr, HVIO) {
  if ((!text && length) || !attr) return ERROR_VIO_INVALID_PARMS;
  // One attribute serves the whole string; it is read once, before the lock is taken.
  const uint8_t a = *attr;
  return WriteCells(row, col, length, [&](int i, uint8_t* cell) {
    cell[0] = text[i];
    cell[1] = a;
  });
}

APIRET VioWrtCellStr(const char* cells, uint16_t length, uint16_t row, uint16_t col, HVIO) {
  if (!cells && length) return ERROR_VIO_INVALID_PARMS;
  // The length is in bytes, so a trailing odd byte is ignored: 7 bytes write 3 cells.
  return WriteCells(row, col, length / 2, [&](int i, uint8_t* cell) {
    std::memcpy(cell, cells + i * 2, 2);
  });
}

APIRET VioWrtNAttr(const uint8_t* attr, uint16_t times, uint16_t row, uint16_t col, HVIO) {
  if (!attr) return ERROR_VIO_INVALID_PARMS;
  const uint8_t a = *attr;
  // Changes the colours alone; the characters stay, as VioWrtNChar keeps the attributes.
  return WriteCells(row, col, times, [&](int, uint8_t* cell) { cell[1] = a; });
}

APIRET VioWrtNChar(const char* ch, uint16_t times, uint16_t row, uint16_t col, HVIO) {
  if (!ch) return ERROR_VIO_INVALID_PARMS;
  const char c = *ch;
  return WriteCells(row, col, times, [&](int, uint8_t* cell) { cell[0] = c; });
}

APIRET VioWrtNCell(const uint8_t* cell, uint16_t times, uint16_t row, uint16_t col, HVIO) {
  if (!cell) return ERROR_VIO_INVALID_PARMS;
  const uint8_t c0 = cell[0], c1 = cell[1];
  return WriteCells(row, col, times, [&](int, uint8_t* out) {
    out[0] = c0;
    out[1] = c1;
  });
}

APIRET VioReadCellStr(char* cells, uint16_t* length, uint16_t row, uint16_t col, HVIO) {
  if (!length || (!cells && *length)) return ERROR_VIO_INVALID_PARMS;
  VioState& s = Vio();
  Guard guard(s.lock);
  if (APIRET rc = CheckPosition(s, row, col)) return rc;
  const int start = (row * VIO_COLUMNS + col) * 2;
  // Works in bytes and rounds an odd length down, so no half cell is returned. On 25 rows, a read
  // from row 24, column 78 starts at byte 3996 of 4000 and gives at most 4.
  const int n = std::min<int>(*length & ~1, static_cast<int>(s.cells.size()) - start);
  std::memcpy(cells, &s.cells[start], n);
  *length = static_cast<uint16_t>(n);
  return NO_ERROR;
}

APIRET VioReadCharStr(char* text, uint16_t* length, uint16_t row, uint16_t col, HVIO) {
  if (!length || (!text && *length)) return ERROR_VIO_INVALID_PARMS;
  VioState& s = Vio();
  Guard guard(s.lock);
  if (APIRET rc = CheckPosition(s, row, col)) return rc;
  const int start = row * VIO_COLUMNS + col;
  // Here the length counts characters, and the read runs on into the following rows up to the end
  // of the screen. On an error the caller's length is left unchanged.
  const int n = std::min<int>(*length, CellCount(s) - start);
  for (int i = 0; i < n; ++i) text[i] = static_cast<char>(s.cells[(start + i) * 2]);
  *length = static_cast<uint16_t>(n);
  return NO_ERROR;
}

APIRET VioScrollUp(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
                   const uint8_t* cell, HVIO) {
  return Scroll(top, left, bottom, right, lines, cell, true);
}

APIRET VioScrollDn(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
                   const uint8_t* cell, HVIO) {
  return Scroll(top, left, bottom, right, lines, cell, false);
}

APIRET VioSetCurPos(uint16_t row, uint16_t col, HVIO) {
  VioState& s = Vio();
  Guard guard(s.lock);
  if (APIRET rc = CheckPosition(s, row, col)) return rc;
  s.cursorRow = row;
  s.cursorCol = col;
  // No row is marked, because moving the cursor changes no cell; the dirty flag alone makes the
  // next flush take notice.
  VioMarkDirty(s);
  return NO_ERROR;
}

APIRET VioGetCurPos(uint16_t* row, uint16_t* col, HVIO) {
  if (!row || !col) return ERROR_VIO_INVALID_PARMS;
  VioState& s = Vio();
  Guard guard(s.lock);
  *row = s.cursorRow;
  *col = s.cursorCol;
  return NO_ERROR;
}

APIRET VioSetCurType(const VIOCURSORINFO* info, HVIO) {
  if (!info) return ERROR_VIO_INVALID_PARMS;
  // The scan lines must lie in 0 to 15, but a hidden cursor may carry any values in them.
  if (info->attr != VIO_CURSOR_HIDDEN &&
      (info->yStart >= VIO_CELL_LINES || info->cEnd >= VIO_CELL_LINES))
    return ERROR_VIO_INVALID_PARMS;
  VioState& s = Vio();
  Guard guard(s.lock);
  s.cursorType = *info;
  VioMarkDirty(s);
  return NO_ERROR;
}

APIRET VioGetCurType(VIOCURSORINFO* info, HVIO) {
  if (!info) return ERROR_VIO_INVALID_PARMS;
  VioState& s = Vio();
  Guard guard(s.lock);
  *info = s.cursorType;
  return NO_ERROR;
}

void VioFlush() {
  VioState& s = Vio();
  Guard guard(s.lock);
  if (s.terminal) {
    VioTerminalFlush(s);
  } else {
    // The memory screen has nowhere to draw, so a flush just clears the marks; the cells remain
    // readable.
    s.dirty = false;
    std::fill(s.dirtyRows.begin(), s.dirtyRows.end(), 0);
  }
}

void VioTerminalSend(std::string_view bytes) {
  VioState& s = Vio();
  Guard guard(s.lock);
  if (s.terminal)
    VioTerminalSendLocked(bytes);
  else
    s.sent.append(bytes);
}

void VioBell() {
  VioState& s = Vio();
  Guard guard(s.lock);
  if (s.terminal) {
    // The pending screen changes go out before the bell, under the same lock, so the user sees
    // what the sound refers to.
    VioTerminalFlush(s);
    VioTerminalBell();
  } else {
    ++s.bells;
  }
}

std::string VioMemoryTakeSent() {
  VioState& s = Vio();
  Guard guard(s.lock);
  std::string out;
  // Taking and emptying are one step under the lock, so bytes sent by another thread turn up in
  // exactly one call.
  out.swap(s.sent);
  return out;
}

int VioMemoryBellCount() {
  VioState& s = Vio();
  Guard guard(s.lock);
  // Reading does not reset the count; VioOpenMemory does.
  return s.bells;
}
