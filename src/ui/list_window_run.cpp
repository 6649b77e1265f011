// The list window's modal loop: reading keys and mouse events, the key
// table, scroll-bar and list clicks, popup selection.
#include <algorithm>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "ui/key_bar.h"
#include "ui/list_window.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

constexpr uint8_t ENTER_SCAN_CODE = 0x1C;  // the Enter key's scan code in the key ring
// Motion with a button held counts as a press, so drags act on the bars and the list; plain
// pointer motion does not.
constexpr uint16_t PRESS_BITS =
    MOUSE_MOTION_WITH_BN1_DOWN | MOUSE_BN1_DOWN | MOUSE_MOTION_WITH_BN2_DOWN | MOUSE_BN2_DOWN;

int16_t I16(int v) { return static_cast<int16_t>(v); }

// Moves the cursor only. When it passes the last shown row, a one-row scroll is requested through
// the redraw bits instead of a cursor repaint; topIndex and bottomIndex are not touched here.
void CursorDown(ListWindow* w) {
  if (w->cursor + 1 < w->entryCount) {
    ++w->cursor;
    w->redraw |= w->cursor > w->bottomIndex ? LW_SCROLL_UP : LW_DRAW_CURSOR;
  }
}

void CursorUp(ListWindow* w) {
  if (w->cursor > 0) {
    --w->cursor;
    w->redraw |= w->cursor < w->topIndex ? LW_SCROLL_DOWN : LW_DRAW_CURSOR;
  }
}

// The first column right of the shown part becomes the first one shown
// after the fixed part.
void ColumnStepRight(ListWindow* w) {
  for (size_t i = 2; i < w->columns.size(); ++i) {
    const ListColumn& c = *w->columns[i];
    // With fixedWidth 10, gap 1 and columns at 20 and 35, offset 0 steps to 10 because 20 > 11.
    // The next step skips 20, as 20 > 21 fails, and goes to 25 for the column at 35.
    if (c.position > w->fixedWidth + w->hOffset + c.gap) {
      w->hOffset = static_cast<uint16_t>(c.position - w->fixedWidth);
      return;
    }
  }
}

// Walks from the last column to the left and stops at the first one that begins before the shown
// part. With fixedWidth 10, offset 25 and columns at 0, 11, 20 and 35, the column at 20 is taken
// and the offset becomes 10.
void ColumnStepLeft(ListWindow* w) {
  int ended = -1;
  for (int i = static_cast<int>(w->columns.size()) - 1; i >= 0; --i) {
    const ListColumn& c = *w->columns[i];
    ended = i;
    if (c.position < w->fixedWidth) break;
    if (c.position < w->fixedWidth + w->hOffset) {
      w->hOffset = static_cast<uint16_t>(c.position - w->fixedWidth);
      break;
    }
  }
  // Ending at one of the first two columns, or at one that starts right behind the fixed part,
  // goes fully back to the left. Without columns ended stays -1, and the first test keeps it from
  // being used as an index.
  if (ended <= 1 || w->columns[ended]->position - 1 <= w->fixedWidth) w->hOffset = 0;
}

bool IsArrow(int key) { return key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT; }

}  // namespace

