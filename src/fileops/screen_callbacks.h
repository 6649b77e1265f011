// The command layer's side of the engines: the callbacks that show their
// questions, errors and progress in the boxes and windows of the screen,
// and the result codes the panel expects.
#pragma once

#include <string_view>

#include "fileops/op_callbacks.h"
#include "ui/boxes.h"

// ---- The "Copying File(s)" window ---------------------------------------------------
// 74 by 15, with a Cancel button.  The copy callbacks write into it when it
// is open.
void CopyWindowOpen();
void CopyWindowClose();
Window* CopyWindow();
// An Esc in the type-ahead or a click on the window's Cancel button.
bool CopyCancelRequested();
void CopyShowFileStart(std::string_view source, std::string_view target);
void CopyShowTreeDir(std::string_view dir);
void CopyShowCycle(FileProgress& file, const CycleRates& rates);

// ---- The "Deleting" window -------------------------------------------------------------
void DeleteWindowOpen();
void DeleteWindowClose();
void ShowDeleting(std::string_view path);
bool DeleteCancelRequested();

// ---- The callbacks -----------------------------------------------------------------------
// Errors in the error box ("call||path" with Retry ? or Continue ? as
// offered), questions in their boxes, messages in an OK box, the stop poll
// as an Esc (or Cancel click) followed by "Continue ?".
OpCallbacks CopyScreenCallbacks();
OpCallbacks DeleteScreenCallbacks();
// The error box of one engine error; the answer it got.
ErrorAnswer ShowOpError(const OpError& e);
// The key of a question box as an answer: 'Y', 'R' (All), KEY_ESC, else No.
Answer AnswerOfKey(int key);

// The panel's result code of a run: 0 done or skipped, the platform code
// when failed, CANCELLED, `declined` when the user kept something.
int CommandResult(const OpStatus& st, int declined);
