// The overwrite question with its Compare button.
#include <cstring>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "fileops/copy_engine.h"
#include "platform/dos/dos_handles.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Compares two files from their first byte in blocks of 4,096 bytes.
// Returns 0 with the offset of the first difference (-1 = none), an
// error, or CANCELLED.
int CompareForOverwrite(std::string_view a, std::string_view b, int64_t& offset) {
  offset = -1;
  FileHandle ha, hb;
  uint32_t action = 0;
  constexpr uint32_t MODE = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT;
  constexpr uint32_t FLAGS = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
  if (APIRET rc = DosOpen(a, ha.out(), &action, 0, 0, FLAGS, MODE, nullptr)) {
    ReportError(rc, a);
    return static_cast<int>(rc);
  }
  if (APIRET rc = DosOpen(b, hb.out(), &action, 0, 0, FLAGS, MODE, nullptr)) {
    ReportError(rc, b);
    return static_cast<int>(rc);
  }
  WindowPtr w = WinAlloc();
  w->title = "Comparing Files";
  w->width = 70;
  w->height = 12;
  w->flags = WIN_DOUBLE | WIN_SHADOW | WIN_CENTRE;
  w->attr = BusyColour;
  w->buttons = CancelButton();
  WinOpen(w.get());
  WinDraw(w.get());
  WinWritePadded(w.get(), Shortened(a, 66), 2, 2, 66, BusyColour);
  WinWritePadded(w.get(), Shortened(b, 66), 4, 2, 66, BusyColour);
  WinWrite(w.get(), "Bytes compared", 6, 30, BusyColour);

  std::vector<uint8_t> ba(4096), bb(4096);
  int64_t done = 0;
  int result = 0;
  for (;;) {
    if (EscPending() || MouseEscape(w->buttons.get())) {
      result = CANCELLED;
      break;
    }
    uint32_t na = 0, nb = 0;
    APIRET rc = DosRead(ha.get(), ba.data(), 4096, &na);
    if (rc == NO_ERROR) rc = DosRead(hb.get(), bb.data(), 4096, &nb);
    if (rc != NO_ERROR) {
      result = static_cast<int>(rc);
      break;
    }
    uint32_t n = na < nb ? na : nb;
    for (uint32_t i = 0; i < n; ++i) {
      if (ba[i] != bb[i]) {
        offset = done + i;
        break;
      }
    }
    if (offset < 0 && na != nb) offset = done + n;
    done += n;
    WinWrite(w.get(), FormatNumber(done, 7, FMT_GROUP), 6, 18, BusyColour);
    if (offset >= 0 || n == 0) break;
  }
  WinClose(w.get(), WIN_RESTORE_SCREEN);
  return result;
}

std::string SizeDateTime(const FILESTATUS3& st) {
  uint16_t date, time;
  std::memcpy(&date, &st.fdateLastWrite, 2);
  std::memcpy(&time, &st.ftimeLastWrite, 2);
  std::string s = FormatNumber(static_cast<int64_t>(st.cbFile), 8, 0);
  s += "   Date: " + FormatDate(date, false);
  s += "   Time: " + FormatTime(time);
  return s;
}

}  // namespace

int AskOverwrite(std::string_view source, std::string_view target, bool multi) {
  FILESTATUS3 ts, ss;
  if (DosQueryPathInfo(target, FIL_STANDARD, ts) != NO_ERROR) return 0;
  if (DosQueryPathInfo(source, FIL_STANDARD, ss) != NO_ERROR) ss = FILESTATUS3{};
  std::string text(source);
  text += "  ->  ";
  text += target;
  text += "|||Source >   Size:" + SizeDateTime(ss);
  text += "||Target >   Size:" + SizeDateTime(ts);
  text += "|||Overwrite ?";
  int set = BTN_YES | BTN_NO | BTN_CANCEL;
  if (multi) set |= BTN_REST;
  if (ss.cbFile == ts.cbFile) set |= BTN_COMPARE;
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(text, BoxColour, 75, 17);
    ButtonList row = MakeButtons(set, BTN_NO, 1, r.bottom - 3, r.left + 1);
    int key = RunButtons(row.get());
    FreeButtons(row);
    RestoreScreen(saved);
    if (key != 'C') return key;
    int64_t offset = -1;
    int rc = CompareForOverwrite(source, target, offset);
    if (rc == 0) {
      if (offset < 0)
        OkBox("No differences found", BoxColour);
      else
        OkBox("Files are different||Byte mismatch at offset: " + FormatNumber(offset, 10, 0), BoxColour);
    }
  }
}
