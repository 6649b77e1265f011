// The EA viewer: one row per EA of a file or directory with its name, type,
// size and the beginning of its value, as characters or as hex; EAs can be
// deleted one by one or all at once.
#include "inspect/ea_viewer.h"

#include <algorithm>

#include "core/runtime/messages.h"
#include "core/runtime/keys.h"
#include "ui/boxes.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/text_box.h"

namespace {

constexpr int MSG_NO_EAS = 2112;
constexpr int COLUMNS = 4;
constexpr int DATA_COLUMN = 3;
constexpr int SCROLL_STEP = 20;
constexpr int POSITION_FROM_RIGHT = 13;

// Kept outside the window's state, so the F2 choice outlasts one viewing and SetEaViewerHexMode
// can set it before ShowEAs runs.
bool HexMode = false;

// Both forms of the value are made up front, so F2 only has to swap a pointer and never reads the
// EA again.
struct EaRow {
  std::string name, type, ascii, hex;
  int32_t size = 0;
};

// rows[i] is built from eas[i], and the list entries hold pointers into rows. Changing rows while
// the window still shows those entries would leave them dangling.
struct EaScreen {
  std::string path;
  std::vector<FEA2> eas;
  std::vector<EaRow> rows;
};

// Clearing the rows invalidates the pointers in earlier list entries, so FillEntries has to follow
// before the window draws again.
void BuildRows(EaScreen& s) {
  s.rows.clear();
  s.rows.reserve(s.eas.size());
  for (const FEA2& ea : s.eas)
    s.rows.push_back({ea.name, EaTypeText(ea.fEA, ea.value), EaDataText(ea.value, false),
                      EaDataText(ea.value, true), EaEntrySize(ea)});
}

// Each entry is an array of four pointers in the column order set up by CreateWindow. The size
// slot points at the int32_t itself, the others at C strings owned by the rows. When no entry can
// be had, the list simply stays shorter than rows.
void FillEntries(ListWindow* w, EaScreen& s) {
  for (EaRow& r : s.rows) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, COLUMNS * sizeof(void*)));
    if (e == nullptr) break;
    e[0] = r.name.c_str();
    e[1] = r.type.c_str();
    e[2] = &r.size;
    e[DATA_COLUMN] = HexMode ? r.hex.c_str() : r.ascii.c_str();
    ListWindowPushEntry(w, e);
  }
}

// Points every entry's data at the presentation now chosen.
void SwitchPresentation(ListWindow* w, EaScreen& s) {
  // Bounded by both counts, since FillEntries may have stopped before the last row.
  for (int i = 0; i < w->entryCount && i < static_cast<int>(s.rows.size()); ++i) {
    auto** e = static_cast<const void**>(w->entries[i]);
    e[DATA_COLUMN] = HexMode ? s.rows[i].hex.c_str() : s.rows[i].ascii.c_str();
  }
  w->redraw |= LW_DRAW_FRAME | LW_DRAW_LIST;
}

int WidestRow(const ListWindow* w) {
  int widest = 0;
  for (int i = 0; i < w->entryCount; ++i)
    widest = std::max(widest, static_cast<int>(ListWindowFormatRow(w, i, LW_SCREEN_LINE).size()));
  return widest;
}

void ShowStatus(ListWindow* w, int*, MOUEVENTINFO*) {
  int row = ScreenRows - 3;
  uint8_t old = SetAttr(ListColour);
  ClearRect(row, 0, row, ScreenCols - 1, ListColour);
  WriteStrAt("Offset: " + std::to_string(w->hOffset), row, 1);
  SetAttr(old);
  ListWindowShowPosition(w, row, ScreenCols - POSITION_FROM_RIGHT - 15);
}

bool Confirmed(std::string_view question) { return MessageBox(question, 'N', WarnColour, 1) == 'Y'; }

