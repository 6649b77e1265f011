// The help viewer over KELDAR.HLP: a list of its lines with marks, find,
// print and the cross-reference jump of Enter.
#include <algorithm>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "platform/dos/system_query.h"
#include "system/system_tools.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/text_box.h"

// Loads the help file into memory, splits it into lines and shows them in a list window.
// HelpViewer fills the list with pointers into the line vector and installs two hooks: one draws
// the line position, the other handles the keys. Enter searches for the text of the current line
// further down, which turns a line of a contents list into a jump. The line vector must outlive
// the list and stay unchanged while it is open.
std::vector<std::string> HelpDirectories;

namespace {

// Longer lines are split at this length, which is also the width of the list column, so no text is
// lost on the right.
constexpr size_t HELP_LINE_MAX = 128;
constexpr size_t HELP_BLOCK = 64000;
constexpr size_t HELP_JUMP_MAX = 40;
constexpr int MSG_STRING_NOT_FOUND = 2114;

// The help file along DPATH, then PATH, then the program's own
// directories.
APIRET FindHelpFile(std::string& found) {
  constexpr uint32_t HOW = SEARCH_CUR_DIRECTORY | SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS;
  APIRET rc = DosSearchPath(HOW, "DPATH", HELP_FILE_NAME, found);
  if (rc != NO_ERROR) rc = DosSearchPath(HOW, "PATH", HELP_FILE_NAME, found);
  if (rc == NO_ERROR) return rc;
  // Directories set in HelpDirectories replace the program's own ones; they are not added to them.
  std::vector<std::string> dirs = HelpDirectories;
  if (dirs.empty()) DosQueryProgramDirectories(dirs);
  for (const std::string& d : dirs)
    if (DosSearchPath(SEARCH_PATH, d, HELP_FILE_NAME, found) == NO_ERROR) return NO_ERROR;
  // rc still holds the error of the PATH search; failures in the single directories are not passed
  // on.
  return rc;
}

// Appends block by block until a read returns nothing. After a read error, bytes may hold the part
// read so far, so the caller must check the result first. The file is closed in both cases.
APIRET ReadHelpFile(const std::string& name, std::string& bytes) {
  HFILE h = 0;
  uint32_t action = 0;
  if (APIRET rc = DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr))
    return rc;
  std::string block(HELP_BLOCK, '\0');
  APIRET rc = NO_ERROR;
  for (;;) {
    uint32_t got = 0;
    rc = DosRead(h, block.data(), static_cast<uint32_t>(block.size()), &got);
    if (rc != NO_ERROR || got == 0) break;
    bytes.append(block, 0, got);
  }
  DosClose(h);
  return rc;
}

// Owns the text of the list entries, which hold only the c_str() pointers of these strings. Adding
// or changing lines while the list is open would leave those pointers dangling.
struct HelpScreen {
  std::vector<std::string> lines;
};

void MoveTo(ListWindow* w, int index) {
  w->cursor = static_cast<int16_t>(index);
  // A target outside the visible range pulls both ends of that range to it; inside the range the
  // view stays and only the cursor moves.
  if (index < w->topIndex || index > w->bottomIndex) w->topIndex = w->bottomIndex = static_cast<int16_t>(index);
  w->redraw |= LW_DRAW_LIST;
}

void ShowLine(ListWindow* w, int*, MOUEVENTINFO*) {
  // Two rows below the list is the bottom line of the frame: with 25 screen rows the list ends at
  // row 20 and the position is drawn on row 22.
  int row = w->listBottom + 2;
  ListWindowShowPosition(w, row, 62, "Line:");
}

// Setting the key to 0 marks it as handled; a key left as it is goes on to the list window.
void HelpPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto* s = static_cast<HelpScreen*>(w->screenData);
  // An empty list has no line under the cursor, so every key ends here and Enter cannot index into
  // the vector. Keys other than Esc and F5 only beep.
  if (w->entryCount == 0) {
    if (*key == KEY_ESC) w->runState = LW_ENDED;
    else if (*key != KEY_F5 && *key != 0) DosBeep(1000, 50);
    *key = 0;
    return;
  }
  switch (*key) {
    case KEY_ESC:
      w->runState = LW_ENDED;
      break;
    case KEY_ENTER: {
      std::string text = s->lines[static_cast<size_t>(w->cursor)];
      size_t first = text.find_first_not_of(' ');
      // The blanks around the text are removed before it is cut to 40 characters, so the
      // indentation of a contents entry does not matter. A blank line gives an empty text and no
      // search.
      text = first == std::string::npos ? "" : UpperStr(TrimRight(text.substr(first))).substr(0, HELP_JUMP_MAX);
      if (text.empty()) break;
      w->findText = text;
      // The search begins below the cursor, otherwise the current line would find itself.
      int hit = FindHelpLine(s->lines, w->cursor, text);
      if (hit < 0) ShowMessage(MSG_STRING_NOT_FOUND, text, 0);
      else MoveTo(w, hit);
      break;
    }
    case KEY_TAB: case KEY_SHIFT_TAB:
      ListWindowNextMarked(w, w->cursor, *key == KEY_TAB ? 1 : -1);
      w->redraw |= LW_DRAW_LIST;
      break;
    case 'U': case KEY_CTRL_U:
      ListWindowSetAllMarks(w, 0);
      w->redraw |= LW_DRAW_LIST;
      break;
    case KEY_HOME:
      w->topIndex = 0;
      MoveTo(w, 0);
      break;
    case KEY_END:
      MoveTo(w, w->entryCount - 1);
      break;
    default:
      // Movement and marking keys go on to the engine.
      if (!ListWindowCommonKeys(w, *key)) return;
      break;
  }
  *key = 0;
}

}  // namespace

