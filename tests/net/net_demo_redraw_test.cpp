// What the measured keys redraw on the 16,000-row list of the benchmarks:
// a page change only the list area, a cursor move only the two rows the
// bar left and reached, a scroll only the list area.
#include <set>
#include <vector>

#include "net/net_demo_screen.h"
#include "ui/list_window_fixture.h"

namespace {

std::vector<ScreenBuffer>& Shots() {
  static std::vector<ScreenBuffer> shots;
  return shots;
}

// Called with every key before it is applied: the screen as the pass drew
// it (list and bars); then the screen's own handling.
void TakeShot(ListWindow* w, int* key, MOUEVENTINFO* ev) {
  ScreenBuffer b;
  SaveScreen(b);
  Shots().push_back(b);
  NetScreenPostKey<DemoRow>(w, key, ev);
}

// The rows on which two screen copies differ.
std::set<int> ChangedRows(const ScreenBuffer& a, const ScreenBuffer& b) {
  std::set<int> rows;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) rows.insert(static_cast<int>(i / (2 * ScreenCols)));
  return rows;
}

class ListWindowRedrawTest : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    ReadScreenGeometry();
    Shots().clear();
    DemoScreenSetUp(screen, &source);
    ASSERT_TRUE(NetScreenOpen(screen));
    w = screen.window;
    w->postKey = TakeShot;
  }
  void TearDown() override {
    NetScreenClose(screen);
    Shots().clear();
    ListScreenTest::TearDown();
  }
  // Runs the keys and then Esc; one screen copy per key.
  void Run(std::initializer_list<int> keys) {
    SKeys(keys);
    SKey(KEY_ESC);
    int key = 0;
    RunScripted(w, &key);
    ASSERT_EQ(key, KEY_ESC);
    ASSERT_EQ(Shots().size(), keys.size() + 1);
  }
  std::vector<DemoRow> source = DemoRows(DEMO_ROWS);
  DemoScreen screen;
  ListWindow* w = nullptr;
};

TEST_F(ListWindowRedrawTest, PageChangeRedrawsOnlyTheListRows) {
  Run({KEY_PGDN, KEY_PGDN});
  ASSERT_EQ(w->entryCount, DEMO_ROWS);
  EXPECT_EQ(w->pageSize, w->listBottom - w->listTop + 1);
  EXPECT_EQ(w->topIndex, 2 * w->pageSize);
  EXPECT_EQ(TrimRight(ScreenText(w->listTop, 2, 12)), "USER" + std::to_string(2 * w->pageSize));
  for (size_t i = 1; i < Shots().size(); ++i) {
    std::set<int> rows = ChangedRows(Shots()[i - 1], Shots()[i]);
    ASSERT_FALSE(rows.empty()) << "key " << i;
    EXPECT_GE(*rows.begin(), w->listTop) << "key " << i;
    EXPECT_LE(*rows.rbegin(), w->listBottom) << "key " << i;
  }
}

TEST_F(ListWindowRedrawTest, CursorMoveRedrawsTwoRows) {
  // Down on the first page and Down from the middle of the second.
  Run({KEY_DOWN, KEY_PGDN, KEY_DOWN});
  int top = w->listTop;
  EXPECT_EQ(ChangedRows(Shots()[0], Shots()[1]), (std::set<int>{top, top + 1}));
  EXPECT_EQ(ChangedRows(Shots()[2], Shots()[3]), (std::set<int>{top + 1, top + 2}));
  EXPECT_EQ(ReadAttr(top + 2, 0), w->cursorColour);
  EXPECT_EQ(ReadAttr(top + 1, 0), w->lineColour);
}

TEST_F(ListWindowRedrawTest, ScrollOnTheLastRowStaysInTheListArea) {
  Run({KEY_END, KEY_DOWN});
  std::set<int> rows = ChangedRows(Shots()[1], Shots()[2]);
  EXPECT_EQ(w->topIndex, 1);
  EXPECT_EQ(w->cursor, w->pageSize);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(*rows.begin(), w->listTop);
  EXPECT_LE(*rows.rbegin(), w->listBottom);
  EXPECT_EQ(TrimRight(ScreenText(w->listBottom, 2, 12)), "USER" + std::to_string(w->pageSize));
}

}  // namespace
