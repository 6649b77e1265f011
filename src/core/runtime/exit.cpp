// The way out: the threads stopped, the user's screen given back, the
// process ended.
#include "core/runtime/exit.h"

#include <atomic>

#include "core/runtime/input.h"
#include "platform/dos/dos.h"
#include "platform/dos/pending_files.h"
#include "platform/ses/process.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/screen.h"

const std::string ProductName = "KELDAR/2";
const std::string ProductTitle = ProductName + "  " + "5.0 ";

namespace {

// The video mode found at start, given back at the end.
VIOMODEINFO StartMode;
uint16_t StartCursorRow = 0, StartCursorCol = 0;
bool ScreenPrepared = false;

}  // namespace

void SaveStartScreen() {
  VioGetMode(&StartMode);
  SaveCursorShape();
  VioGetCurPos(&StartCursorRow, &StartCursorCol);
  ScreenPrepared = true;
}

namespace {
// How long the way out waits for a file step (a create, the rename that
// completes a copy) that is running on the main thread.
constexpr uint32_t PENDING_STEP_WAIT_MS = 500;
}  // namespace

void ExitProgramWithCode(int code) {
  // One way out at a time: a second caller (a signal during Alt-X) waits
  // for the first to end the process.
  static std::atomic<bool> leaving{false};
  if (leaving.exchange(true)) {
    for (;;) DosSleep(1000);
  }
  // Work that runs on the main thread stops at its next step; the files it
  // has not finished go now (an old target keeps its bytes), before
  // anything here can wait.
  ProgramRunning = 0;
  DosRemovePendingFiles(PENDING_STEP_WAIT_MS);
  ShowCursor(false);
  StopInput();
  DosSleep(200);
  if (ScreenPrepared) {
    InfoBox("Cancel " + ProductName + " ...", WarnColour, 0, 0);
    VioFlush();
    DosSleep(400);
    RestoreCursorShape();
    if (VioSetMode(&StartMode) == NO_ERROR) VioSetCurPos(StartCursorRow > 0 ? StartCursorRow - 1 : 0, StartCursorCol);
    VioRestoreTerminal();
  }
  DosExit(static_cast<uint32_t>(code));
}

void ExitProgram() { ExitProgramWithCode(0); }
