// The Users list against a real domain: the group and application
// criteria, marks across F5, deleting with "Rest without confirm", an
// account deleted by another instance while it is shown, and the user
// chooser's result for a large domain.
#include <algorithm>
#include <map>

#include "accounts_fixture.h"
#include "net/accounts/account_queries.h"
#include "net/accounts/user_apps.h"

namespace {

using Names = std::vector<std::string>;

TEST_F(AccountsTest, GroupCriteriaListEachMemberOnceAndOnlyMembers) {
  for (const char* u : {"ANN", "BOB", "CAT"}) AddUser(u, "PW123");
  AddGroup("SALES");
  AddGroup("LAB");
  Join("SALES", "ANN");
  Join("LAB", "ANN");
  Join("LAB", "BOB");
  UserQuery q;
  q.groups[0] = "SALES";
  q.groups[2] = "LAB";
  ASSERT_TRUE(OpenList(q));
  EXPECT_EQ(Listed(), (Names{"ANN", "BOB"}));
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(ScreenText(0, 0, 20), "This Machine  Users ");
  EXPECT_EQ(ActiveTarget, "");
  UsersScreenClose(screen);
  screen = UsersScreen{};

  // A group that cannot be read is reported; as the last group filled in
  // it ends the screen, before a group that reads it does not.
  q.groups[2] = "NOGROUP";
  {
    ScreenWatch watch("NOGROUP", [] {}, {KEY_ENTER});
    EXPECT_FALSE(OpenList(q));
    EXPECT_TRUE(watch.Seen());
  }
  UsersScreenClose(screen);
  screen = UsersScreen{};
  q.groups[0] = "NOGROUP";
  q.groups[2] = "SALES";
  {
    ScreenWatch watch("NOGROUP", [] {}, {KEY_ENTER});
    ASSERT_TRUE(OpenList(q));
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_EQ(Listed(), (Names{"ANN"}));
  UsersScreenClose(screen);

  // A group without members: message 2118 instead of the list.
  screen = UsersScreen{};
  AddGroup("EMPTY");
  UserQuery none;
  none.groups[0] = "EMPTY";
  ScreenWatch watch("No list entries available", [] {}, {KEY_ENTER});
  EXPECT_FALSE(OpenList(none));
  EXPECT_TRUE(watch.Seen());
}

TEST_F(AccountsTest, ApplicationCriterionMarksAndF5KeepsMarksRemovedByHand) {
  for (const char* u : {"ANN", "BOB", "CAT", "DAN"}) AddUser(u, "PW123");
  AddApp("WP", APP_TYPE_DOS);
  ASSERT_EQ(AddUserApps("", "BOB", {{"WP", APP_TYPE_DOS}}), 0u);
  ASSERT_EQ(AddUserApps("", "DAN", {{"WP", APP_TYPE_DOS}}), 0u);

  struct Case {
    const char* notUsed;
    Names marked;
  } cases[] = {{" ", {"BOB", "DAN"}}, {"X", {"ADMIN", "ANN", "CAT"}}};
  for (const Case& c : cases) {
    ResetAccountState();
    screen = UsersScreen{};
    UserQuery q;
    q.application = "WP";
    q.appNotUsed = c.notUsed;
    ASSERT_TRUE(OpenList(q));
    EXPECT_EQ(Listed().size(), 5u) << c.notUsed;
    EXPECT_EQ(Marked(), c.marked) << c.notUsed;
    // Marked accounts come first.
    Names rows = Listed();
    rows.resize(c.marked.size());
    EXPECT_EQ(rows, c.marked);
    UsersScreenClose(screen);
  }

  // Unmark the first match by hand; F5 reads again and keeps it unmarked.
  ResetAccountState();
  screen = UsersScreen{};
  UserQuery q;
  q.application = "WP";
  ASSERT_TRUE(OpenList(q));
  ASSERT_EQ(Listed()[0], "BOB");
  Drive({' ', KEY_F5});
  EXPECT_EQ(Marked(), (Names{"DAN"}));
  UsersScreenClose(screen);
}

TEST_F(AccountsTest, WithApplicationAndAliasAnAccountMustSatisfyBoth) {
  for (const char* u : {"ANN", "BOB", "CAT"}) AddUser(u, "PW123");
  AddApp("WP", APP_TYPE_DOS);
  ALIAS_INFO_2 alias;
  alias.ai2_name = "DATA";
  alias.ai2_server = "SRV1";
  alias.ai2_path = "C:\\DATA";
  ASSERT_EQ(NetAliasAdd("", 2, alias, 4096), 0u);
  ASSERT_EQ(AddUserApps("", "ANN", {{"WP", APP_TYPE_DOS}}), 0u);
  ASSERT_EQ(AddUserApps("", "BOB", {{"WP", APP_TYPE_DOS}}), 0u);
  for (const char* u : {"BOB", "CAT"}) ASSERT_EQ(NetUserSetLogonAsn("", u, 1, {{"DATA", ALIAS_TYPE_FILE, "F"}}, 4096, 1), 0u);
  UserQuery q;
  q.application = "WP";
  q.alias = "DATA";
  ASSERT_TRUE(OpenList(q));
  EXPECT_EQ(Marked(), (Names{"BOB"}));
  UsersScreenClose(screen);
  screen = UsersScreen{};
  q.aliasNotUsed = "X";
  ASSERT_TRUE(OpenList(q));
  EXPECT_EQ(Marked(), (Names{"ANN"}));
}

TEST_F(AccountsTest, DeletingMarkedAccountsWithRestAsksNoMore) {
  for (const char* u : {"ANN", "BOB", "CAT", "DAN"}) AddUser(u, "PW123");
  UserQuery q;
  ASSERT_TRUE(OpenList(q));
  ASSERT_EQ(Listed(), (Names{"ADMIN", "ANN", "BOB", "CAT", "DAN"}));
  int questions = 0;
  ScreenWatch first("Delete marked User Accounts ?", [&] { ++questions; }, {'Y'});
  ScreenWatch second("Delete User Account ?", [&] { ++questions; }, {'R'});
  // ANN, BOB and DAN marked; Ctrl-D deletes them.
  Drive({KEY_DOWN, ' ', ' ', KEY_DOWN, ' ', KEY_CTRL_D});
  first.Join();
  second.Join();
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(Listed(), (Names{"ADMIN", "CAT"}));
  USER_INFO_10 info;
  uint32_t avail = 0;
  EXPECT_EQ(NetUserGetInfo("", "BOB", 2000, info, avail), NERR_UserNotFound);
}

TEST_F(AccountsTest, AccountDeletedByAnotherInstanceGoesOnF5AndEditingReportsIt) {
  AddUser("ANN", "PW123");
  AddUser("BOB", "PW123");
  UserQuery q;
  ASSERT_TRUE(OpenList(q));
  auto other = OpenAs("SRV1");
  ASSERT_EQ(Logon(*other, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(other->NetUserDel("", "BOB"), 0u);
  // Still shown: editing it reports the code and changes nothing.
  bool namesBob = false;
  ScreenWatch menu(" Edit Mode ", [] {}, {'B'});
  ScreenWatch box("2221", [&] { namesBob = OnScreen("BOB"); }, {KEY_ENTER});
  Drive({KEY_DOWN, KEY_DOWN, 'E', KEY_F5});
  menu.Join();
  EXPECT_TRUE(box.Seen());
  EXPECT_TRUE(namesBob);
  EXPECT_EQ(Listed(), (Names{"ADMIN", "ANN"}));
}

TEST_F(AccountsTest, SortPopupByCommentCarriesMarks) {
  USER_INFO_2 u;
  for (auto [name, comment] : {std::pair{"ANN", "zebra"}, {"BOB", "apple"}, {"CAT", "mango"}}) {
    u.usri2_name = name;
    u.usri2_password = "PW123";
    u.usri2_usr_comment = comment;
    ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u);
  }
  UserQuery q;
  ASSERT_TRUE(OpenList(q));
  ScreenWatch popup(" Sort Mode ", [] {}, {'C'});
  Drive({KEY_DOWN, ' ', 'S'});   // ANN marked, then sorted by comment
  popup.Join();
  EXPECT_EQ(Listed(), (Names{"ADMIN", "BOB", "CAT", "ANN"}));
  EXPECT_EQ(Marked(), (Names{"ANN"}));
  EXPECT_EQ(Accounts.sortMode, USERS_SORT_COMMENT);
}

// More accounts than a level-10 enumeration holds: the completed list has
// each account once, with the record a query of that account alone gives.
TEST_F(AccountsTest, CompletedAccountListMatchesQueriesOneByOne) {
  for (int i = 0; i < 1200; ++i) {
    USER_INFO_2 u;
    u.usri2_name = "U" + std::to_string(10000 + i);
    u.usri2_comment = "comment " + std::to_string(i);
    u.usri2_usr_comment = i % 2 ? "a user comment long enough to fill the buffer" : "";
    u.usri2_full_name = "Name " + std::to_string(i * 31);
    ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u);
  }
  std::vector<USER_INFO_10> first;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(NetUserEnum("", 65000, first, read, total), ERROR_MORE_DATA);
  ASSERT_LT(read, 1000u);   // the completion reads hundreds one by one
  std::vector<USER_INFO_0> names;
  ASSERT_EQ(NetUserEnum("", 1 << 20, names, read, total), 0u);
  std::map<std::string, std::vector<std::string>> alone;
  for (const USER_INFO_0& n : names) {
    USER_INFO_10 u;
    uint32_t avail = 0;
    ASSERT_EQ(NetUserGetInfo("", n.usri0_name, 181, u, avail), 0u);
    alone[u.usri10_name] = {u.usri10_comment, u.usri10_usr_comment, u.usri10_full_name};
  }

  std::vector<USER_INFO_10> all;
  ASSERT_EQ(ReadAllAccounts("", all), 0u);
  std::map<std::string, std::vector<std::string>> listed;
  for (const USER_INFO_10& u : all) listed[u.usri10_name] = {u.usri10_comment, u.usri10_usr_comment, u.usri10_full_name};
  EXPECT_EQ(all.size(), names.size());
  EXPECT_EQ(listed, alone);
}

TEST_F(AccountsTest, ChooserResultHoldsEveryAccountOfALargeDomain) {
  for (int i = 0; i < 3000; ++i) {
    USER_INFO_2 u;
    u.usri2_name = "U" + std::to_string(10000 + i);
    u.usri2_usr_comment = "comment of a user of the large domain";
    ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u);
  }
  AddGroup("TEAM");
  Join("TEAM", "U10001");
  Join("TEAM", "U12999");
  UsersScreenForChooser(screen, "", "TEAM", CHOOSE_GROUP | CHOOSE_SELECT, true);
  ASSERT_TRUE(UsersScreenOpen(screen));
  EXPECT_EQ(ScreenText(0, 14, 30), "Select Users for Group: TEAM  ");
  Drive({KEY_ENTER});
  UserChooserResult r;
  UsersScreenResult(screen, true, r);
  EXPECT_EQ(r.key, KEY_ENTER);
  EXPECT_EQ(r.listed, 3001u);
  ASSERT_EQ(r.users.size(), 3001u);
  EXPECT_EQ(r.marked, 2u);
  EXPECT_EQ(r.users.back().user, "U12999");
  EXPECT_TRUE(r.users.back().marked);
  UsersScreenClose(screen);

  // Without "select", the group's members alone, as the full Users list
  // of the group.
  screen = UsersScreen{};
  UsersScreenForChooser(screen, "", "TEAM", CHOOSE_GROUP, false);
  ASSERT_TRUE(UsersScreenOpen(screen));
  EXPECT_EQ(Listed(), (Names{"U10001", "U12999"}));
  EXPECT_TRUE(Marked().empty());
}

}  // namespace