// Turns a key into changes of cursor, offsets and marks and collects redraw bits; nothing is drawn
// until the next pass of ListWindowRun. Mouse presses on the scroll bars arrive here as keys too.
// Keys without a case change nothing.
void ListWindowHandleKey(ListWindow* w, int key) {
  bool scrollMode = (w->options & LW_SCROLL_MODE) != 0;
  int count = w->entryCount;
  // At least 1, so that the paging keys still move when pageSize is 0.
  int page = std::max<int>(1, w->pageSize);
  switch (key) {
    case KEY_LEFT:
      if (w->hOffset > 0) {
        --w->hOffset;
        w->redraw |= LW_DRAW_LIST;
      }
      break;
    case KEY_RIGHT:
      // Stops when the end of the line comes into view: with listLeft 1, listRight 78 and
      // lineWidth 100 the offset grows up to 23.
      if (w->hOffset + (w->listRight - w->listLeft) < w->lineWidth) {
        ++w->hOffset;
        w->redraw |= LW_DRAW_LIST;
      }
      break;
    case KEY_CTRL_RIGHT:
      if (scrollMode || (w->options & LW_STEP_TEN))
        w->hOffset = static_cast<uint16_t>(std::max(0, std::min(w->hOffset + 10, w->lineWidth - 1)));
      else
        ColumnStepRight(w);
      w->redraw |= LW_DRAW_LIST;
      break;
    case KEY_CTRL_LEFT:
      if (scrollMode || (w->options & LW_STEP_TEN))
        w->hOffset = static_cast<uint16_t>(std::max(0, w->hOffset - 10));
      else
        ColumnStepLeft(w);
      w->redraw |= LW_DRAW_LIST;
      break;
    case KEY_DOWN:
      if (count == 0) break;
      // Putting the cursor on the last shown row first makes each Down scroll the list instead of
      // walking through the page.
      if (scrollMode) w->cursor = w->bottomIndex;
      CursorDown(w);
      break;
    case KEY_UP:
      if (count == 0) break;
      if (scrollMode) w->cursor = w->topIndex;
      CursorUp(w);
      break;
    case KEY_PGDN:
      if (count == 0) break;
      if (w->bottomIndex + 1 < count) {
        // With 50 entries and a page of 20, rows 0 to 19 shown and the cursor on 5, the cursor
        // goes to 25 and the top to 20. The cursor keeps its place in the page until that would
        // pass the last entry.
        if (w->bottomIndex + page < count || w->cursor + page < count) w->cursor = I16(w->cursor + page);
        else w->cursor = I16(count - 1);
        w->topIndex = I16(w->bottomIndex + 1);
        w->redraw |= LW_DRAW_LIST;
      } else if (w->cursor + 1 < count) {
        // The last entry is already shown, so only the cursor moves, down to that entry.
        w->cursor = I16(count - 1);
        w->redraw |= LW_DRAW_LIST;
      }
      break;
    case KEY_PGUP:
      if (count == 0) break;
      if (w->topIndex > 0) {
        // Top and cursor both stop at 0: from top 5 and cursor 12, a page of 20 brings both to 0.
        if (w->topIndex - page > 0) {
          w->cursor = I16(std::max(0, w->cursor - page));
          w->topIndex = I16(w->topIndex - page);
        } else {
          w->cursor = I16(std::max(0, w->cursor - page));
          w->topIndex = 0;
        }
        w->redraw |= LW_DRAW_LIST;
      } else if (w->cursor > 0) {
        w->cursor = 0;
        w->redraw |= LW_DRAW_LIST;
      }
      break;
    case KEY_HOME:
      if (count == 0) break;
      if (scrollMode) {
        w->cursor = w->topIndex = 0;
        w->redraw |= LW_DRAW_LIST;
      } else {
        w->cursor = w->topIndex;
        w->redraw |= LW_DRAW_CURSOR;
      }
      break;
    case KEY_END:
      if (count == 0) break;
      if (scrollMode) {
        w->cursor = I16(count - 1);
        // Fills the last page: 50 entries and a page of 20 give top 30, and a list shorter than a
        // page starts at 0.
        w->topIndex = I16(std::max(0, count - page));
        w->redraw |= LW_DRAW_LIST;
      } else {
        w->cursor = std::min<int16_t>(w->bottomIndex, I16(count - 1));
        w->redraw |= LW_DRAW_CURSOR;
      }
      break;
    case KEY_CTRL_HOME:
      if (count == 0) break;
      w->cursor = w->topIndex = 0;
      w->redraw |= LW_DRAW_LIST;
      break;
    case KEY_CTRL_END:
      if (count == 0) break;
      w->cursor = I16(count - 1);
      w->topIndex = I16(std::max(0, count - page));
      w->redraw |= LW_DRAW_LIST;
      break;
    case KEY_SPACE:
      if (count == 0 || !(w->options & LW_MARKABLE) || w->marks.empty()) break;
      w->marks[w->cursor] = w->marks[w->cursor] ? 0 : 1;
      CursorDown(w);
      // On the last row CursorDown requests nothing, so the changed mark needs its own repaint.
      if (w->redraw == 0) w->redraw |= LW_DRAW_CURSOR;
      break;
    default:
      break;
  }
}