// The keys handled here end with *key set to 0; others go to ListWindowCommonKeys with *key left
// as it is. ShowEAs reads the runState set here: LW_REFILL makes it load the EAs again, LW_ENDED
// closes the viewer.
void EaPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto* s = static_cast<EaScreen*>(w->screenData);
  switch (*key) {
    case KEY_ESC:
      w->runState = LW_ENDED;
      break;
    case KEY_F2:
      HexMode = !HexMode;
      SwitchPresentation(w, *s);
      break;
    case KEY_CTRL_LEFT:
      // hOffset is unsigned, so a plain subtraction near the left edge would wrap: 40 goes to 20,
      // but 15 goes to 0.
      if (w->hOffset >= SCROLL_STEP) w->hOffset = static_cast<uint16_t>(w->hOffset - SCROLL_STEP);
      else w->hOffset = 0;
      w->redraw |= LW_DRAW_FRAME | LW_DRAW_LIST;
      break;
    case KEY_CTRL_RIGHT:
      // The step is taken only if some row reaches past the new offset. With a widest row of 50,
      // offset 20 moves to 40, and 40 stays because 60 is not below 50.
      if (w->hOffset + SCROLL_STEP < WidestRow(w)) {
        w->hOffset = static_cast<uint16_t>(w->hOffset + SCROLL_STEP);
        w->redraw |= LW_DRAW_FRAME | LW_DRAW_LIST;
      }
      break;
    case 'D':
    case KEY_DEL:
      if (w->entryCount > 0 && w->cursor < static_cast<int>(s->eas.size()) &&
          Confirmed("Delete EA||" + s->eas[w->cursor].name + "  ?")) {
        // The result is not needed: RemoveEA shows its own error, and the refill rereads the list
        // whether or not the EA went.
        RemoveEA(s->path, s->eas[w->cursor]);
        w->runState = LW_REFILL;
      }
      break;
    case KEY_CTRL_D:
      if (w->entryCount > 0 && Confirmed("Delete all EAs  ?")) {
        RemoveAllEAs(s->path);
        w->runState = LW_REFILL;
      }
      break;
    default:
      ListWindowCommonKeys(w, *key);
      return;
  }
  *key = 0;
}

// The window keeps a pointer to s for EaPostKey, so s must outlive it. The order of cols must
// match the pointer slots filled in FillEntries.
ListWindow* CreateWindow(EaScreen& s) {
  ListWindow* w = ListWindowCreate();
  w->screenData = &s;
  ListWindowScreenLayout(w);
  w->options = LW_HBAR | LW_VBAR;
  w->printHeading = "Filename: " + s.path;
  w->keyBar = KeyBarCreate();
  KeyBarCancel(w->keyBar);
  KeyBarAdd(w->keyBar, "~F2~ HEX/ASCII", KEY_F2);
  KeyBarFind(w->keyBar);
  KeyBarNextFind(w->keyBar);
  KeyBarPrint(w->keyBar);
  KeyBarAdd(w->keyBar, "~D~elete", 'D');
  KeyBarAdd(w->keyBar, "~Ctrl-D~ Delete all", KEY_CTRL_D);
  w->postKey = EaPostKey;
  w->preKey = ShowStatus;
  struct Col {
    uint16_t type, width, digits, gap;
    const char* title;
  };
  // Names and types wider than their columns widen them: a cut type text
  // would hide what the row says.
  const Col cols[] = {{LC_TEXT | LC_AUTOWIDTH, 10, 0, 0, "Name"},
                      {LC_TEXT | LC_AUTOWIDTH, 10, 0, 1, "Type"},
                      {LC_NUMBER, 0, 5, 1, "Size"},
                      {LC_TEXT, 0, 0, 1, "EA Data"}};
  for (const Col& c : cols) {
    ListColumn* lc = ListWindowAddColumn(w);
    lc->type = c.type;
    lc->width = c.width;
    lc->digits = c.digits;
    lc->gap = c.gap;
    lc->title = c.title;
  }
  ListWindowAllocate(w);
  return w;
}

}  // namespace

bool EaViewerHexMode() { return HexMode; }
void SetEaViewerHexMode(bool hex) { HexMode = hex; }

int ShowEAs(std::string_view path) {
  EaScreen s;
  s.path = std::string(path);
  if (APIRET rc = ReadAllEAs(path, s.eas)) {
    ReportError(rc, path);
    return static_cast<int>(rc);
  }
  if (s.eas.empty()) {
    ShowMessage(MSG_NO_EAS, "", 0);
    return 0;
  }
  ScreenBuffer saved = ScreenSnapshot();
  ListWindow* w = CreateWindow(s);
  for (;;) {
    ListScreenFrame("Filename:", s.path, 1);
    BuildRows(s);
    FillEntries(w, s);
    int key = 0;
    ListWindowRun(w, &key);
    if (w->runState != LW_REFILL) break;
    // After a deletion: the list as the file has it now.
    if (APIRET rc = ReadAllEAs(path, s.eas)) {
      ReportError(rc, path);
      break;
    }
    // Deleting the last EA closes the viewer without the message shown for a path that had none at
    // the start.
    if (s.eas.empty()) break;
  }
  ListWindowDestroy(w);
  RestoreScreen(saved);
  return 0;
}