// Both orders of CR and LF count as one break, while two equal characters are two breaks and give
// an empty line between them. "A", CR LF, CR LF, "B" yields "A", "" and "B".
std::vector<std::string> SplitHelpLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF (or LF CR) is one break.
      if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') && bytes[i + 1] != c) ++i;
      continue;
    }
    // Checked only when a further character arrives, so a line of exactly 128 characters followed
    // by a break is not followed by an extra empty one.
    if (line.size() == HELP_LINE_MAX) {
      lines.push_back(line);
      line.clear();
    }
    // A zero byte would end the line early, because the list reads the lines as C strings.
    line += c == '\0' ? ' ' : c;
  }
  // Keeps a last line that has no break; a file that ends with a break gets no empty line added.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int FindHelpLine(const std::vector<std::string>& lines, int from, std::string_view text) {
  std::string find = UpperStr(text);
  if (find.empty()) return -1;
  for (size_t i = static_cast<size_t>(std::max(0, from + 1)); i < lines.size(); ++i)
    if (UpperStr(lines[i]).find(find) != std::string::npos) return static_cast<int>(i);
  return -1;
}

int HelpViewer() {
  ScreenBuffer saved;
  SaveScreen(saved);
  PleaseWait("Loading Help", BusyColour);
  std::string name, bytes;
  APIRET rc = FindHelpFile(name);
  if (rc == NO_ERROR) rc = ReadHelpFile(name, bytes);
  // Takes the wait message away before an error is shown. The same saved screen is restored once
  // more when the viewer closes.
  RestoreScreen(saved);
  if (rc != NO_ERROR) {
    ReportError(rc, name.empty() ? HELP_FILE_NAME : name);
    return static_cast<int>(rc);
  }
  HelpScreen s;
  s.lines = SplitHelpLines(bytes);
  bytes.clear();

  ListWindow* w = ListWindowCreate();
  w->screenData = &s;
  w->title = "Help";
  w->frameTop = 1;
  w->frameLeft = 0;
  w->frameRight = 79;
  w->frameBottom = static_cast<uint16_t>(ScreenRows - 3);
  w->listTop = 2;
  w->listLeft = 1;
  w->listRight = 78;
  w->listBottom = static_cast<uint16_t>(ScreenRows - 5);
  w->hBarRow = static_cast<uint16_t>(ScreenRows - 4);
  w->hBarLeft = 1;
  w->hBarRight = 78;
  w->vBarCol = 79;
  w->vBarTop = 2;
  w->vBarBottom = static_cast<uint16_t>(ScreenRows - 5);
  w->options = LW_SINGLE_BOX | LW_HBAR | LW_VBAR | LW_MARKABLE;
  // At least 1, so that an empty file still gets a valid list, and at most 32000, which fits the
  // 16-bit cursor and top index.
  w->capacity = static_cast<uint16_t>(std::min<size_t>(std::max<size_t>(s.lines.size(), 1), 32000));
  w->printHeading = "Help: " + name;
  w->keyBar = KeyBarCreate();
  KeyBarCancel(w->keyBar);
  KeyBarAdd(w->keyBar, "~Unmark", 'U');
  KeyBarAdd(w->keyBar, "~RETURN~ Find Curr. Text", KEY_ENTER);
  KeyBarFind(w->keyBar);
  KeyBarNextFind(w->keyBar);
  KeyBarPrint(w->keyBar);
  KeyBarAdd(w->keyBar, "~HOME~ Top", KEY_HOME);
  KeyBarAdd(w->keyBar, "~END~ Bott", KEY_END);
  w->postKey = HelpPostKey;
  w->preKey = ShowLine;
  ListColumn* c = ListWindowAddColumn(w);
  c->type = LC_TEXT;
  c->width = HELP_LINE_MAX;
  ListWindowAllocate(w);
  for (const std::string& l : s.lines) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, sizeof(void*)));
    if (e == nullptr) break;
    e[0] = l.c_str();
    // Stops once the list is full; lines beyond the capacity are not shown.
    if (ListWindowPushEntry(w, e) >= w->capacity) break;
  }
  int key = 0;
  ListWindowRun(w, &key);
  ListWindowDestroy(w);
  RestoreScreen(saved);
  return 0;
}
