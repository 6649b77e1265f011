// Moving entries by renaming them, and fetching files by a wildcard path
// ("Get File(s)").
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/messages.h"
#include "core/panel/panel_state.h"
#include "fileops/entry_dialogs.h"
#include "fileops/file_commands.h"
#include "fileops/fileops_hooks.h"
#include "fileops/screen_callbacks.h"
#include "fileops/target_dialog.h"
#include "platform/dos/dos_handles.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// The error box of a failed move; a move between drives or file systems
// says why it cannot be done.  path is the target of a single move, the
// entry's name in a run over tagged entries.
ErrorAnswer ShowMoveError(const OpError& e) {
  std::string text = e.offer == ErrorOffer::Continue ? "Moving: " + std::string(e.path) : std::string(e.path);
  if (e.rc == ERROR_NOT_SAME_DEVICE)
    text += "||Moving renames within one file system only.|Copy the entries and delete them instead.";
  // Only 'Y' goes on to the next entry; any other answer cancels the run.
  if (e.offer == ErrorOffer::Continue)
    return ReportError(e.rc, text, ERR_ASK_CONTINUE) == 'Y' ? ErrorAnswer::Ignore : ErrorAnswer::Cancel;
  ReportError(e.rc, text);
  return ErrorAnswer::Cancel;
}

}  // namespace

// Closes the gaps in place, keeping the order. With entries 2 and 3 of 4 empty, entry 4 moves to
// place 2, places 3 and 4 are cleared, and the count becomes 2.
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

OpStatus MoveEntries(MoveJob& job, FileList& list, int current, int count, std::string_view target,
                     std::string_view sourceDir, int mode) {
  std::string t = TrimRight(target);
  if (t.empty()) return OpStatus::Cancel();
  // A relative target is taken from the panel's directory, not from the current directory of the
  // process.
  if (!IsAbsoluteName(t) && !sourceDir.empty()) t = JoinPath(sourceDir, t);
  bool isDir = IsExistingDirectory(t);
  // A target ending in a colon, such as "D:", passes without being found to be a directory. back()
  // is valid because a blank target has returned above.
  if (!isDir && t.back() != ':') {
    opcb::Notice(job.cb, {"", t, 2116});
    return OpStatus::Fail(ERROR_PATH_NOT_FOUND);
  }
  // Remembered before the first move, so the path is listed even when the moves then fail.
  AddToPathList(t);
  auto source = [&](std::string_view name) {
    return IsAbsoluteName(name) ? std::string(name) : JoinPath(sourceDir, name);
  };
  if (mode == MODE_SINGLE) {
    if (current < 1 || current > count) return OpStatus::Skip();
    std::string name(EntryName(list[current]));
    if (IsDotEntry(name)) return OpStatus::Skip();
    // The entry may hold an absolute name; only its last part goes under the target.
    std::string to = JoinPath(t, NamePart(name));
    APIRET rc = DosMove(source(name), to);
    if (rc != NO_ERROR) {
      opcb::Error(job.cb, {rc, "DosMove()", to, ErrorOffer::None, {}});
      return OpStatus::Fail(rc);
    }
    // The empty name marks the entry as moved. It keeps its place, so the indexes hold until the
    // caller runs RemoveEmptyEntries.
    StoreFileName(list, "", current);
    return OpStatus::Ok();
  }
  opcb::Busy(job.cb, BusyStep::Move, t);
  OpStatus result;
  for (int i = 1; i <= count; ++i) {
    if (list[i].mark == 0) continue;
    // The program is ending: what is moved stays moved, nothing more is.
    if (opcb::Ending()) {
      result = OpStatus::Cancel();
      break;
    }
    std::string name(EntryName(list[i]));
    if (name.empty() || IsDotEntry(name)) continue;
    APIRET rc = DosMove(source(name), JoinPath(t, NamePart(name)));
    if (rc == NO_ERROR) {
      StoreFileName(list, "", i);
      continue;
    }
    // An ignored error leaves result as it was, so a run in which each failure was ignored does
    // not end as failed. The entry keeps its name and stays in the list.
    if (opcb::Error(job.cb, {rc, "DosMove()", name, ErrorOffer::Continue, {}}) != ErrorAnswer::Ignore) {
      result = OpStatus::Fail(rc);
      break;
    }
  }
  // Both breaks lead here too, so the busy step begun above is ended however the loop stops.
  opcb::Busy(job.cb, BusyStep::End, "");
  return result;
}

