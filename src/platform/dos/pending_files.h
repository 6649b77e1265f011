// Files on their way to completion, and the way out that removes them.
//
// A writer that makes a file which is not complete yet (a scratch file
// that is to replace its target, a new file still being written under
// its own name) makes it through a PendingFile.  The file is listed from
// the moment it is created until the writer finishes or removes it, and
// the program's way out (DosRemovePendingFiles) removes every listed
// file: whatever ends the program in the middle of a write, no scratch
// file is left behind and no half-written file keeps a final name.
//
// The create step and the finishing step (the rename that puts a scratch
// file in its target's place) run under one lock that the way out also
// takes, so the way out sees a file either before its finishing step (and
// removes it: the old target stays as it was) or not at all (the new file
// is complete).  Once the way out has begun, nothing new is created and
// nothing is finished: those steps are refused with ERROR_INTERRUPT.
//
//   PendingFile pending;
//   APIRET rc = pending.Create(scratch, [&] { return DosOpen(scratch, ...); });
//   ... write, close ...
//   rc = pending.Finish([&] { return DosMoveReplace(scratch, target); });
//   // on any failure: close the handle, then pending.Remove()
//
// A writer of a whole file (print files, tree files) uses ReplacingFile,
// which does all of this for one target.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // An unfinished file is removed (its handle must be closed by then).
  ~PendingFile() { Remove(); }

  // Runs create, which makes the file at path (an open that creates it
  // and never takes an existing file); when it succeeds the file is
  // listed.  A file already listed here is removed first.  opened, when
  // given, is the handle create leaves open on the file: the file is
  // then known by it instead of by looking up path again.
  APIRET Create(std::string_view path, const std::function<APIRET()>& create, const HFILE* opened = nullptr);
  // Runs finish (nothing when empty), the step after which the file is
  // complete under its final name, and takes the file off the list.
  // When finish fails the file stays listed, for Remove.
  APIRET Finish(const std::function<APIRET()>& finish = {});
  // Removes the listed file (only the file that Create made, never one
  // that took its name since).
  APIRET Remove();
  bool listed() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

// The way out: from now on nothing is created or finished through a
// PendingFile, and every listed file is removed.  A create or finishing
// step that is running is waited for at most waitMs; the files are
// removed after that in any case.  Safe to call from any thread, more
// than once.
void DosRemovePendingFiles(uint32_t waitMs);
// True once the way out has begun.
bool DosPendingFilesClosed();

// A scratch name in dir that no file has yet: ".~KQxxxxxxxx.TMP" (hidden,
// short, never a name a user chose).  The create-only open that takes it
// is what makes it the writer's own.
std::string DosScratchName(std::string_view dir);

// One file written whole before it takes its name: a device (LPT1, COM1,
// NUL) is opened and written itself; a file is written into a fresh
// scratch file in the target's directory that Commit puts in the target's
// place in one step.  Until then an existing target keeps its old bytes,
// and a failure, an abandoned write or the program's end leaves nothing
// behind.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Abandon(); }

  // Opens for writing.  A directory or a read-only file as target gives 5
  // (as an open that replaces it would); openMode adds access and share
  // flags (OPEN_ACCESS_READWRITE for a writer that reads back).
  APIRET Open(std::string_view target, uint32_t openMode = OPEN_ACCESS_WRITEONLY);
  HFILE handle() const { return h_; }
  bool open() const { return h_ != 0; }
  // Closes and puts the file in the target's place; the close's or the
  // rename's code, and on failure the target is as it was.
  APIRET Commit();
  // Closes and removes what was written; the target is as it was.
  void Abandon();

 private:
  HFILE h_ = 0;
  std::string target_;
  std::string scratch_;
  bool device_ = false;
  PendingFile pending_;
};
