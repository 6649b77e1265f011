// The entry points of the commands that the file panel's dispatcher hands
// to the subsystems above it: the file commands (copy, move, delete,
// attributes, rename, case, make directory); execute, print list, compare
// and jump to directory; the directory tree and tree files; file find, the
// viewer and its search routine, the EA viewer and the archive lister;
// drives, volumes, system information, help and the editor; the Net menu.
//
// This is the panel's one registration seam.  Each subsystem has one
// registration function (RegisterFileops() in fileops/fileops_register.h,
// and so on) that fills its fields (PanelHooks().viewFile = ViewFile, ...);
// the composition root, src/main.cpp, calls them all before the panel
// runs.  The dispatcher already sends every key to its entry point; a key
// whose entry point is not registered does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/filelist/file_list.h"
#include "platform/dos/dos.h"

struct Window;

// Which entries a file command works on: the current one or the marked ones.
constexpr int MODE_SINGLE = 0;
constexpr int MODE_TAGGED = 1;

struct PanelCommandHooks {
  // ---- File commands ----
  // The entries are list[1..count]; current is the cursor's index, mode
  // MODE_SINGLE or MODE_TAGGED, dir the panel's directory.  The
  // results are the file commands' codes: 0 done, a positive system code,
  // CANCELLED, -1 declined.
  // Copy and move.  With split the target proposed is otherPath (the other
  // panel's directory), else the target the command remembers.  Move takes
  // the moved entries out of the list and leaves the entries left in count.
  int (*copyEntries)(FileList& list, int current, int count, bool split, std::string_view otherPath,
                     std::string_view dir, int mode) = nullptr;
  int (*moveEntries)(FileList& list, int current, int& count, bool split, std::string_view otherPath,
                     std::string_view dir, int mode) = nullptr;
  // Get File(s) into dir.
  int (*getFiles)(std::string_view dir) = nullptr;
  // Delete the current entry, or every marked one; deleted entries leave
  // the list (count updated).
  int (*deleteCurrent)(FileList& list, int& count, int current, std::string_view dir) = nullptr;
  int (*deleteMarked)(FileList& list, int& count, std::string_view dir) = nullptr;
  // Attributes and dates: 2 when something changed, 1 to redraw, 0 nothing.
  int (*setAttributes)(FileList& list, int count, int current, int mode, std::string_view dir) = nullptr;
  // Rename: true with the new name.
  bool (*rename)(std::string_view oldName, std::string& newName, std::string_view dir) = nullptr;
  // Upper- or lower-case the name of entry index; the box for the marked
  // entries.  0 when done.
  int (*changeCaseOne)(FileList& list, int index, bool upper, std::string_view dir) = nullptr;
  int (*changeCase)(FileList& list, int count, std::string_view dir) = nullptr;
  // Make directory: 0 with the created name.
  int (*makeDirectory)(std::string& created, std::string_view dir) = nullptr;

  // ---- Execute, print list, compare, jump to directory ----
  // Runs a program: name "" with mode 0 asks for any program; mode 0 runs
  // the file, mode 1 runs it with the file as argument.  0 or an error code.
  int (*execute)(std::string_view name, int mode) = nullptr;
  // Prints entries 1..count of the list (marked: only the marked ones).
  // 0 when printed.
  int (*printList)(FileList& list, int count, bool marked) = nullptr;
  // Compares the marked files of the list with the files of otherPath.
  int (*compareFiles)(FileList& list, int count, std::string_view otherPath) = nullptr;
  // The jump-to-directory dialog, proposal prefilled; 0 when the current
  // directory changed.
  int (*jumpToDirectory)(std::string_view proposal) = nullptr;

  // ---- Directory tree and tree files ----
  // Frees the drive's old tree, scans the subtree from dir ("\DIR") and
  // runs the tree view unless the scan was cancelled.
  int (*readSubtree)(std::string_view dir) = nullptr;
  int (*treeView)() = nullptr;
  // Reads a tree file and runs the tree view; 0 on success.
  int (*readTreeFile)() = nullptr;

