// The read-only user list on the Net screen frame against a real embedded
// domain: the accounts sorted by user ID with their full names and
// comments, F5 after a change on the server, and a server that does not
// answer.
#include "net/net_user_list.h"
#include "platform/embedded/domain_fixture.h"
#include "ui/boxes_fixture.h"
#include "ui/list_window_fixture.h"

namespace {

class NetUserListTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    FlushKeys();
    FlushMouse();
    Script().clear();
    LanSetBackends({a});
  }
  void TearDown() override {
    if (list.window != nullptr) NetScreenClose(list);
    LanSetBackends({});
    Script().clear();
    FlushKeys();
    DomainTest::TearDown();
  }
  void AddNamed(const std::string& name, const std::string& fullName, const std::string& comment) {
    USER_INFO_2 u;
    u.usri2_name = name;
    u.usri2_password = "PW" + name;
    u.usri2_full_name = fullName;
    u.usri2_comment = comment;
    ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u) << name;
  }
  // The user IDs in the list's rows, top to bottom.
  std::vector<std::string> ShownIds() {
    std::vector<std::string> ids;
    for (int i = 0; i < list.window->entryCount; ++i)
      ids.push_back(TrimRight(ScreenText(list.window->listTop + i, 0, 20)));
    return ids;
  }
  NetUserList list;
};

TEST_F(NetUserListTest, AccountsSortedWithNamesAndCommentsAndF5ReadsAgain) {
  AddNamed("zed", "Zed Zulu", "last");
  AddNamed("Bob", "Bob Brown", "sales");
  AddNamed("carol", "Carol Cole", "");
  uint32_t read = 0, total = 0;
  std::vector<USER_INFO_10> all;
  ASSERT_EQ(NetUserEnum("", 65000, all, read, total), 0u);

  NetUserListSetUp(list, "");
  ASSERT_TRUE(NetScreenOpen(list));
  int key = 0;
  SKeys({KEY_DOWN, KEY_DOWN, KEY_ESC});
  RunScripted(list.window, &key);
  ASSERT_EQ(list.window->entryCount, static_cast<int>(total));
  std::vector<std::string> ids = ShownIds();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (const char* id : {"ADMIN", "BOB", "CAROL", "ZED"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  EXPECT_EQ(ScreenText(0, 0, 20), "This Machine  Users ");
  EXPECT_EQ(ScreenText(2, 0, 30), PadRight("UserId", 21) + "Full Name");
  int bob = static_cast<int>(std::find(ids.begin(), ids.end(), "BOB") - ids.begin());
  EXPECT_EQ(ScreenText(list.window->listTop + bob, 0, 51), PadRight("BOB", 21) + PadRight("Bob Brown", 25) + "sales");
  EXPECT_EQ(TrimRight(ScreenText(list.window->hBarRow + 1, 60, 19)),
            "     User:   3/" + std::to_string(total));

  // A new account on the server sorts in before the cursor's row: after F5
  // the cursor is still on the same account.
  std::string before = list.Current()->usri10_name;
  int cursor = list.window->cursor;
  AddNamed("aaron", "", "");
  SKey(KEY_F5);
  RunScripted(list.window, &key);
  ASSERT_EQ(list.window->runState, LW_REFILL);
  NetScreenFill(list);
  EXPECT_EQ(list.window->entryCount, static_cast<int>(total) + 1);
  EXPECT_EQ(list.Current()->usri10_name, before);
  EXPECT_EQ(list.window->cursor, cursor + 1);
}

TEST_F(NetUserListTest, AServerThatDoesNotAnswerIsReportedAndListsNothing) {
  LanSetBackends({});
  NetUserListSetUp(list, "\\\\NOWHERE");
  {
    ScreenWatch watch("NetUserEnum()", [] {}, {KEY_ENTER});
    ASSERT_TRUE(NetScreenOpen(list));
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_NE(list.lastRc, 0u);
  EXPECT_EQ(list.window->entryCount, 0);
  int key = 0;
  SKeys({KEY_DOWN, 'P', KEY_ESC});  // refused on the empty list; Esc leaves
  RunScripted(list.window, &key);
  EXPECT_EQ(list.window->runState, LW_ENDED);
}

}  // namespace
