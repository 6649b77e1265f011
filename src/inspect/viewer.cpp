// The viewer's key loop: moving through the file, switching the
// presentation, markers, go-to offset, Find and Next Find, the hex editor.
#include "inspect/viewer.h"

#include <algorithm>

#include "core/runtime/messages.h"
#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/keys.h"
#include "inspect/viewer_internal.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/screen.h"

// Shows an open file and lets the user move through it until a key ends the view. ViewFile keeps
// the state in one Viewer: each pass draws from it, waits for a key or click and changes the top
// offset, the column or the presentation, which the next pass then draws. Row boundaries come from
// NextRow, PrevRow and RowAfterScreen, so the moves work alike in each presentation. A search
// stores the top it placed, and Next Find uses that to decide where to go on. The variables here
// outlive a call, so search texts and presentation carry over to the next file.
std::string ViewSearchText;
std::string ViewSearchHex;
bool ViewHexMode = false;
bool ViewUtf8Text = true;

namespace {

// Upper case, because ViewFile folds letters before its switch; the same value binds the check
// mark of the menu.
constexpr int KEY_UTF8_SWITCH = 'U';
constexpr int MESSAGE_ZERO_LENGTH = 2113;
constexpr int MESSAGE_NOT_FOUND = 2114;
constexpr int MESSAGE_MARKER_NOT_SET = 2115;
// Offsets typed into "Offset:" (enough digits for any file of today).
constexpr size_t OFFSET_DIGITS = 13;

// Builds the name for display. A name with a drive letter or a leading backslash stays as it is.
// Otherwise drive 3, directory OS2 and A.TXT give C:\OS2\A.TXT; in the root the directory is empty
// and no second backslash is added.
std::string ShownName(std::string_view name) {
  const bool absolute = (name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '\\');
  if (absolute) return std::string(name);
  uint32_t drive = 0, logical = 0;
  DosQueryCurrentDisk(&drive, &logical);
  std::string dir;
  DosQueryCurrentDir(0, dir);
  std::string out = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir;
  if (!dir.empty()) out += '\\';
  return out + std::string(name);
}

// "Top of file reached" / "End of file reached" on the status row for a
// moment.
void EdgeMessage(Viewer& v, bool atEnd) {
  const int row = ScreenRows - 3;
  uint8_t old = SetAttr(WarnColour);
  WriteStrPadded(std::string(atEnd ? "End " : "Top ") + "of file reached", row, 60, 20);
  SetAttr(old);
  // Holds the message for 300 milliseconds, during which no key is handled; the redraw then puts
  // the normal status back.
  DosSleep(300);
  DrawViewerStatus(v);
}

// The first number of a field's text (leading blanks skipped).
uint64_t ParseOffset(std::string_view text, bool& ok) {
  uint64_t n = 0;
  ok = false;
  // With nothing but blanks i is npos, the loop does not run and ok stays false.
  size_t i = text.find_first_not_of(' ');
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops before n * 10 plus a digit could exceed 64 bits.
    if (n > (UINT64_MAX - 9) / 10) return 0;
    n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    ok = true;
  }
  return n;
}

// One digit of a marker dialog; -1 when left or not a digit.
int AskMarker(std::string_view label) {
  std::string digit = "0";
  if (TextDialog(digit, 1, "@N", label, "") != 0) return -1;
  if (digit.empty() || digit[0] < '0' || digit[0] > '9') return -1;
  return digit[0] - '0';
}

void GoToOffset(Viewer& v) {
  // Twelve blanks and a 0 fill the field's 13 characters, which is why ParseOffset skips leading
  // blanks.
  std::string text = std::string(OFFSET_DIGITS - 1, ' ') + "0";
  if (TextDialog(text, OFFSET_DIGITS, "@N", "Offset:", "") != 0) return;
  bool ok = false;
  uint64_t offset = ParseOffset(text, ok);
  // An offset equal to the size is accepted; a larger one is ignored without a message.
  if (!ok || offset > v.size) return;
  // The top is set to exactly this byte, even in the middle of a line.
  v.top = static_cast<int64_t>(offset);
  v.col = 0;
}

