// The copy command: its dialog, the checks of the target, the directory
// warning and the loop over the entries.
#include "core/panel/panel_state.h"
#include "fileops/copy_internal.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "ui/dialog.h"
#include "ui/screen.h"

std::string LastCopyTarget;
std::string LastMoveTarget;
std::string LastGetPath;
std::string LastCopyEntryName;

namespace {

constexpr int KEY_ALT_T = 276;
constexpr int KEY_F4 = 318;
constexpr int KEY_CTRL_INS = 402;
constexpr size_t TARGET_MAX = 260;

bool Wild(std::string_view t) { return t.find_first_of("*?") != std::string_view::npos; }

int CountTagged(const FileList& list, int count) {
  int n = 0;
  for (int i = 1; i <= count; ++i)
    if (list[i].mark != 0 && !IsDotEntry(EntryName(list[i]))) ++n;
  return n;
}

std::string EntrySource(std::string_view name, std::string_view sourceDir) {
  return IsAbsoluteName(name) ? std::string(name) : JoinPath(sourceDir, name);
}

// The tree target: a directory without a trailing "\" (a root keeps it).
std::string TreeTarget(const std::string& target, bool wild) {
  std::string t = wild ? std::string(DirPart(target)) : target;
  while (t.size() > 1 && t.back() == '\\' && !(t.size() == 3 && t[1] == ':')) t.pop_back();
  if (t.size() == 2 && t[1] == ':') t += '\\';
  return t;
}

int DialogHook(int key, std::string&, int) {
  if (key == KEY_ALT_T || key == KEY_F4 || key == KEY_CTRL_INS) return -key;
  return key;
}

}  // namespace

int CopyEntries(FileList& list, int current, int count, std::string target, std::string_view sourceDir, int mode,
                CopyOptions options) {
  target = TrimRight(target);
  if (target.empty()) return 0;
  if (!IsAbsoluteName(target) && !IsDeviceName(target) && !sourceDir.empty()) target = JoinPath(sourceDir, target);
  bool wild = Wild(target);
  bool device = IsDeviceName(NamePart(target));
  if (device) target = std::string(NamePart(target));

  if (!wild && !device && target.back() != ':' && !IsExistingDirectory(target)) {
    std::string q = "Target: " + Shortened(target, 56) + "||";
    bool create = false;
    if (target.back() == '\\') {
      if (AskQuestion(q + "Path Does Not Exist|| Create ?", BTN_SET_YES_NO_CANCEL, 'Y', 68, 9) != 'Y')
        return COPY_DECLINED;
      create = true;
    } else if (mode == MODE_TAGGED && CountTagged(list, count) >= 2) {
      if (AskQuestion(q + "Multiple Files Selected And Target Is No Directory||Create ?", BTN_SET_YES_NO_CANCEL, 'Y',
                      68, 9) != 'Y')
        return COPY_DECLINED;
      create = true;
    }
    if (create) {
      if (APIRET rc = CreateDirPath("", target, 0)) return static_cast<int>(rc);
    }
  }
  if (!wild && !device && target.back() != '\\' && target.back() != ':' && IsExistingDirectory(target)) target += '\\';
  LastCopyTarget = target;

  auto selected = [&](int i) {
    if (IsDotEntry(EntryName(list[i]))) return false;
    return mode == MODE_TAGGED ? list[i].mark != 0 : i == current;
  };
  for (int i = 1; i <= count; ++i) {
    if (!selected(i) || !IsDirectory(list[i])) continue;
    std::string name(NamePart(EntryName(list[i])));
    std::string text = "At Least One Directory For Copy Selected !||First Target Path Will Be:||";
    text += Shortened(JoinPath(TreeTarget(target, wild), name) + "\\...", 66) + "||";
    if (MessageBox(text, 'Y', BoxColour, 1) != 'Y') return CANCELLED;
    break;
  }

  CopyStatsReset();
  StillConfirming = true;
  CopyWindowOpen();
  int result = 0;
  for (int i = 1; i <= count && result == 0; ++i) {
    if (!selected(i)) continue;
    std::string_view name = EntryName(list[i]);
    if (IsDirectory(list[i])) {
      std::string src = EntrySource(name, sourceDir);
      result = CopyTree(DirPart(src), NamePart(src), TreeTarget(target, wild), options);
      if (result > 0 && mode == MODE_TAGGED && AskContinue()) result = 0;
      continue;
    }
    std::string src = EntrySource(name, sourceDir);
    std::string tgt;
    if (wild) {
      std::string edited;
      if (APIRET rc = DosEditName(1, NamePart(src), NamePart(target), edited)) {
        ReportError(rc, "DosEditName()||" + std::string(NamePart(target)));
        result = static_cast<int>(rc);
        break;
      }
      tgt = std::string(DirPart(target)) + edited;
    } else if (target.back() == '\\' || target.back() == ':') {
      tgt = target + std::string(NamePart(src));
    } else {
      tgt = target;
    }
    if (!device && SameFile(src, tgt)) {
      ShowSameFile(tgt);
      result = static_cast<int>(COPY_SAME_FILE);
    } else {
      int answer = 0;
      if (PanelSwitch.confirm && StillConfirming && !device) answer = AskOverwrite(src, tgt, mode == MODE_TAGGED);
      if (answer == 'R') StillConfirming = false;
      if (answer == 27) {
        result = CANCELLED;
        break;
      }
      if (answer != 0 && answer != 'Y' && answer != 'R') continue;
      result = CopyFile(src, tgt, options);
    }
    if (result > 0 && mode == MODE_TAGGED && AskContinue()) result = 0;
  }
  CopyWindowClose();
  FILESTATUS3 st;
  if (!device && !(DosQueryPathInfo(target, FIL_STANDARD, st) == NO_ERROR && !(st.attrFile & FILE_DIRECTORY)))
    AddToPathList(wild ? std::string(DirPart(target)) : target);
  return result;
}

