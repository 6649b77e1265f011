// Frames, drop shadows and scroll bars.
#include <algorithm>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "platform/vio/vio.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

namespace {

// Draws frames, shadows and scroll bars straight into the screen cells and turns mouse presses on
// a bar into keys. The two bar painters return the thumb's position, which the caller passes to
// the matching click function so that it can tell the thumb from the track. They also remember the
// last bar drawn in each direction and skip the painting if it is still on the screen.
constexpr uint8_t TRACK = GLYPH_DARK_SHADE;
constexpr uint8_t THUMB = GLYPH_FULL_BLOCK;

// Slows down paging while a button is held; the arrow keys are returned without this pause.
constexpr uint32_t REPEAT_PAUSE_MS = 75;

// SINGLE and DOUBLE fill these fields by position, so the order here must match theirs.
struct Corners {
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr Corners SINGLE = {GLYPH_H, GLYPH_V, GLYPH_TOP_LEFT, GLYPH_TOP_RIGHT, GLYPH_BOTTOM_LEFT, GLYPH_BOTTOM_RIGHT};
constexpr Corners DOUBLE = {GLYPH_DH, GLYPH_DV, GLYPH_D_TOP_LEFT, GLYPH_D_TOP_RIGHT, GLYPH_D_BOTTOM_LEFT,
                             GLYPH_D_BOTTOM_RIGHT};

// The last bar drawn of each kind; a bar is not redrawn while it shows the
// same thumb.
struct LastBar {
  int id = -1;
  int thumb = -1;
};
// One record per direction: drawing a bar with another id replaces it, and the earlier bar is then
// painted in full next time.
LastBar LastVBar, LastHBar;

// Cells off the screen are dropped, since a negative row or column would become a large number in
// the unsigned casts.
void PutCell(uint8_t ch, uint8_t attr, int row, int col) {
  if (row < 0 || row >= ScreenRows || col < 0 || col >= ScreenCols) return;
  const uint8_t cell[2] = {ch, attr};
  VioWrtNCell(cell, 1, static_cast<uint16_t>(row), static_cast<uint16_t>(col));
}

// Draws the frame into a copy of its rows and writes them back, one write
// per row.
void Frame(int top, int left, int bottom, int right, uint8_t attr, const Corners& c) {
  // Edges beyond the screen are moved to its border, not cut off, so the frame stays closed: right
  // 85 on 80 columns is drawn at column 79.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, ScreenRows - 1);
  right = std::min(right, ScreenCols - 1);
  if (bottom <= top || right <= left) return;
  const int width = right - left + 1;
  ScreenBuffer copy;
  // Fetches the present cells so that the inside of the frame is written back unchanged.
  SaveRect(copy, top, left, bottom, right);
  auto set = [&](int row, int col, uint8_t ch) {
    // Offsets count from the start of the whole screen, two bytes a cell: row 2, column 5 on 80
    // columns is (160 + 5) * 2 = 330.
    const size_t at = (static_cast<size_t>(row) * ScreenCols + col) * 2;
    copy[at] = ch;
    copy[at + 1] = attr;
  };
  for (int col = left + 1; col < right; ++col) {
    set(top, col, c.horizontal);
    set(bottom, col, c.horizontal);
  }
  for (int row = top + 1; row < bottom; ++row) {
    set(row, left, c.vertical);
    set(row, right, c.vertical);
  }
  set(top, left, c.topLeft);
  set(top, right, c.topRight);
  set(bottom, left, c.bottomLeft);
  set(bottom, right, c.bottomRight);
  for (int row = top; row <= bottom; ++row) {
    const size_t at = (static_cast<size_t>(row) * ScreenCols + left) * 2;
    VioWrtCellStr(reinterpret_cast<const char*>(copy.data() + at), static_cast<uint16_t>(width * 2),
                  static_cast<uint16_t>(row), static_cast<uint16_t>(left));
  }
}

}  // namespace

void DrawFrame(int top, int left, int bottom, int right, uint8_t attr) {
  Frame(top, left, bottom, right, attr, SINGLE);
}

void DrawDoubleFrame(int top, int left, int bottom, int right, uint8_t attr) {
  Frame(top, left, bottom, right, attr, DOUBLE);
}

void DrawShadow(int top, int left, int bottom, int right) {
  // The shadow needs a free row below and a free column to the right; without both, none is drawn.
  if (bottom >= ScreenRows - 1 || right >= ScreenCols - 1 || top < 0 || left < 0) return;
  auto darken = [](int row, int col) {
    // Keeps the character and the low three foreground bits, dropping brightness and background:
    // 0x1F becomes 0x07.
    const uint8_t attr = ReadAttr(row, col) & 0x07;
    VioWrtNAttr(&attr, 1, static_cast<uint16_t>(row), static_cast<uint16_t>(col));
  };
  // Starts one column in from the left for the offset look and includes the corner, so the loop
  // below stops at the bottom row.
  for (int col = left + 1; col <= right + 1; ++col) darken(bottom + 1, col);
  for (int row = top + 1; row <= bottom; ++row) darken(row, right + 1);
}

int DrawVScrollBar(int id, int col, int top, int bottom, int64_t pos, int64_t min, int64_t max) {
  const int64_t scale = pos < 1001 ? 100 : 1;
  max = std::max<int64_t>(max, 2);
  // With pos at least min, pos < max also means max > min, so the division cannot be by zero. For
  // rows 0 to 11 and pos 50 of 0 to 100, the thumb lands on 1 + 10 * 50 / 100 = 6.
  pos = std::max(pos, min);
  int thumb;
  if (pos < max)
    thumb = top + 1 + static_cast<int>(((bottom - top - 1) * (pos - min) * scale / (max - min)) / scale);
  else
    thumb = bottom - 1;
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires, on bars too short for a track.
  thumb = std::clamp(thumb, top + 1, std::max(top + 1, bottom - 1));
  // The arrows are read back because something else may have been drawn over the bar since.
  if (LastVBar.id == id && LastVBar.thumb == thumb && ReadChar(top, col) == GLYPH_ARROW_UP &&
      ReadChar(bottom, col) == GLYPH_ARROW_DOWN)
    return thumb;
  PutCell(GLYPH_ARROW_UP, ArrowColour, top, col);
  PutCell(GLYPH_ARROW_DOWN, ArrowColour, bottom, col);
  for (int row = top + 1; row < bottom; ++row) PutCell(TRACK, ListColour, row, col);
  // On a bar without a track the thumb would fall on the lower arrow, so it is left out.
  if (thumb < bottom) PutCell(THUMB, ThumbColour, thumb, col);
  LastVBar = {id, thumb};
  return thumb;
}

int DrawHScrollBar(int id, int row, int left, int right, int64_t pos, int64_t min, int64_t max) {
  const int64_t scale = pos < 1001 ? 100 : 1;
  max = std::max<int64_t>(max, 2);
  pos = std::max(pos, min);
  const int64_t offset = pos ? pos - min : 0;
  // Counts positions from 1, and max is at least 2, so the divisor is at least 1. For columns 0 to
  // 79, min 1 and max 80, pos 80 gives 1 + 77 = 78, the last track cell.
  int thumb = left + 1 + static_cast<int>(scale * offset * (right - left - 2) / (max - 1) / scale);
  thumb = std::clamp(thumb, left + 1, std::max(left + 1, right - 1));
  if (LastHBar.id == id && LastHBar.thumb == thumb && ReadChar(row, left) == GLYPH_ARROW_LEFT &&
      ReadChar(row, right) == GLYPH_ARROW_RIGHT)
    return thumb;
  PutCell(GLYPH_ARROW_LEFT, ArrowColour, row, left);
  PutCell(GLYPH_ARROW_RIGHT, ArrowColour, row, right);
  for (int col = left + 1; col < right; ++col) PutCell(TRACK, ListColour, row, col);
  if (thumb < right) PutCell(THUMB, ThumbColour, row, thumb);
  LastHBar = {id, thumb};
  return thumb;
}

// A press on an arrow moves a line, one on the track pages towards the pointer. On the thumb
// itself its place decides: on a bar from 0 to 20, thumb row 15 lies past the middle and pages
// down, row 5 pages up.
int VScrollBarClick(int top, int bottom, int col, int thumbRow, MOUEVENTINFO& event) {
  if (event.col != col || event.row < top || event.row > bottom) return 0;
  int key;
  if (event.row == top)
    key = KEY_UP;
  else if (event.row == bottom)
    key = KEY_DOWN;
  else if (event.row == thumbRow)
    key = top + (bottom - top) / 2 < thumbRow ? KEY_PGDN : KEY_PGUP;
  else
    key = event.row < thumbRow ? KEY_PGUP : KEY_PGDN;
  // Left Shift reverses downward keys only; upward ones stay as they are.
  if (LeftShiftDown.load()) key = key == KEY_DOWN ? KEY_UP : key == KEY_PGDN ? KEY_PGUP : key;
  // Moves the caller's event to where the pointer is now, so a repeated call with the same event
  // follows the pointer and gives 0 once it has left the bar.
  event.row = static_cast<int16_t>(PointerRow.load());
  event.col = static_cast<int16_t>(PointerCol.load());
  if (event.col != col || event.row < top || event.row > bottom) return 0;
  if (key != KEY_UP && key != KEY_DOWN) DosSleep(REPEAT_PAUSE_MS);
  return key;
}

int HScrollBarClick(int left, int right, int row, int thumbCol, MOUEVENTINFO& event) {
  if (event.row != row || event.col < left || event.col > right) return 0;
  int key;
  if (event.col == left)
    key = KEY_LEFT;
  else if (event.col == right)
    key = KEY_RIGHT;
  else if (event.col == thumbCol)
    key = left + (right - left) / 2 < thumbCol ? KEY_CTRL_RIGHT : KEY_CTRL_LEFT;
  else
    key = event.col < thumbCol ? KEY_CTRL_LEFT : KEY_CTRL_RIGHT;
  // As in the vertical bar, Left Shift turns only the forward keys round.
  if (LeftShiftDown.load())
    key = key == KEY_RIGHT ? KEY_LEFT : key == KEY_CTRL_RIGHT ? KEY_CTRL_LEFT : key;
  event.row = static_cast<int16_t>(PointerRow.load());
  event.col = static_cast<int16_t>(PointerCol.load());
  if (event.row != row || event.col < left || event.col > right) return 0;
  if (key != KEY_LEFT && key != KEY_RIGHT) DosSleep(REPEAT_PAUSE_MS);
  return key;
}