// The Find dialog: true when there is something to search for.
bool FindDialog() {
  ScreenBuffer saved;
  SaveScreen(saved);
  // The fields edit strings of fixed width, so the texts are padded here and trimmed again after
  // Enter.
  std::string text = PadRight(ViewSearchText, SEARCH_TEXT_MAX);
  std::string hex = PadRight(ViewSearchHex, SEARCH_HEX_MAX);
  BoxRect r = MessageFrame("Find", BoxColour, 60, 11);
  ButtonList buttons = AskExecuteCancel(r.bottom - 3, r.left + 1);
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt("Ascii:", r.top + 3, r.left + 3);
  WriteStrAt("Hex  :", r.top + 5, r.left + 3);
  SetAttr(old);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  DialogField(text, r.top + 3, r.left + 10, "@C@!@S40");
  DialogField(hex, r.top + 5, r.left + 10, "@!@S40$ 0123456789ABCDEF");
  int key = DialogRun(1);
  FreeButtons(buttons);
  RestoreScreen(saved);
  // Leaving in any other way than Enter keeps the former search texts.
  if (key != KEY_ENTER) return false;
  ViewSearchText = TrimRight(text);
  ViewSearchHex = TrimRight(hex);
  // File Find may have switched this off through its check box, so each Find sets it again. It
  // must precede ViewPatterns, which builds the patterns.
  SearchIgnoreCase = true;
  return !ViewPatterns().empty();
}

// Searches from `from` and places a match; false when nothing was found.
bool SearchAndPlace(Viewer& v, int64_t from, int colIn) {
  int64_t position = from;
  std::vector<SearchPattern> patterns = ViewPatterns();
  if (patterns.empty()) return false;
  SearchOutcome out = SearchPatternsShown(v.file, v.name, patterns, position, v.size, false);
  // A cancelled or failed search also answers true: only a real miss may make N go on to the next
  // file.
  if (out.status == SearchStatus::CANCELLED || out.status == SearchStatus::FAILED) return true;
  if (out.status == SearchStatus::NOT_FOUND) {
    ShowMessage(MESSAGE_NOT_FOUND, "", 0);
    return false;
  }
  // A match beyond the known size means that the file has grown, so the size is taken again before
  // the match is placed.
  if (static_cast<uint64_t>(out.offset) >= v.size) ViewTakeSize(v);
  PlaceAt(v, out.offset, colIn);
  v.found = true;
  v.foundAt = out.offset;
  v.highlight = true;
  v.searchActive = true;
  v.searchedHere = true;
  // ViewFile compares this with the current top to see whether the user has moved since the match.
  v.searchedTop = v.top;
  return true;
}

// Line and page share one test: once the end of the file is on the screen neither scrolls further,
// and the edge message appears. A page starts at the first row not yet shown.
void MoveDown(Viewer& v, bool page) {
  const int64_t after = RowAfterScreen(v);
  if (after >= static_cast<int64_t>(v.size)) {
    EdgeMessage(v, true);
    return;
  }
  v.top = page ? after : NextRow(v, v.top);
}

void MoveUp(Viewer& v, bool page) {
  if (v.top == 0) {
    EdgeMessage(v, false);
    return;
  }
  // Rows can differ in length, so a page up walks back row by row and stops at offset 0.
  for (int i = 0; i < (page ? ViewRows() : 1) && v.top > 0; ++i) v.top = PrevRow(v, v.top);
}

// Hex and raw presentation do not scroll sideways; there a move to the left only resets the
// column. Otherwise the column is clamped: from 5, a step of -10 ends at 0.
void MoveColumn(Viewer& v, int by) {
  if (ViewIsHex(v) || v.textMode == TEXT_RAW) {
    if (by < 0) v.col = 0;
    return;
  }
  v.col = std::clamp(v.col + by, 0, MAX_LINE_FORMATTED);
}

