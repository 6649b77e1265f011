/*
 * Opens and draws a progress window on construction and puts the screen back on destruction, so
 * the object's scope is the window's time on screen. In between, the caller writes rows with Line
 * and has to poll CancelRequested itself, since nothing here interrupts a run. The free functions
 * serve dialogs: one builds and draws a button row, the other beeps.
 */
#include "net/accounts/account_windows.h"

#include "core/runtime/input.h"
#include "core/runtime/keys.h"

namespace {
constexpr uint32_t REFUSE_BEEP_HZ = 1000;
constexpr uint32_t REFUSE_BEEP_MS = 10;
}  // namespace

ProgressBox::ProgressBox(std::string_view title, int width, int height) : win_(WinAlloc()) {
  Window* w = win_.get();
  w->title = std::string(title);
  w->width = width;
  w->height = height;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BusyColour;
  w->buttons = CancelButton();
  WinOpen(w);
  WinDraw(w);
}

ProgressBox::~ProgressBox() {
  // WinClose works on the window's own record, so it has to come before the free.
  WinClose(win_.get(), WIN_RESTORE_SCREEN);
  WinFree(win_);
}

void ProgressBox::Line(int row, int col, std::string_view text) {
  // The pad width shrinks with the column: in a window 40 wide, text at column 2 gets 40 - 2 - 1 =
  // 37 cells, which blanks the rest of a longer earlier text.
  WinWritePadded(win_.get(), text, row, col, win_->width - col - 1, BusyColour);
}

bool ProgressBox::CancelRequested() const { return EscPending() || MouseEscape(win_->buttons.get()); }

ButtonList ServerDialogButtons(int row, int margin) {
  ButtonList list;
  AddButton(list, " ~Execute~ ", KEY_ENTER, row, 0, BUTTON_DEFAULT);
  AddButton(list, " ~F2~ List ", KEY_F2, row, 0, 0);
  AddButton(list, " ~F4~ Retrieve Servers ", KEY_F4, row, 0, 0);
  AddButton(list, " ~Cancel~ ", KEY_ESC, row, 0, 0);
  for (ButtonNode* b = list.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
  DrawButtons(list.get(), margin, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
  return list;
}

void RefuseKey() { DosBeep(REFUSE_BEEP_HZ, REFUSE_BEEP_MS); }
