// The Net screen frame: the refill keeps the cursor on its row, the common
// keys around the screen's own, a failed build, the position line, the
// refresh interval and the Manage loop around the server prompt.
#include "net/net_screen.h"
#include "ui/boxes.h"
#include "ui/boxes_fixture.h"
#include "ui/list_window_fixture.h"

namespace {

struct Item {
  std::string name;
  int32_t value = 0;
};

// A screen over a list of names the test changes between builds.
class NetScreenTest : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    ReadScreenGeometry();
    s.look.title = "Items";
    s.look.positionLabel = "Item:";
    s.look.keys = {{"~Add", 'A'}};
    s.columns.Text(&Item::name, "Name", 10).Number(&Item::value, "Value", 6).Gap(1);
    s.build = [this](std::vector<Item>& rows) -> APIRET {
      ++builds;
      for (const std::string& n : names) rows.push_back({n, static_cast<int32_t>(n.size())});
      return rc;
    };
    s.less = [](const Item& a, const Item& b) { return a.name < b.name; };
    s.keyOf = [](const Item& i) { return i.name; };
    s.onKey = [this](NetScreen<Item>&, int key, const Item* current) {
      seen.push_back(key);
      if (key == 'A') {
        names.push_back("NEW");
        return NetKey::Refill;
      }
      if (key == 'X') return NetKey::End;
      if (key == KEY_SPACE && current != nullptr && current->name == "KEEP") return NetKey::Done;
      return NetKey::Ignored;
    };
  }
  void TearDown() override {
    if (s.window != nullptr) NetScreenClose(s);
    ListScreenTest::TearDown();
  }
  std::string CursorName() { return s.Current() ? s.Current()->name : "(none)"; }

  std::vector<std::string> names;
  APIRET rc = 0;
  int builds = 0;
  std::vector<int> seen;
  NetScreen<Item> s;
};

TEST_F(NetScreenTest, RefillKeepsTheCursorOnItsRow) {
  names = {"DELTA", "ALPHA", "CHARLIE", "BRAVO"};
  ASSERT_TRUE(NetScreenOpen(s));
  EXPECT_EQ(s.rows.front().name, "ALPHA");  // sorted
  s.window->cursor = 2;                     // CHARLIE
  // Rows come and go before it: the cursor follows CHARLIE.
  names = {"CHARLIE", "AARON", "ABEL", "DELTA"};
  NetScreenFill(s);
  EXPECT_EQ(CursorName(), "CHARLIE");
  EXPECT_EQ(s.window->cursor, 2);
  // A pending cursor key wins once.
  s.cursorKey = "AARON";
  NetScreenFill(s);
  EXPECT_EQ(CursorName(), "AARON");
  EXPECT_TRUE(s.cursorKey.empty());
  // The row is gone: the cursor keeps its place as far as the list reaches.
  s.window->cursor = 3;
  names = {"B", "A"};
  NetScreenFill(s);
  EXPECT_EQ(CursorName(), "B");
  names.clear();
  NetScreenFill(s);
  EXPECT_EQ(s.window->entryCount, 0);
  EXPECT_EQ(s.window->cursor, 0);
  EXPECT_EQ(s.Current(), nullptr);
}

TEST_F(NetScreenTest, KeysGoToTheScreenAroundTheCommonOnes) {
  names = {"KEEP", "OTHER"};
  s.look.enterKey = 'V';
  s.look.options |= LW_MARKABLE;
  ASSERT_TRUE(NetScreenOpen(s));
  int key = 0;
  // Space on KEEP is the screen's (no mark); Enter arrives as V; Down and
  // Space then belong to the engine; Esc ends without reaching the screen.
  SKeys({KEY_SPACE, KEY_ENTER, KEY_DOWN, KEY_SPACE, KEY_ESC});
  RunScripted(s.window, &key);
  EXPECT_EQ(seen, (std::vector<int>{KEY_SPACE, 'V', KEY_DOWN, KEY_SPACE}));
  EXPECT_FALSE(ListWindowIsMarked(s.window, 0));
  EXPECT_TRUE(ListWindowIsMarked(s.window, 1));
  EXPECT_EQ(s.window->runState, LW_ENDED);
  // A key the screen turns into a refill, then one that ends.
  SKey('A');
  RunScripted(s.window, &key);
  EXPECT_EQ(s.window->runState, LW_REFILL);
  NetScreenFill(s);
  EXPECT_EQ(s.window->entryCount, 3);
  SKey('X');
  RunScripted(s.window, &key);
  EXPECT_EQ(s.window->runState, LW_ENDED);
  EXPECT_EQ(builds, 2);
}

