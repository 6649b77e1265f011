// "Find String Match" and find next over the text columns of a list window.
#include <algorithm>
#include <cstring>

#include "core/runtime/messages.h"
#include "ui/dialog.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"

namespace {
constexpr size_t FIND_LENGTH = 40;
// Longest stretch of a column value that strnlen reads, so a match beyond the first 64000
// characters is not found.
constexpr size_t WORK_COPY = 64000;
constexpr int MSG_STRING_NOT_FOUND = 2114;
}  // namespace

// Both sides are upper-cased, so case is ignored. The first hit moves the cursor; without one the
// window stays as it was. A negative start counts as row 0.
bool ListWindowSearch(ListWindow* w, int start) {
  std::string find = UpperStr(w->findText);
  if (find.empty()) return false;
  for (int e = std::max(0, start); e < w->entryCount; ++e) {
    auto values = static_cast<ListEntry>(w->entries[e]);
    if (values == nullptr) continue;
    for (size_t c = 0; c < w->columns.size(); ++c) {
      const ListColumn& col = *w->columns[c];
      if (!(col.type & LC_TEXT) || (col.type & (LC_HIDDEN | LC_KEY)) || values[c] == nullptr) continue;
      const char* text = static_cast<const char*>(values[c]);
      std::string work = UpperStr(std::string_view(text, strnlen(text, WORK_COPY)));
      if (work.find(find) == std::string::npos) continue;
      w->cursor = static_cast<int16_t>(e);
      // A hit outside the shown rows becomes the new top row; a visible one only moves the cursor.
      if (e < w->topIndex || e > w->bottomIndex) w->topIndex = w->bottomIndex = static_cast<int16_t>(e);
      w->redraw |= LW_DRAW_LIST;
      return true;
    }
  }
  return false;
}

void ListWindowFind(ListWindow* w, bool newSearch) {
  // Find next begins below the cursor and does not wrap round to the top.
  int start = w->cursor + 1;
  if (newSearch || w->findText.empty()) {
    std::string text = w->findText;
    // The dialog edits a field padded with blanks to 40 characters; they are trimmed off again
    // before the search.
    text.resize(FIND_LENGTH, ' ');
    int rc = TextDialog(text, FIND_LENGTH, "@!@C", "String:", "Find String Match");
    if (rc != 0) return;  // Esc, Cancel or an empty field
    w->findText = UpperStr(TrimRight(text));
    start = 0;
  }
  if (!ListWindowSearch(w, start)) ShowMessage(MSG_STRING_NOT_FOUND, w->findText, 0);
  Ui.lastSearchText = w->findText;
}
