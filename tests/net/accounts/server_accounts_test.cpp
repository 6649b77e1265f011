// The server accounts against a real domain: adding and editing set the
// account's groups to SERVERS alone, deleting from the box, the cursor
// kept in its place over the re-reading, an empty group.
#include "accounts_fixture.h"
#include "net/accounts/user_details.h"
#include "ui/boxes.h"

namespace {

using Names = std::vector<std::string>;

class ServerAccountsTest : public AccountsTest {
 protected:
  // The groups besides USERS, which the domain keeps every account in.
  Names Groups(const std::string& user) {
    Names out = GroupsOf(user);
    out.erase(std::remove(out.begin(), out.end(), "USERS"), out.end());
    return out;
  }
  // Any nonzero code counts as a missing group, not just the code for an unknown name, and the
  // callers then try to add it.
  bool HasGroup(const std::string& name) {
    GROUP_INFO_1 g;
    uint32_t avail = 0;
    return NetGroupGetInfo("", name, 4096, g, avail) == 0;
  }
};

TEST_F(ServerAccountsTest, AddAndEditLeaveTheAccountInServersAlone) {
  if (!HasGroup("SERVERS")) AddGroup("SERVERS");
  AddGroup("SALES");
  // The text in third place has to reach the field before the keys do, since Enter ends the
  // dialog.
  Answers add({{" Add Server Account ", {KEY_TAB}, "FS1"}, {"Comment    :", {KEY_ENTER}, "File server one"}});
  // An empty account name asks for a new account; a name, as in the calls below, edits that one.
  EXPECT_EQ(ServerAccountDialog("", ""), 0);
  add.Join();
  USER_INFO_2 u = Read("FS1");
  EXPECT_EQ(u.usri2_full_name, "File server one");
  EXPECT_EQ(u.usri2_usr_comment, "System-ID - Server");
  EXPECT_EQ(u.usri2_priv, USER_PRIV_USER);
  // All three bits of the mask must be set; other flags are not looked at.
  EXPECT_EQ(u.usri2_flags & 0x0023, 0x0023);
  EXPECT_EQ(u.usri2_acct_expires, NET_TIME_NEVER);
  EXPECT_EQ(Groups("FS1"), (Names{"SERVERS"}));

  // A second group is joined behind the dialog's back, so the edit has to take SALES away again
  // and not merely leave SERVERS in place.
  Join("SALES", "FS1");
  Answers edit({{" Edit Server Account ", {KEY_ENTER}, "Renamed"}});
  EXPECT_EQ(ServerAccountDialog("", "FS1"), 0);
  EXPECT_NE(edit.ScreenAt(0).find("Servername : FS1"), std::string::npos);
  EXPECT_EQ(Read("FS1").usri2_full_name, "Renamed");
  EXPECT_EQ(Groups("FS1"), (Names{"SERVERS"}));

  // An account that is gone: the code, nothing stored.
  Answers gone({{"2221", {KEY_ENTER}}});
  EXPECT_EQ(ServerAccountDialog("", "NOBODY"), static_cast<int>(NERR_UserNotFound));
  EXPECT_EQ(gone.Seen(), 1);
}

TEST_F(ServerAccountsTest, DeleteKeepsTheCursorInItsPlace) {
  if (!HasGroup("SERVERS")) AddGroup("SERVERS");
  for (const char* n : {"FS1", "FS2", "FS3"}) {
    AddUser(n, "PW1234");
    Join("SERVERS", n);
  }
  // The cursor stands on the second row when FS2 is deleted, and FS3 moves up into that row. 'E'
  // must therefore open FS3; a cursor sent back to the top would open FS1 and fail the check of
  // screen 4.
  Answers answers({{"Retrieve Servers", {KEY_ENTER}},
                   {"Server Accounts on ", {KEY_DOWN, 'D'}},
                   {"Delete Server Account: FS2 ?", {'Y'}},
                   {"FS3", {'E'}},
                   {" Edit Server Account ", {KEY_ESC}},
                   {"Server Accounts on ", {KEY_ESC}},
                   {"Retrieve Servers", {KEY_ESC}}});
  ServerAccounts("");
  EXPECT_EQ(answers.Seen(), 7);
  EXPECT_NE(answers.ScreenAt(1).find("FS2"), std::string::npos);
  EXPECT_NE(answers.ScreenAt(4).find("Servername : FS3"), std::string::npos);
  USER_INFO_10 info;
  uint32_t avail = 0;
  // The account itself must be gone from the domain, not just its membership in SERVERS.
  EXPECT_EQ(NetUserGetInfo("", "FS2", 4096, info, avail), NERR_UserNotFound);
}

TEST_F(ServerAccountsTest, AnEmptyGroupSaysSoAndPromptsAgain) {
  if (!HasGroup("SERVERS")) AddGroup("SERVERS");
  std::vector<USER_INFO_0> members;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(NetGroupGetUsers("", "SERVERS", 65000, members, read, total), 0u);
  // Members the group already has are removed first, and the asserts end the test if one stays,
  // because the message depends on an empty group.
  for (const USER_INFO_0& m : members) ASSERT_EQ(NetGroupDelUser("", "SERVERS", m.usri0_name), 0u);
  Answers answers({{"Retrieve Servers", {KEY_ENTER}},
                   {"No list entries available", {KEY_ENTER}},
                   {"Retrieve Servers", {KEY_ESC}}});
  ServerAccounts("");
  EXPECT_EQ(answers.Seen(), 3);
}

}  // namespace