// Translates a press on a scroll bar into the key that does the same, or 0 when there is nothing
// to do. The end cells give arrows, the track on either side of the thumb gives the larger steps.
int ListWindowBarKey(ListWindow* w, const MOUEVENTINFO& ev) {
  if ((ev.fs & PRESS_BITS) == 0) return 0;
  if ((w->options & LW_HBAR) && ev.row == w->hBarRow && ev.col >= w->hBarLeft && ev.col <= w->hBarRight) {
    // A drag that arrives on the bar from another row is no click.
    if ((w->prevEvent.fs & MOUSE_MOTION_WITH_BN1_DOWN) && w->prevEvent.row != ev.row) return 0;
    if (ev.col == w->hBarLeft) return KEY_LEFT;
    if (ev.col == w->hBarRight) return KEY_RIGHT;
    int thumb = w->hThumbCol;
    if (ev.col == thumb) {
      // A thumb at the end of its track leaves no cell to press on that side, so the thumb itself
      // stands in for it.
      if (thumb == w->hBarLeft + 1) return KEY_CTRL_LEFT;
      if (thumb == w->hBarRight - 1) return KEY_CTRL_RIGHT;
      return 0;
    }
    return ev.col < thumb ? KEY_CTRL_LEFT : KEY_CTRL_RIGHT;
  }
  if ((w->options & LW_VBAR) && ev.col == w->vBarCol && ev.row >= w->vBarTop && ev.row <= w->vBarBottom) {
    if (ev.row == w->vBarTop) return KEY_UP;
    if (ev.row == w->vBarBottom) return KEY_DOWN;
    int thumb = w->vThumbRow;
    if (ev.row == thumb) {
      if (thumb == w->vBarTop + 1) return KEY_PGUP;
      if (thumb == w->vBarBottom - 1) return KEY_PGDN;
      return 0;
    }
    return ev.row < thumb ? KEY_PGUP : KEY_PGDN;
  }
  return 0;
}

void ListWindowHandleClick(ListWindow* w, const MOUEVENTINFO& ev) {
  if ((ev.fs & PRESS_BITS) == 0 || w->entryCount == 0) return;
  // Screen row of the last shown entry: listTop 3 with entries 10 to 19 shown gives row 12.
  // Presses below it are ignored.
  int lastRow = w->listTop + w->bottomIndex - w->topIndex;
  if (ev.row < w->listTop || ev.row > lastRow || ev.col < w->listLeft || ev.col > w->listRight) return;
  int index = w->topIndex + ev.row - w->listTop;
  if (index >= w->entryCount) return;
  w->cursor = I16(index);
  w->redraw |= LW_DRAW_CURSOR;
  // exchange reads and clears the flag in one step, so one double click queues Enter once.
  if (DoubleClick1.exchange(0) != 0) PushKey(KEY_ENTER, ENTER_SCAN_CODE);
  if (!(w->options & LW_MARKABLE) || w->marks.empty()) return;
  // A held button sends a stream of events: act once per row, or again
  // after a pause on a fresh press.
  bool fresh = ev.row != w->prevEvent.row ||
               (ev.time - w->prevEvent.time > 100 && (ev.fs & MOUSE_BN1_DOWN) != 0);
  bool ctrl = CtrlDown.load() != 0;
  bool shift = LeftShiftDown.load() != 0;
  // Shift wins over LW_CLICK_MARKS, while Ctrl toggles the single row whether Shift is held or
  // not.
  if (ctrl || ((w->options & LW_CLICK_MARKS) && !shift)) {
    if (fresh) w->marks[index] = w->marks[index] ? 0 : 1;
  } else if (shift) {
    if (fresh) {
      uint8_t before = w->marks[index] ? 1 : 0;
      // Flips the unbroken run of equal marks upward from the clicked row. If only row 4 is
      // marked, Shift and a click on row 8 marks rows 8 to 5 and stops at 4.
      for (int i = index; i >= 0 && (w->marks[i] ? 1 : 0) == before; --i) w->marks[i] = before ? 0 : 1;
      w->redraw |= LW_DRAW_LIST;
    }
  } else if (!(w->options & LW_KEEP_MARKS)) {
    ListWindowSetAllMarks(w, 0);
    w->redraw |= LW_DRAW_LIST;
  }
}

