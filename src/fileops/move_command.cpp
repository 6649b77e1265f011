// Moving entries by renaming them, and fetching files by a wildcard path
// ("Get File(s)").
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/messages.h"
#include "core/panel/panel_state.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr int KEY_ALT_T = 276;
constexpr int KEY_F4 = 318;
constexpr size_t TARGET_MAX = 260;

int MoveHook(int key, std::string&, int) {
  if (key == KEY_ALT_T || key == KEY_F4) return -key;
  return key;
}

// The error text of a failed move; a move between drives or file systems
// says why it cannot be done.
std::string MoveErrorText(std::string_view what, APIRET rc) {
  std::string text(what);
  if (rc == ERROR_NOT_SAME_DEVICE)
    text += "||Moving renames within one file system only.|Copy the entries and delete them instead.";
  return text;
}

}  // namespace

int RemoveEmptyEntries(FileList& list, int count) {
  int out = 1;
  for (int i = 1; i <= count; ++i) {
    if (EntryName(list[i]).empty()) continue;
    if (out != i) list[out] = list[i];
    ++out;
  }
  for (int i = out; i <= count; ++i) list[i] = FileEntry{};
  list.count = out - 1;
  return out - 1;
}

int MoveEntries(FileList& list, int current, int count, std::string_view target, std::string_view sourceDir,
                int mode) {
  std::string t = TrimRight(target);
  if (t.empty()) return CANCELLED;
  if (!IsAbsoluteName(t) && !sourceDir.empty()) t = JoinPath(sourceDir, t);
  bool isDir = IsExistingDirectory(t);
  if (!isDir && t.back() != ':') {
    ShowMessage(2116, t, 0);
    return static_cast<int>(ERROR_PATH_NOT_FOUND);
  }
  AddToPathList(t);
  auto source = [&](std::string_view name) {
    return IsAbsoluteName(name) ? std::string(name) : JoinPath(sourceDir, name);
  };
  if (mode == MODE_SINGLE) {
    if (current < 1 || current > count) return 0;
    std::string name(EntryName(list[current]));
    if (IsDotEntry(name)) return 0;
    std::string to = JoinPath(t, NamePart(name));
    APIRET rc = DosMove(source(name), to);
    if (rc != NO_ERROR) {
      ReportError(rc, MoveErrorText(to, rc));
      return static_cast<int>(rc);
    }
    StoreFileName(list, "", current);
    return 0;
  }
  ScreenBuffer saved;
  SaveScreen(saved);
  InfoBox("Moving", BusyColour, 0, 0);
  int result = 0;
  for (int i = 1; i <= count; ++i) {
    if (list[i].mark == 0) continue;
    std::string name(EntryName(list[i]));
    if (name.empty() || IsDotEntry(name)) continue;
    APIRET rc = DosMove(source(name), JoinPath(t, NamePart(name)));
    if (rc == NO_ERROR) {
      StoreFileName(list, "", i);
      continue;
    }
    if (ReportError(rc, MoveErrorText("Moving: " + name, rc), ERR_ASK_CONTINUE) != 'Y') {
      result = static_cast<int>(rc);
      break;
    }
  }
  RestoreScreen(saved);
  return result;
}

