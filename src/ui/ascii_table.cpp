// The ASCII table: the 256 characters of the code page with their codes,
// in decimal or hexadecimal.
#include <cstdio>
#include <mutex>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {
// Covers the screen with the characters of codes 0 to 255 and their numbers until Esc is chosen.
// AsciiTable saves the screen, then repaints everything on each pass and waits in RunButtons; F2
// only flips the number base, and the next pass shows the change.
constexpr int TABLE_ROWS = 24;
constexpr int TABLE_COLUMNS = 11;
constexpr int COLUMN_STEP = 7;
constexpr int KEY_BAR_MARGIN = 14;

void DrawTable(bool hex) {
  uint8_t old = SetAttr(PanelColour);
  for (int code = 0; code < 256; ++code) {
    // Codes run down the columns: 65 gives column 65 / 24 = 2 and row 65 % 24 = 17, so its
    // character lands at screen column 14 and its number starts at column 16.
    int column = code / TABLE_ROWS, row = code % TABLE_ROWS;
    if (column >= TABLE_COLUMNS) break;
    int col = column * COLUMN_STEP;
    WriteChar(static_cast<uint8_t>(code), row, col);
    char number[8];
    if (hex)
      std::snprintf(number, sizeof number, "%02X ", code);
    else
      std::snprintf(number, sizeof number, code > 99 ? "%3d" : "%2d", code);
    WriteStrAt(number, row, col + 2);
  }
  SetAttr(old);
}
}  // namespace

void AsciiTable() {
  ScreenBuffer saved;
  SaveScreen(saved);
  // The clock writes under this lock: it pauses while the table covers row 0.
  std::lock_guard<std::recursive_mutex> clockPaused(ScreenLock);
  ButtonList bar;
  int last = ScreenRows - 1;
  AddButton(bar, "~ESC~ Cancel", KEY_ESC, last, 0, 0);
  AddButton(bar, "~F2~ Toggle Hex/Decimal", KEY_F2, last, 0, 0);
  for (ButtonNode* b = bar.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  // 437 is what the bottom row shows if the query stores nothing.
  uint16_t codePage = 437;
  VioGetCp(0, &codePage);
  bool hex = false;
  for (;;) {
    ClearScreen(PanelColour);
    DrawButtons(bar.get(), KEY_BAR_MARGIN, 0, 1, DRAW_SPREAD);
    uint8_t old = SetAttr(PanelColour);
    WriteStrAt(hex ? "Hex" : "Dec Mode", last, 71);
    WriteStrAt("Codepage: " + std::to_string(codePage), last, 0);
    SetAttr(old);
    DrawTable(hex);
    int key = RunButtons(bar.get());
    if (key == KEY_ESC) break;
    if (key == KEY_F2) hex = !hex;
  }
  FreeButtons(bar);
  // The lock is held until the function returns, so the clock stays paused until the old screen is
  // back.
  RestoreScreen(saved);
}