namespace {

// Ends the run when the key belongs to a shown entry. Enter is first replaced by the key of the
// cursor's entry, so the same loop finds it. The caller gets the entry's key, or Esc after a press
// outside the frame; a press on the frame itself does nothing.
void PopupSelect(ListWindow* w, int* key, const MOUEVENTINFO& ev) {
  if (*key == KEY_ESC) w->runState = LW_ENDED;
  if (*key == KEY_ENTER && w->entryCount > 0) *key = ListWindowKeyOf(w, w->cursor);
  if (*key != 0 && w->entryCount > 0) {
    for (int i = w->topIndex; i <= w->bottomIndex && i < w->entryCount; ++i) {
      if (ListWindowKeyOf(w, i) == *key) {
        w->runState = LW_ENDED;
        break;
      }
    }
  }
  if ((ev.fs & PRESS_BITS) == 0) return;
  int lastRow = w->listTop + w->bottomIndex - w->topIndex;
  if (w->entryCount > 0 && ev.row >= w->listTop && ev.row <= lastRow && ev.col >= w->listLeft &&
      ev.col <= w->listRight) {
    int index = w->topIndex + ev.row - w->listTop;
    w->cursor = I16(index);
    *key = ListWindowKeyOf(w, index);
    w->runState = LW_ENDED;
  } else if (ev.row < w->frameTop || ev.row > w->frameBottom || ev.col < w->frameLeft || ev.col > w->frameRight) {
    *key = KEY_ESC;
    w->runState = LW_ENDED;
  }
}

void StartRun(ListWindow* w) {
  if (!w->allocated) ListWindowAllocate(w);
  if (w->options & LW_POPUP_SELECT) {
    FillAttr(0, 0, 0, ScreenCols - 1, MenuColour);
    KeyBarClear();
  }
  // 0 means that no colour was set. normalColour has to be filled first because the line and
  // header colours fall back to it.
  if (w->normalColour == 0) w->normalColour = ListColour;
  if (w->lineColour == 0) w->lineColour = w->normalColour;
  if (w->cursorColour == 0) w->cursorColour = ListHotColour;
  if (w->markColour == 0) w->markColour = MarkColour;
  if (w->headerColour == 0) w->headerColour = w->normalColour;
  ListWindowLayout(w);
  ListWindowBuildHeader(w);
  int count = w->entryCount;
  int page = w->pageSize;
  if (count == 0) {
    w->topIndex = w->cursor = w->bottomIndex = 0;
  } else {
    if (w->cursor >= count) w->cursor = I16(count - 1);
    if (w->cursor < 0) w->cursor = 0;
    if (w->topIndex > w->cursor || w->topIndex < 0) w->topIndex = w->cursor;
    // Brings the cursor into view as the last row of the page: cursor 35, top 10 and page 20 give
    // top 16.
    if (w->cursor - w->topIndex >= page) w->topIndex = I16(w->cursor - page + 1);
  }
  if (w->hOffset > 0 && w->hOffset >= w->lineWidth && w->lineWidth > 0) w->hOffset = 0;
  w->bottomIndex = w->topIndex;
  w->prevCursor = w->cursor;
  w->redraw = LW_DRAW_FRAME | LW_DRAW_LIST;
  w->runState = LW_RUNNING;
  w->event = w->prevEvent = MOUEVENTINFO{};
  FlushMouse();
  MenuResetState();
}

}  // namespace

// Each pass draws what was requested, calls preKey, reads one key or mouse event, lets postKey
// change it and then acts on it. The loop goes on until runState leaves LW_RUNNING; the last key
// is handed back if the caller wants it.
void ListWindowRun(ListWindow* w, int* key) {
  int k = 0;
  StartRun(w);
  uint32_t limit = (w->refreshInterval == 0xFFFFFFFFu) ? 0 : w->refreshInterval;
  while (w->runState == LW_RUNNING) {
    // The bar and click handlers compare with this to tell a new press from a held button, so it
    // has to be saved before the next read.
    w->prevEvent = w->event;
    if (w->redraw != 0) ListWindowDraw(w);
    w->prevCursor = w->cursor;
    MOUEVENTINFO ev{};
    if (w->preKey != nullptr) w->preKey(w, &k, &ev);
    ListWindowDrawBars(w);
    if (w->menuSet != 0) k = MenuKeyReader(w->menuSet, "@!", &ev, limit);
    else k = GetKey("@!", &ev, limit);
    // ListWindowHandleKey has no case for F5, so the tick only matters to a postKey hook.
    if (k == 0 && ev.fs == 0 && ev.time == 0) k = KEY_F5;  // the refresh interval passed
    if (ev.fs != 0) {
      int barKey = ListWindowBarKey(w, ev);
      if (barKey != 0) {
        k = barKey;
        if (IsArrow(barKey)) {
          // An arrow held down repeats: the event goes back into the queue.
          DosSleep(ev.time == w->prevEvent.time ? 5 : 100);
          if (Button1Down.load() != 0) PushMouseEvent(ev);
        }
      }
      if (w->keyBar != nullptr) KeyBarHit(w->keyBar, &k, ev);
    }
    // Stored before postKey runs, so changes the hook makes to ev do not reach the next
    // comparison.
    w->event = ev;
    if (w->postKey != nullptr) w->postKey(w, &k, &ev);
    // A refill leaves before the key is applied to the list; the key is still returned.
    if (w->runState == LW_REFILL) {
      w->fillIndex = 0;
      break;
    }
    if (k == KEY_CTRL_PGUP) k = KEY_CTRL_HOME;
    if (k == KEY_CTRL_PGDN) k = KEY_CTRL_END;
    // The key acts on the list first, so PopupSelect sees the cursor where this key has put it.
    ListWindowHandleKey(w, k);
    if (w->options & LW_POPUP_SELECT) PopupSelect(w, &k, ev);
    else if (k == 0 && ev.fs != 0) ListWindowHandleClick(w, ev);
  }
  if (key != nullptr) *key = k;
}