// A click in the text area.
int ClickKey(const Viewer& v, const MOUEVENTINFO& ev) {
  const int first = ViewFirstRow(), last = first + ViewRows() - 1;
  if (ev.row < first || ev.row > last) return 0;
  const bool scrolls = !ViewIsHex(v) && v.textMode != TEXT_RAW;
  // The tests run from the edge inwards: column 0 also satisfies the next test and has to be taken
  // first.
  if (ev.col == 0) return KEY_CTRL_LEFT;
  if (ev.col < 10 && scrolls && v.col > 0) return KEY_LEFT;
  if (ev.col >= ScreenCols - 2) return KEY_CTRL_RIGHT;
  if (ev.col >= ScreenCols - 10) return KEY_RIGHT;
  // The rest of the area is split in halves. With rows 1 to 20 the middle is 11: rows 1 to 10 go
  // up and 11 to 20 down, the outermost row of each half by a page.
  if (ev.row < (first + last + 1) / 2) return ev.row == first ? KEY_PGUP : KEY_UP;
  return ev.row == last ? KEY_PGDN : KEY_DOWN;
}

// Edits exactly the bytes on the screen. The editor opens the file by itself, hence v.path, the
// name as the caller gave it. Afterwards ViewTakeSize empties the read buffer, so the next drawing
// shows the saved bytes.
void RunHexEditor(Viewer& v) {
  const int64_t end = RowAfterScreen(v);
  if (end <= v.top) return;
  if (HexEdit(v.path, v.top, end) == NO_ERROR) ViewTakeSize(v);
}

}  // namespace

