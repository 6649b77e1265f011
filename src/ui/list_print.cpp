// Print files: any list window written as plain text with CR LF lines.
#include <string>

#include "core/runtime/input.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/ui_switches.h"


namespace {
constexpr size_t PRINT_NAME_LENGTH = 260;
constexpr std::string_view CRLF = "\r\n";

std::string WithoutHotMarks(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != '~') out += c;
  return out;
}
}  // namespace

APIRET PrintFileAsk() {
  std::string name = Ui.printFileName;
  // Padding to the full length lets the user type a name longer than the 50 columns shown;
  // TextDialog cuts the blanks again.
  name.resize(PRINT_NAME_LENGTH, ' ');
  int rc = TextDialog(name, 50, "@B@C@S50", "Print file:", "");
  // TextDialog gives -1 for an empty name and the key code for anything but Enter. All of these
  // count as cancelled and leave the stored name as it was.
  if (rc != 0) return static_cast<APIRET>(CANCELLED);
  name = TrimRight(name);
  if (name.empty()) return static_cast<APIRET>(CANCELLED);
  Ui.printFileName = name;
  return NO_ERROR;
}

APIRET PrintFileOpen(PrintFile& pf, std::string_view name) {
  pf = PrintFile{};
  pf.name = std::string(name);
  FILESTATUS3 info;
  // The question is left out for the file printed last, so repeated prints to it run through.
  // Names are compared without regard to case.
  if (DosQueryPathInfo(name, FIL_STANDARD, info) == NO_ERROR && !(info.attrFile & FILE_DIRECTORY) &&
      UpperStr(name) != UpperStr(Ui.lastPrintFileWritten)) {
    // Never replace a file of the user's without asking.
    std::string text = "Print file exists:|" + FitPath(name, 60) + "||Replace it ?";
    if (MessageBox(text, 'N', BoxColour, 1) != 'Y') return static_cast<APIRET>(CANCELLED);
  }
  pf.file = std::make_unique<ReplacingFile>();
  // The result is kept in pf.rc, so after a failed open later writes return that error and do
  // nothing.
  pf.rc = pf.file->Open(name, OPEN_ACCESS_READWRITE);
  if (pf.rc != NO_ERROR) return pf.rc;
  pf.open = true;
  Ui.lastPrintFileWritten = pf.name;
  return NO_ERROR;
}

APIRET PrintFileWrite(PrintFile& pf, std::string_view bytes) {
  // The first error sticks. Callers can therefore write line after line without checking each
  // result, as ListWindowPrint does for the heading.
  if (pf.rc != NO_ERROR) return pf.rc;
  if (!pf.open) return pf.rc = ERROR_INVALID_HANDLE;
  if (bytes.empty()) return NO_ERROR;
  uint32_t actual = 0;
  APIRET rc = DosWrite(pf.file->handle(), bytes.data(), static_cast<uint32_t>(bytes.size()), &actual);
  pf.written += actual;
  // A short write that reports no error is turned into one, so that a truncated file does not pass
  // for a complete one.
  if (rc == NO_ERROR && actual < bytes.size()) rc = ERROR_DISK_FULL;
  pf.rc = rc;
  return rc;
}

APIRET PrintFileLine(PrintFile& pf, std::string_view line) {
  std::string text(line);
  text += CRLF;
  return PrintFileWrite(pf, text);
}

APIRET PrintFileClose(PrintFile& pf) {
  if (!pf.open) return pf.rc;
  // What was written takes the name, also after a failed write: the lines
  // so far stay, and the report says the file holds only part of the list.
  APIRET rc = pf.file->Commit();
  // A second close then returns the stored result without another Commit.
  pf.open = false;
  // An earlier write error is kept in preference to one from Commit, as it came first.
  if (pf.rc == NO_ERROR && rc != NO_ERROR) pf.rc = rc;
  return pf.rc;
}

void PrintFileReport(const PrintFile& pf) {
  // Codes that are negative when read as signed are not reported.
  if (pf.rc == NO_ERROR || static_cast<int32_t>(pf.rc) < 0) return;
  std::string text = "Print file " + FitPath(pf.name, 50);
  if (pf.written > 0) text += "|holds only part of the list";
  ReportError(pf.rc, text);
}

APIRET ListWindowPrint(ListWindow* w, bool markedOnly) {
  if (PrintFileAsk() != NO_ERROR) return static_cast<APIRET>(CANCELLED);
  // Taken after the name dialog has restored the screen, so it covers the replace question and the
  // progress box.
  ScreenBuffer saved = ScreenSnapshot();
  PrintFile pf;
  APIRET rc = PrintFileOpen(pf, Ui.printFileName);
  if (rc == static_cast<APIRET>(CANCELLED)) {
    RestoreScreen(saved);
    return rc;
  }
  // Any other open error skips the writing and goes on to PrintFileClose, which returns it for the
  // report.
  if (rc == NO_ERROR) {
    InfoBox("Creating Printfile", BusyColour, 0, 0);
    if (!w->printHeading.empty()) PrintFileWrite(pf, w->printHeading);
    PrintFileLine(pf, TrimRight(w->header));
    PrintFileLine(pf, "");
    bool onlyMarked = markedOnly && (w->options & LW_MARKABLE) && !w->marks.empty();
    for (int i = 0; i < w->entryCount && pf.rc == NO_ERROR; ++i) {
      if (ProgramRunning.load() == 0) break;
      // Esc ends the loop without an error, so the lines written so far are still committed.
      if (EscPending()) {
        FlushKeys();
        break;
      }
      if (onlyMarked && !ListWindowIsMarked(w, i)) continue;
      std::string line = WithoutHotMarks(ListWindowFormatRow(w, i, LW_PRINT_LINE));
      // The mark symbol becomes a blank instead of being removed, which keeps the columns under
      // the header.
      if (onlyMarked && !line.empty() && line[0] == static_cast<char>(LW_MARK_SYMBOL)) line[0] = ' ';
      PrintFileLine(pf, TrimRight(line));
    }
  }
  // This test must come before PrintFileClose, whose Commit would give the partial file its name.
  if (ProgramRunning.load() == 0) {
    // Ending: the print file stays as it was, and nothing is shown.
    pf.file.reset();
    return static_cast<APIRET>(CANCELLED);
  }
  rc = PrintFileClose(pf);
  // The screen is restored first, so that an error report does not appear over the progress box.
  RestoreScreen(saved);
  if (rc != NO_ERROR) PrintFileReport(pf);
  return rc;
}
