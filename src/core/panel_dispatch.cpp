// The file panel's dispatcher: quitting, entering directories and going to
// the parent, panel switching and the split; every other key goes to the
// registered commands.
#include "core/panel_dispatch.h"

#include "ui/boxes.h"

namespace {

PanelCommandFn Commands = nullptr;

// The last component of "X:\A\B" ("" at the root).
std::string_view LastComponent(std::string_view path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

int EnterDirectory(const FileEntry& entry) {
  std::string_view name = EntryName(entry);
  if (name == "..") return GoToParent(ActivePanelState());
  if (name == ".") return 0;
  if (APIRET rc = DosSetCurrentDir(name)) {
    ReportError(rc, name);
    return 0;
  }
  return PANEL_READ_NEW;
}

}  // namespace

void SetPanelCommands(PanelCommandFn fn) { Commands = fn; }

int GoToParent(PanelState& panel) {
  std::string here = CurrentPath();
  std::string_view left = LastComponent(here);
  if (left.empty()) return 0;  // the root has no parent
  DriveRecord& drive = DriveRecordOf(0);
  std::string name(left);
  if (APIRET rc = DosSetCurrentDir("..")) {
    ReportError(rc, "..");
    return 0;
  }
  drive.reselectName = name;
  panel.findMode = false;
  return PANEL_READ_NEW;
}

int PanelDispatch(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath) {
  switch (key) {
    case KEY_ESC:
      QuitCommand(1);
      return 0;
    case KEY_ALT_X:  // the menu's "Quit Program"
      QuitCommand(0);
      return 0;
    case KEY_TAB:
      return PANEL_SWITCH_PANEL;
    case KEY_CTRL_RETURN:
      return PANEL_TOGGLE_SPLIT;
    case '.':
      if (!panel.findMode) return GoToParent(panel);
      break;
    case KEY_ENTER:
      if (current != nullptr && IsDirectory(*current) && !panel.findMode) return EnterDirectory(*current);
      break;
    default:
      break;
  }
  if (Commands != nullptr) {
    int result = Commands(key, panel, current, otherPath);
    if (result >= 0) return result;
  }
  return 0;
}
