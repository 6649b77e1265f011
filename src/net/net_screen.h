// The shared frame of the Net administration screens.  A screen states its
// look (title, key labels, position label), its columns over a row record,
// how it builds its rows (one NET enumeration, usually) and its own keys;
// NetScreenRun does the rest: the screen head, the list window with key bar
// and scroll bars, reading, sorting and pushing the rows, the position line,
// Esc, F5 and the refresh interval, find and print, the refusal of keys on an
// empty list, and the cursor kept on the same row across a refill.
//
// The Manage commands of the Net menu ask for a server first and run their
// screen until that prompt is cancelled: NetManage, with the prompt supplied
// by the caller.
//
// Everything here runs on the main thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "ui/list_columns.h"
#include "ui/list_window.h"

// ---- The server prompt ------------------------------------------------------------
// Asks for the server of a Manage command (the title names the command):
// 0 with the target ("\\NAME", or "" for this workstation), or CANCELLED.
using NetServerPrompt = std::function<int(std::string_view title, std::string& target)>;
// Prompt, run the screen with the target, prompt again, until the prompt
// is cancelled.
void NetManage(std::string_view title, const NetServerPrompt& prompt,
               const std::function<void(const std::string& target)>& screen);

// ---- The screen -------------------------------------------------------------------
// What a screen's key handler made of a key.
enum class NetKey {
  Ignored,  // not the screen's: find, print and the engine's movement keys apply
  Done,     // handled; the engine does nothing more with it
  Refill,   // read the rows again
  End,      // leave the screen
};

// A chooser's box in place of the full-screen head: the frame, the header
// row and the list rows, with separators above and below the list.  A box
// with top 0 means the full screen.
struct NetScreenBox {
  uint16_t top = 0, left = 0, bottom = 0, right = 0;
  uint16_t headerRow = 0, listTop = 0, listBottom = 0;
};

// The parts of a screen that do not depend on its rows.
struct NetScreenLook {
  std::string server;        // the target, shown in the head ("This Machine" when "")
  std::string title;
  // Key bar labels after "~ESC~ancel", with the keys they give.
  std::vector<std::pair<std::string, int>> keys;
  std::string positionLabel = "Entry:";  // the position line at the right of the status row ("": none)
  uint32_t options = LW_HBAR | LW_VBAR;
  uint32_t refreshInterval = 0;          // ms between automatic refills; 0 = none
  uint16_t capacity = 0;                 // 0 = the engine's default
  int enterKey = 0;                      // Enter acts as this key (0: Enter stays Enter)
  bool refuseOnEmpty = true;             // an empty list takes only Esc and F5 (others beep)
  std::string failureContext;            // ReportError text of a failed build
  bool endOnFailure = false;             // a failed first build ends the screen
  NetScreenBox box;                      // a chooser's box (top 0: the full screen)
  std::string boxTitle;                  // written on the box's top edge
};

template <class Row>
struct NetScreen {
  NetScreenLook look;
  ListColumns<Row> columns;
  // Reads the rows (appending to an empty vector): 0 or the failing code.
  // Rows read before a failure are shown.
  std::function<APIRET(std::vector<Row>& rows)> build;
  // Order of the rows (none: as built).
  std::function<bool(const Row& a, const Row& b)> less;
  // The identity of a row: the cursor stays on it across a refill.
  std::function<std::string(const Row& row)> keyOf;
  // The screen's commands; `current` is the row under the cursor (nullptr
  // on an empty list).
  std::function<NetKey(NetScreen& screen, int key, const Row* current)> onKey;
  // A key the next build puts the cursor on (then cleared), e.g. an account
  // just added.
  std::string cursorKey;

  // Set while the screen is open.
  ListWindow* window = nullptr;
  std::vector<Row> rows;
  APIRET lastRc = 0;  // of the last build

  const Row* Current() const { return window ? columns.RowAt(window, window->cursor) : nullptr; }
};

