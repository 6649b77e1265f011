// The copy command: its dialog, the checks of the target, the directory
// warning and the loop over the entries.
#include "core/panel/panel_state.h"
#include "fileops/copy_internal.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "fileops/screen_callbacks.h"
#include "fileops/target_dialog.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Copies the current or the marked entries to a target that may be a directory, a file name, a
// wildcard mask or a device. CopyCommand runs the dialog and turns its check boxes into option
// bits for CopyEntries. That function first settles the form of the target, where a trailing "\"
// stands for a directory, and puts its questions before any entry is copied. It then passes each
// entry to CopyTree or CopyFile with one shared CopyJob, and the last status decides the command's
// result.
bool Wild(std::string_view t) { return t.find_first_of("*?") != std::string_view::npos; }

// Dot entries are left out, as in the copy loop, so the count matches what would really be copied.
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
  // A mask is cut off first. "C:\DATA\" becomes "C:\DATA", while "C:\" keeps its backslash because
  // without it the path would mean the drive's current directory.
  std::string t = wild ? std::string(DirPart(target)) : target;
  while (t.size() > 1 && t.back() == '\\' && !(t.size() == 3 && t[1] == ':')) t.pop_back();
  if (t.size() == 2 && t[1] == ':') t += '\\';
  return t;
}

}  // namespace

int CopyEntries(FileList& list, int current, int count, std::string target, std::string_view sourceDir, int mode,
                CopyOptions options) {
  target = TrimRight(target);
  if (target.empty()) return 0;
  // A relative target is taken from the source directory, not from the current one.
  if (!IsAbsoluteName(target) && !IsDeviceName(target) && !sourceDir.empty()) target = JoinPath(sourceDir, target);
  bool wild = Wild(target);
  bool device = IsDeviceName(NamePart(target));
  // A path in front of a device name is dropped.
  if (device) target = std::string(NamePart(target));

  // A single entry with a target that does not exist and has no trailing "\" raises no question:
  // the target is then the new file's name.
  if (!wild && !device && target.back() != ':' && !IsExistingDirectory(target)) {
    std::string q = "Target: " + Shortened(target, 56) + "||";
    bool create = false;
    if (target.back() == '\\') {
      if (AskQuestion(q + "Path Does Not Exist|| Create ?", BTN_SET_YES_NO_CANCEL, 'Y', 68, 9) != 'Y')
        return COPY_DECLINED;
      create = true;
    } else if (mode == MODE_TAGGED && CountTagged(list, count) >= 2) {
      // Without a directory, two or more marked files would all be written to the same name.
      if (AskQuestion(q + "Multiple Files Selected And Target Is No Directory||Create ?", BTN_SET_YES_NO_CANCEL, 'Y',
                      68, 9) != 'Y')
        return COPY_DECLINED;
      create = true;
    }
    if (create) {
      if (APIRET rc = CreateDirPath("", target, 0)) return static_cast<int>(rc);
    }
  }
  // The loop below recognises a directory by its last character. "D:\OUT" becomes "D:\OUT\", so
  // A.TXT goes to "D:\OUT\A.TXT" and not to "D:\OUT" itself. A directory created just above passes
  // this test too.
  if (!wild && !device && target.back() != '\\' && target.back() != ':' && IsExistingDirectory(target)) target += '\\';
  LastCopyTarget = target;

  auto selected = [&](int i) {
    if (IsDotEntry(EntryName(list[i]))) return false;
    return mode == MODE_TAGGED ? list[i].mark != 0 : i == current;
  };
  // The warning comes once, for the first selected directory, whose target path it shows.
  for (int i = 1; i <= count; ++i) {
    if (!selected(i) || !IsDirectory(list[i])) continue;
    std::string name(NamePart(EntryName(list[i])));
    std::string text = "At Least One Directory For Copy Selected !||First Target Path Will Be:||";
    text += Shortened(JoinPath(TreeTarget(target, wild), name) + "\\...", 66) + "||";
    if (MessageBox(text, 'Y', BoxColour, 1) != 'Y') return CANCELLED;
    break;
  }

  CopyStatsReset();
  CopyJob job;
  job.cb = CopyScreenCallbacks();
  job.options = options;
  job.confirm = PanelSwitch.confirm;
  job.multi = mode == MODE_TAGGED;
  job.sumLosses = true;
  CopyWindowOpen();
  OpStatus st;
  for (int i = 1; i <= count && st.result != OpResult::Failed && st.result != OpResult::Cancelled; ++i) {
    if (!selected(i)) continue;
    std::string src = EntrySource(EntryName(list[i]), sourceDir);
    if (IsDirectory(list[i])) {
      // The tree gets the bare directory, so a mask in the target does not rename directories.
      st = CopyTree(job, DirPart(src), NamePart(src), TreeTarget(target, wild));
    } else {
      std::string tgt;
      if (wild) {
        std::string edited;
        // Applies the target's mask to the source name: A.TXT with *.BAK gives A.BAK. A failure
        // here ends the loop without the question whether to continue.
        if (APIRET rc = DosEditName(1, NamePart(src), NamePart(target), edited)) {
          ReportError(rc, "DosEditName()||" + std::string(NamePart(target)));
          st = OpStatus::Fail(rc);
          break;
        }
        tgt = std::string(DirPart(target)) + edited;
      } else if (target.back() == '\\' || target.back() == ':') {
        // After a bare drive the name is simply appended: "D:" and A.TXT give "D:A.TXT", which
        // lies in that drive's current directory.
        tgt = target + std::string(NamePart(src));
      } else {
        tgt = target;
      }
      st = CopyFile(job, src, tgt);
    }
    // Resetting the status to Ok is what lets the loop go on after a failure. In single mode a
    // failure stays and becomes the result.
    if (st.result == OpResult::Failed && mode == MODE_TAGGED && AskContinue()) st = OpStatus::Ok();
  }
  CopyWindowClose();
  TellCopyLosses(job);
  FILESTATUS3 info;
  // A target that is now a plain file is no directory to offer again. With a mask the query fails,
  // and only the directory part is added.
  if (!device && !(DosQueryPathInfo(target, FIL_STANDARD, info) == NO_ERROR && !(info.attrFile & FILE_DIRECTORY)))
    AddToPathList(wild ? std::string(DirPart(target)) : target);
  return CommandResult(st, COPY_DECLINED);
}

