// The demonstration screen on the Net screen frame: 10,000 rows of several
// column types, marked, scrolled and refilled with scripted keys and mouse
// events.
#include "net/net_demo_screen.h"
#include "ui/list_window_fixture.h"

namespace {

TEST(NetDemoScreen, TenThousandRowsDrivenByKeysAndMouse) {
  VioOpenMemory(25);
  SetupPalette(false);
  FlushKeys();
  FlushMouse();
  Script().clear();
  std::vector<DemoRow> source = DemoRows(10000);
  int builds = 0;
  DemoScreen s;
  DemoScreenSetUp(s, &source);
  auto build = s.build;
  s.build = [&](std::vector<DemoRow>& rows) {
    ++builds;
    return build(rows);
  };
  ASSERT_TRUE(NetScreenOpen(s));
  ListWindow* w = s.window;
  ASSERT_EQ(w->entryCount, 10000);

  // Page down twice, mark three rows, a plain click (clears the marks),
  // Ctrl-End, Up, then end.
  SKeys({KEY_PGDN, KEY_PGDN, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_CTRL_HOME});
  SClick(6, 5, MOUSE_BN1_DOWN, 1000);
  SKeys({KEY_CTRL_END, KEY_UP});
  int key = 0;
  SKey(KEY_ESC);
  RunScripted(w, &key);
  EXPECT_EQ(w->cursor, 9998);
  EXPECT_EQ(w->topIndex, 10000 - w->pageSize);
  EXPECT_FALSE(ListWindowAnyMarked(w));
  EXPECT_EQ(TrimRight(ScreenText(w->listTop + w->cursor - w->topIndex, 2, 12)), "USER9998");
  EXPECT_EQ(ScreenText(2, 0, 31), "  UserId       Size         Cnt");
  int last = w->listTop + 9999 - w->topIndex;
  EXPECT_EQ(ScreenText(last, 2, 31), "USER9999        9.999.000  99 " + std::string(1, static_cast<char>(w->flagChar)));
  EXPECT_EQ(s.columns.RowAt(w, 9999), &s.rows[9999]);

  // Tab goes to the next mark.
  SKeys({KEY_CTRL_HOME, KEY_PGDN, KEY_SPACE, KEY_CTRL_HOME, KEY_TAB});
  SKey(KEY_ESC);
  RunScripted(w, &key);
  EXPECT_EQ(ListWindowCountMarked(w), 1);
  EXPECT_EQ(w->cursor, w->pageSize);  // the marked one
  // A click on "F5 Refresh" of the key bar asks the screen to refill.
  int col = static_cast<int>(ScreenText(24, 0, 80).find("F5"));
  ASSERT_GE(col, 0);
  SClick(24, col, MOUSE_BN1_DOWN, 5000);
  RunScripted(w, &key);
  EXPECT_EQ(w->runState, LW_REFILL);
  size_t used = w->arena.used;
  NetScreenFill(s);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(w->arena.used, used);          // the refill reused every record
  EXPECT_EQ(ListWindowCountMarked(w), 1);  // marks survive a refill
  EXPECT_EQ(w->cursor, w->pageSize);       // and so does the cursor's row
  SKey(KEY_ESC);
  RunScripted(w, &key);
  NetScreenClose(s);
}

}  // namespace
