// The copy engine: one file, a whole directory tree, the overwrite
// question, the creation of directory paths, and the "Copying File(s)"
// progress window with its byte counts, data rates and elapsed time.
//
// Result codes: 0 done, a positive system code failed, CANCELLED (-27) the
// user cancelled, COPY_DECLINED (-1) the user declined to create a missing
// target.  A full disk is 112.
//
// An existing target is never destroyed before its replacement is
// complete: the data goes into a temporary file in the target directory,
// which takes the target's name only after data, EAs, dates and
// attributes are in place.  Any failure or cancel removes the temporary
// file and leaves the old target as it was.  Device targets (LPT1..9,
// COM1..9) are written directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/filelist/file_list.h"
#include "platform/dos/dos.h"
#include "ui/boxes.h"

// ---- Options chosen in the copy dialog ---------------------------------------
constexpr int COPY_DIR_ACL = 1;    // ACL of the source directory onto new directories
constexpr int COPY_FILE_ACL = 2;   // ACL of each source file onto its copy
constexpr int COPY_DIR_LIMIT = 4;  // size limit of the source directory onto new directories
using CopyOptions = int;

constexpr int COPY_DECLINED = -1;
// A copy whose source and target are one and the same file (or a tree
// copied onto itself) is refused with this code after the user was told.
constexpr APIRET COPY_SAME_FILE = ERROR_ACCESS_DENIED;

// Still-confirming: on when an operation starts, off after "Rest without
// confirm".  The global switch is PanelSwitch.confirm (core/panel/panel_state.h).
extern bool StillConfirming;

// ---- Counters of one operation ---------------------------------------------
struct CopyStats {
  uint64_t startMs = 0;          // monotonic millisecond counter at the start
  uint64_t totalBytes = 0;       // bytes written by the whole operation
  uint64_t files = 0;            // targets opened for writing
  uint64_t averageRate = 0;      // last average computed (bytes/ms or bytes/s)
  uint64_t averageShown = 0;     // last average drawn
  bool averageInBytes = false;   // the average is in bytes per second
};
extern CopyStats Stats;
// Resets the counters and takes the start time; the size-limit switch goes
// on again.
void CopyStatsReset();
uint64_t CopyMsCount();

// ---- The progress window --------------------------------------------------------
// "Copying File(s)", 74 by 15, with a Cancel button.  CopyFile and CopyTree
// write into it when it is open and run without it otherwise.
void CopyWindowOpen();
void CopyWindowClose();
Window* CopyWindow();
// An Esc in the type-ahead or a click on the window's Cancel button.
bool CopyCancelRequested();

// ---- The operations ---------------------------------------------------------------
int CopyFile(std::string_view source, std::string_view target, CopyOptions options);
// Copies directory `name` of sourceBase (with all its files and
// subdirectories) to target\name.
int CopyTree(std::string_view sourceBase, std::string_view name, std::string_view target, CopyOptions options);
// 0 when the target does not exist, else 'Y', 'R', 'N' or 27.
int AskOverwrite(std::string_view source, std::string_view target, bool multi);
// Creates every missing directory of target; with a source directory its
// EAs, dates and attributes (and on request ACL and size limit) follow.
APIRET CreateDirPath(std::string_view sourceDir, std::string_view target, CopyOptions options);

// ---- Path helpers shared by the file commands --------------------------------------
// "LPT1".."LPT9", "COM1".."COM9" in any case.
bool IsDeviceName(std::string_view target);
// A drive root, "\", a UNC share root, or a directory found by DosFindFirst.
bool IsExistingDirectory(std::string_view path);
// The part up to and including the last "\" or ":" ("" when none).
std::string_view DirPart(std::string_view path);
std::string_view NamePart(std::string_view path);
// The path made absolute against the current drive and its current
// directory, "." and ".." resolved by name, "/" turned into "\", no
// trailing "\" except at a root: "X:\DIR\NAME" or "\\SRV\SHARE\...".
std::string AbsolutePath(std::string_view path);
// inner names outer itself or lies below it, compared component by
// component without regard to case.
bool PathWithin(std::string_view inner, std::string_view outer);
// Both paths name one existing file (also through another name of it).
bool SameFile(std::string_view a, std::string_view b);
// The copy of a tree into target would land inside the tree: target is the
// tree or lies below it by name (PathWithin), or one of target's existing
// directories is the tree's directory under another name (a second drive
// mapped onto it, a link).
bool TargetInsideTree(std::string_view target, std::string_view tree);
// The text "Source and target are the same file" box.
void ShowSameFile(std::string_view path);
// The path shortened to fit width characters.
std::string Shortened(std::string_view path, int width);
