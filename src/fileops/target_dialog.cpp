// The one dialog loop of the copy and move targets.
#include "fileops/target_dialog.h"

#include "core/runtime/keys.h"
#include "fileops/fileops_hooks.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// The keys of the buttons end the field; Ctrl-Ins only where its button is.
int TargetHook(int key, std::string&, int) {
  // The negated key is what ends the field; other keys go back unchanged for normal editing.
  if (key == KEY_ALT_T || key == KEY_F4) return -key;
  return key;
}
int TargetHookWithAdd(int key, std::string& text, int pos) {
  if (key == KEY_CTRL_INS) return -key;
  return TargetHook(key, text, pos);
}

}  // namespace

std::string TargetBuffer(std::string_view proposed) { return PadRight(proposed.substr(0, TARGET_MAX), TARGET_MAX); }

// target is edited in place and survives each round of the loop, so a picked path or an added
// source shows up in the reopened dialog. After Cancel it may hold edited text.
bool RunTargetDialog(const TargetDialog& d, std::string& target) {
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(d.title, BoxColour, 70, d.height);
    ButtonList buttons;
    AddButton(buttons, " ~Execute~ ", KEY_ENTER, r.bottom - 3, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~Tree ", KEY_ALT_T, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~F4~ Path List ", KEY_F4, r.bottom - 3, 0, 0);
    if (d.offerAddSource) AddButton(buttons, " ~Ctrl-Ins~ Add Source ", KEY_CTRL_INS, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~Cancel~ ", KEY_ESC, r.bottom - 3, 0, 0);
    for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
    DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
    uint8_t old = SetAttr(BoxColour);
    WriteStrAt("To:", r.top + 4, r.left + 3);
    if (d.drawExtra) d.drawExtra(r);
    SetAttr(old);
    // The hook has to match the buttons: without Add Source, Ctrl-Ins stays an ordinary key of the
    // field.
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), d.offerAddSource ? TargetHookWithAdd : TargetHook);
    DialogField(target, r.top + 4, r.left + 7, d.spec);
    if (d.addFields) d.addFields(r);
    int key = DialogRun(1);
    FreeButtons(buttons);
    // The screen is restored before a picker opens, so the picker does not appear over this
    // dialog.
    RestoreScreen(saved);
    if (key == KEY_ESC) return false;
    if (key == KEY_ALT_T || key == KEY_F4) {
      std::string chosen;
      // A picker that is not registered counts as nothing chosen, and the target stays as it was.
      bool got = key == KEY_ALT_T ? (UiHooks().treePick != nullptr && UiHooks().treePick(chosen))
                                  : (UiHooks().pathListPick != nullptr && UiHooks().pathListPick(chosen));
      if (got) target = TargetBuffer(chosen);
      continue;
    }
    if (key == KEY_CTRL_INS && d.offerAddSource) {
      std::string t = TrimRight(target);
      // The sum must stay below TARGET_MAX: 200 characters plus 59 are joined, 200 plus 60 leave
      // the target unchanged.
      if (t.size() + d.addSource.size() < TARGET_MAX) target = PadRight(t + std::string(d.addSource), TARGET_MAX);
      continue;
    }
    if (key == KEY_ENTER) return true;
  }
}
