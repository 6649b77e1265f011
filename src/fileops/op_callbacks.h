// What the copy, move and delete engines ask and tell while they run.
//
// An engine never draws: every question, error, message and progress
// step goes through the callback record its job carries, and each run
// ends in an OpStatus.  The command layer (screen_callbacks.h) fills the
// record with the boxes and windows of the screen; a test fills it with
// scripted answers.  A member left empty has a safe default: errors are
// not retried (Cancel), questions answered No, nothing stops the run from
// outside, and progress and messages go nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/runtime/input.h"
#include "platform/dos/dos.h"
#include "platform/dos/pending_files.h"

// ---- How a run ended --------------------------------------------------------------
enum class OpResult {
  Done,       // everything asked for was done
  Failed,     // a platform call failed (rc) and the user did not go on
  Cancelled,  // the user stopped the run
  Declined,   // the user kept something (a missing target not created, a file not deleted)
  Skipped,    // nothing to do for this entry (a "No" to the overwrite question, a dot entry)
};
struct OpStatus {
  OpResult result = OpResult::Done;
  APIRET rc = NO_ERROR;  // the failing call's code for Failed, else 0

  bool Done() const { return result == OpResult::Done; }
  static OpStatus Ok() { return {}; }
  static OpStatus Fail(APIRET rc) { return {OpResult::Failed, rc}; }
  static OpStatus Cancel() { return {OpResult::Cancelled, NO_ERROR}; }
  static OpStatus Decline() { return {OpResult::Declined, NO_ERROR}; }
  static OpStatus Skip() { return {OpResult::Skipped, NO_ERROR}; }
};

// ---- Errors ---------------------------------------------------------------------------
enum class ErrorOffer {
  None,      // told only
  Retry,     // Retry or give up
  Continue,  // go on with the rest (Ignore) or stop
};
enum class ErrorAnswer { Retry, Ignore, Cancel };
struct OpError {
  APIRET rc = NO_ERROR;
  std::string_view call;  // what failed, as the box names it: "DosOpen()", "EAs not copied: X"
  std::string_view path;  // the path it concerned
  ErrorOffer offer = ErrorOffer::None;
  std::string_view lead;  // text the box puts before the path ("Last copied Path: ")
};

// ---- Questions --------------------------------------------------------------------------
enum class Question {
  Overwrite,        // path: the source, target: the existing target
  DeleteDirectory,  // path: the directory with everything in it
  DeleteFile,
  DeleteReadOnly,   // a read-only file met by a delete
};
enum class Answer {
  Yes,
  All,     // yes, and no more questions of this run ("Rest without confirm")
  No,
  Cancel,  // stop the run
};
struct OpQuestion {
  Question what = Question::Overwrite;
  std::string_view path;
  std::string_view target;
  bool multi = false;  // one of several entries: "Rest without confirm" is offered
};

// ---- Messages ------------------------------------------------------------------------------
// text with path ("Named pipe not copied", "Source and target are the same
// file !"), or a numbered message of the program with path as its text.
struct OpNotice {
  std::string_view text;
  std::string_view path;
  int message = 0;
};

// ---- Progress ------------------------------------------------------------------------------
// Per file: its start time, its bytes and the current rate last computed
// and shown (bytes per millisecond, or per second after a slow cycle).
struct FileProgress {
  uint64_t startMs = 0;
  uint64_t bytes = 0;
  uint64_t currentRate = 0;
  uint64_t currentShown = 0;
  bool currentInBytes = false;
};
// What one read/write cycle of a copy computed.
struct CycleRates {
  uint64_t elapsedMs = 0;  // since the operation started
  bool computed = false;   // the rates were computed in this cycle
  bool slow = false;       // under 10 bytes per millisecond: rates in bytes per second
};
// A step that takes a moment and is shown while it runs.
enum class BusyStep { CreateDir, Move, End };

struct OpCallbacks {
  std::function<ErrorAnswer(const OpError&)> error;
  std::function<Answer(const OpQuestion&)> ask;
  std::function<void(const OpNotice&)> notice;
  // Polled between steps: true when the user wants the run to stop (the
  // screen asks "Continue ?" after an Esc first).
  std::function<bool()> stop;
  // After an entry of several failed (its error already shown): go on
  // with the next one.
  std::function<bool()> keepGoing;

  std::function<void(std::string_view source, std::string_view target)> fileStart;
  std::function<void(std::string_view dir)> treeDir;
  std::function<void(FileProgress& file, const CycleRates& rates)> cycle;
  std::function<void(std::string_view path)> deleting;
  // path is "" with BusyStep::End.
  std::function<void(BusyStep step, std::string_view path)> busy;
};

// The calls the engines make, with the defaults for empty members.  Once
// the program is ending (Alt-X, a signal) nothing is asked or shown any
// more: errors and questions are answered Cancel and the run stops at its
// next step, after that step's clean-up.
namespace opcb {
inline bool Ending() { return ProgramRunning.load() == 0 || DosPendingFilesClosed(); }
inline ErrorAnswer Error(const OpCallbacks& cb, const OpError& e) {
  if (Ending()) return ErrorAnswer::Cancel;
  return cb.error ? cb.error(e) : ErrorAnswer::Cancel;
}
// A failed call the user may try again: true for Retry.
inline bool Retry(const OpCallbacks& cb, APIRET rc, std::string_view call, std::string_view path) {
  return Error(cb, {rc, call, path, ErrorOffer::Retry, {}}) == ErrorAnswer::Retry;
}
inline void Tell(const OpCallbacks& cb, APIRET rc, std::string_view call, std::string_view path) {
  Error(cb, {rc, call, path, ErrorOffer::None, {}});
}
inline Answer Ask(const OpCallbacks& cb, const OpQuestion& q) {
  if (Ending()) return Answer::Cancel;
  return cb.ask ? cb.ask(q) : Answer::No;
}
inline void Notice(const OpCallbacks& cb, const OpNotice& n) {
  if (cb.notice && !Ending()) cb.notice(n);
}
inline bool Stop(const OpCallbacks& cb) { return Ending() || (cb.stop && cb.stop()); }
inline bool KeepGoing(const OpCallbacks& cb) { return !Ending() && cb.keepGoing && cb.keepGoing(); }
inline void Busy(const OpCallbacks& cb, BusyStep step, std::string_view path) {
  if (cb.busy) cb.busy(step, path);
}
}  // namespace opcb
