// The engines' callbacks as the screen shows them.
#include "fileops/screen_callbacks.h"

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/messages.h"
#include "core/runtime/keys.h"
#include "fileops/copy_engine.h"
#include "fileops/entry_dialogs.h"
#include "ui/boxes.h"

namespace {

// Turns the engines' questions, errors, notices and busy steps into boxes on the screen, and the
// keys pressed there into answers the engines understand. BoxCallbacks fills in what copying and
// deleting share; CopyScreenCallbacks and DeleteScreenCallbacks add their own stop poll and
// progress display. Question keys pass through AnswerOfKey, where an unknown key means No, so
// nothing is deleted by accident of an odd key. After a run, CommandResult reduces the engine's
// status to one code for the caller.
Answer AskInBox(const OpQuestion& q) {
  std::string path(q.path);
  switch (q.what) {
    case Question::Overwrite: {
      int key = AskOverwrite(q.path, q.target, q.multi);
      // A 0 from AskOverwrite means Yes here; AnswerOfKey would make it a No.
      return key == 0 ? Answer::Yes : AnswerOfKey(key);
    }
    case Question::DeleteDirectory:
      return AnswerOfKey(AskQuestion(path + "||Delete directory including all files ?", BTN_SET_YES_REST_NO_CANCEL,
                                     'N', 70, 10));
    case Question::DeleteFile:
      return AnswerOfKey(AskQuestion(path + "|| Delete File ?",
                                     q.multi ? BTN_SET_YES_REST_NO_CANCEL : BTN_SET_YES_NO_CANCEL, 'N', 70, 10));
    case Question::DeleteReadOnly:
      return AnswerOfKey(
          AskQuestion(path + "||Attribute is READ ONLY ||DELETE ?", BTN_SET_YES_REST_NO_CANCEL, 'N', 70, 12));
  }
  return Answer::No;
}

void ShowNotice(const OpNotice& n) {
  // A message number takes precedence; the notice's own text is used only when the number is 0.
  if (n.message != 0) {
    ShowMessage(n.message, n.path, 0);
    return;
  }
  OkBox(std::string(n.text) + "||" + Shortened(n.path, 60), ErrorColour);
}

// The boxes both engines share.
OpCallbacks BoxCallbacks() {
  OpCallbacks cb;
  cb.error = ShowOpError;
  cb.ask = AskInBox;
  cb.notice = ShowNotice;
  cb.keepGoing = AskContinue;
  // An InfoBox over the screen while the step runs; End restores what it
  // covered.
  auto saved = std::make_shared<std::vector<ScreenBuffer>>();
  // The saved screens form a stack, so steps may nest and each End uncovers the latest one. It is
  // held by a shared_ptr because copies of the callback must work on the same stack. An End
  // without an open step does nothing.
  cb.busy = [saved](BusyStep step, std::string_view path) {
    if (step == BusyStep::End) {
      if (saved->empty()) return;
      RestoreScreen(saved->back());
      saved->pop_back();
      return;
    }
    saved->emplace_back();
    SaveScreen(saved->back());
    if (step == BusyStep::CreateDir)
      InfoBox("Creating: " + Shortened(path, 65), BoxColour, 0, 0);
    else
      InfoBox("Moving", BusyColour, 0, 0);
  };
  return cb;
}

}  // namespace

Answer AnswerOfKey(int key) {
  switch (key) {
    case 'Y': return Answer::Yes;
    case 'R': return Answer::All;
    case KEY_ESC: return Answer::Cancel;
    default: return Answer::No;
  }
}

// Only a 'Y' lets the engine go on, as Retry or Ignore depending on the offer; with no offer the
// box is just shown and the answer is Cancel.
ErrorAnswer ShowOpError(const OpError& e) {
  std::string text(e.call);
  text += "||";
  text += e.lead;
  text += Shortened(e.path, 60);
  switch (e.offer) {
    case ErrorOffer::None: ReportError(e.rc, text); return ErrorAnswer::Cancel;
    case ErrorOffer::Retry: return ReportError(e.rc, text, ERR_RETRY) == 'Y' ? ErrorAnswer::Retry : ErrorAnswer::Cancel;
    case ErrorOffer::Continue:
      return ReportError(e.rc, text, ERR_ASK_CONTINUE) == 'Y' ? ErrorAnswer::Ignore : ErrorAnswer::Cancel;
  }
  return ErrorAnswer::Cancel;
}

OpCallbacks CopyScreenCallbacks() {
  OpCallbacks cb = BoxCallbacks();
  // True stops the run. AskContinue is reached only after a cancel request, so a normal poll shows
  // no box, and a Yes to it lets the run go on.
  cb.stop = [] { return CopyCancelRequested() && !AskContinue(); };
  cb.fileStart = CopyShowFileStart;
  cb.treeDir = CopyShowTreeDir;
  cb.cycle = CopyShowCycle;
  return cb;
}

OpCallbacks DeleteScreenCallbacks() {
  OpCallbacks cb = BoxCallbacks();
  cb.stop = [] { return DeleteCancelRequested() && !AskContinue(); };
  cb.deleting = ShowDeleting;
  return cb;
}

int CommandResult(const OpStatus& st, int declined) {
  switch (st.result) {
    case OpResult::Done:
    case OpResult::Skipped: return 0;
    case OpResult::Failed: return static_cast<int>(st.rc);
    case OpResult::Cancelled: return CANCELLED;
    case OpResult::Declined: return declined;
  }
  return 0;
}

// Wraps the engine's function of the same name for callers without a job of their own, and passes
// on just the code from its status.
APIRET CreateDirPath(std::string_view sourceDir, std::string_view target, CopyOptions options) {
  CopyJob job;
  job.cb = CopyScreenCallbacks();
  job.options = options;
  return CreateDirPath(job, sourceDir, target).rc;
}