int MoveEntries(FileList& list, int current, int count, std::string_view target, std::string_view sourceDir,
                int mode) {
  MoveJob job;
  job.cb = CopyScreenCallbacks();
  // Set after the screen callbacks are assigned, which would otherwise overwrite it.
  job.cb.error = ShowMoveError;
  return CommandResult(MoveEntries(job, list, current, count, target, sourceDir, mode), 0);
}

int MoveCommand(FileList& list, int current, int count, std::string& defaultTarget, std::string_view sourceDir,
                int mode) {
  TargetDialog d;
  if (mode == MODE_TAGGED) {
    d.title = "Move Tagged Files/Directories";
  } else {
    if (current < 1 || current > count) return 0;
    d.title = "Move : " + std::string(EntryName(list[current]));
  }
  if (d.title.size() > 50) d.title = d.title.substr(0, 50);
  d.height = 11;
  d.spec = "@C@S54$\\:" + AllowedNameChars();
  std::string target = TargetBuffer(defaultTarget);
  if (!RunTargetDialog(d, target)) return CANCELLED;
  std::string t = TrimRight(target);
  if (t.empty()) return CANCELLED;
  // Stored before the move, so the dialog can propose the target again even after a failure. Esc
  // or a blank target leaves the old one.
  defaultTarget = t;
  return MoveEntries(list, current, count, t, sourceDir, mode);
}

int GetFiles(std::string_view pattern, std::string_view currentDir) {
  std::string p = TrimRight(pattern);
  if (p.empty()) return 0;
  // A bare pattern names files of the current directory.
  std::string srcDir = DirPart(p).empty() ? std::string(currentDir) : std::string(DirPart(p));
  // With currentDir "C:\A", the pattern "*.TXT" searches "C:\A\*.TXT", while "D:\B\*.TXT" is
  // searched as typed and srcDir comes from its directory part.
  std::string spec = DirPart(p).empty() ? JoinPath(currentDir, p) : p;
  // The names are all gathered before the first copy, so the search is over when files begin to
  // appear in currentDir.
  std::vector<std::string> names;
  {
    FindHandle h;
    FILEFINDBUF3 buf;
    uint32_t found = 1;
    // FILE_DIRECTORY is not in the mask, so directories are not found. found goes in as the number
    // of entries wanted and comes back as the number delivered, hence the reset to 1 before each
    // further call.
    APIRET rc = DosFindFirst(spec, h.out(), FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, buf, &found);
    if (rc != NO_ERROR) {
      APIRET shown = rc == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : rc;
      ReportError(shown, "DosFindFirst()||" + p);
      return static_cast<int>(shown);
    }
    do {
      names.emplace_back(buf.achName, buf.cchName);
      found = 1;
    } while (DosFindNext(h.get(), buf, &found) == NO_ERROR);
  }
  // Each directory lying within the other means they are the same one. A source merely above or
  // below currentDir passes.
  if (PathWithin(srcDir, currentDir) && PathWithin(currentDir, srcDir)) {
    OkBox(std::string(SAME_FILE_TEXT) + "||" + Shortened(JoinPath(currentDir, p), 60), ErrorColour);
    return static_cast<int>(COPY_SAME_FILE);
  }

  CopyStatsReset();
  CopyJob job;
  job.cb = CopyScreenCallbacks();
  job.confirm = PanelSwitch.confirm;
  job.multi = true;
  job.sumLosses = true;
  CopyWindowOpen();
  OpStatus st;
  for (const std::string& name : names) {
    // Esc is looked for between files; those already copied stay.
    if (EscPending()) {
      st = OpStatus::Cancel();
      break;
    }
    st = CopyFile(job, JoinPath(srcDir, name), JoinPath(currentDir, name));
    if (st.result == OpResult::Cancelled) break;
    if (st.result == OpResult::Failed) {
      if (!AskContinue()) break;
      // Cleared so that a failure the user passed over, on the last file too, is not returned as
      // the result. When the user declines, st keeps the failure.
      st = OpStatus::Ok();
    }
  }
  CopyWindowClose();
  TellCopyLosses(job);
  return CommandResult(st, 0);
}

int GetFilesCommand(std::string_view currentDir) {
  std::string buffer = TargetBuffer(LastGetPath);
  std::string spec = "@C@S54$\\:?*" + AllowedNameChars();
  int key = TextDialog(buffer, TARGET_MAX, spec, "Filename:", "Get File(s)");
  if (key == -1) return 0;
  if (key != 0) return CANCELLED;
  // Only a confirmed dialog gets here, so leaving it otherwise keeps the remembered path. A blank
  // entry is stored too, and GetFiles then returns 0 at once.
  LastGetPath = TrimRight(buffer);
  return GetFiles(LastGetPath, currentDir);
}
