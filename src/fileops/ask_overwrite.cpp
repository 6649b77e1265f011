// The overwrite question with its Compare button.
#include <cstring>
#include <vector>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "fileops/compare.h"
#include "fileops/copy_engine.h"
#include "platform/dos/dos_handles.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Asks whether an existing target may be overwritten, showing size, date and time of both files,
// and hands back the key of the button pressed. A target that cannot be queried gives 0 without a
// question. Compare runs CompareFilesShown and then puts the question again, so the caller never
// receives 'C'.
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
  // Files of different length differ anyway, so Compare is offered only when the sizes are equal.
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
    int rc = CompareFilesShown(source, target, offset);
    // A cancelled or failed comparison is nonzero and leads straight back to the question with no
    // result box.
    if (rc == 0) {
      if (offset < 0)
        OkBox("No differences found", BoxColour);
      else
        OkBox("Files are different||Byte mismatch at offset: " + FormatNumber(offset, 10, 0), BoxColour);
    }
  }
}
