// The demonstration list of the list window measurements: 16,000 rows of
// six column types (text, grouped number, short number, flag, date and
// time, duration) in the usual list screen layout, with a key bar.  The
// rows' values live in the screen record; the entries refer to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/input.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/list_window.h"
#include "ui/screen.h"
#include "ui/string_pool.h"

constexpr int DEMO_ROWS = 16000;

struct DemoRow {
  const char* name;
  int32_t size;
  uint16_t count;
  uint32_t flag;
  int32_t changed;
  uint32_t uptime;
};

struct DemoScreen {
  std::vector<DemoRow> rows;
  StringPool* pool = nullptr;
};

// The rows' values (the data a screen would have read before opening).
inline void DemoScreenCreate(DemoScreen& s, int rows) {
  s.pool = StringPoolCreate(8192);
  s.rows.clear();
  s.rows.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    std::string name = "USER" + std::to_string(i);
    s.rows.push_back({StringPoolCopy(s.pool, name), i * 1000, static_cast<uint16_t>(i % 100),
                      static_cast<uint32_t>(i % 2), i == 0 ? 0 : 86400 * 365 * 30 + i * 37,
                      static_cast<uint32_t>(i * 60)});
  }
}

inline void DemoScreenDestroy(DemoScreen& s) {
  StringPoolDestroy(s.pool);
  s.pool = nullptr;
  s.rows.clear();
}

// Esc ends the list.
inline void DemoEscEnds(ListWindow* w, int* key, MOUEVENTINFO*) {
  if (*key == KEY_ESC) w->runState = LW_ENDED;
}

// One entry per row; on a refill the list's records are used again.
inline void DemoListFill(ListWindow* w, DemoScreen& s) {
  for (DemoRow& r : s.rows) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, 6 * sizeof(void*)));
    if (e == nullptr) break;
    e[0] = r.name;
    e[1] = &r.size;
    e[2] = &r.count;
    e[3] = &r.flag;
    e[4] = &r.changed;
    e[5] = &r.uptime;
    ListWindowPushEntry(w, e);
  }
}

// The screen frame, the descriptor with its columns and key bar, and one
// entry per row.  The list rows are 4 .. ScreenRows - 5, columns 0 .. 78;
// column 79 carries the vertical bar, row ScreenRows - 4 the horizontal one.
inline ListWindow* DemoListCreate(DemoScreen& s) {
  ListScreenFrame("", "Demo", 2);
  ListWindow* w = ListWindowCreate();
  w->screenData = &s;
  ListWindowScreenLayout(w);
  w->options = LW_HBAR | LW_VBAR | LW_MARKABLE;
  w->keyBar = KeyBarCreate();
  KeyBarCancel(w->keyBar);
  KeyBarRefresh(w->keyBar);
  w->postKey = DemoEscEnds;
  struct Col {
    uint16_t type, width, digits, gap;
    const char* title;
  };
  const Col cols[] = {{LC_TEXT, 12, 0, 0, "UserId"},     {LC_NUMBER | LC_GROUPS, 0, 9, 1, "Size"},
                      {LC_SHORT, 0, 3, 1, "Cnt"},        {LC_FLAG, 0, 0, 1, "F"},
                      {LC_DATETIME, 0, 0, 1, "Changed"}, {LC_DURATION, 0, 0, 1, "Up"}};
  for (const Col& c : cols) {
    ListColumn* lc = ListWindowAddColumn(w);
    lc->type = c.type;
    lc->width = c.width;
    lc->digits = c.digits;
    lc->gap = c.gap;
    lc->title = c.title;
  }
  ListWindowAllocate(w);
  DemoListFill(w, s);
  return w;
}

// A key code as the keyboard ring holds it.
inline void DemoPushKey(int code) {
  if (code >= 256) PushKey(0, static_cast<uint8_t>(code - 256));
  else PushKey(static_cast<uint8_t>(code), 0);
}
