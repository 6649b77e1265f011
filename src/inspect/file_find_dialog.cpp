// The File Find dialog and the windows of the search: "File Find" with the
// directory being searched and the count of hits, and "Last Match" with the
// most recent hit.
#include <algorithm>

#include "core/runtime/input.h"
#include "core/runtime/messages.h"
#include "core/runtime/keys.h"
#include "fileops/copy_engine.h"
#include "inspect/file_find.h"
#include "inspect/viewer.h"
#include "inspect/viewer_internal.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

// Runs a search from the dialog to the final messages. FindDialog edits the global Criteria until
// they can be prepared or the user leaves, and FileFindRun then opens two windows and calls
// FindFiles. During the search, control comes back here only through four callbacks, which share a
// FindScreen as their context. They draw progress, note unreadable directories and watch for a
// cancel. Messages about a full list or unreadable directories wait until the windows are closed.
constexpr int MESSAGE_LIST_FULL = 2110;
constexpr int FIND_WIDTH = 74, FIND_HEIGHT = 19;
constexpr int MATCH_WIDTH = 68, MATCH_HEIGHT = 9;

std::string CheckText(bool on) { return on ? "X" : " "; }

// The letters of the drives that exist, A and B left blank.
std::string DriveLetters(std::string& accepted) {
  uint32_t drive = 0, logical = 0;
  DosQueryCurrentDisk(&drive, &logical);
  std::string letters;
  accepted = "@!$ ";
  for (int i = 0; i < 26; ++i) {
    // Bit 0 of the drive map is A, bit 1 is B and so on.
    if (!(logical & (1u << i))) continue;
    const char letter = static_cast<char>('A' + i);
    accepted += letter;
    // A and B can be typed but are not preset: with drives A and C present, the letters are " C"
    // while accepted ends in "AC".
    letters += i < 2 ? ' ' : letter;
  }
  if (letters.empty()) letters = " ";
  return letters;
}

void Label(std::string_view text, int row, int col) { WriteStrAt(text, row, col); }

// The dialog over the criteria; Enter (13) or Esc (27).
int FindDialog(FindCriteria& c) {
  // The fields edit padded copies, which are trimmed again when they go back into c.
  std::string mask = PadRight(c.mask.empty() ? "*" : c.mask, FIND_MASK_MAX);
  if (TrimRight(c.attributes).empty()) c.attributes = "SHRA";
  std::string dir;
  DosQueryCurrentDir(0, dir);
  // The base path starts from the current directory and the drives from those present, so the
  // values c holds for these two are not shown again.
  std::string base = PadRight("\\" + dir, FIND_PATH_MAX);
  std::string accepted;
  std::string drives = DriveLetters(accepted);
  std::string findString = PadRight(c.findString, FIND_STRING_MAX);
  std::string attributes = PadRight(c.attributes, 4);
  std::string useBase = CheckText(c.useBasePath), ignoreCase = CheckText(c.ignoreCase),
              onlyCurrent = CheckText(c.onlyCurrentDrive);
  // Each round draws the dialog anew. The edited strings live outside the loop, so an invalid date
  // brings the dialog back with the entries as they were typed.
  for (;;) {
    ScreenBuffer saved;
    SaveScreen(saved);
    BoxRect r = MessageFrame(" File Find ", BoxColour, 70, 18);
    ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
    const int left = r.left + 2, top = r.top + 3;
    uint8_t old = SetAttr(BoxColour);
    Label("File Mask  :", top, left);
    Label("Use Basepath:( )", top + 1, left);
    Label("Find String:", top + 2, left);
    Label("Ignore Case:( )", top + 2, left + 38);
    Label("Only Current Drive:( )", top + 3, left);
    Label("Drives:", top + 3, left + 25);
    Label("Min/Max File Size", top + 5, left);
    Label("Min/Max EA Size", top + 5, left + 24);
    Label("Attributes", top + 5, left + 46);
    Label("Date", top + 8, left + 25);
    Label("Time", top + 8, left + 53);
    const char* rows[3] = {"Last Write :", "Last Access:", "Creation   :"};
    for (int i = 0; i < 3; ++i) {
      Label(rows[i], top + 9 + i, left);
      Label("<=   <=", top + 9 + i, left + 22);
      Label("<=   <=", top + 9 + i, left + 50);
    }
    SetAttr(old);
    DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
    DialogField(mask, top, left + 13, "@!@C@S7");
    DialogField(useBase, top + 1, left + 14, "@L@!$ X");
    DialogField(base, top + 1, left + 17, "@C@!@S28");
    DialogField(findString, top + 2, left + 13, "@S22");
    DialogField(ignoreCase, top + 2, left + 51, "@L@!$ X");
    DialogField(onlyCurrent, top + 3, left + 20, "@L@!$ X");
    DialogField(drives, top + 3, left + 33, accepted);
    // The sizes, dates and times are bound to c directly and need no copying back.
    DialogNumField(&c.minSize, top + 6, left, 10);
    DialogNumField(&c.maxSize, top + 6, left + 11, 10);
    DialogNumField(&c.minEa, top + 6, left + 24, 10);
    DialogNumField(&c.maxEa, top + 6, left + 35, 10);
    DialogField(attributes, top + 6, left + 46, "@!$HRSA ");
    for (int i = 0; i < 3; ++i) {
      // The rows follow the index order of the criteria: last write, last access, creation.
      DialogField(c.fromDate[i], top + 9 + i, left + 13, "@D");
      DialogField(c.toDate[i], top + 9 + i, left + 30, "@D");
      DialogField(c.fromTime[i], top + 9 + i, left + 41, "@T");
      DialogField(c.toTime[i], top + 9 + i, left + 58, "@T");
    }
    int key = DialogRun(1);
    FreeButtons(buttons);
    RestoreScreen(saved);
    // Copied back before the key is looked at, so what the strings hold reaches c after Esc as
    // well. A blank mask becomes empty here, which FileFindRun takes as leaving the dialog.
    c.mask = TrimRight(mask);
    c.basePath = TrimRight(base);
    // The drives are not trimmed, as FindStartDirs skips blanks.
    c.drives = drives;
    c.findString = TrimRight(findString);
    c.attributes = TrimRight(attributes);
    c.useBasePath = IsChecked(useBase);
    c.ignoreCase = IsChecked(ignoreCase);
    c.onlyCurrentDrive = IsChecked(onlyCurrent);
    if (key != KEY_ENTER) return KEY_ESC;
    // Prepared only to test the dates and times; the caller prepares the criteria again for the
    // search.
    FindPrepared check;
    if (PrepareCriteria(c, check)) return KEY_ENTER;
    OkBox("Invalid date or time", ErrorColour);
  }
}

