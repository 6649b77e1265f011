// Windows: framed rectangles over the screen for progress and search
// displays, kept in a list whose last element is the top window.
#include <algorithm>
#include <new>

#include "core/runtime/messages.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr size_t WIN_TITLE_MAX = 80;

// The list of open windows, first to last (top).
Window* FirstWindow = nullptr;
Window* LastWindow = nullptr;

int Bottom(const Window* w) { return std::min(w->top + w->height, ScreenRows - 1); }
int Right(const Window* w) { return std::min(w->left + w->width, ScreenCols - 1); }
bool Framed(const Window* w) { return (w->flags & (WIN_DOUBLE | WIN_SINGLE)) != 0; }

// The inside that the scroll flags move.
void ScrollInside(Window* w) {
  if (!(w->flags & (WIN_SCROLL_UP | WIN_SCROLL_DOWN))) return;
  int top = w->top + 1;
  int bottom = Framed(w) ? Bottom(w) - 1 : Bottom(w);
  int left = Framed(w) ? w->left + 1 : w->left;
  int right = Framed(w) ? Right(w) - 1 : Right(w);
  if (top > bottom || left > right || top >= ScreenRows) return;
  uint8_t cell[2] = {' ', ReadAttr(top, left)};
  auto t = static_cast<uint16_t>(top), l = static_cast<uint16_t>(left);
  auto b = static_cast<uint16_t>(bottom), r = static_cast<uint16_t>(right);
  if (w->flags & WIN_SCROLL_UP)
    VioScrollUp(t, l, b, r, 1, cell);
  else
    VioScrollDn(t, l, b, r, 1, cell);
}

void Unlink(Window* w) {
  if (!w->open) return;
  if (w->prev != nullptr) w->prev->next = w->next; else FirstWindow = w->next;
  if (w->next != nullptr) w->next->prev = w->prev; else LastWindow = w->prev;
  w->prev = w->next = nullptr;
  w->open = false;
}

}  // namespace

Window::~Window() { Unlink(this); }

WindowPtr WinAlloc() {
  WindowPtr w(new (std::nothrow) Window);
  if (!w) OutOfMemory("WinAlloc()");
  try {
    w->title.reserve(WIN_TITLE_MAX);
    w->screen.reserve(static_cast<size_t>(ScreenBytes));
    w->rect.reserve(static_cast<size_t>(ScreenBytes));
  } catch (const std::bad_alloc&) {
    OutOfMemory("WinAlloc()");
  }
  return w;
}

void WinOpen(Window* win) {
  if (win == nullptr) return;
  if (win->title.size() > WIN_TITLE_MAX) win->title.resize(WIN_TITLE_MAX);
  if (win->flags & WIN_CENTRE) {
    win->top = ScreenRows / 2 - win->height / 2;
    win->left = 39 - win->width / 2;
  }
  win->top = std::clamp(win->top, 0, ScreenRows - 1);
  win->left = std::clamp(win->left, 0, ScreenCols - 1);
  if (win->open) return;
  win->prev = LastWindow;
  win->next = nullptr;
  if (LastWindow != nullptr) LastWindow->next = win; else FirstWindow = win;
  LastWindow = win;
  win->open = true;
}

