// The switches of the panel and the re-reading of the directory and of the
// configuration file.
#include "core/panel/panel_commands.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/config.h"
#include "core/runtime/messages.h"
#include "ui/boxes.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {
// Handles switching the date and sort order, reading the directory again, going to the root and
// loading the configuration. The commands set the state and return PANEL_* bits; the loop does the
// reading and sorting.
constexpr uint32_t CONFIG_READ_PAUSE_MS = 500;
}

bool PanelDirectoryGone(const PanelState& panel) {
  if (panel.findMode || panel.path.size() <= 3) return false;  // a root is always there
  FILESTATUS3 st;
  APIRET rc = DosQueryPathInfo(panel.path, FIL_STANDARD, st);
  if (rc == NO_ERROR && (st.attrFile & FILE_DIRECTORY)) return false;
  // Only a missing path, or one that is no directory, counts as gone; other errors leave the panel
  // where it is.
  if (rc != NO_ERROR && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND) return false;
  ShowMessage(2111, panel.path, 0);
  return true;
}

int DateModeCommand(PanelState& panel) {
  // Steps through the date modes and wraps from DATE_CREATION to DATE_LAST_WRITE.
  ListSwitch.dateMode = ListSwitch.dateMode >= DATE_CREATION ? DATE_LAST_WRITE : ListSwitch.dateMode + 1;
  return panel.sortKey == SORT_DATE ? PANEL_REDRAW_LIST | PANEL_RESORT : PANEL_REDRAW_LIST;
}

int RefreshCommand(PanelState& panel) {
  if (PanelDirectoryGone(panel)) return PANEL_READ_NEW;
  return PANEL_REREAD_KEEP_MARKS | PANEL_SAVE_CURSOR;
}

int ReloadConfigCommand() {
  ScreenBuffer saved;
  SaveScreen(saved);
  PleaseWait("Reading QEV.INI", BoxColour);
  LoadConfig(CONFIG_FILE_NAME, ConfigText);
  DosSleep(CONFIG_READ_PAUSE_MS);
  // Runs after the load, and only when a hook is registered.
  if (PanelHooks().forgetEditor != nullptr) PanelHooks().forgetEditor();
  RestoreScreen(saved);
  return 0;
}

int RootCommand(PanelState& panel) {
  if (APIRET rc = DosSetCurrentDir("\\")) {
    ReportError(rc, "\\");
    return 0;
  }
  // Cleared only after the change succeeded, so a failure leaves a list of hits as it was.
  panel.findMode = false;
  return PANEL_READ_NEW;
}

int SortModeCommand(PanelState& panel) {
  // The popup edits copies, so cancelling changes nothing.
  int key = panel.sortKey, direction = ListSwitch.sortDirection;
  if (!SortModePopup(&key, &direction)) return 0;
  if (key == panel.sortKey && direction == ListSwitch.sortDirection) return 0;
  panel.sortKey = key;
  ListSwitch.sortDirection = direction;
  return PANEL_REDRAW_LIST | PANEL_RESORT;
}