  // ---- File find, viewer, EAs, archives ----
  // The File Find dialog and search: -1 when the dialog was left with Esc
  // or an empty name pattern; otherwise the hits (full paths) are in list
  // (count 0 for none), findText holds the criteria's find text, and the
  // result is 0 or CANCELLED.
  int (*fileFind)(FileList& list, std::string& findText) = nullptr;
  // Shows an open file from offset (in/out); flags 0 from the start, 3 at
  // a search hit.  Returns 27 for Esc, anything else to go on with the next
  // file ("View Next File").
  int (*viewFile)(HFILE file, std::string_view name, int64_t& offset, int flags) = nullptr;
  // Searches the open file for text from position (in/out: after the hit);
  // flag 1 takes the file's size first.  0 with the hit's offset in hit,
  // -1 when there is none (a failed read is shown and counts as none), or
  // CANCELLED.
  int (*searchFile)(HFILE file, std::string_view name, std::string_view text, int64_t& position, int flags,
                    int64_t& hit) = nullptr;
  // The viewer's ignore-case switch of the search.
  void (*setIgnoreCase)(bool on) = nullptr;
  // The "Text Search" window of the search routine: opened (or the open
  // one returned), and closed.
  Window* (*searchWindowOpen)() = nullptr;
  void (*searchWindowClose)() = nullptr;
  // Non-zero when the first bytes of a file (up to 24) are an archive's.
  int (*archiveKind)(const uint8_t* head, size_t length) = nullptr;
  int (*listArchive)(std::string_view name, int kind) = nullptr;
  int (*showEAs)(std::string_view name) = nullptr;

  // ---- Drives and the system ----
  // Another drive: 1 when the drive changed, 0 when it stayed.
  int (*selectDrive)() = nullptr;
  int (*volumeLabel)() = nullptr;
  // 0 when a drive was attached.
  int (*attachDrive)() = nullptr;
  // 0 when the current drive was detached (another drive is current now).
  int (*detachDrive)() = nullptr;
  // 0 or an error code (positive: failed).
  int (*quickFormat)() = nullptr;
  int (*diskSpace)() = nullptr;
  int (*commandSession)() = nullptr;
  int (*help)() = nullptr;
  int (*systemInfo)() = nullptr;
  int (*editorName)() = nullptr;
  // Edits a file: the name in double quotes when it holds a blank, "" for
  // a directory; size of the file.
  int (*editFile)(std::string_view name, uint64_t size) = nullptr;
  int (*extendedInfo)(std::string_view name) = nullptr;
  // The directory information of a tree node: its full path and the EA
  // size of its own list (0: none).
  void (*directoryInfo)(std::string_view path, uint32_t eaSize) = nullptr;
  // Forgets the cached editor command (after QEV.INI was read again).
  void (*forgetEditor)() = nullptr;

  // ---- Net menu ----
  // Runs one Net command with the path of the current entry.
  void (*netDispatch)(int command, std::string_view entryPath) = nullptr;
};

// The registered entry points (every field empty at start).
PanelCommandHooks& PanelHooks();
// A command whose hook nobody registered says so in a box ("not available
// in this version") instead of doing nothing: Missing(hooks.x) is true,
// after the box, when x is empty.
void ShowNotAvailable();
template <typename Hook>
bool Missing(Hook* hook) {
  if (hook != nullptr) return false;
  ShowNotAvailable();
  return true;
}
void SetPanelCommandHooks(const PanelCommandHooks& hooks);

// The Net commands: Alt-F1..Alt-F12 and the Net menu's KEY_NET_WHO_AM_I..KEY_NET_LOGOFF.
bool IsNetCommand(int key);
// Hands a Net command to the registered Net dispatcher (nothing when there
// is none registered).
void RunNetCommand(int command, std::string_view entryPath);
