// The registry of the commands other parts of the program carry out for
// the file panel, and the hand-over of the Net keys.
#include "core/panel/panel_commands_hooks.h"

namespace {
PanelCommandHooks Hooks;
}

PanelCommandHooks& PanelHooks() { return Hooks; }

void SetPanelCommandHooks(const PanelCommandHooks& hooks) { Hooks = hooks; }

bool IsNetCommand(int key) {
  return (key >= 360 && key <= 369) || key == 395 || key == 396 || (key >= 1110 && key <= 1112);
}

void NetDispatch(int command, std::string_view entryPath) {
  if (!IsNetCommand(command)) return;
  if (Hooks.netDispatch != nullptr) Hooks.netDispatch(command, entryPath);
}
