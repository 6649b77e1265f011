// The wide user list against a real domain: the flag, privilege and
// operator texts, times past 2038, the sort modes (never-expiring and
// zero expiry first, modes left by the Users list), and V opening the
// details page.
#include "accounts_fixture.h"
#include "net/accounts/user_details.h"
#include "net/accounts/wide_user_list.h"

namespace {

using Names = std::vector<std::string>;

// Each test opens the list through SortedBy, which leaves the window open in wide, so the test can
// go on to read its rows or feed it keys. Only one window is open at a time: the next SortedBy or
// TearDown closes it.
class WideUserListTest : public AccountsTest {
 protected:
  // The window goes before the base class takes down the domain. A test that never opened one has
  // a null window here.
  void TearDown() override {
    if (wide.s.window) NetScreenClose(wide.s);
    AccountsTest::TearDown();
  }
  // Reads the whole record, changes one field and writes it all back, so the other fields keep
  // their values.
  void SetExpiry(const std::string& user, int32_t expires) {
    USER_INFO_2 u = Read(user);
    u.usri2_acct_expires = expires;
    ASSERT_EQ(NetUserSetInfo("", user, u, 4096, PARMNUM_ALL), 0u);
  }
  Names Order() {
    Names ids;
    for (int i = 0; i < wide.s.window->entryCount; ++i) ids.push_back(wide.s.columns.RowAt(wide.s.window, i)->name);
    return ids;
  }
  // The old window must be closed before wide is replaced, or its pointer would be lost. The mode
  // is set before the screen is opened, since the list takes its order from Accounts.
  Names SortedBy(uint16_t mode) {
    if (wide.s.window) NetScreenClose(wide.s);
    wide = WideScreen{};
    Accounts.sortMode = mode;
    WideScreenSetUp(wide, "");
    EXPECT_TRUE(WideScreenOpen(wide));
    return Order();
  }
  WideScreen wide;
};

TEST_F(WideUserListTest, RowsShowFlagsPrivilegeOperatorsAndLateDates) {
  AddUser("JOE", "PW1234", USER_PRIV_ADMIN, AF_OP_PRINT | AF_OP_COMM);
  USER_INFO_2 u = Read("JOE");
  u.usri2_flags = static_cast<uint16_t>(u.usri2_flags | UF_ACCOUNTDISABLE | UF_PASSWD_NOTREQD | UF_PASSWD_CANT_CHANGE);
  u.usri2_usr_comment = "Joe's comment";
  // This is above 2147483647, so the signed field holds -2072802496; the year 40 comes out only if
  // the time is read as unsigned.
  u.usri2_acct_expires = static_cast<int32_t>(2222164800u);   // 1 June 2040 12:00
  ASSERT_EQ(NetUserSetInfo("", "JOE", u, 4096, PARMNUM_ALL), 0u);
  AddUser("ANN", "PW1234", USER_PRIV_GUEST);
  EXPECT_EQ(SortedBy(WIDE_SORT_ID), (Names{"ADMIN", "ANN", "JOE"}));
  const WideRow* joe = wide.s.columns.RowAt(wide.s.window, 2);
  EXPECT_STREQ(joe->flags, "*#!");
  EXPECT_STREQ(joe->priv, "ADMIN");
  // Rights JOE lacks leave blanks, so each letter keeps its own position.
  EXPECT_STREQ(joe->oper, "P  C");
  EXPECT_STREQ(joe->expires, " 1.06.40 12:00:00");
  EXPECT_STREQ(wide.s.columns.RowAt(wide.s.window, 1)->priv, "GUEST");
  EXPECT_STREQ(wide.s.columns.RowAt(wide.s.window, 1)->expires, "--.--.-- --:--:--");
  SKeys({KEY_ESC});
  int key = 0;
  RunScripted(wide.s.window, &key);
  int row = 0, col = 0;
  ASSERT_TRUE(FindOnScreen("JOE", row, col));
  EXPECT_EQ(ScreenText(row, 0, 40).find("*#!"), 0u) << ScreenText(row, 0, 79);
  EXPECT_NE(ScreenText(row, 0, 79).find("ADMIN"), std::string::npos);
  EXPECT_TRUE(OnScreen("Wide Userlist"));
  EXPECT_TRUE(OnScreen("! = Pwd. can't change   (S)erver, (C)omm"));
}

TEST_F(WideUserListTest, SortModes) {
  for (const char* n : {"DAN", "BEA", "CAL", "AMY"}) AddUser(n, "PW1234");
  // Negative as a signed number, so a signed comparison would put DAN first instead of last.
  SetExpiry("DAN", static_cast<int32_t>(2222164800u));   // 2040
  SetExpiry("BEA", 1900000000);                          // 2030
  SetExpiry("CAL", 0);                                   // listed as -2
  // AMY and ADMIN never expire.
  EXPECT_EQ(SortedBy(WIDE_SORT_EXPIRES), (Names{"CAL", "ADMIN", "AMY", "BEA", "DAN"}));
  // The comment and mark modes of the Users list sort by user ID here.
  EXPECT_EQ(SortedBy(USERS_SORT_COMMENT), (Names{"ADMIN", "AMY", "BEA", "CAL", "DAN"}));
  EXPECT_EQ(SortedBy(USERS_SORT_MARKED), (Names{"ADMIN", "AMY", "BEA", "CAL", "DAN"}));
  USER_INFO_2 u = Read("DAN");
  // DAN gets the lower path, so the home order is the reverse of the ID order for these two.
  // Accounts without a home directory come first, by ID.
  u.usri2_home_dir = "\\\\SRV1\\C$\\A";
  ASSERT_EQ(NetUserSetInfo("", "DAN", u, 4096, PARMNUM_ALL), 0u);
  u = Read("BEA");
  u.usri2_home_dir = "\\\\SRV1\\C$\\B";
  ASSERT_EQ(NetUserSetInfo("", "BEA", u, 4096, PARMNUM_ALL), 0u);
  EXPECT_EQ(SortedBy(WIDE_SORT_HOME), (Names{"ADMIN", "AMY", "CAL", "DAN", "BEA"}));
}

TEST_F(WideUserListTest, ViewOpensTheDetailsOfTheAccountUnderTheCursor) {
  AddUser("JOE", "PW1234");
  EXPECT_EQ(SortedBy(WIDE_SORT_ID), (Names{"ADMIN", "JOE"}));
  // Must exist before the list runs. Its Esc closes the details page; the Esc in SKeys then closes
  // the list. Down moves from ADMIN to JOE.
  Answers details({{"Details for User: JOE", {KEY_ESC}}});
  SKeys({KEY_DOWN, 'V', KEY_ESC});
  int key = 0;
  RunScripted(wide.s.window, &key);
  EXPECT_EQ(details.Seen(), 1);
}

}  // namespace
