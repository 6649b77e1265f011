// Key bars on the last screen row.
#include "ui/key_bar.h"

#include <algorithm>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "ui/screen.h"

namespace {

// Colour set 4 of the button rows: text on cyan, the hot part bright.
uint8_t BarTextColour() { return BusyColour; }
uint8_t BarHotColour() { return ColourMode ? 0x3F : 0x7F; }

// A negative row is resolved on each call, so drawing and hit testing both follow the current
// ScreenRows.
int BarRow(const KeyBar* bar) { return bar->row < 0 ? ScreenRows - 1 : bar->row; }

}  // namespace

int LabelLength(std::string_view label) {
  int n = 0;
  for (char c : label)
    if (c != '~') ++n;
  return n;
}

std::string StripHotMarks(std::string_view label, int& hotStart, int& hotEnd) {
  std::string text;
  text.reserve(label.size());
  // The positions count in the stripped text, not in the label: "~F5~ Refresh" gives "F5 Refresh"
  // with 0 and 2.
  hotStart = hotEnd = -1;
  int tildes = 0;
  for (char c : label) {
    if (c == '~') {
      ++tildes;
      if (tildes == 1) hotStart = static_cast<int>(text.size());
      else if (tildes == 2) hotEnd = static_cast<int>(text.size());
      continue;
    }
    text += c;
  }
  // A single '~' marks one character; a pair marks the text between.
  if (hotStart >= 0 && hotEnd < 0) hotEnd = hotStart + 1;
  return text;
}

void WriteLabel(std::string_view label, int row, int col, uint8_t attr, uint8_t hotAttr) {
  int hotStart = -1, hotEnd = -1;
  std::string text = StripHotMarks(label, hotStart, hotEnd);
  uint8_t old = SetAttr(attr);
  WriteStrAt(text, row, col);
  SetAttr(old);
  // The hot part is recoloured after the text is written. An empty pair "~~" or a lone mark at the
  // very end leaves nothing to colour and is skipped.
  if (hotStart >= 0 && hotEnd > hotStart && hotStart < static_cast<int>(text.size()))
    FillAttr(row, col + hotStart, row, col + std::min<int>(hotEnd, static_cast<int>(text.size())) - 1, hotAttr);
}

// The caller owns the bar and gives it back with KeyBarDestroy.
KeyBar* KeyBarCreate() { return new KeyBar; }

// The label text is copied. Its column is set only by KeyBarDraw, so a label added later needs
// another draw before it can be hit.
void KeyBarAdd(KeyBar* bar, std::string_view label, int key) {
  if (bar == nullptr) return;
  KeyBarLabel l;
  l.label = std::string(label);
  l.key = key;
  l.width = LabelLength(label);
  bar->labels.push_back(std::move(l));
}

// Takes no bar, so it clears the last row even when a bar was given a row of its own.
void KeyBarClear() { ClearRect(ScreenRows - 1, 0, ScreenRows - 1, ScreenCols - 1, PanelColour); }

// The labels are spread as the unframed button rows are: equal gaps of at
// most five columns, the group centred when the gaps would be wider.
void KeyBarDraw(KeyBar* bar, int margin) {
  if (bar == nullptr) return;
  int row = BarRow(bar);
  ClearRect(row, 0, row, ScreenCols - 1, PanelColour);
  int n = static_cast<int>(bar->labels.size());
  if (n == 0) return;
  int total = 0;
  for (const auto& l : bar->labels) total += l.width;
  // There are n + 1 gaps, as one also stands before the first label and after the last.
  int gap = (80 - 2 * margin - total) / (n + 1);
  if (gap > 5) {
    // The surplus is split between both sides. Two labels of 10 with margin 0 give a gap of 20, so
    // the margin becomes 3 * 15 / 2 = 22 and the labels start at 27 and 42.
    margin += (n + 1) * (gap - 5) / 2;
    gap = 5;
  }
  // Labels too wide for the row are set side by side, and those starting beyond the right edge are
  // not written.
  if (gap < 0) gap = 0;
  int x = margin;
  for (auto& l : bar->labels) {
    x += gap;
    l.col = x;
    if (x < ScreenCols) WriteLabel(l.label, row, x, BarTextColour(), BarHotColour());
    x += l.width;
  }
  bar->drawn = true;
}

bool KeyBarHit(KeyBar* bar, int* key, const MOUEVENTINFO& event) {
  // Before the first draw the label columns are not set, so nothing can match.
  if (bar == nullptr || !bar->drawn || key == nullptr) return false;
  if ((event.fs & (MOUSE_BN1_DOWN | MOUSE_MOTION_WITH_BN1_DOWN)) == 0) return false;
  int row = BarRow(bar);
  auto inside = [&](const KeyBarLabel& l, int r, int c) { return r == row && c >= l.col && c < l.col + l.width; };
  for (const auto& l : bar->labels) {
    if (!inside(l, event.row, event.col)) continue;
    // Held: the key counts when the button is released over the label.
    int r = event.row, c = event.col;
    int waited = 0;
    // The wait ends after about 30 seconds even if the button still counts as down; the last
    // pointer position then decides.
    while (Button1Down.load() != 0 && waited < 30000) {
      DosSleep(50);
      waited += 50;
      r = PointerRow.load();
      c = PointerCol.load();
    }
    // Letting go elsewhere takes the press back, and *key keeps its value.
    if (!inside(l, r, c)) return false;
    FlushMouse();
    *key = l.key;
    return true;
  }
  return false;
}

void KeyBarDestroy(KeyBar* bar) { delete bar; }

void KeyBarCancel(KeyBar* bar) { KeyBarAdd(bar, "~ESC~ancel", KEY_ESC); }
// The letter keys are the upper-case codes that ListWindowCommonKeys handles, so a click and a key
// press take the same path.
void KeyBarPrint(KeyBar* bar) { KeyBarAdd(bar, "~Print", 'P'); }
void KeyBarRefresh(KeyBar* bar) { KeyBarAdd(bar, "~F5~ Refresh", KEY_F5); }
void KeyBarFind(KeyBar* bar) { KeyBarAdd(bar, "~Find", 'F'); }
void KeyBarNextFind(KeyBar* bar) { KeyBarAdd(bar, "~Next Find", 'N'); }
