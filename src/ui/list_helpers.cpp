// Helpers of the list screens.
#include "ui/list_helpers.h"

#include <algorithm>
#include <string>

#include "ui/glyphs.h"
#include "ui/screen.h"

void ListScreenFrame(std::string_view server, std::string_view title, int gap) {
  ClearRect(0, 0, 0, ScreenCols - 1, ListTitleColour);
  std::string name = server.empty() ? std::string("This Machine") : std::string(server);
  uint8_t old = SetAttr(ListTitleColour);
  if (name.size() > 60) name.resize(60);
  WriteStrAt(name, 0, 0);
  int col = static_cast<int>(name.size()) + std::max(0, gap);
  // The title field fills the columns up to 60: a 12-character name with gap 2 starts it at 14
  // with 47 columns. Padding overwrites what a shorter title leaves.
  if (col <= 60) WriteStrAt(PadRight(title.substr(0, 61 - col), 61 - col), 0, col);
  SetAttr(ListColour);
  ClearRect(2, 0, ScreenRows - 2, ScreenCols - 1, ListColour);
  // The rules must follow the clearing, which includes row ScreenRows - 2.
  WriteStrAt(std::string(80, static_cast<char>(GLYPH_H)), 1, 0);
  WriteStrAt(std::string(80, static_cast<char>(GLYPH_H)), ScreenRows - 2, 0);
  SetAttr(old);
}

// On 25 rows the list takes rows 4 to 20 and the horizontal bar row 21.
void ListWindowScreenLayout(ListWindow* w) {
  w->listTop = 4;
  w->listLeft = 0;
  w->listRight = 78;
  w->listBottom = static_cast<uint16_t>(ScreenRows - 5);
  w->headerRow = 2;
  w->hBarRow = static_cast<uint16_t>(ScreenRows - 4);
  w->hBarLeft = 0;
  w->hBarRight = 79;
  w->vBarCol = 79;
  w->vBarTop = 4;
  w->vBarBottom = static_cast<uint16_t>(ScreenRows - 5);
}

void ListWindowSortEntries(ListWindow* w, ListEntryLess less) {
  if (w->entryCount < 2 || less == nullptr) return;
  // Only the first entryCount slots are sorted. Equal entries keep their order, and `less` must be
  // a strict ordering, false for equal entries.
  std::stable_sort(w->entries.begin(), w->entries.begin() + w->entryCount,
                   [less](void* a, void* b) { return less(static_cast<ListEntry>(a), static_cast<ListEntry>(b)); });
}

bool ListWindowCommonKeys(ListWindow* w, int key) {
  switch (key) {
    case 'F':
      ListWindowFind(w, true);
      return true;
    case 'N':
      ListWindowFind(w, false);
      return true;
    case 'P':
      // Only marked entries are printed if there are any; otherwise the whole list is.
      ListWindowPrint(w, (w->options & LW_MARKABLE) && ListWindowAnyMarked(w));
      return true;
    default:
      return false;
  }
}
