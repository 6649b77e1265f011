// The loops over the marked files (the viewer in turn, the text search),
// viewing the current file, and File Find mode: entering it, leaving it,
// and opening a hit's directory in the other panel.
#include "core/panel/panel_commands.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr uint32_t ARCHIVE_HEAD = 24;
constexpr int VIEW_FROM_START = 0;
constexpr int VIEW_AT_HIT = 3;
constexpr int SEARCH_TAKE_SIZE = 1;

// Where the view loop left off: the index of the file shown last.
int ViewPosition = 0;

// File Find hits already carry a full path and are taken as they are. With an empty panel path the
// bare name is left to resolve against the current directory.
std::string EntryPath(const PanelState& panel, std::string_view name) {
  if (IsAbsoluteName(name) || panel.path.empty()) return std::string(name);
  return JoinPath(panel.path, name);
}

// Read only, others may read and write it meanwhile, not handed to children.
APIRET OpenForReading(const std::string& path, HFILE& file) {
  // A file that has vanished since the list was read gives an error here and is not created. The
  // result is zero on success, so callers test it directly as the failure case.
  uint32_t action = 0;
  return DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                 OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr);
}

// Directories can carry a mark too, and neither loop can open them as files.
bool IsMarkedFile(const FileEntry& e) { return e.mark != 0 && !IsDirectory(e); }

// Cutting comes before trimming, so blanks that end up at the cut are removed as well.
std::string Trimmed(std::string_view text, size_t max) { return TrimRight(text.substr(0, max)); }

}  // namespace

void ResetViewMarkedPosition() { ViewPosition = 0; }

int ViewCurrentCommand(PanelState& panel, const FileEntry* current) {
  PanelCommandHooks& hooks = PanelHooks();
  if (current == nullptr || IsDirectory(*current)) return 0;
  // The box appears only when both the viewer and the archive lister are unregistered; either one
  // alone is enough to go on.
  if (hooks.viewFile == nullptr && Missing(hooks.listArchive)) return 0;
  std::string name(EntryName(*current));
  std::string path = EntryPath(panel, name);
  HFILE file = 0;
  if (APIRET rc = OpenForReading(path, file)) {
    ReportError(rc, name);
    return 0;
  }
  if (hooks.archiveKind != nullptr && hooks.listArchive != nullptr) {
    uint8_t head[ARCHIVE_HEAD] = {};
    uint32_t got = 0;
    if (DosRead(file, head, ARCHIVE_HEAD, &got) == NO_ERROR) {
      // A listing shown, or a file that cannot be opened, ends here; an
      // archive whose structure cannot be read is shown as a file.
      int kind = hooks.archiveKind(head, got);
      if (kind != 0 && hooks.listArchive(path, kind) != 0) {
        DosClose(file);
        return 0;
      }
    }
    // Reading the head moved the file pointer, so it goes back to the start before the viewer gets
    // the handle.
    uint64_t pos = 0;
    DosSetFilePtr(file, 0, FILE_BEGIN, &pos);
  }
  if (hooks.viewFile != nullptr) {
    int64_t offset = 0;
    hooks.viewFile(file, name, offset, VIEW_FROM_START);
  }
  DosClose(file);
  return 0;
}

int ViewMarkedCommand(PanelState& panel) {
  PanelCommandHooks& hooks = PanelHooks();
  const FileList& list = panel.list;
  const int count = list.count;
  int files = 0;
  // At least one marked file must exist before the loop below: its inner search for the next one
  // would otherwise never end, and an empty list would mean a division by zero.
  for (int i = 1; i <= count; ++i)
    if (IsMarkedFile(list[i])) ++files;
  if (files == 0 || Missing(hooks.viewFile)) return 0;
  // The position outlives the call, and the list may have become shorter since.
  if (ViewPosition > count) ViewPosition = 0;
  // A round in which no file could be opened ends the loop: it would
  // otherwise go round for ever.
  int failedInARow = 0;
  for (;;) {
    do {
      // Steps through 1..count and wraps: with 5 entries, 2 becomes 3 and 5 becomes 1. The
      // starting value 0 gives entry 1.
      ViewPosition = ViewPosition % count + 1;
    } while (!IsMarkedFile(list[ViewPosition]));
    std::string name(EntryName(list[ViewPosition]));
    HFILE file = 0;
    if (APIRET rc = OpenForReading(EntryPath(panel, name), file)) {
      ReportError(rc, name);
      if (++failedInARow >= files) break;
      continue;
    }
    failedInARow = 0;
    int64_t offset = 0;
    int key = hooks.viewFile(file, name, offset, VIEW_FROM_START);
    DosClose(file);
    // The position stays on the file just shown, so the next call begins with the marked file
    // after it.
    if (key == KEY_ESC) break;
  }
  return PANEL_REDRAW_LIST;
}

