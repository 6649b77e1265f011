// The directory dialog of Compare and Jump to directory.
#include "fileops/path_list_dialog.h"

#include "core/runtime/keys.h"
#include "fileops/entry_dialogs.h"
#include "fileops/fileops_hooks.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Asks for one directory path and lets the user fill the field from a picker instead of typing.
// PathHook returns F4 and Alt-T negated, and RunPathDialog looks for the plain key in what
// DialogRun returns. It then takes the box down, runs the picker and loops to open the box again,
// until Enter accepts the field or another key gives up.
int PathHook(int key, std::string&, int) {
  if (key == KEY_ALT_T || key == KEY_F4) return -key;
  return key;
}

}  // namespace

bool RunPathDialog(std::string_view title, std::string_view proposal, std::string& path, bool upper) {
  // Declared outside the loop, so typed text survives a picker that returns nothing.
  std::string field = PadRight(proposal.substr(0, PATH_FIELD_MAX), PATH_FIELD_MAX);
  const std::string spec = std::string(upper ? "@!" : "") + "@C@S60$\\:" + AllowedNameChars();
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(title, BoxColour, 65, 11);
    ButtonList buttons;
    AddButton(buttons, " ~Execute~ ", KEY_ENTER, r.bottom - 3, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~F4~ Path List ", KEY_F4, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~Cancel~ ", KEY_ESC, r.bottom - 3, 0, 0);
    for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
    DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), PathHook);
    DialogField(field, r.top + 4, r.left + 3, spec);
    int key = DialogRun(1);
    FreeButtons(buttons);
    RestoreScreen(saved);
    if (key == KEY_ALT_T || key == KEY_F4) {
      std::string chosen;
      // A picker that is not registered counts as nothing chosen, and the box just reopens.
      bool got = key == KEY_ALT_T ? (UiHooks().treePick != nullptr && UiHooks().treePick(chosen))
                                  : (UiHooks().pathListPick != nullptr && UiHooks().pathListPick(chosen));
      if (got) field = PadRight(std::string_view(chosen).substr(0, PATH_FIELD_MAX), PATH_FIELD_MAX);
      continue;
    }
    if (key != KEY_ENTER) return false;
    path = TrimLeft(TrimRight(field));
    // Applied to the result too, since a proposed or picked path was never typed into the field.
    if (upper) path = UpperStr(path);
    return !path.empty();
  }
}