// What the callbacks share. Only the first unreadable directory is kept with its error, the others
// are just counted, so that one message at the end covers them all.
struct FindScreen {
  WindowPtr find, match;
  int unreadable = 0;
  std::string firstUnreadable;
  APIRET firstRc = NO_ERROR;
};

void ShowDirectory(void* context, std::string_view dir) {
  auto* s = static_cast<FindScreen*>(context);
  // Padded to the full 56 columns, so that a short path wipes out a longer one shown before it.
  WinWritePadded(s->find.get(), Shortened(dir, FIND_WIDTH - 18), 2, 16, FIND_WIDTH - 18, BusyColour);
}

void ShowMatch(void* context, std::string_view path, int count) {
  auto* s = static_cast<FindScreen*>(context);
  // Written over the 0 that FileFindRun puts in the same place.
  WinWrite(s->find.get(), FormatNumber(count, 5, 0), 4, 16, BusyColour);
  WinWritePadded(s->match.get(), Shortened(path, MATCH_WIDTH - 2), MATCH_HEIGHT - 1, 1, MATCH_WIDTH - 2, BusyColour);
}

void NoteUnreadable(void* context, std::string_view dir, APIRET rc) {
  auto* s = static_cast<FindScreen*>(context);
  if (s->unreadable++ == 0) {
    // The name is copied because the view points to a string of the walk that is gone by the time
    // the message is shown.
    s->firstUnreadable = std::string(dir);
    s->firstRc = rc;
  }
}

bool FindCancelled(void* context) {
  auto* s = static_cast<FindScreen*>(context);
  // The mouse test needs the buttons of the find window, so that window must stay open until
  // FindFiles returns.
  return EscPending() || MouseEscape(s->find->buttons.get());
}

}  // namespace

int FileFindRun(FileList& list, std::string& findText) {
  FindCriteria& c = Criteria;
  if (FindDialog(c) != KEY_ENTER || c.mask.empty()) return -1;
  // The find string and the case setting are passed on before the search starts, so they hold even
  // when it is cancelled.
  findText = c.findString;
  ViewSearchText = c.findString;
  ViewSearchHex.clear();
  SearchIgnoreCase = c.ignoreCase;
  FindPrepared prepared;
  // The result needs no test, since FindDialog returns Enter only for criteria that can be
  // prepared.
  PrepareCriteria(c, prepared);

  ScreenBuffer saved;
  SaveScreen(saved);
  FindScreen s;
  s.find = OpenBusyWindow("File Find", FIND_WIDTH, FIND_HEIGHT, true);
  WinWrite(s.find.get(), "Processing  :", 2, 2, BusyColour);
  WinWrite(s.find.get(), "Files Found :", 4, 2, BusyColour);
  WinWrite(s.find.get(), "File Mask:", 4, 22, BusyColour);
  WinWrite(s.find.get(), Shortened(prepared.mask, 10), 4, 33, BusyColour);
  WinWrite(s.find.get(), "Find String:", 4, 45, BusyColour);
  WinWrite(s.find.get(), Shortened(c.findString, 15), 4, 58, BusyColour);
  WinWrite(s.find.get(), FormatNumber(0, 5, 0), 4, 16, BusyColour);
  s.match = OpenBusyWindow("Last Match", MATCH_WIDTH, MATCH_HEIGHT, false);
  // Drops keys and clicks left over from before, so that an earlier Esc does not cancel the search
  // at once.
  FlushKeys();
  FlushMouse();
  // The order must follow the members of FindCallbacks: directory, match, unreadable, cancelled,
  // context.
  FindCallbacks callbacks{ShowDirectory, ShowMatch, NoteUnreadable, FindCancelled, &s};
  int rc = FindFiles(list, FindStartDirs(c), prepared, &callbacks);
  // The windows are closed in the reverse order of opening, because each puts back the screen it
  // covered.
  WinClose(s.match.get(), WIN_RESTORE_SCREEN);
  WinFree(s.match);
  WinClose(s.find.get(), WIN_RESTORE_SCREEN);
  WinFree(s.find);
  RestoreScreen(saved);
  if (rc == FIND_FULL) ShowMessage(MESSAGE_LIST_FULL, "", 0);
  if (s.unreadable > 0)
    ReportError(s.firstRc, FormatNumber(s.unreadable, 0, FMT_TRIM) + " director" + (s.unreadable == 1 ? "y" : "ies") +
                               " could not be searched, the first:||" + Shortened(s.firstUnreadable, 60));
  // A full list counts as success for the caller: the message has been shown and the hits stay in
  // the list.
  return rc == CANCELLED ? CANCELLED : 0;
}
