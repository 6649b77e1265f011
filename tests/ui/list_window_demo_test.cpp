// A demonstration screen: 10,000 rows of several column types, marked,
// scrolled and searched with scripted keys and mouse events.
#include <vector>

#include "list_window_fixture.h"
#include "ui/key_bar.h"
#include "ui/list_helpers.h"
#include "ui/string_pool.h"

namespace {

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
  int refreshes = 0;
};

void DemoPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto* s = static_cast<DemoScreen*>(w->screenData);
  switch (*key) {
    case 27:
      w->runState = LW_ENDED;
      break;
    case KEY_F5:
      ++s->refreshes;
      w->runState = LW_REFILL;
      break;
    case 'M':
      ListWindowNextMarked(w, w->cursor, 1);
      break;
    default:
      break;
  }
}

void Fill(ListWindow* w, DemoScreen& s) {
  for (auto& r : s.rows) {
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

TEST(ListWindowDemo, TenThousandRowsDrivenByKeysAndMouse) {
  VioOpenMemory(25);
  SetupPalette(false);
  FlushKeys();
  FlushMouse();
  Script().clear();
  DemoScreen s;
  s.pool = StringPoolCreate(8192);
  for (int i = 0; i < 10000; ++i) {
    std::string name = "USER" + std::to_string(i);
    s.rows.push_back({StringPoolCopy(s.pool, name), i * 1000, static_cast<uint16_t>(i % 100), static_cast<uint32_t>(i % 2),
                      i == 0 ? 0 : 86400 * 365 * 30 + i, static_cast<uint32_t>(i * 60)});
  }
  ListScreenFrame("", "Demo", 2);
  ListWindow* w = ListWindowCreate();
  w->screenData = &s;
  w->listTop = 4;
  w->listLeft = 0;
  w->listRight = 78;
  w->listBottom = static_cast<uint16_t>(ScreenRows - 5);
  w->headerRow = 2;
  w->hBarRow = static_cast<uint16_t>(ScreenRows - 4);
  w->hBarLeft = 0;
  w->hBarRight = 79;
  w->vBarCol = 79;
  w->vBarTop = 4;
  w->vBarBottom = static_cast<uint16_t>(ScreenRows - 5);
  w->options = LW_HBAR | LW_VBAR | LW_MARKABLE;
  w->keyBar = KeyBarCreate();
  KeyBarCancel(w->keyBar);
  KeyBarRefresh(w->keyBar);
  w->postKey = DemoPostKey;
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
  Fill(w, s);
  ASSERT_EQ(w->entryCount, 10000);

  // Page down twice, mark three rows, a Ctrl-click, jump to the next mark,
  // click the key bar's F5 label to refill, then end.
  SKeys({KEY_PGDN, KEY_PGDN, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_CTRL_HOME});
  SClick(6, 5, MOUSE_BN1_DOWN, 1000);  // plain click: clears the marks
  SKeys({KEY_CTRL_END, KEY_UP});
  int key = 0;
  SKey(27);
  RunScripted(w, &key);
  EXPECT_EQ(w->cursor, 9998);
  EXPECT_EQ(w->topIndex, 10000 - w->pageSize);
  EXPECT_FALSE(ListWindowAnyMarked(w));
  EXPECT_EQ(TrimRight(ScreenText(w->listTop + w->cursor - w->topIndex, 2, 12)), "USER9998");
  EXPECT_EQ(ScreenText(2, 0, 31), "  UserId       Size         Cnt");
  int last = w->listTop + 9999 - w->topIndex;
  EXPECT_EQ(ScreenText(last, 2, 31), "USER9999        9.999.000  99 " + std::string(1, static_cast<char>(w->flagChar)));

  SKeys({KEY_CTRL_HOME, KEY_PGDN, KEY_SPACE, KEY_CTRL_HOME, 'M'});
  SKey(27);
  RunScripted(w, &key);
  EXPECT_EQ(ListWindowCountMarked(w), 1);
  EXPECT_EQ(w->cursor, w->pageSize);  // the marked one
  // A click on "F5 Refresh" of the key bar asks the screen to refill.
  int col = static_cast<int>(ScreenText(24, 0, 80).find("F5"));
  ASSERT_GE(col, 0);
  SClick(24, col, MOUSE_BN1_DOWN, 5000);
  RunScripted(w, &key);
  EXPECT_EQ(w->runState, LW_REFILL);
  EXPECT_EQ(s.refreshes, 1);
  size_t used = w->arena.used;
  Fill(w, s);
  EXPECT_EQ(w->arena.used, used);  // the refill reused every record
  EXPECT_EQ(ListWindowCountMarked(w), 1);  // marks survive a refill
  SKey(27);
  RunScripted(w, &key);
  ListWindowDestroy(w);
  StringPoolDestroy(s.pool);
}

}  // namespace
