// The file panel's dispatcher: the key is normalised, then the command of
// the table runs (the table reaches the subsystems through the panel's
// hooks); any other key only resets the current attribute.
#include "core/panel/panel_dispatch.h"

#include "core/panel/panel_commands.h"
#include "ui/boxes.h"
#include "ui/screen.h"

int GoToParent(PanelState& panel) {
  std::string here = CurrentPath();
  std::string_view left = EntryNamePart(here);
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

int EnterDirectory(PanelState& panel, const FileEntry& entry) {
  std::string name(EntryName(entry));
  if (name == "..") return GoToParent(panel);
  if (name == ".") return 0;
  if (APIRET rc = DosSetCurrentDir(name)) {
    // The entry may be gone: the directory is read again, and the cursor
    // comes back to the entry when it is still there.
    ReportError(rc, name);
    DriveRecordOf(0).reselectName = name;
    DriveRecordOf(0).reselectIndex = panel.cursorIndex;
  }
  return PANEL_READ_NEW;
}

int PanelDispatch(int key, PanelState& panel, const FileEntry* current, std::string_view otherPath) {
  key = NormalisePanelKey(key, panel, current);
  if (key < 0) return 0;
  int result = RunPanelCommand(key, panel, current, otherPath);
  if (result >= 0) return result;
  SetAttr(PanelColour);
  return 0;
}
