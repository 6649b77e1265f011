// The error box: a failed call's return code, its context and the system's
// text for the code, with an optional question.
#include <cstdio>

#include "core/runtime/exit.h"
#include "core/runtime/messages.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {
constexpr uint32_t ERROR_BEEP_HZ = 100;
constexpr uint32_t ERROR_BEEP_MS = 150;

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

int ErrorBox(APIRET rc, std::string_view text, int flags, int code) {
  if (static_cast<int32_t>(rc) <= 0 || rc == ERROR_NO_MORE_FILES) return 0;
  DosBeep(ERROR_BEEP_HZ, ERROR_BEEP_MS);

  std::string all;
  if (flags & ERR_FATAL) all += "*** Internal Error ***||";
  all += text;
  if (!IsBlank(text)) all += "||";
  all += ErrorText(rc);
  if (flags & ERR_ASK_CONTINUE) all += "||Continue ?";
  if (flags & ERR_RETRY) all += "||Retry ?";

  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame(all, ErrorColour, 30, 10);
  bool question = (flags & (ERR_ASK_CONTINUE | ERR_RETRY)) != 0;
  ButtonList buttons = question ? MakeButtons(BTN_SET_YES_NO, BTN_YES, 4, r.bottom - 3, r.left + 1)
                                : MakeButtons(BTN_OK, BTN_OK, 4, r.bottom - 3, r.left + 1);

  // The code in the bottom border: " 00002" at the left, " #1303" at the right.
  char number[16];
  // Codes above 99999 keep all their digits rather than show a wrong number.
  std::snprintf(number, sizeof number, " %05u", static_cast<unsigned>(rc));
  uint8_t old = SetAttr(ErrorColour);
  WriteStrAt(number, r.bottom, r.left + 2);
  if (code != 0) {
    std::snprintf(number, sizeof number, " #%d", code);
    WriteStrAt(std::string_view(number).substr(0, 7), r.bottom, r.right - 7);
  }
  SetAttr(old);

  int key = RunButtons(buttons.get());
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (flags & ERR_FATAL) ExitProgramWithCode(EXIT_INTERNAL_ERROR);
  return key;
}

int ReportError(APIRET rc, std::string_view text, int flags) { return ErrorBox(rc, text, flags, 0); }
