// Cloning against a real domain: groups without USERS and ADMINS, the
// alias kinds replaced one by one, applications, account data, and a
// target that does not exist.
#include "accounts_fixture.h"
#include "net/accounts/user_apps.h"
#include "net/accounts/user_details.h"
#include "platform/spl/spl.h"
#include "ui/boxes.h"

namespace {

using Names = std::vector<std::string>;

class CloneTest : public AccountsTest {
 protected:
  Names Groups(const std::string& user) { return GroupsOf(user); }
  // Gives each assignment as "alias:device", for example "PRN2:LPT2", sorted so that comparisons
  // do not depend on the order in which the domain returns them.
  Names Assignments(const std::string& user) {
    std::vector<LOGON_ASN> list;
    uint32_t avail = 0;
    EXPECT_EQ(NetUserGetLogonAsn("", user, 1, ALIAS_TYPE_ALL, 65000, list, avail), 0u);
    Names out;
    for (const LOGON_ASN& a : list) out.push_back(a.la_alias + ":" + a.la_device);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Makes the aliases that Assign refers to: two for files and two for printers. The print queue
  // is created before the printer aliases that name it.
  void Aliases() {
    ALIAS_INFO_2 files;
    files.ai2_name = "DATA";
    files.ai2_server = "SRV1";
    files.ai2_path = "C:\\DATA";
    ASSERT_EQ(NetAliasAdd("", 2, files, 4096), 0u);
    // Only the name changes, so DOCS points to the same server and path as DATA; the tests tell
    // the two apart by name and device alone.
    files.ai2_name = "DOCS";
    ASSERT_EQ(NetAliasAdd("", 2, files, 4096), 0u);
    PRQINFO3 q;
    q.pszName = "LASER";
    ASSERT_EQ(SplCreateQueue("\\\\SRV1", q, ""), 0u);
    ALIAS_INFO_2 printer;
    printer.ai2_type = ALIAS_TYPE_PRINTER;
    printer.ai2_server = "SRV1";
    printer.ai2_queue = "LASER";
    for (const char* name : {"PRN1", "PRN2"}) {
      printer.ai2_name = name;
      ASSERT_EQ(NetAliasAdd("", 2, printer, 4096), 0u) << name;
    }
  }
  // Sets the user's whole list rather than adding to it: a later call that leaves out a printer
  // removes that printer's assignment.
  void Assign(const std::string& user, const std::vector<LOGON_ASN>& list) {
    ASSERT_EQ(NetUserSetLogonAsn("", user, 1, list, 4096, static_cast<uint32_t>(list.size())), 0u);
  }
};

// The source is an administrator and the target an ordinary user, so a clone that copied special
// groups would raise the target's rights.
TEST_F(CloneTest, GroupsNeverThroughUsersOrAdmins) {
  AddUser("SRC", "PW1234", USER_PRIV_ADMIN);
  AddUser("DST", "PW1234");
  for (const char* g : {"SALES", "LAB", "OLD"}) AddGroup(g);
  Join("SALES", "SRC");
  Join("LAB", "SRC");
  Join("OLD", "DST");
  const Names srcBefore = Groups("SRC"), dstBefore = Groups("DST");
  ASSERT_EQ(CloneParts("", "SRC", "DST", CLONE_PART_GROUPS), 0u);
  // The source's ordinary groups; the target's own USERS/ADMINS kept, OLD gone.
  Names expected = {"LAB", "SALES"};
  // The target's special groups are taken from its state before the clone instead of being written
  // out. If it began with OLD and USERS, the expected list is LAB, SALES, USERS.
  for (const std::string& g : dstBefore)
    if (g == "USERS" || g == "ADMINS") expected.push_back(g);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Groups("DST"), expected);
  EXPECT_EQ(Groups("SRC"), srcBefore);
  // Checked on its own because the expected list is built from the target's earlier groups and
  // would accept ADMINS if it had been there already.
  for (const std::string& g : Groups("DST")) EXPECT_NE(g, "ADMINS");
}

TEST_F(CloneTest, AliasKindsReplaceOnlyTheirOwnAssignments) {
  AddUser("SRC", "PW1234");
  AddUser("DST", "PW1234");
  Aliases();
  Assign("SRC", {{"DOCS", ALIAS_TYPE_FILE, "G"}, {"PRN2", ALIAS_TYPE_PRINTER, "LPT2"}});
  Assign("DST", {{"DATA", ALIAS_TYPE_FILE, "F"}, {"PRN1", ALIAS_TYPE_PRINTER, "LPT1"}});
  // Printers only: the target's files assignment stays.
  ASSERT_EQ(CloneParts("", "SRC", "DST", CLONE_PART_PRINTERS), 0u);
  // PRN1 on LPT1 gave way to PRN2 on LPT2, while DATA on F stayed although the source has DOCS on
  // G.
  EXPECT_EQ(Assignments("DST"), (Names{"DATA:F", "PRN2:LPT2"}));
  // A kind the source has none of empties the target's of that kind.
  Assign("SRC", {{"DOCS", ALIAS_TYPE_FILE, "G"}});
  ASSERT_EQ(CloneParts("", "SRC", "DST", CLONE_PART_PRINTERS), 0u);
  EXPECT_EQ(Assignments("DST"), (Names{"DATA:F"}));
  // With all three kinds selected the files assignment follows too, so DATA on F is replaced by
  // DOCS on G. Neither user has a comm assignment, which must not fail the call.
  ASSERT_EQ(CloneParts("", "SRC", "DST", CLONE_PART_FILES | CLONE_PART_PRINTERS | CLONE_PART_COMMS), 0u);
  EXPECT_EQ(Assignments("DST"), (Names{"DOCS:G"}));
}

TEST_F(CloneTest, ApplicationsAndAccountData) {
  AddUser("SRC", "PW1234");
  AddUser("DST", "PW1234");
  AddApp("WP", APP_TYPE_DOS);
  AddApp("CALC", APP_TYPE_OS2);
  ASSERT_EQ(AddUserApps("", "SRC", {{"WP", APP_TYPE_DOS}}), 0u);
  // The target starts with a different application, so a single WP entry at the end proves
  // replacement; adding would leave two.
  ASSERT_EQ(AddUserApps("", "DST", {{"CALC", APP_TYPE_OS2}}), 0u);
  USER_INFO_2 src = Read("SRC");
  src.usri2_workstations = "WS1 WS2";
  src.usri2_max_storage = 4000;
  // The number is above the largest signed 32-bit value and is stored as -2072802496. The clone
  // has to carry such a negative value over unchanged.
  src.usri2_acct_expires = static_cast<int32_t>(2222164800u);
  src.usri2_logon_hours = std::string(LOGON_HOURS_BYTES, '\x0F');
  src.usri2_auth_flags = AF_OP_PRINT;
  // PARMNUM_ALL writes the complete record, which is why the record is read first and only some
  // fields are changed.
  ASSERT_EQ(NetUserSetInfo("", "SRC", src, 4096, PARMNUM_ALL), 0u);
  ASSERT_EQ(CloneParts("", "SRC", "DST", CLONE_PART_APPS | CLONE_PART_ACCOUNT), 0u);
  std::vector<USER_APP> apps;
  ASSERT_EQ(FetchUserApps("", "DST", 1, 3, apps, 65000, true), 0u);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].ua_id, "WP");
  USER_INFO_2 dst = Read("DST");
  EXPECT_EQ(dst.usri2_workstations, "WS1 WS2");
  EXPECT_EQ(dst.usri2_max_storage, 4000);
  EXPECT_EQ(dst.usri2_acct_expires, src.usri2_acct_expires);
  EXPECT_EQ(dst.usri2_logon_hours, src.usri2_logon_hours);
  EXPECT_EQ(dst.usri2_auth_flags, AF_OP_PRINT);
  // The account record is copied from SRC, but the name in it must remain the target's own.
  EXPECT_EQ(dst.usri2_name, "DST");
}