int ViewFile(HFILE file, std::string_view name, int64_t& offset, int flags) {
  Viewer v;
  v.file = file;
  v.path = std::string(name);
  v.name = ShownName(name);
  v.bufferSize = ViewBufferSize();
  // The size comes first, since ViewLoad returns nothing at or beyond v.size.
  ViewTakeSize(v);
  if (v.readError != NO_ERROR) {
    ReportError(v.readError, "DosRead()||" + v.name);
    return VIEW_RESULT_ESC;
  }
  if (v.size == 0) {
    ShowMessage(MESSAGE_ZERO_LENGTH, "", 0);
    return VIEW_RESULT_DONE;
  }
  ViewChooseMode(v);
  // Choosing the mode reads the start of the file and can fail as well. Up to here the screen is
  // untouched, so these returns have nothing to restore.
  if (v.readError != NO_ERROR) {
    ReportError(v.readError, "DosRead()||" + v.name);
    return VIEW_RESULT_ESC;
  }
  const int64_t start = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(v.size));
  if (flags & VIEW_HIGHLIGHT) {
    // The caller's search found the text at the offset.
    v.highlight = v.searchActive = true;
    v.found = true;
    v.foundAt = start;
    PlaceAt(v, start, 39);
    // Treats the caller's match like one found here, so the first N continues behind this screen.
    v.searchedHere = true;
    v.searchedTop = v.top;
  } else {
    v.top = start;
  }

  ScreenBuffer saved;
  SaveScreen(saved);
  MenuResetState();
  ClearScreen(PanelColour);
  bool cursor = ShowCursor(false);
  int result = VIEW_RESULT_DONE;
  MenuBindToggle(KEY_UTF8_SWITCH, [] { return ViewUtf8Text; });
  for (bool running = true; running;) {
    // Any move away from the placed match makes the next N start from the top row instead.
    if (v.searchedHere && v.top != v.searchedTop) v.searchedHere = false;
    DrawViewer(v);
    if (v.readError != NO_ERROR) {
      ReportError(v.readError, "DosRead()||" + v.name);
      result = VIEW_RESULT_ESC;
      break;
    }
    MOUEVENTINFO ev{};
    // A click arrives as key 0 and is translated into the key for its place, so the switch handles
    // both alike.
    int key = MenuKeyReader(MENU_SET_VIEWER, "", &ev);
    if (key == 0) key = ClickKey(v, ev);
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    switch (key) {
      case KEY_ESC:
      case KEY_F3: result = VIEW_RESULT_ESC; running = false; break;
      case KEY_TAB: result = VIEW_RESULT_NEXT; running = false; break;
      case KEY_DOWN: MoveDown(v, false); break;
      case KEY_UP: MoveUp(v, false); break;
      case KEY_PGDN: MoveDown(v, true); break;
      case KEY_PGUP: MoveUp(v, true); break;
      case KEY_HOME: v.top = 0; v.col = 0; break;
      // Takes the size again first, so that End also reaches bytes appended since.
      case KEY_END: ViewTakeSize(v); v.top = LastScreenTop(v); break;
      case KEY_LEFT: if (!ViewIsHex(v) && v.textMode != TEXT_RAW) MoveColumn(v, -1); break;
      case KEY_RIGHT: if (!ViewIsHex(v) && v.textMode != TEXT_RAW) MoveColumn(v, 1); break;
      case KEY_CTRL_LEFT: MoveColumn(v, -10); break;
      case KEY_CTRL_RIGHT: if (!ViewIsHex(v) && v.textMode != TEXT_RAW) MoveColumn(v, 10); break;
      case KEY_CTRL_HOME: v.col = 0; break;
      case KEY_F2: ViewHexMode = !ViewHexMode; v.col = 0; break;
      case KEY_CTRL_F2: v.textMode = v.textMode == TEXT_RAW ? TEXT_FORMATTED : TEXT_RAW; v.col = 0; break;
      case KEY_F5: ViewTakeSize(v); break;
      case 'E':
        // From a text presentation the first E only switches to hex; a second one opens the
        // editor.
        if (ViewIsHex(v)) RunHexEditor(v);
        else ViewHexMode = true;
        break;
      case 'O': GoToOffset(v); break;
      case 'S':
        if (int m = AskMarker("Set Marker [0-9] :"); m >= 0) v.markers[m] = v.top;
        break;
      case 'G':
        if (int m = AskMarker("Goto Marker [0-9] :"); m >= 0) {
          // A negative marker has not been set. One beyond a file that has shrunk since goes to
          // its end.
          if (v.markers[m] < 0) ShowMessage(MESSAGE_MARKER_NOT_SET, "", 0);
          else v.top = std::min<int64_t>(v.markers[m], static_cast<int64_t>(v.size)), v.col = 0;
        }
        break;
      case 'F':
        // Find starts at the beginning of the file, wherever the top row is.
        if (FindDialog()) SearchAndPlace(v, 0, 39);
        break;
      case 'N':
        if (!v.searchActive) break;
        // If the screen still stands where the last match put it, the search resumes after the
        // screen, whose occurrences are already highlighted; otherwise it starts at the top row.
        // With VIEW_NEXT_ON_MISS a miss ends the view with the result for the next file.
        if (!SearchAndPlace(v, v.searchedHere ? RowAfterScreen(v) : v.top, 40) && (flags & VIEW_NEXT_ON_MISS)) {
          result = VIEW_RESULT_NEXT;
          running = false;
        }
        break;
      case KEY_UTF8_SWITCH: ViewUtf8Text = !ViewUtf8Text; break;
      case KEY_ALT_A: AsciiTable(); break;
      case KEY_ALT_X: QuitCommand(0); break;
      case KEY_F1:
        if (PanelHooks().help != nullptr) PanelHooks().help();
        break;
      case KEY_CTRL_F12:
        if (PanelHooks().systemInfo != nullptr) PanelHooks().systemInfo();
        break;
      default: break;
    }
    // The size may have dropped during this pass, so the top is pulled back to keep it within the
    // file.
    if (static_cast<uint64_t>(v.top) > v.size) v.top = static_cast<int64_t>(v.size);
  }
  ShowCursor(cursor);
  HideBars();
  RestoreScreen(saved);
  // Hands the final top row back, so the caller can reopen the file at the same place.
  offset = v.top;
  return result;
}