int CopyCommand(FileList& list, int current, int count, std::string_view defaultTarget, std::string_view sourceDir,
                int mode) {
  std::string title;
  if (mode == MODE_TAGGED) {
    title = "Copy tagged Files/Directories";
  } else {
    if (current < 1 || current > count) return 0;
    const FileEntry& e = list[current];
    LastCopyEntryName.assign(NamePart(EntryName(e)));
    title = "Copy: ";
    if (IsDirectory(e)) title += "\\";
    title += EntryName(e);
    if (title.size() >= 51) title = title.substr(0, 50) + " ...";
  }
  bool limits = SizeLimitsAvailable();
  std::string target = PadRight(defaultTarget.substr(0, TARGET_MAX), TARGET_MAX);
  std::string dirAcl = " ", fileAcl = " ", dirLimit = " ";
  std::string spec = "@C@S60$\\:?*" + AllowedNameChars();
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(title, BoxColour, 70, limits ? 16 : 14);
    ButtonList buttons;
    AddButton(buttons, " ~Execute~ ", 13, r.bottom - 3, 0, BUTTON_DEFAULT);
    AddButton(buttons, " ~Tree ", KEY_ALT_T, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~F4~ Path List ", KEY_F4, r.bottom - 3, 0, 0);
    if (mode == MODE_SINGLE) AddButton(buttons, " ~Ctrl-Ins~ Add Source ", KEY_CTRL_INS, r.bottom - 3, 0, 0);
    AddButton(buttons, " ~Cancel~ ", 27, r.bottom - 3, 0, 0);
    for (ButtonNode* b = buttons.get(); b != nullptr; b = b->next.get()) b->colourSet = 4;
    DrawButtons(buttons.get(), r.left + 1, 0, 0, DRAW_FRAMED | DRAW_SPREAD);
    uint8_t old = SetAttr(BoxColour);
    WriteStrAt("To:", r.top + 4, r.left + 3);
    WriteStrAt("Copy should include:", r.top + 6, r.left + 27);
    WriteStrAt("Access Control Lists for new Directories ( )", r.top + 8, r.left + 7);
    WriteStrAt("Files ( )", r.top + 8, r.left + 56);
    if (limits) WriteStrAt("Size Limits for new Directories ( )", r.top + 10, r.left + 16);
    SetAttr(old);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), DialogHook);
    DialogField(target, r.top + 4, r.left + 7, spec);
    DialogField(dirAcl, r.top + 8, r.left + 49, "@L@!$ X");
    DialogField(fileAcl, r.top + 8, r.left + 63, "@L@!$ X");
    if (limits) DialogField(dirLimit, r.top + 10, r.left + 49, "@L@!$ X");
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
    if (key == KEY_CTRL_INS) {
      std::string t = TrimRight(target);
      if (t.size() + LastCopyEntryName.size() < TARGET_MAX) target = PadRight(t + LastCopyEntryName, TARGET_MAX);
      continue;
    }
    if (key != 13) continue;
    CopyOptions options = 0;
    if (IsChecked(dirAcl)) options |= COPY_DIR_ACL;
    if (IsChecked(fileAcl)) options |= COPY_FILE_ACL;
    if (limits && IsChecked(dirLimit)) options |= COPY_DIR_LIMIT;
    return CopyEntries(list, current, count, TrimRight(target), sourceDir, mode, options);
  }
}