void WinDrawButtons(Window* win) {
  if (win == nullptr || !win->buttons) return;
  for (ButtonNode* b = win->buttons.get(); b != nullptr; b = b->next.get()) {
    b->row = Bottom(win) - 2;
    b->colourSet = win->buttonColourSet;
  }
  DrawButtons(win->buttons.get(), win->left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
}

void WinDraw(Window* win) {
  if (win == nullptr) return;
  SaveScreen(win->screen);
  if (!(win->flags & WIN_NO_DRAW)) {
    int bottom = Bottom(win), right = Right(win);
    ClearRect(win->top, win->left, bottom, right, win->attr);
    if (win->flags & WIN_DOUBLE)
      DrawDoubleFrame(win->top, win->left, bottom, right, win->attr);
    else if (win->flags & WIN_SINGLE)
      DrawFrame(win->top, win->left, bottom, right, win->attr);
    if (win->flags & WIN_SHADOW) DrawShadow(win->top, win->left, bottom, right);
  }
  WinDrawButtons(win);
  if (!win->title.empty()) {
    std::string shown = " " + win->title + " ";
    int col = win->left + win->width / 2 - static_cast<int>(shown.size()) / 2;
    col = std::max(col, 0);
    uint8_t old = SetAttr(win->attr);
    WriteStrAt(std::string_view(shown).substr(0, static_cast<size_t>(std::max(0, ScreenCols - col))), win->top, col);
    SetAttr(old);
  }
}

void WinSave(Window* win) {
  if (win == nullptr) return;
  SaveRect(win->rect, win->top, win->left, Bottom(win), Right(win));
}

void WinRestore(Window* win, int how) {
  if (win == nullptr) return;
  if (how == WIN_RESTORE_SCREEN) {
    if (!win->screen.empty()) RestoreScreen(win->screen);
  } else if (how == WIN_RESTORE_RECT) {
    if (!win->rect.empty()) RestoreRect(win->rect, win->top, win->left, Bottom(win), Right(win));
    if (win->flags & WIN_SHADOW) DrawShadow(win->top, win->left, Bottom(win), Right(win));
  }
}

void WinClose(Window* win, int how) {
  if (win == nullptr) return;
  WinRestore(win, how);
  Unlink(win);
  FreeButtons(win->buttons);
  ScreenBuffer().swap(win->screen);
  ScreenBuffer().swap(win->rect);
}

void WinFree(WindowPtr& win) {
  if (!win) return;
  Unlink(win.get());
  win.reset();
}

Window* WinTop() { return LastWindow; }

void WinWrite(Window* win, std::string_view text, int row, int col, uint8_t attr) {
  if (win == nullptr) return;
  ScrollInside(win);
  int r = win->top + row, c = win->left + col;
  if (r < 0 || r >= ScreenRows || c < 0 || c >= ScreenCols) return;
  uint8_t old = SetAttr(attr);
  WriteStrAt(text.substr(0, static_cast<size_t>(ScreenCols - c)), r, c);
  SetAttr(old);
}

void WinWritePadded(Window* win, std::string_view text, int row, int col, int width, uint8_t attr) {
  if (win == nullptr) return;
  // The width never reaches past the window's right edge (its frame stays).
  int limit = (Framed(win) ? Right(win) - 1 : Right(win)) - (win->left + col) + 1;
  width = std::min(width, limit);
  if (width <= 0) return;
  WinWrite(win, PadRight(text.substr(0, static_cast<size_t>(width)), width), row, col, attr);
}

void WinWriteNumber(Window* win, int64_t value, int row, int col, int width, uint8_t attr) {
  WinWrite(win, FormatNumber(value, width, 0), row, col, attr);
}

void WinWriteCentred(Window* win, std::string_view text, int row, uint8_t attr) {
  if (win == nullptr) return;
  int col = std::max(0, win->width / 2 - static_cast<int>(text.size()) / 2);
  WinWrite(win, text, row, col, attr);
}

void WinClear(Window* win, int row1, int col1, int row2, int col2, uint8_t attr) {
  if (win == nullptr) return;
  ScrollInside(win);
  int r1 = std::clamp(win->top + row1, 0, ScreenRows - 1), r2 = std::clamp(win->top + row2, 0, ScreenRows - 1);
  int c1 = std::clamp(win->left + col1, 0, ScreenCols - 1), c2 = std::clamp(win->left + col2, 0, ScreenCols - 1);
  if (r1 > r2 || c1 > c2) return;
  ClearRect(r1, c1, r2, c2, attr);
}

int WinField(Window* win, std::string& buffer, int row, int col, std::string_view spec) {
  if (win == nullptr) return 0;
  return DialogField(buffer, win->top + row, win->left + col, spec);
}

int WinCursorRow(Window* win) { return win == nullptr ? CursorRow() : CursorRow() - win->top; }
int WinCursorCol(Window* win) { return win == nullptr ? CursorCol() : CursorCol() - win->left; }
