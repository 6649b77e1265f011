// The account dialog and the home directory dialog against a real domain:
// adding with the special groups, the expiry of the password, passwords
// kept or cleared, what is kept over a reopening, and the home directory
// round trip with its directory and rights.
#include "accounts_fixture.h"
#include "platform/lan/lan_access.h"
#include "ui/boxes.h"

namespace {

// Field order of the add dialog after the user ID: privilege, comment,
// password, verification, "Expired".
constexpr int TAB = KEY_TAB;

class AccountDialogTest : public AccountsTest {
 protected:
  // Logs on as user from another workstation of the domain.
  APIRET LogonElsewhere(const std::string& user, const std::string& pw) {
    auto ws = OpenAs("WS1");
    return ws ? Logon(*ws, user, pw) : ERROR_BAD_NETPATH;
  }
  bool InGroup(const std::string& user, const std::string& group) {
    std::vector<GROUP_INFO_0> groups;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(NetUserGetGroups("", user, 65000, groups, read, total), 0u);
    for (const GROUP_INFO_0& g : groups)
      if (g.grpi0_name == group) return true;
    return false;
  }
};

TEST_F(AccountDialogTest, AddWithGroupsPrivilegeAndExpiry) {
  AddGroup("SALES");
  struct Case {
    const char* group;
    bool expired;
    uint16_t priv;
    bool inGroup;
  } cases[] = {
      {"USERS", true, USER_PRIV_USER, false},
      {"ADMINS", false, USER_PRIV_ADMIN, false},
      {"SALES", false, USER_PRIV_USER, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string id = "NEW" + std::to_string(++n);
    // Unchecking "Expired" is a blank typed into its box.
    std::vector<int> keys = {TAB, TAB};
    for (char ch : std::string("Comment of " + id)) keys.push_back(ch);
    keys.insert(keys.end(), {TAB, 'P', 'W', '1', '2', '3', '4', TAB, 'P', 'W', '1', '2', '3', '4', TAB});
    if (!c.expired) keys.push_back(' ');
    keys.push_back(KEY_ENTER);
    Answers answers({{" Add User Account ", keys, id}});
    EXPECT_EQ(AccountDialog("", "", c.group, true), 0) << c.group;
    EXPECT_EQ(answers.Seen(), 1);
    EXPECT_NE(answers.ScreenAt(0).find("Privilege: " + std::string(c.priv == USER_PRIV_ADMIN ? "A" : "U")), std::string::npos)
        << c.group;
    USER_INFO_2 u = Read(id);
    EXPECT_EQ(u.usri2_priv, c.priv) << c.group;
    EXPECT_EQ(u.usri2_usr_comment, "Comment of " + id);
    EXPECT_EQ(u.usri2_acct_expires, -1);
    EXPECT_EQ(Accounts.cursorUser, id);
    EXPECT_EQ(InGroup(id, "SALES"), c.inGroup) << c.group;
    EXPECT_EQ(LogonElsewhere(id, "PW1234"), c.expired ? NERR_PasswordExpired : 0u) << c.group;
  }
}

TEST_F(AccountDialogTest, BlankPasswordsKeepThePasswordAndClearEmptiesIt) {
  AddUser("JOE", "OLDPW1");
  // Edit mode, fields: privilege, comment, password, verification,
  // "Expired", disabled, cannot be deleted, optional, can't change, clear.
  Answers keep({{" Edit User Account ", {KEY_ENTER}}});
  EXPECT_EQ(AccountDialog("", "JOE", "", false), 0);
  keep.Join();
  EXPECT_EQ(LogonElsewhere("JOE", "OLDPW1"), 0u);

  Answers clear({{" Edit User Account ", {TAB, TAB, TAB, TAB, TAB, TAB, TAB, 'X', TAB, TAB, 'X', KEY_ENTER}}});
  EXPECT_EQ(AccountDialog("", "JOE", "", false), 0);
  clear.Join();
  EXPECT_TRUE(Read("JOE").usri2_flags & UF_PASSWD_NOTREQD);
  EXPECT_EQ(LogonElsewhere("JOE", "OLDPW1"), ERROR_INVALID_PASSWORD);
  EXPECT_EQ(LogonElsewhere("JOE", ""), 0u);
}

TEST_F(AccountDialogTest, MismatchAndRefusedAddReopenWithWhatWasTyped) {
  AddUser("ANN", "PW1234");
  Answers mismatch({{" Add User Account ", {TAB, TAB, TAB, 'A', '1', TAB, 'B', '2', KEY_ENTER}, "BOB"},
                    {"Password mismatch", {KEY_ENTER}},
                    {" Add User Account ", {KEY_ESC}}});
  EXPECT_EQ(AccountDialog("", "", "", true), CANCELLED);
  EXPECT_EQ(mismatch.Seen(), 3);
  EXPECT_NE(mismatch.ScreenAt(2).find("UserId  : BOB"), std::string::npos);
  USER_INFO_10 info;
  uint32_t avail = 0;
  EXPECT_EQ(NetUserGetInfo("", "BOB", 2000, info, avail), NERR_UserNotFound);

  // An account that exists: the domain's code, then the dialog again.
  Answers exists({{" Add User Account ", {KEY_ENTER}, "ANN"},
                  {"2224", {KEY_ENTER}},
                  {" Add User Account ", {KEY_ESC}}});
  EXPECT_EQ(AccountDialog("", "", "", true), CANCELLED);
  EXPECT_EQ(exists.Seen(), 3);
  EXPECT_NE(exists.ScreenAt(2).find("UserId  : ANN"), std::string::npos);
}

TEST_F(AccountDialogTest, HomeDirectoryRoundTripMakesTheDirectoryWithRights) {
  AddUser("JOE", "PW1234");
  USER_INFO_2 u = Read("JOE");
  u.usri2_home_dir = "\\\\SRV1\\C$\\HOME\\JOE";
  ASSERT_EQ(NetUserSetInfo("", "JOE", u, 4096, PARMNUM_ALL), 0u);

  Answers same({{" Set Homedirectory ", {KEY_ENTER}}});
  EXPECT_EQ(HomeDirectoryDialog("", "JOE"), 0);
  const std::string& shown = same.ScreenAt(0);
  EXPECT_NE(shown.find("Drive  : *"), std::string::npos);
  EXPECT_NE(shown.find("Server : SRV1 "), std::string::npos);
  EXPECT_NE(shown.find("Path   : C:\\HOME\\JOE "), std::string::npos);
  EXPECT_EQ(Read("JOE").usri2_home_dir, "\\\\SRV1\\C$\\HOME\\JOE");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/c/HOME/JOE"));
  ACCESS_INFO_1 acl;
  uint32_t avail = 0;
  ASSERT_EQ(NetAccessGetInfo("\\\\SRV1", "C:\\HOME\\JOE", 1, 65000, acl, avail), 0u);
  ASSERT_EQ(acl.acc1_list.size(), 1u);
  EXPECT_EQ(acl.acc1_list[0].acl_ugname, "JOE");
  EXPECT_EQ(acl.acc1_list[0].acl_access, ACCESS_RIGHTS);

  // Another account without a home directory starts with empty server and
  // path, not JOE's; giving it JOE's directory asks first, and No leaves
  // the rights alone.
  AddUser("ANN", "PW1234");
  std::vector<int> keys = {TAB};
  for (char ch : std::string("SRV1")) keys.push_back(ch);
  keys.push_back(TAB);
  for (char ch : std::string("C:\\HOME\\JOE")) keys.push_back(ch);
  keys.push_back(KEY_ENTER);
  Answers other({{" Set Homedirectory ", keys}, {"belongs to JOE", {'N'}}});
  EXPECT_EQ(HomeDirectoryDialog("", "ANN"), 0);
  EXPECT_EQ(other.Seen(), 2);
  const std::string& fresh = other.ScreenAt(0);
  EXPECT_NE(fresh.find("Server :                "), std::string::npos);
  EXPECT_EQ(fresh.find("C:\\HOME\\JOE"), std::string::npos);
  EXPECT_EQ(Read("ANN").usri2_home_dir, "\\\\SRV1\\C$\\HOME\\JOE");
  ASSERT_EQ(NetAccessGetInfo("\\\\SRV1", "C:\\HOME\\JOE", 1, 65000, acl, avail), 0u);
  EXPECT_EQ(acl.acc1_list.size(), 1u);
}

}  // namespace

namespace {

TEST_F(AccountDialogTest, TypedUserIdsHoldTwentyCharactersAndNoControlCharacters) {
  struct Case {
    std::vector<int> typed;
    const char* added;
  } cases[] = {
      {{'J', KEY_CTRL_A, 'O', 'E', KEY_CTRL_G}, "JOE"},
      {std::vector<int>(25, 'Q'), "QQQQQQQQQQQQQQQQQQQQ"},
  };
  for (const Case& c : cases) {
    std::vector<int> keys = c.typed;
    keys.push_back(KEY_ENTER);
    Answers answers({{" Add User Account ", keys}});
    EXPECT_EQ(AccountDialog("", "", "", true), 0);
    answers.Join();
    EXPECT_EQ(Read(c.added).usri2_name, c.added);
  }
}

}  // namespace
