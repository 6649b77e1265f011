// The file list printout.
#include "fileops/print_list.h"

#include <cstdio>

#include "fileops/copy_engine.h"
#include "platform/dos/dos_handles.h"
#include "ui/boxes.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"

namespace {

// Prints the file list as text, one CRLF-ended line per entry, into a scratch file that takes the
// target's place at the very end. PrintListCommand gets the name and hands it to PrintListTo,
// which settles whether the target may be replaced, opens the scratch file, formats each chosen
// entry with PrintListLine and passes it to WriteAll. Flush, close and move follow in that order,
// and only the move touches the target. Ui.lastPrintFileWritten carries the last successful name
// over to the next run.
constexpr std::string_view CRLF = "\r\n";

// A fresh name next to target: ".~KPnnnnnnnn.TMP".
APIRET CreateScratch(std::string_view target, std::string& scratch, FileHandle& h) {
  std::string dir(DirPart(target));
  uint64_t ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, 1);
  // Only a name that is taken leads to the next n; success and any other error return at once.
  // With ms = 1000 the tries are .~KP0078D598.TMP, then .~KP0078D599.TMP.
  for (uint32_t n = 0; n < 1000; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, ".~KP%08X.TMP", static_cast<unsigned>((ms * 7919u + n) & 0xFFFFFFFFu));
    scratch = JoinPath(dir, name);
    uint32_t action = 0;
    APIRET rc = DosOpen(scratch, h.out(), &action, 0, FILE_NORMAL,
                        OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_EXACT_NAME,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
    if (rc != ERROR_FILE_EXISTS) return rc;
  }
  return ERROR_CANNOT_MAKE;
}

// Writes all of bytes; a write that takes less than asked is a full disk.
APIRET WriteAll(HFILE h, std::string_view bytes, size_t& done) {
  while (done < bytes.size()) {
    uint32_t actual = 0;
    uint32_t want = static_cast<uint32_t>(bytes.size() - done);
    APIRET rc = DosWrite(h, bytes.data() + done, want, &actual);
    // Counted before the error test, so that a repeated call goes on behind the bytes already
    // taken: after 20 of 60 the next call asks for 40.
    done += actual;
    if (rc != NO_ERROR) return rc;
    if (actual < want) return ERROR_DISK_FULL;
  }
  return NO_ERROR;
}

}  // namespace

std::string PrintListLine(const FileEntry& e) {
  const uint32_t a = e.attributes;
  // Position 0 is a blank and each flag has its fixed place after it: a read-only directory with
  // an eaSize of 4 or less gives " d..r..".
  std::string attr = " ......";
  if (a & FILE_DIRECTORY) attr[1] = 'd';
  if (a & FILE_SYSTEM) attr[2] = 's';
  if (a & FILE_HIDDEN) attr[3] = 'h';
  if (a & FILE_READONLY) attr[4] = 'r';
  if (a & FILE_ARCHIVED) attr[5] = 'a';
  if (e.eaSize > 4) attr[6] = 'x';
  std::string line = FormatDate(e.writeDate, false) + "  " + FormatTime(e.writeTime) + " " +
                     FormatNumber(static_cast<int64_t>(static_cast<uint32_t>(e.eaSize)), 5, 0) + "  " +
                     FormatNumber(static_cast<int64_t>(static_cast<uint64_t>(e.size)), 10, 0) + " " + attr;
  line += (a & FILE_DIRECTORY) ? "  \\" : "   ";
  line += EntryName(e);
  return line;
}

int PrintListTo(const FileList& list, int count, bool marked, std::string_view name) {
  FILESTATUS3 info;
  bool exists = DosQueryPathInfo(name, FIL_STANDARD, info) == NO_ERROR;
  if (exists && (info.attrFile & FILE_DIRECTORY)) {
    ReportError(ERROR_ACCESS_DENIED, name);
    return static_cast<int>(ERROR_ACCESS_DENIED);
  }
  if (exists && UpperStr(name) != UpperStr(Ui.lastPrintFileWritten)) {
    std::string text = "Print file exists:|" + FitPath(name, 60) + "||Replace it ?";
    if (MessageBox(text, 'N', BoxColour, 1) != 'Y') return CANCELLED;
  }
  FileHandle h;
  std::string scratch;
  if (APIRET rc = CreateScratch(name, scratch, h)) {
    ReportError(rc, name);
    return static_cast<int>(rc);
  }
  ScreenBuffer saved = ScreenSnapshot();
  InfoBox("Creating Printfile", BusyColour, 0, 0);
  APIRET failed = NO_ERROR;
  for (int i = 1; i <= count && failed == NO_ERROR; ++i) {
    const FileEntry& e = list[i];
    if (marked && !e.mark) continue;
    std::string line = PrintListLine(e);
    line += CRLF;
    size_t done = 0;
    for (;;) {
      APIRET rc = WriteAll(h.get(), line, done);
      if (rc == NO_ERROR) break;
      if (ReportError(rc, "DosWrite()||" + FitPath(name, 60), ERR_ASK_CONTINUE) != 'Y') {
        failed = rc;
        break;
      }
    }
  }
  APIRET rc = failed;
  if (rc == NO_ERROR) rc = DosResetBuffer(h.get());
  // The close runs after a failure too: the scratch file is open with sharing denied and must be
  // closed before it is moved or deleted. Its own error counts only if nothing failed earlier.
  APIRET closed = h.Close();
  if (rc == NO_ERROR) rc = closed;
  if (rc == NO_ERROR) rc = exists ? DosMoveReplace(scratch, name) : DosMove(scratch, name);
  RestoreScreen(saved);
  if (rc != NO_ERROR) {
    DosDelete(scratch);
    // An error of the write loop was already shown there.
    if (failed == NO_ERROR) ReportError(rc, name);
    return static_cast<int>(rc);
  }
  Ui.lastPrintFileWritten = std::string(name);
  return 0;
}

int PrintListCommand(FileList& list, int count, bool marked) {
  if (PrintFileAsk() != NO_ERROR) return CANCELLED;
  return PrintListTo(list, count, marked, Ui.printFileName);
}
