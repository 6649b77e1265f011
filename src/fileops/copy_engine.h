// The copy engine: one file, a whole directory tree, and the creation of
// directory paths, with the byte counts and data rates of the "Copying
// File(s)" window computed as it goes.  The engine draws nothing: its
// questions, errors and progress go through the callbacks of its job (see
// op_callbacks.h), and each call ends in an OpStatus.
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

#include "fileops/op_callbacks.h"
#include "core/filelist/file_list.h"
#include "platform/dos/dos.h"

// ---- Options chosen in the copy dialog ---------------------------------------
constexpr int COPY_DIR_ACL = 1;    // ACL of the source directory onto new directories
constexpr int COPY_FILE_ACL = 2;   // ACL of each source file onto its copy
constexpr int COPY_DIR_LIMIT = 4;  // size limit of the source directory onto new directories
using CopyOptions = int;

// The result code of a copy command whose missing target the user did not
// want created.
constexpr int COPY_DECLINED = -1;
// A copy whose source and target are one and the same file (or a tree
// copied onto itself) is refused with this code after the user was told.
constexpr APIRET COPY_SAME_FILE = ERROR_ACCESS_DENIED;

// ---- Counters of one operation ---------------------------------------------
struct CopyStats {
  uint64_t startMs = 0;          // monotonic millisecond counter at the start
  uint64_t totalBytes = 0;       // bytes written by the whole operation
  uint64_t files = 0;            // targets opened for writing
  uint64_t averageRate = 0;      // last average computed (bytes/ms or bytes/s)
  uint64_t averageShown = 0;     // last average drawn
  bool averageInBytes = false;   // the average is in bytes per second
};

// The state of the copy operation that runs (main thread): its counters
// and the size-limit switch, which goes off for the rest of the operation
// after a size-limit call answered 2142, 2301, 2308 or 2309.
struct CopyState {
  CopyStats stats;
  bool sizeLimitSwitch = true;
};
extern CopyState Copying;
// The names the rest of the program knows these by.
extern CopyStats& Stats;
extern bool& SizeLimitSwitch;
// A new operation: the counters cleared, the start time taken, the
// size-limit switch on again.
void CopyStatsReset();
uint64_t CopyMsCount();

// ---- One run of the engine ---------------------------------------------------------
struct CopyJob {
  OpCallbacks cb;
  CopyOptions options = 0;
  // Ask before overwriting an existing target; an All answer turns it off
  // for the rest of the job.
  bool confirm = true;
  bool multi = false;  // several entries: the question offers "Rest without confirm"
  // EAs and attribute bits a target could not hold: with sumLosses they
  // are counted here and told once, by TellCopyLosses at the end of the
  // job, instead of once per file.
  bool sumLosses = false;
  uint64_t lostFiles = 0;
  APIRET lostRc = 0;
  std::string firstLoss;
};

// Tells the losses a job with sumLosses counted, in one message.
void TellCopyLosses(CopyJob& job);

// Copies one file.  Skipped when the user answered No to the overwrite
// question, Failed with COPY_SAME_FILE when the target is the source.
OpStatus CopyFile(CopyJob& job, std::string_view source, std::string_view target);
// Copies directory `name` of sourceBase (with all its files and
// subdirectories) to target\name.
OpStatus CopyTree(CopyJob& job, std::string_view sourceBase, std::string_view name, std::string_view target);
// Creates every missing directory of target; with a source directory its
// EAs, dates and attributes (and on request ACL and size limit) follow.
// created (when given) tells whether the last directory was created.
OpStatus CreateDirPath(CopyJob& job, std::string_view sourceDir, std::string_view target, bool* created = nullptr);
// The overwrite question of the job for source onto target: Yes when
// target does not exist or the job does not confirm.
Answer AskOverwriteFor(CopyJob& job, std::string_view source, std::string_view target);

// ---- The same, with the boxes of the screen --------------------------------------------
// 0 when the target does not exist, else 'Y', 'R', 'N' or KEY_ESC.
int AskOverwrite(std::string_view source, std::string_view target, bool multi);
// CreateDirPath with the screen's boxes: 0 or the failing code (shown).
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
// The text of the same-file message.
constexpr std::string_view SAME_FILE_TEXT = "Source and target are the same file !";
// The path shortened to fit width characters.
std::string Shortened(std::string_view path, int width);