TEST_F(CloneTest, DialogToAMissingTargetChangesNothingAndThenClonesTheCheckedParts) {
  AddUser("SRC", "PW1234");
  AddUser("DST", "PW1234");
  AddGroup("SALES");
  Join("SALES", "SRC");
  USER_INFO_2 src = Read("SRC");
  src.usri2_usr_comment = "Source person";
  src.usri2_max_storage = 4000;
  ASSERT_EQ(NetUserSetInfo("", "SRC", src, 4096, PARMNUM_ALL), 0u);
  // This comment is what the confirmation box shows for the target, and the second run below waits
  // for it as its marker.
  USER_INFO_2 dst = Read("DST");
  dst.usri2_usr_comment = "Target person";
  ASSERT_EQ(NetUserSetInfo("", "DST", dst, 4096, PARMNUM_ALL), 0u);
  const Names before = Groups("DST");

  // The unknown target gives code 2221, then the dialog returns with NOBODY still in its field.
  // Esc there yields CANCELLED because nothing was cloned.
  Answers missing({{" Cloning ", {KEY_ENTER}, "NOBODY"}, {"2221", {KEY_ENTER}}, {"Target UserId : NOBODY", {KEY_ESC}}});
  EXPECT_EQ(CloneUser("", "SRC", "Source person"), CANCELLED);
  EXPECT_EQ(missing.Seen(), 3);
  EXPECT_NE(missing.ScreenAt(0).find("Source UserId : SRC"), std::string::npos);
  EXPECT_EQ(Groups("DST"), before);

  // Groups only: the other five boxes cleared.
  std::vector<int> keys = {KEY_TAB};
  // The first Tab goes from the target field to the groups box, which stays checked. Each round
  // then moves to the next box and clears it with a blank.
  for (int i = 0; i < 5; ++i) keys.insert(keys.end(), {KEY_TAB, ' '});
  keys.push_back(KEY_ENTER);
  // After a successful clone the dialog comes back with an empty target, hence the blanks in the
  // last marker. Esc then returns 0, not CANCELLED, since a clone was done.
  Answers clone({{" Cloning ", keys, "DST"}, {"Target person", {'Y'}}, {"Target UserId :      ", {KEY_ESC}}});
  EXPECT_EQ(CloneUser("", "SRC", "Source person"), 0);
  EXPECT_EQ(clone.Seen(), 3);
  EXPECT_NE(clone.ScreenAt(1).find("Source person"), std::string::npos);
  Names expected = before;
  expected.push_back("SALES");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Groups("DST"), expected);
  // The source has 4000 here, so the unchanged -1 shows that the cleared account box was
  // respected.
  EXPECT_EQ(Read("DST").usri2_max_storage, -1);
}

}  // namespace