int CopyCommand(FileList& list, int current, int count, std::string_view defaultTarget, std::string_view sourceDir,
                int mode) {
  TargetDialog d;
  if (mode == MODE_TAGGED) {
    d.title = "Copy tagged Files/Directories";
  } else {
    // Only single mode needs a valid current entry; otherwise there is nothing to copy and no
    // dialog appears.
    if (current < 1 || current > count) return 0;
    const FileEntry& e = list[current];
    LastCopyEntryName.assign(NamePart(EntryName(e)));
    d.title = "Copy: ";
    if (IsDirectory(e)) d.title += "\\";
    d.title += EntryName(e);
    // A title of 51 characters or more is cut to 50 plus " ...", 54 in all.
    if (d.title.size() >= 51) d.title = d.title.substr(0, 50) + " ...";
    d.offerAddSource = true;
    d.addSource = LastCopyEntryName;
  }
  // Decides the height, the extra text, the extra field and the option bit together, so these must
  // stay in step.
  bool limits = SizeLimitsAvailable();
  d.height = limits ? 16 : 14;
  d.spec = "@C@S60$\\:?*" + AllowedNameChars();
  std::string dirAcl = " ", fileAcl = " ", dirLimit = " ";
  d.drawExtra = [&](const BoxRect& r) {
    WriteStrAt("Copy should include:", r.top + 6, r.left + 27);
    WriteStrAt("Access Control Lists for new Directories ( )", r.top + 8, r.left + 7);
    WriteStrAt("Files ( )", r.top + 8, r.left + 56);
    if (limits) WriteStrAt("Size Limits for new Directories ( )", r.top + 10, r.left + 16);
  };
  // Both lambdas hold references to the locals here, so they may run only while this function is
  // active.
  d.addFields = [&](const BoxRect& r) {
    DialogField(dirAcl, r.top + 8, r.left + 49, "@L@!$ X");
    DialogField(fileAcl, r.top + 8, r.left + 63, "@L@!$ X");
    if (limits) DialogField(dirLimit, r.top + 10, r.left + 49, "@L@!$ X");
  };
  std::string target = TargetBuffer(defaultTarget);
  if (!RunTargetDialog(d, target)) return CANCELLED;
  CopyOptions options = 0;
  if (IsChecked(dirAcl)) options |= COPY_DIR_ACL;
  if (IsChecked(fileAcl)) options |= COPY_FILE_ACL;
  if (limits && IsChecked(dirLimit)) options |= COPY_DIR_LIMIT;
  return CopyEntries(list, current, count, TrimRight(target), sourceDir, mode, options);
}
