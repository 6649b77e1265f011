// Quick search: while the left Shift key is held, typed characters build a
// search text and the cursor jumps to the first entry whose name begins
// with it; Shift-Enter goes on to the next one.
#include "core/panel/panel_dispatch.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/dos/dos.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

constexpr size_t MAX_SEARCH = 300;

bool Begins(std::string_view name, std::string_view text) {
  return name.size() >= text.size() && UpperStr(name.substr(0, text.size())) == text;
}

void Miss() {
  DosBeep(2000, 10);
  ScreenBuffer saved;
  SaveScreen(saved);
  InfoBox("No closer match !||Release left shift key", BoxColour, 0, 0);
  VioFlush();
  while (LeftShiftDown.load() != 0 && ProgramRunning.load() != 0) DosSleep(50);
  FlushKeys();
  RestoreScreen(saved);
  Loop.searchText.clear();
  Loop.searchSkip = 0;
}

// The search from entry 1, skipping searchSkip matches.
void Search() {
  PanelState& p = ActivePanelState();
  int skip = Loop.searchSkip;
  for (int i = 1; i <= p.list.count; ++i) {
    if (!Begins(EntryNamePart(EntryName(p.list[i])), Loop.searchText)) continue;
    if (skip-- > 0) continue;
    CursorToEntry(i);
    return;
  }
  Miss();
}

}  // namespace

bool QuickSearch(int& key) {
  const bool leftShift = LeftShiftDown.load() != 0;
  if (!leftShift) {
    Loop.searchText.clear();
    Loop.searchSkip = 0;
  }
  if (key == KEY_ENTER && (leftShift || RightShiftDown.load() != 0)) {
    if (leftShift && !Loop.searchText.empty()) {
      ++Loop.searchSkip;
      Search();
      return true;
    }
    key = KEY_SHIFT_ENTER;
    return false;
  }
  if (!leftShift || key <= 0 || key > KEY_EXTENDED) return false;
  // Shift turns the digit row into punctuation; the search wants the digits.
  // Only the shifted digit-row characters are turned back, so a scan code
  // of an earlier key can never change a letter.
  const int scan = LastScanCode.load();
  if (scan >= 2 && scan <= 11 && std::string_view("!@#$%^&*()").find(static_cast<char>(key)) != std::string_view::npos)
    key = scan == 11 ? '0' : '0' + scan - 1;
  if (key < KEY_SPACE || key == '?' || key == '+' || key == '*') return false;
  if (Loop.searchText.size() < MAX_SEARCH) Loop.searchText += static_cast<char>(UpperChar(static_cast<uint8_t>(key)));
  Search();
  return true;
}