int TextSearchCommand(PanelState& panel) {
  PanelCommandHooks& hooks = PanelHooks();
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string buffer = PadRight(std::string_view(PanelText.findText).substr(0, FIND_TEXT_MAX), FIND_TEXT_MAX);
  if (hooks.setIgnoreCase != nullptr) hooks.setIgnoreCase(true);
  int rc = TextDialog(buffer, FIND_TEXT_MAX, "@C@!@S40", "Find:", "Text Search");
  if (rc != 0 || Missing(hooks.searchFile)) {
    RestoreScreen(saved);
    return 0;
  }
  PanelText.findText = buffer;
  FlushKeys();
  FlushMouse();
  const FileList& list = panel.list;
  Window* window = nullptr;
  int key = 0;
  for (int i = 1; i <= list.count && key != KEY_ESC; ++i) {
    // The window is opened again after a hit has closed it, or when another window lies on top.
    if (hooks.searchWindowOpen != nullptr && (window == nullptr || WinTop() != window))
      window = hooks.searchWindowOpen();
    if (!IsMarkedFile(list[i])) continue;
    std::string name(EntryName(list[i]));
    HFILE file = 0;
    if (APIRET open = OpenForReading(EntryPath(panel, name), file)) {
      ReportError(open, name);
      continue;
    }
    int64_t position = 0;
    int64_t hit = 0;
    const int found = hooks.searchFile(file, name, PanelText.findText, position, SEARCH_TAKE_SIZE, hit);
    // A cancelled search is turned into Esc, so the loop condition ends the run while the file is
    // still closed below.
    if (found == CANCELLED) {
      key = KEY_ESC;
    } else if (found == 0) {
      // The search window goes before the viewer draws. Clearing the pointer makes the next round
      // open a new one and keeps the final close from running twice.
      if (window != nullptr && WinTop() == window && hooks.searchWindowClose != nullptr) hooks.searchWindowClose();
      window = nullptr;
      int64_t offset = hit;
      // Without a viewer the first hit ends the search.
      key = hooks.viewFile != nullptr ? hooks.viewFile(file, name, offset, VIEW_AT_HIT) : KEY_ESC;
      FlushKeys();
      FlushMouse();
    }
    DosClose(file);
  }
  if (window != nullptr && WinTop() == window && hooks.searchWindowClose != nullptr) hooks.searchWindowClose();
  RestoreScreen(saved);
  return PANEL_REDRAW_LIST;
}

int FileFindCommand(PanelState& panel) {
  PanelCommandHooks& hooks = PanelHooks();
  if (Missing(hooks.fileFind)) return 0;
  ScreenBuffer saved;
  SaveScreen(saved);
  // The hook works on a copy, so leaving the dialog keeps the remembered text unchanged.
  std::string text = PanelText.findText;
  int rc = hooks.fileFind(panel.list, text);
  RestoreScreen(saved);
  if (rc == -1) return 0;
  PanelText.findText = Trimmed(text, FIND_TEXT_MAX);
  // The directory's entries were given up for the hits.
  if (panel.list.count == 0) {
    ShowMessage(2107, "", BoxColour);
    return PANEL_READ_NEW;
  }
  panel.findMode = true;
  panel.top = 0;
  panel.row = 1;
  // The remembered name and index belong to the directory list that the hits replaced.
  DriveRecord& drive = DriveRecordOf(0);
  drive.reselectName.clear();
  drive.reselectIndex = 0;
  // The old position was an index into the replaced list; viewing starts again at the first marked
  // hit.
  ViewPosition = 0;
  return PANEL_REDRAW_LIST;
}

int LeaveFileFindCommand(PanelState& panel) {
  if (MessageBox("Exit File Find ?", 'N', BoxColour, 1) != 'Y') return 0;
  panel.findMode = false;
  return PANEL_READ_NEW;
}

int OpenHitInOtherPanelCommand(PanelState& panel, const FileEntry* current) {
  (void)panel;
  if (current == nullptr) return 0;
  std::string_view hit = EntryName(*current);
  std::string_view file = EntryNamePart(hit);
  // What remains is the directory with its trailing backslash: "C:\DIR\A.TXT" gives "C:\DIR\",
  // which is cut to "C:\DIR" below.
  std::string dir(hit.substr(0, hit.size() - file.size()));
  if (dir.size() < 2 || dir[1] != ':') {
    // Drives count from 1, so drive 3 gives 'C'. A bare name leaves dir empty here; it becomes
    // "C:" and then the root "C:\".
    const char letter = static_cast<char>('A' + CurrentDrive() - 1);
    dir = std::string(1, letter) + ":" + dir;
  }
  // "X:\" stays a root; "X:\DIR\" loses its '\'.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  if (dir.size() == 2) dir += '\\';
  PanelState& other = OtherPanelState();
  other.path = dir;
  if (ChangeDir(dir) != NO_ERROR) return 0;
  DriveRecordOf(0).reselectName = std::string(file);
  other.reread = true;
  return 0;
}
