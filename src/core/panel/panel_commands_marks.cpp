// Marking entries, the masks of the panel and the search for a list entry.
#include "core/panel/panel_commands.h"
#include "core/panel/panel_state_loop.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

// Runs the panel commands that mark entries, change the masks and look for an entry by part of its
// name. Lists and masks change only after a dialog's input is accepted, and the result tells the
// loop what to redraw or read. PanelText keeps the last mark mask and search string between calls,
// so a continued search needs no dialog.
PanelTexts PanelText;

void ResetPanelTexts() { PanelText = PanelTexts(); }

namespace {

constexpr int MASK_FIELD = 12;
// Letters and digits, blank, the wildcards and the other characters of a name.
const char* const MASK_SPEC = "@!@9@C@X$ *?(){}-_!@$&'#%~.";

// The text padded to width for a field; never longer than width.
std::string Padded(std::string_view text, size_t width) {
  return PadRight(text.substr(0, width), static_cast<int>(width));
}

}  // namespace

int MarkCurrentCommand(PanelState& panel, int mode) {
  // A refused mark leaves the cursor in place. MoveCursor works on the active panel, so panel must
  // be that one.
  if (SetMark(panel.list, panel.cursorIndex, panel.list.count, mode) != 0) return 0;
  MoveCursor(KEY_DOWN);
  return PANEL_REDRAW_LIST;
}

int MarkByMaskCommand(PanelState& panel, bool mark) {
  std::string buffer = Padded(PanelText.markMaskText, MARK_MASK_MAX);
  int rc = TextDialog(buffer, MARK_MASK_MAX, "@!@S20", "Mask:", mark ? "Mark Entries" : "Unmark Entries");
  // Only -1 forgets the remembered mask; other non-zero codes keep it for the next dialog.
  if (rc == -1) PanelText.markMaskText.clear();
  if (rc != 0) return 0;
  PanelText.markMaskText = buffer;
  MarkByMask(panel.list, panel.list.count, MaskText(buffer), mark);
  return PANEL_REDRAW_LIST;
}

int MasksCommand(PanelState& panel) {
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string files = Padded(PanelFileMask(panel), MASK_FIELD);
  std::string dirs = Padded(PanelDirMask(panel), MASK_FIELD);
  BoxRect r = MessageFrame("Specifications", BoxColour, 34, 11);
  ButtonList buttons = AskExecuteCancel(r.bottom - 3, r.left + 1);
  // Centres 19 columns: six of label, a blank and the 12 of MASK_FIELD. A width of 34 gives (34 -
  // 19) / 2 = 7.
  const int col = r.left + (r.right - r.left + 1 - 19) / 2;
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt("Files:", r.top + 3, col);
  WriteStrAt("Dir's:", r.top + 5, col);
  SetAttr(old);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  DialogField(files, r.top + 3, col + 7, MASK_SPEC);
  DialogField(dirs, r.top + 5, col + 7, MASK_SPEC);
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  // The fields were padded with blanks, so trimming must precede the test; one empty mask discards
  // both.
  const std::string file = TrimRight(files), dir = TrimRight(dirs);
  if (key == KEY_ESC || file.empty() || dir.empty()) return 0;
  PanelFileMask(panel) = MaskText(file);
  PanelDirMask(panel) = MaskText(dir);
  return PANEL_READ_NEW;
}

int FindListEntryCommand(PanelState& panel, bool continueAfter) {
  if (!continueAfter) {
    std::string buffer = Padded(PanelText.listSearchText, FIND_TEXT_MAX);
    int rc = TextDialog(buffer, FIND_TEXT_MAX, "@C@!", "String:", "Find List Entry");
    if (rc == -1) PanelText.listSearchText.clear();
    if (rc != 0) return 0;
    PanelText.listSearchText = buffer;
  }
  if (PanelText.listSearchText.empty()) return 0;
  std::string text;
  for (char c : PanelText.listSearchText) text += static_cast<char>(UpperChar(static_cast<uint8_t>(c)));
  const FileList& list = panel.list;
  // Entries count from 1. With the cursor on 5 of 9, a continued search tries 6 to 9 and does not
  // wrap round.
  for (int i = continueAfter ? panel.cursorIndex + 1 : 1; i <= list.count; ++i) {
    std::string part;
    for (char c : EntryNamePart(EntryName(list[i]))) part += static_cast<char>(UpperChar(static_cast<uint8_t>(c)));
    if (part.find(text) != std::string::npos) {
      CursorToEntry(i);
      return 0;
    }
  }
  ShowMessage(2107, "", BoxColour);
  return 0;
}
