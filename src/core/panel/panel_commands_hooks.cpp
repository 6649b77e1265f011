// The registry of the commands other parts of the program carry out for
// the file panel, and the hand-over of the Net keys.
#include "core/panel/panel_commands_hooks.h"

#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {
PanelCommandHooks Hooks;
}

PanelCommandHooks& PanelHooks() { return Hooks; }

void ShowNotAvailable() { OkBox("This function is not available in this version.", WarnColour); }

void SetPanelCommandHooks(const PanelCommandHooks& hooks) { Hooks = hooks; }

bool IsNetCommand(int key) {
  return (key >= KEY_ALT_F1 && key <= KEY_ALT_F10) || key == KEY_ALT_F11 || key == KEY_ALT_F12 ||
         (key >= KEY_NET_WHO_AM_I && key <= KEY_NET_LOGOFF);
}

void RunNetCommand(int command, std::string_view entryPath) {
  if (!IsNetCommand(command)) return;
  if (Hooks.netDispatch != nullptr) Hooks.netDispatch(command, entryPath);
}