// ---- The pieces the template is made of -------------------------------------------
// The head and an unallocated window with the screen's look: list rows 4 to
// ScreenRows - 5 over columns 0 to 78, bars on row ScreenRows - 4 and in
// column 79, the key bar; or, for a look with a box, the box with the bars
// on its lower separator and in its right inner column.  The caller adds
// columns and allocates.
ListWindow* NetScreenWindow(const NetScreenLook& look, void* screenData);
// Reports a failed build (codes of 0 or less and 18 are never shown).
void NetScreenReport(const NetScreenLook& look, APIRET rc);
// The common key handling around the screen's own: Esc ends, F5 refills, an
// empty list refuses the rest, Enter becomes the look's Enter key, then the
// screen's handler, then find and print.
void NetScreenKey(ListWindow* w, int* key, const NetScreenLook& look, const std::function<NetKey(int)>& own);
// The position line of the look on the status row (none without a label).
void NetScreenShowPosition(ListWindow* w, const NetScreenLook& look);

template <class Row>
void NetScreenPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto& s = *static_cast<NetScreen<Row>*>(w->screenData);
  NetScreenKey(w, key, s.look, [&s](int k) { return s.onKey ? s.onKey(s, k, s.Current()) : NetKey::Ignored; });
}

template <class Row>
void NetScreenPreKey(ListWindow* w, int*, MOUEVENTINFO*) {
  NetScreenShowPosition(w, static_cast<NetScreen<Row>*>(w->screenData)->look);
}

// Builds the rows again and pushes them from the first slot; the cursor
// goes to the row of the pending cursor key, else stays on the row it was
// on, else keeps its place as far as the list reaches.
template <class Row>
void NetScreenFill(NetScreen<Row>& s) {
  ListWindow* w = s.window;
  std::string keep = s.cursorKey;
  s.cursorKey.clear();
  if (keep.empty() && s.keyOf)
    if (const Row* r = s.Current()) keep = s.keyOf(*r);
  s.rows.clear();
  s.lastRc = s.build ? s.build(s.rows) : 0;
  NetScreenReport(s.look, s.lastRc);
  if (s.less) std::stable_sort(s.rows.begin(), s.rows.end(), s.less);
  w->fillIndex = 0;
  ListWindowPushEntry(w, nullptr);  // the list starts empty, whatever is refused below
  for (const Row& r : s.rows)
    if (!s.columns.Push(w, r)) break;
  if (!keep.empty() && s.keyOf) {
    for (int i = 0; i < w->entryCount; ++i)
      if (s.keyOf(*s.columns.RowAt(w, i)) == keep) {
        w->cursor = static_cast<int16_t>(i);
        break;
      }
  }
  if (w->cursor >= w->entryCount) w->cursor = static_cast<int16_t>(std::max(0, w->entryCount - 1));
  w->redraw = static_cast<uint16_t>(w->redraw | LW_DRAW_LIST);
}

// Opens the screen: head, window, columns, the first build.  False when the
// first build failed on a screen that ends then (nothing stays open).
template <class Row>
bool NetScreenOpen(NetScreen<Row>& s) {
  s.window = NetScreenWindow(s.look, &s);
  s.window->postKey = NetScreenPostKey<Row>;
  s.window->preKey = NetScreenPreKey<Row>;
  s.columns.AddTo(s.window);
  ListWindowAllocate(s.window);
  NetScreenFill(s);
  if (s.lastRc != 0 && s.look.endOnFailure) {
    ListWindowDestroy(s.window);
    s.window = nullptr;
    return false;
  }
  return true;
}

template <class Row>
void NetScreenClose(NetScreen<Row>& s) {
  ListWindowDestroy(s.window);
  s.window = nullptr;
  s.rows.clear();
}

// Runs an open screen until it is left, reading it again on each refill.
template <class Row>
void NetScreenLoop(NetScreen<Row>& s) {
  for (;;) {
    int key = 0;
    ListWindowRun(s.window, &key);
    if (s.window->runState != LW_REFILL) break;
    NetScreenFill(s);
  }
}

// Runs the screen until it is left; the last build's return code.
template <class Row>
APIRET NetScreenRun(NetScreen<Row>& s) {
  if (!NetScreenOpen(s)) return s.lastRc;
  NetScreenLoop(s);
  APIRET rc = s.lastRc;
  NetScreenClose(s);
  return rc;
}