TEST_F(NetScreenTest, AnEmptyListTakesOnlyEscAndF5) {
  ASSERT_TRUE(NetScreenOpen(s));
  int key = 0;
  SKeys({'A', KEY_DOWN, 'F', KEY_F5});
  RunScripted(s.window, &key);
  EXPECT_TRUE(seen.empty());  // refused before the screen saw them
  EXPECT_EQ(s.window->runState, LW_REFILL);
  names = {"ONE"};
  NetScreenFill(s);
  SKeys({'A'});
  RunScripted(s.window, &key);
  EXPECT_EQ(seen, std::vector<int>{'A'});
}

TEST_F(NetScreenTest, HeadKeyBarAndPositionLine) {
  names = {"A", "B", "C"};
  s.look.server = "\\\\SRV1";
  ASSERT_TRUE(NetScreenOpen(s));
  int key = 0;
  SKeys({KEY_DOWN, KEY_ESC});
  RunScripted(s.window, &key);
  EXPECT_EQ(ScreenText(0, 0, 12), "\\\\SRV1  Item");
  std::string bar = ScreenText(ScreenRows - 1, 0, 80);
  EXPECT_NE(bar.find("ESC"), std::string::npos);
  EXPECT_NE(bar.find("Add"), std::string::npos);
  // "Item:" with the position and the count, ending in column 78.
  EXPECT_EQ(ScreenText(s.window->hBarRow + 1, 65, 14), "Item:   2/3   ");
}

TEST_F(NetScreenTest, RefreshIntervalReadsAgain) {
  names = {"A"};
  s.look.refreshInterval = 20;
  ASSERT_TRUE(NetScreenOpen(s));
  int key = 0;
  RunScripted(s.window, &key);  // no keys: the interval gives F5
  EXPECT_EQ(key, KEY_F5);
  EXPECT_EQ(s.window->runState, LW_REFILL);
}

TEST_F(NetScreenTest, AFailedBuildIsReportedAndShowsWhatCame) {
  names = {"PARTIAL"};
  rc = ERROR_ACCESS_DENIED;
  s.look.failureContext = "NetItemEnum()";
  {
    ScreenWatch watch("NetItemEnum()", [] {}, {KEY_ENTER});
    ASSERT_TRUE(NetScreenOpen(s));
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_EQ(s.lastRc, ERROR_ACCESS_DENIED);
  EXPECT_EQ(s.window->entryCount, 1);
  NetScreenClose(s);
  // A screen that ends on a failed first build leaves nothing open.
  s.look.endOnFailure = true;
  ScreenWatch watch("NetItemEnum()", [] {}, {KEY_ENTER});
  EXPECT_EQ(NetScreenRun(s), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(s.window, nullptr);
}

TEST(NetManage, RunsTheScreenForEachServerUntilThePromptIsCancelled) {
  std::vector<std::string> answers = {"\\\\SRV1", "", "\\\\SRV2"};
  std::vector<std::string> titles, screens;
  size_t asked = 0;
  NetManage(
      "Manage Groups",
      [&](std::string_view title, std::string& target) {
        titles.emplace_back(title);
        if (asked == answers.size()) return CANCELLED;
        target = answers[asked++];
        return 0;
      },
      [&](const std::string& target) { screens.push_back(target); });
  EXPECT_EQ(screens, answers);
  EXPECT_EQ(titles, std::vector<std::string>(4, "Manage Groups"));
}

}  // namespace
