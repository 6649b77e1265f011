// Choice popups.
#include "ui/popup.h"

#include <algorithm>

#include "core/runtime/keys.h"
#include "ui/list_window.h"
#include "ui/screen.h"

// Shows a boxed list of choices over the current screen and returns the key belonging to the
// chosen one. The spec is turned into a list window whose entries point at local copies of the
// keys and ticks and at the spec's own item texts, so all of these must stay unchanged until the
// run ends. The screen is saved before the run and put back after the window is destroyed.
int ChoicePopup(const ChoicePopupSpec& spec) {
  // Items and keys pair up by index, so the shorter list sets the count; anything beyond it or
  // beyond 50 is dropped.
  int n = std::min<int>(CHOICE_MAX_ITEMS, static_cast<int>(std::min(spec.items.size(), spec.keys.size())));
  bool tick = (spec.options & LW_TICK_COLUMN) != 0;
  int top = spec.top, bottom = spec.bottom, left = spec.left, right = spec.right;
  // With 25 rows and 5 items, top is (25 - 7) / 2 = 9 and bottom 16; the list starts at row 11,
  // leaving rows 11 to 15 for the items.
  if (top == 0 && bottom == 0) {
    top = (ScreenRows - (n + 2)) / 2;
    bottom = top + n + 2;
  }
  int width = static_cast<int>(spec.title.size());
  for (int i = 0; i < n; ++i) width = std::max(width, static_cast<int>(spec.items[i].size()));
  width += (tick ? 2 : 0) + 2;
  if (left == 0 && right == 0) {
    left = (ScreenCols - width) / 2;
    right = left + width;
  }

  ListWindow* w = ListWindowCreate();
  w->capacity = CHOICE_MAX_ITEMS;
  w->frameTop = static_cast<uint16_t>(top);
  w->frameBottom = static_cast<uint16_t>(bottom);
  w->frameLeft = static_cast<uint16_t>(left);
  w->frameRight = static_cast<uint16_t>(right);
  w->listTop = static_cast<uint16_t>(top + 2);
  w->normalColour = spec.normalColour ? spec.normalColour : MenuColour;
  w->lineColour = spec.lineColour ? spec.lineColour : w->normalColour;
  w->cursorColour = spec.cursorColour ? spec.cursorColour : static_cast<uint8_t>(ColourMode ? 0x1F : 0x07);
  w->markColour = spec.markColour ? spec.markColour : static_cast<uint8_t>(ColourMode ? 0x3F : 0x7F);
  w->title = spec.title;
  w->cursor = spec.cursor;
  w->options = spec.options | LW_POPUP_SELECT;
  ListColumn* keyCol = ListWindowAddColumn(w);
  keyCol->type = LC_KEY;
  ListColumn* flagCol = ListWindowAddColumn(w);
  // Without ticks the column is hidden rather than left out, so entries keep the same three
  // pointers.
  flagCol->type = tick ? LC_FLAG : static_cast<uint16_t>(LC_FLAG | LC_HIDDEN);
  flagCol->gap = tick ? 1 : 0;
  ListColumn* textCol = ListWindowAddColumn(w);
  textCol->type = LC_HOTTEXT;
  textCol->gap = 1;
  textCol->width = static_cast<uint16_t>(width);
  ListWindowAllocate(w);

  // The entries reference these copies; they live until the run ends.
  std::vector<uint16_t> keys(spec.keys.begin(), spec.keys.begin() + n);
  std::vector<uint32_t> ticks(n, 0);
  for (int i = 0; i < n && i < static_cast<int>(spec.ticks.size()); ++i) ticks[i] = spec.ticks[i];
  if (spec.tickIndex >= 0 && spec.tickIndex < n) ticks[spec.tickIndex] = 1;
  for (int i = 0; i < n; ++i) {
    // The pointers follow the order in which the columns were added: key, tick, text.
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, 3 * sizeof(void*)));
    if (e == nullptr) break;
    e[0] = &keys[i];
    e[1] = &ticks[i];
    e[2] = spec.items[i].c_str();
    ListWindowPushEntry(w, e);
  }

  ScreenBuffer saved = ScreenSnapshot();
  int key = KEY_ESC;
  ListWindowRun(w, &key);
  ListWindowDestroy(w);
  RestoreScreen(saved);
  // A run that ends with key 0 counts as Esc (27).
  return key == 0 ? 27 : key;
}
