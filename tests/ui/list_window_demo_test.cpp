// A demonstration screen: 10,000 rows of several column types, marked,
// scrolled and searched with scripted keys and mouse events.
#include "../../bench/list_window_demo.h"
#include "list_window_fixture.h"

namespace {

// The demonstration list, and how often it was asked to refill.
struct RefillScreen {
  DemoScreen demo;
  int refreshes = 0;
};

void DemoPostKey(ListWindow* w, int* key, MOUEVENTINFO*) {
  auto* s = static_cast<RefillScreen*>(w->screenData);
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

TEST(ListWindowDemo, TenThousandRowsDrivenByKeysAndMouse) {
  VioOpenMemory(25);
  SetupPalette(false);
  FlushKeys();
  FlushMouse();
  Script().clear();
  RefillScreen s;
  DemoScreenCreate(s.demo, 10000);
  ListWindow* w = DemoListCreate(s.demo);
  w->screenData = &s;
  w->postKey = DemoPostKey;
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
  DemoListFill(w, s.demo);
  EXPECT_EQ(w->arena.used, used);  // the refill reused every record
  EXPECT_EQ(ListWindowCountMarked(w), 1);  // marks survive a refill
  SKey(27);
  RunScripted(w, &key);
  ListWindowDestroy(w);
  DemoScreenDestroy(s.demo);
}

}  // namespace
