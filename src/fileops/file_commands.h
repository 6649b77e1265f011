// The file panel's commands on its entries: copy, move, Get File(s),
// delete, attributes and dates, rename, make directory and change case.
//
// Each command works on the active panel's FileList (entries 1..count, the
// names relative to the panel's directory, or absolute in File Find lists)
// and returns a result code (0 done, positive system code, CANCELLED, -1
// declined).  The panel dispatcher calls them and turns the results into
// its redraw and re-read requests.
//
// The move and delete engines below them (the forms that take a job) ask
// through the job's callbacks and return an OpStatus, like the copy engine.
#pragma once

#include <string>
#include <string_view>

#include "core/filelist/file_list.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/panel/panel_state.h"
#include "fileops/copy_engine.h"
#include "fileops/op_callbacks.h"
#include "ui/boxes.h"


// Remembered for the program's run (the record Remembered of
// fileops_state.h, by the names the panel uses).
extern std::string& LastCopyTarget;
extern std::string& LastMoveTarget;
extern std::string& LastGetPath;
extern std::string& LastCopyEntryName;

// ---- Copy, move, Get File(s) --------------------------------------------------
// Copies the current entry (single) or the tagged entries of list into the
// target asked for in the copy dialog (prefilled with defaultTarget).
int CopyCommand(FileList& list, int current, int count, std::string_view defaultTarget,
                std::string_view sourceDir, int mode);
// The copy itself, after the dialog: target checks, directory warning and
// the per-entry loop.  options: COPY_* bits.
int CopyEntries(FileList& list, int current, int count, std::string target, std::string_view sourceDir, int mode,
                CopyOptions options);
// Moves (renames) the entries to the target directory asked for; moved
// entries get an empty name.  defaultTarget is updated with the entry.
int MoveCommand(FileList& list, int current, int count, std::string& defaultTarget, std::string_view sourceDir,
                int mode);
int MoveEntries(FileList& list, int current, int count, std::string_view target, std::string_view sourceDir, int mode);
// The move engine: a target that is no directory is message 2116; each
// failed DosMove is an error (with Continue when tagged).
struct MoveJob {
  OpCallbacks cb;
};
OpStatus MoveEntries(MoveJob& job, FileList& list, int current, int count, std::string_view target,
                     std::string_view sourceDir, int mode);
// Fetches the files matching a path typed in the dialog into currentDir.
int GetFilesCommand(std::string_view currentDir);
int GetFiles(std::string_view pattern, std::string_view currentDir);
// Removes the entries whose name is empty; returns the new count.
int RemoveEmptyEntries(FileList& list, int count);

// ---- Delete --------------------------------------------------------------------
constexpr int DELETE_DECLINED = -78;  // a directory (or a file in it) the user kept

// One delete run.  The directory question is asked while `confirming`;
// the file and read-only questions only with `confirm` (the Confirm
// switch) as well.  An All answer clears `confirming` for the rest of the
// run.  Declined: the user kept an entry (and so its directories).
struct DeleteJob {
  OpCallbacks cb;
  bool confirm = true;
  bool confirming = true;
  bool multi = false;  // one of several tagged entries
};
// Deletes one entry (a name relative to dir, or absolute).  Skipped for
// "." and "..".  A No to the file question cancels the run.
OpStatus DeleteEntry(DeleteJob& job, std::string_view name, uint32_t attributes, std::string_view dir);
// Deletes one file (path absolute or relative to the current directory).
OpStatus DeleteFile(DeleteJob& job, std::string_view path);
// Deletes a directory with everything in it.  Never follows a symbolic
// link (the link itself goes), never enters another file system, and never
// relies on the current directory.
OpStatus DeleteTree(DeleteJob& job, std::string_view path);
// The delete loops of the panel with the screen's boxes and the
// "Deleting" window: the current entry, or every tagged one (the deleted
// entries leave the list).  They return the result code (-1 for a dot
// entry, DELETE_DECLINED when something was kept).
int DeleteCurrentCommand(FileList& list, int& count, int current, std::string_view dir);
int DeleteMarkedCommand(FileList& list, int& count, std::string_view dir);

// ---- Attributes and dates --------------------------------------------------------
// 2 when something changed (the panel re-reads), 0 otherwise.
int SetAttributesCommand(FileList& list, int count, int current, int mode, std::string_view dir);
// The parsed dialog fields: each part has its own "entered" flag, so no
// value typed (day 31 included) is taken for "not entered".
struct DatePart {
  bool entered = false;
  int value = 0;
};
struct StampEdit {
  DatePart day, month, year;        // year: years since 1980
  DatePart hours, minutes, twosecs;
  bool Any() const;
};
// "DD.MM.YY" and "HH.MM.SS" as typed (blank parts not entered).  False
// for a part that is not a number or out of range.
bool ParseStampEdit(std::string_view date, std::string_view time, StampEdit& out);
// Applies the entered parts to a packed date and time.
void ApplyStampEdit(const StampEdit& edit, FDATE& date, FTIME& time);
// The edits of the three stamps, in the dialog's order.
struct StampEdits {
  StampEdit lastWrite, lastAccess, creation;
  bool Any() const { return lastWrite.Any() || lastAccess.Any() || creation.Any(); }
};
// Changes one entry: the entered parts of each stamp and the attribute
// field ("H", "-H", ..., "-X").  Returns 0, or a system code after the
// error was shown; changed tells whether anything was written.
APIRET ChangeEntryAttributes(std::string_view path, const StampEdits& stamps, std::string_view attrField,
                             bool& changed);

// ---- Rename, make directory, change case -------------------------------------------
// The dialog and DosMove; true with the new name.
bool RenameCommand(std::string_view oldName, std::string& newName, std::string_view dir);
// The dialog and CreateDirPath; 0 with the created name, else an error
// code or CANCELLED.
int MakeDirectoryCommand(std::string& created, std::string_view dir);
// Upper- (upper true) or lower-cases the name part of entry index; 0 done.
int ChangeCaseOne(FileList& list, int index, bool upper, std::string_view dir);
// The box "Change case of marked entries to"; 0 done, 1 cancelled.
int ChangeCaseCommand(FileList& list, int count, std::string_view dir);