int MoveCommand(FileList& list, int current, int count, std::string& defaultTarget, std::string_view sourceDir,
                int mode) {
  std::string title;
  if (mode == MODE_TAGGED) {
    title = "Move Tagged Files/Directories";
  } else {
    if (current < 1 || current > count) return 0;
    title = "Move : " + std::string(EntryName(list[current]));
  }
  if (title.size() > 50) title = title.substr(0, 50);
  std::string target = PadRight(std::string_view(defaultTarget).substr(0, TARGET_MAX), TARGET_MAX);
  std::string spec = "@C@S54$\\:" + AllowedNameChars();
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(title, BoxColour, 70, 11);
    ButtonList buttons;
    AddButton(buttons, " ~Execute~ ", 13, r.bottom - 3, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~Tree ", KEY_ALT_T, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~F4~ Path List ", KEY_F4, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~Cancel~ ", 27, r.bottom - 3, 0, 0);
    for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
    DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
    uint8_t old = SetAttr(BoxColour);
    WriteStrAt("To:", r.top + 4, r.left + 3);
    SetAttr(old);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), MoveHook);
    DialogField(target, r.top + 4, r.left + 7, spec);
    int key = DialogRun(1);
    FreeButtons(buttons);
    RestoreScreen(saved);
    if (key == 27) return CANCELLED;
    if (key == KEY_ALT_T || key == KEY_F4) {
      std::string chosen;
      bool got = key == KEY_ALT_T ? (UiHooks().treePick != nullptr && UiHooks().treePick(chosen))
                                  : (UiHooks().pathListPick != nullptr && UiHooks().pathListPick(chosen));
      if (got) target = PadRight(chosen.substr(0, TARGET_MAX), TARGET_MAX);
      continue;
    }
    if (key != 13) continue;
    std::string t = TrimRight(target);
    if (t.empty()) return CANCELLED;
    defaultTarget = t;
    return MoveEntries(list, current, count, t, sourceDir, mode);
  }
}

int GetFiles(std::string_view pattern, std::string_view currentDir) {
  std::string p = TrimRight(pattern);
  if (p.empty()) return 0;
  // A bare pattern names files of the current directory.
  std::string srcDir = DirPart(p).empty() ? std::string(currentDir) : std::string(DirPart(p));
  std::string spec = DirPart(p).empty() ? JoinPath(currentDir, p) : p;
  std::vector<std::string> names;
  HDIR h = HDIR_CREATE;
  FILEFINDBUF3 buf;
  uint32_t found = 1;
  APIRET rc = DosFindFirst(spec, &h, FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, buf, &found);
  if (rc != NO_ERROR) {
    ReportError(rc == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : rc, "DosFindFirst()||" + p);
    return static_cast<int>(rc == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : rc);
  }
  do {
    names.emplace_back(buf.achName, buf.cchName);
    found = 1;
  } while (DosFindNext(h, buf, &found) == NO_ERROR);
  DosFindClose(h);
  if (PathWithin(srcDir, currentDir) && PathWithin(currentDir, srcDir)) {
    ShowSameFile(JoinPath(currentDir, p));
    return static_cast<int>(COPY_SAME_FILE);
  }

  CopyStatsReset();
  StillConfirming = true;
  CopyWindowOpen();
  int result = 0;
  for (const std::string& name : names) {
    if (EscPending()) {
      result = CANCELLED;
      break;
    }
    std::string src = JoinPath(srcDir, name);
    std::string tgt = JoinPath(currentDir, name);
    int answer = 0;
    if (PanelSwitch.confirm && StillConfirming) answer = AskOverwrite(src, tgt, true);
    if (answer == 'R') StillConfirming = false;
    if (answer == 27) {
      result = CANCELLED;
      break;
    }
    if (answer != 0 && answer != 'Y' && answer != 'R') continue;
    result = CopyFile(src, tgt, 0);
    if (result == CANCELLED) break;
    if (result > 0) {
      if (!AskContinue()) break;
      result = 0;
    }
  }
  CopyWindowClose();
  return result;
}

int GetFilesCommand(std::string_view currentDir) {
  std::string buffer = PadRight(std::string_view(LastGetPath).substr(0, TARGET_MAX), TARGET_MAX);
  std::string spec = "@C@S54$\\:?*" + AllowedNameChars();
  int key = TextDialog(buffer, TARGET_MAX, spec, "Filename:", "Get File(s)");
  if (key == -1) return 0;
  if (key != 0) return CANCELLED;
  LastGetPath = TrimRight(buffer);
  return GetFiles(LastGetPath, currentDir);
}
