// Accounts, groups, buffers and rights of the embedded domain.
#include <sys/stat.h>

#include <sqlite3.h>

#include <ctime>
#include <thread>

#include "platform/embedded/domain_fixture.h"
#include "platform/embedded/domain_db.h"
#include "platform/spl/spl.h"

// Drives the embedded domain through its Net calls and checks the return codes, the sizes and
// counts reported and the state read back afterwards. Most tests work through the fixture's
// instance a, logged on as ADMIN, and open further instances on the same database file to act as
// other workstations. What a writes is then proved by a logon or a read elsewhere, so the shared
// file is the path between them. Two tests also change that file directly or fill one with junk.
// Table-driven tests start each case from an unchanged copy of a record, so that cases do not add
// up.
TEST_F(DomainTest, NewDomainHasControllerGroupsAndAnExpiredAdministrator) {
  struct stat st{};
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(a->DomainName(), "TESTDOM");
  EXPECT_EQ(a->DcName(), "SRV1");
  std::string dc;
  // The domain name matches in any case, and the controller comes back with its two leading
  // backslashes, unlike DcName().
  EXPECT_EQ(a->NetGetDCName("", "testdom", 256, dc), 0u);
  EXPECT_EQ(dc, "\\\\SRV1");
  EXPECT_EQ(a->NetGetDCName("", "OTHER", 256, dc), NERR_DCNotFound);
  SERVER_INFO_2 sv;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetServerGetInfo("", 4096, sv, avail), 0u);
  EXPECT_NE(sv.sv2_type & SV_TYPE_DOMAIN_CTRL, 0u);
  // The mask keeps the low four bits, so whatever the upper half of the byte carries does not
  // disturb the comparison.
  EXPECT_EQ(sv.sv2_version_major & 0x0F, 4);
  std::vector<GROUP_INFO_1> groups;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetGroupEnum("", 65000, groups, read, total), 0u);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].grpi1_name, "USERS");
  EXPECT_EQ(groups[3].grpi1_name, "SERVERS");

  // A second fresh domain: its administrator has no password and must
  // set one before anything else.
  std::filesystem::remove_all(dir + "/x");
  std::filesystem::create_directories(dir + "/x");
  DomainOpenConfig cfg;
  cfg.database = dir + "/x/new.db";
  cfg.computerName = "NEWSRV";
  // The login user names the first administrator: given as "joe", it is the account JOE used
  // below.
  cfg.loginUser = "joe";
  APIRET rc = 0;
  std::string msg;
  auto n = EmbeddedDomain::Open(cfg, rc, msg);
  ASSERT_TRUE(n);
  USER_LOGON_INFO_1 li;
  // The empty password is the right one here, so the answer is "expired" and not "invalid"; a
  // wrong text on the same account gives ERROR_INVALID_PASSWORD. The code comes back both as the
  // return value and in the logon record.
  EXPECT_EQ(n->NetWkstaSetUID2("", "JOE", "", WKSTA_FORCE, 4096, li, avail), NERR_PasswordExpired);
  EXPECT_EQ(li.usrlog1_code, NERR_PasswordExpired);
  EXPECT_EQ(n->NetWkstaSetUID2("", "JOE", "password", WKSTA_FORCE, 4096, li, avail), ERROR_INVALID_PASSWORD);
  // The change works without a logon, because this account cannot log on yet. An empty replacement
  // is refused, so the administrator cannot leave the expired state without a real password.
  EXPECT_EQ(n->NetUserPasswordSet("", "JOE", "", ""), NERR_PasswordTooShort);
  EXPECT_EQ(n->NetUserPasswordSet("", "JOE", "", "FIRST1"), 0u);
  EXPECT_EQ(n->NetWkstaSetUID2("", "JOE", "FIRST1", WKSTA_FORCE, 4096, li, avail), 0u);
  EXPECT_TRUE(n->Caller().IsAdmin());
}

TEST_F(DomainTest, EnumerationsReturnMoreDataWithTheTrueTotal) {
  // Ten accounts plus the fixture's ADMIN make the 11 that the counts below expect.
  for (int i = 0; i < 10; ++i) AddUser("U" + std::to_string(i), "PW");
  std::vector<USER_INFO_0> names;
  uint32_t read = 0, total = 0;
  // 11 accounts of 21 bytes each.
  EXPECT_EQ(a->NetUserEnum("", 21 * 11, names, read, total), 0u);
  EXPECT_EQ(read, 11u);
  // One byte short: 230 bytes hold 10 whole records (210 bytes), and the 20 left over stay unused.
  // The total still tells the caller how many there are, so it can ask again with a larger buffer.
  EXPECT_EQ(a->NetUserEnum("", 21 * 11 - 1, names, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(total, 11u);
  EXPECT_EQ(names.size(), 10u);
  // A buffer of size 0 is a valid way to ask for the count alone.
  EXPECT_EQ(a->NetUserEnum("", 0, names, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(total, 11u);

  // Level 10 counts its three texts: whole records only.
  USER_INFO_2 u;
  // Three texts of 48 characters, the longest accepted, make the largest level 10 record: 34 fixed
  // bytes plus 3 * (48 + 1) = 181. The 1 is the terminator of each text.
  u.usri2_name = "LONGTEXT";
  u.usri2_comment = std::string(48, 'c');
  u.usri2_usr_comment = std::string(48, 'u');
  u.usri2_full_name = std::string(48, 'f');
  ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u);
  USER_INFO_10 one;
  uint32_t avail = 0;
  EXPECT_EQ(a->NetUserGetInfo("", "LONGTEXT", 181, one, avail), 0u);
  EXPECT_EQ(one.usri10_full_name, std::string(48, 'f'));
  // With one byte too few nothing is cut to fit; avail reports the size that would have been
  // enough.
  EXPECT_EQ(a->NetUserGetInfo("", "LONGTEXT", 180, one, avail), NERR_BufTooSmall);
  EXPECT_EQ(avail, 181u);
  std::vector<USER_INFO_10> tens;
  // A short record has three empty texts and takes 34 + 3 = 37 bytes. All twelve accounts need 11
  // * 37 + 181 = 588, and this is 587, so the one missing byte costs one whole record.
  uint32_t small = 11 * (34 + 3) + 180;   // every short record, not the long one
  EXPECT_EQ(a->NetUserEnum("", small, tens, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, 11u);
  EXPECT_EQ(total, 12u);
}

TEST_F(DomainTest, TextsAndNamesAreCheckedNotCut) {
  // A bad name and a bad comment have different codes. The names fail for 21 characters, a control
  // character, a backslash and the directory name "..", the comments for a line break and for 49
  // characters. The last row holds quotes and SQL, which must be stored as plain text.
  struct Case {
    std::string name, comment;
    APIRET rc;
  } cases[] = {
      {"GOOD", "fine", 0},
      {std::string(21, 'A'), "", NERR_BadUsername},
      {"BAD\x01", "", NERR_BadUsername},
      {"A\\B", "", NERR_BadUsername},
      {"..", "", NERR_BadUsername},
      {"CR", "line\r\nMORE", ERROR_INVALID_PARAMETER},
      {"LONG", std::string(49, 'x'), ERROR_INVALID_PARAMETER},
      {"O'NEIL')--", "x'); DROP TABLE account;--", 0},
  };
  // A new record for each case, so that a refused text cannot reach the next one. The two accepted
  // accounts stay in the domain and are used after the loop.
  for (const Case& c : cases) {
    USER_INFO_2 u;
    u.usri2_name = c.name;
    u.usri2_comment = c.comment;
    EXPECT_EQ(a->NetUserAdd("", u, 4096), c.rc) << c.name;
  }
  USER_INFO_10 r;
  uint32_t avail = 0;
  // Asked in lower case and found under the upper-case name, while the comment keeps its case.
  // That the call finds anything also shows that the quoted SQL was not run when the account was
  // added.
  EXPECT_EQ(a->NetUserGetInfo("", "o'neil')--", 2000, r, avail), 0u);
  EXPECT_EQ(r.usri10_name, "O'NEIL')--");
  EXPECT_EQ(r.usri10_comment, "x'); DROP TABLE account;--");
  USER_INFO_2 u;
  u.usri2_name = "GOOD";
  // GOOD was added in the loop, so a second add must fail and not overwrite it.
  EXPECT_EQ(a->NetUserAdd("", u, 4096), NERR_UserExists);
  EXPECT_EQ(a->NetUserGetInfo("", "NOBODY", 2000, r, avail), NERR_UserNotFound);
}

TEST_F(DomainTest, PasswordsAreHashedAndTheSentinelKeepsThem) {
  AddUser("JOE", "TOPSECRET");
  SHARE_INFO_2 s;
  s.shi2_netname = "LOCKED";
  s.shi2_path = "C:\\data";
  s.shi2_passwd = "SHAREPW";
  ASSERT_EQ(a->NetShareAdd("", s, 4096), 0u);
  // Read after both passwords were written. The bytes include SQLite's side files, since a recent
  // change may still be in the write-ahead log and not in the main file.
  std::string bytes = FileBytes();
  EXPECT_EQ(bytes.find("TOPSECRET"), std::string::npos);
  EXPECT_EQ(bytes.find("SHAREPW"), std::string::npos);
  EXPECT_EQ(bytes.find(ADMIN_PW), std::string::npos);
  // "$y$" begins a yescrypt hash in crypt's format. Finding it shows that something was stored for
  // the passwords, which the three searches above could not tell from nothing at all.
  EXPECT_NE(bytes.find("$y$"), std::string::npos);

  USER_INFO_2 u;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetUserGetInfo("", "JOE", 8192, u, avail), 0u);
  // A read returns the sentinel in place of the password. A caller can therefore read a record,
  // change one field and write it all back without knowing or losing the password. A share has no
  // sentinel and reads back as "".
  EXPECT_EQ(u.usri2_password, USER_PASSWORD_KEEP);
  SHARE_INFO_2 back;
  ASSERT_EQ(a->NetShareGetInfo("", "LOCKED", 4096, back, avail), 0u);
  EXPECT_EQ(back.shi2_passwd, "");

  // The logons happen on a second workstation, so that a stays logged on as ADMIN and can go on
  // changing the account.
  auto b = OpenAs("WS2");
  // Written back as read: the password stays.
  u.usri2_comment = "changed";
  ASSERT_EQ(a->NetUserSetInfo("", "JOE", u, 112, PARMNUM_ALL), 0u);
  EXPECT_EQ(Logon(*b, "JOE", "TOPSECRET"), 0u);
  // Another text sets it; the old one no longer works and counts as bad.
  u.usri2_password = "NEWONE";
  ASSERT_EQ(a->NetUserSetInfo("", "JOE", u, 112, PARMNUM_ALL), 0u);
  EXPECT_EQ(Logon(*b, "JOE", "TOPSECRET"), ERROR_INVALID_PASSWORD);
  ASSERT_EQ(a->NetUserGetInfo("", "JOE", 8192, u, avail), 0u);
  // Only the logon with the old password failed since the account was added, so the count is 1.
  // This read also puts the sentinel back into u, replacing "NEWONE".
  EXPECT_EQ(u.usri2_bad_pw_count, 1u);
  EXPECT_EQ(Logon(*b, "JOE", "NEWONE"), 0u);
  // Expired by the administrator: the next logon must change it.
  ASSERT_EQ(a->NetUserSetInfo("", "JOE", USER_PASSWORD_EXPIRED_PARMNUM, 1), 0u);
  // The password is right and yet no logon is granted; the code tells the user to change it first.
  EXPECT_EQ(Logon(*b, "JOE", "NEWONE"), NERR_PasswordExpired);
  // An expired password still has to be given correctly as the old one. With it the change
  // succeeds without a logon and ends the expiry.
  EXPECT_EQ(b->NetUserPasswordSet("", "JOE", "WRONG", "THIRD"), ERROR_INVALID_PASSWORD);
  EXPECT_EQ(b->NetUserPasswordSet("", "JOE", "NEWONE", "THIRD"), 0u);
  EXPECT_EQ(Logon(*b, "JOE", "THIRD"), 0u);
  // "" clears it.
  u.usri2_password = "";
  ASSERT_EQ(a->NetUserSetInfo("", "JOE", u, 112, PARMNUM_ALL), 0u);
  EXPECT_EQ(Logon(*b, "JOE", ""), 0u);
}

TEST_F(DomainTest, LogonRestrictionsAreEnforced) {
  AddUser("JOE", "PW");
  auto b = OpenAs("WS2");
  USER_INFO_2 u;
  uint32_t avail = 0;
  // Read once before the cases. The sentinel in its password field keeps "PW" valid through all
  // the writes below.
  ASSERT_EQ(a->NetUserGetInfo("", "JOE", 8192, u, avail), 0u);
  // Each row changes one field and names the logon's answer. An expiry of 1000 is in seconds since
  // 1970 and long past. The hours are 21 bytes, 168 bits, one for each hour of a week, so all zero
  // allows none. Workstations are a list separated by blanks, and "WS7 WS2" lets WS2 in.
  struct Case {
    const char* what;
    void (*change)(USER_INFO_2&);
    APIRET rc;
  } cases[] = {
      {"disabled", [](USER_INFO_2& x) { x.usri2_flags |= UF_ACCOUNTDISABLE; }, NERR_AccountDisabled},
      {"expired account", [](USER_INFO_2& x) { x.usri2_acct_expires = 1000; }, NERR_AccountExpired},
      {"other workstation", [](USER_INFO_2& x) { x.usri2_workstations = "WS7 WS8"; }, NERR_InvalidWorkstation},
      {"no hours", [](USER_INFO_2& x) { x.usri2_logon_hours = std::string(21, '\0'); }, NERR_InvalidLogonHours},
      {"allowed here", [](USER_INFO_2& x) { x.usri2_workstations = "WS7 WS2"; }, 0},
  };
  for (const Case& c : cases) {
    // PARMNUM_ALL writes the whole record, so starting from u lifts the restriction of the case
    // before. Without the copy the disabled flag would stay and decide every later case.
    USER_INFO_2 v = u;
    c.change(v);
    ASSERT_EQ(a->NetUserSetInfo("", "JOE", v, 112, PARMNUM_ALL), 0u) << c.what;
    EXPECT_EQ(Logon(*b, "JOE", "PW"), c.rc) << c.what;
    // The result is ignored, because after a refused logon there may be nobody to log off.
    Logoff(*b);
  }
}

// Who may do what: guest, plain user, accounts operator, server operator
// and administrator, each logged on at its own workstation.
TEST_F(DomainTest, RightsAreCheckedForEveryCaller) {
  AddUser("PLAIN", "PW");
  AddUser("ACCOP", "PW", USER_PRIV_USER, AF_OP_ACCOUNTS);
  AddUser("SRVOP", "PW", USER_PRIV_USER, AF_OP_SERVER);
  AddShare("DATA", "C:\\data", ACCESS_READ);
  // The order counts: a value is the index into names and into the expect columns, and its number
  // is part of the workstation's name.
  enum Who { GUEST, PLAIN, ACCOP, SRVOP, ADMIN };
  // Opens WS0 to WS4, one for each caller, so no caller inherits another's logon. The guest is
  // simply an instance on which nobody logs on.
  auto as = [&](Who w) {
    auto d = OpenAs("WS" + std::to_string(static_cast<int>(w)));
    static const char* names[] = {"", "PLAIN", "ACCOP", "SRVOP", ""};
    if (w == ADMIN) {
      EXPECT_EQ(Logon(*d, "ADMIN", ADMIN_PW), 0u);
    } else if (w != GUEST) {
      EXPECT_EQ(Logon(*d, names[w], "PW"), 0u);
    }
    return d;
  };
  using Op = APIRET (*)(EmbeddedDomain&, int);
  // The int passed to an operation is the caller's number. It goes into the names being added,
  // because some rows succeed for two callers: the accounts operator adds NEW2 and the
  // administrator NEW4, where one shared name would give "exists" the second time. The user
  // details are PLAIN's, so the plain user's 0 in that row is for reading its own record.
  struct Case {
    const char* what;
    Op op;
    // 5 is ERROR_ACCESS_DENIED and 0 is success.
    APIRET expect[5];   // guest, plain, accounts op, server op, admin
  } cases[] = {
      {"user list", [](EmbeddedDomain& d, int) { std::vector<USER_INFO_10> v; uint32_t r, t; return d.NetUserEnum("", 65000, v, r, t); },
       {0, 0, 0, 0, 0}},
      {"user details of another", [](EmbeddedDomain& d, int) { USER_INFO_2 u; uint32_t av; return d.NetUserGetInfo("", "PLAIN", 8192, u, av); },
       {5, 0, 0, 5, 0}},
      {"add plain user", [](EmbeddedDomain& d, int i) { USER_INFO_2 u; u.usri2_name = "NEW" + std::to_string(i); return d.NetUserAdd("", u, 112); },
       {5, 5, 0, 5, 0}},
      {"add administrator", [](EmbeddedDomain& d, int i) { USER_INFO_2 u; u.usri2_name = "BOSS" + std::to_string(i); u.usri2_priv = 2; return d.NetUserAdd("", u, 112); },
       {5, 5, 5, 5, 0}},
      {"grant operator bits", [](EmbeddedDomain& d, int i) { USER_INFO_2 u; u.usri2_name = "OP" + std::to_string(i); u.usri2_auth_flags = AF_OP_SERVER; return d.NetUserAdd("", u, 112); },
       {5, 5, 5, 5, 0}},
      {"add group", [](EmbeddedDomain& d, int i) { return d.NetGroupAdd("", GROUP_INFO_1{"G" + std::to_string(i), ""}, 26); },
       {5, 5, 0, 5, 0}},
      {"expire a password", [](EmbeddedDomain& d, int) { return d.NetUserSetInfo("", "PLAIN", USER_PASSWORD_EXPIRED_PARMNUM, 0); },
       {5, 5, 0, 5, 0}},
      {"share details", [](EmbeddedDomain& d, int) { SHARE_INFO_2 s; uint32_t av; return d.NetShareGetInfo("SRV1", "DATA", 512, s, av); },
       {5, 5, 5, 0, 0}},
      {"share names", [](EmbeddedDomain& d, int) { std::vector<SHARE_INFO_1> v; uint32_t r, t; return d.NetShareEnum("SRV1", 65000, v, r, t); },
       {0, 0, 0, 0, 0}},
      {"sessions", [](EmbeddedDomain& d, int) { std::vector<SESSION_INFO_2> v; uint32_t r, t; return d.NetSessionEnum("SRV1", 65000, v, r, t); },
       {5, 5, 5, 0, 0}},
      {"admin command", [](EmbeddedDomain& d, int) { uint16_t res; std::string o; uint32_t a, b; return d.NetServerAdminCommand("SRV1", "CONFIG", res, 64999, o, a, b); },
       {5, 5, 5, 5, 0}},
      {"use admin share", [](EmbeddedDomain& d, int) { std::string h; return d.ResolveUnc("SRV1", "C$", h); },
       {5, 5, 5, 5, 0}},
      {"use a share without rights for guests", [](EmbeddedDomain& d, int) { std::string h; return d.ResolveUnc("SRV1", "DATA", h); },
       {0, 0, 0, 0, 0}},
  };
  // Runs all rows for one caller before the next one logs on, so changes made by earlier callers
  // are already in the domain.
  for (int w = GUEST; w <= ADMIN; ++w) {
    auto d = as(static_cast<Who>(w));
    for (const Case& c : cases) EXPECT_EQ(c.op(*d, w), c.expect[w]) << c.what << " as caller " << w;
  }
}

TEST_F(DomainTest, TwoInstancesSeeEachOthersChangesAndLoseNone) {
  auto b = OpenAs("WS2");
  // The same account is logged on at two computers at once; both need the right to add accounts
  // below.
  ASSERT_EQ(Logon(*b, "ADMIN", ADMIN_PW), 0u);
  AddUser("FROMA", "PW");
  USER_INFO_10 r;
  uint32_t avail = 0;
  // The instance b was opened before FROMA existed, so it must read the file and not a copy made
  // at opening.
  EXPECT_EQ(b->NetUserGetInfo("", "FROMA", 2000, r, avail), 0u);
  // Both write at once, each on its own connection.
  auto writer = [](EmbeddedDomain* d, const char* prefix) {
    // Each round makes two separate writes, and the second needs the account from the first. A
    // busy database must not show up as an error in either of them.
    for (int i = 0; i < 25; ++i) {
      USER_INFO_2 u;
      u.usri2_name = prefix + std::to_string(i);
      EXPECT_EQ(d->NetUserAdd("", u, 112), 0u);
      EXPECT_EQ(d->NetGroupAddUser("", "SERVERS", u.usri2_name), 0u);
    }
  };
  // Each thread has its own instance, and the prefixes keep the names apart (A0 to A24, B0 to
  // B24), so any failure comes from the concurrent writing and not from a duplicate name.
  std::thread t1(writer, a.get(), "A");
  std::thread t2(writer, b.get(), "B");
  t1.join();
  t2.join();
  std::vector<USER_INFO_0> members;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetGroupGetUsers("", "SERVERS", 65000, members, read, total), 0u);
  // Two writers with 25 accounts each. A lost update would show as a smaller total; FROMA was
  // never put into the group.
  EXPECT_EQ(total, 50u);
}

TEST_F(DomainTest, GroupMembershipKeepsSpecialGroupsDerived) {
  AddUser("JOE", "PW");
  ASSERT_EQ(a->NetGroupAdd("", GROUP_INFO_1{"STAFF", "All"}, 26), 0u);
  ASSERT_EQ(a->NetGroupAdd("", GROUP_INFO_1{"LAB", ""}, 26), 0u);
  // Group names are compared without regard to case, so "staff" is already taken by STAFF.
  EXPECT_EQ(a->NetGroupAdd("", GROUP_INFO_1{"staff", ""}, 26), NERR_GroupExists);
  // Membership of USERS, ADMINS and GUESTS follows from the account's privilege, so it cannot be
  // edited and the groups cannot be deleted.
  EXPECT_EQ(a->NetGroupAddUser("", "USERS", "JOE"), NERR_SpeGroupOp);
  EXPECT_EQ(a->NetGroupDel("", "ADMINS"), NERR_SpeGroupOp);
  std::vector<GROUP_INFO_0> set = {{"STAFF"}, {"ADMINS"}, {"GUESTS"}, {"LAB"}};
  // The count decides, and it must fit the given size.
  EXPECT_EQ(a->NetUserSetGroups("", "JOE", set, 21 * 3, 4), ERROR_INVALID_PARAMETER);
  // The count of 3 takes STAFF, ADMINS and GUESTS and leaves LAB out, although it is in the
  // vector. The special groups are passed over without an error, so JOE ends up in STAFF and in
  // USERS, which his privilege gives him.
  ASSERT_EQ(a->NetUserSetGroups("", "JOE", set, 65000, 3), 0u);
  std::vector<GROUP_INFO_0> got;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(a->NetUserGetGroups("", "JOE", 65000, got, read, total), 0u);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].grpi0_name, "USERS");
  EXPECT_EQ(got[1].grpi0_name, "STAFF");
  EXPECT_EQ(a->NetGroupAddUser("", "STAFF", "JOE"), NERR_UserInGroup);
  std::vector<USER_INFO_0> none;
  // A count of 0 empties the group; it does not mean "no change".
  ASSERT_EQ(a->NetGroupSetUsers("", "STAFF", none, 0, 0), 0u);
  ASSERT_EQ(a->NetGroupGetUsers("", "STAFF", 65000, none, read, total), 0u);
  EXPECT_EQ(total, 0u);
  std::vector<USER_INFO_0> admins;
  ASSERT_EQ(a->NetGroupGetUsers("", "ADMINS", 65000, admins, read, total), 0u);
  // JOE's list named ADMINS above, and still the only member is the account with the administrator
  // privilege.
  ASSERT_EQ(admins.size(), 1u);
  EXPECT_EQ(admins[0].usri0_name, "ADMIN");
  // The last administrator stays, and cannot-delete accounts stay.
  USER_INFO_2 me;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetUserGetInfo("", "ADMIN", 8192, me, avail), 0u);
  me.usri2_priv = USER_PRIV_USER;
  EXPECT_EQ(a->NetUserSetInfo("", "ADMIN", me, 112, PARMNUM_ALL), NERR_LastAdmin);
  // ADMIN is also the last administrator, but the cannot-delete mark decides first, hence this
  // code and not NERR_LastAdmin.
  EXPECT_EQ(a->NetUserDel("", "ADMIN"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(a->NetUserDel("", "JOE"), 0u);
  EXPECT_EQ(a->NetUserDel("", "JOE"), NERR_UserNotFound);
}

// Uses TEST and not the fixture, because it needs a directory without a valid domain in it.
TEST(DomainOpen, ForeignOrCorruptFileIsRefusedAndLeftAlone) {
  char tmpl[] = "/tmp/keldar-lan-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string path = dir + "/junk.db";
  {
    // The inner block closes the stream, so all 4096 bytes are in the file before the domain tries
    // to open it.
    std::ofstream out(path, std::ios::binary);
    out << std::string(4096, 'J');
  }
  DomainOpenConfig cfg;
  cfg.database = path;
  cfg.computerName = "X";
  APIRET rc = 0;
  std::string msg;
  EXPECT_FALSE(EmbeddedDomain::Open(cfg, rc, msg));
  EXPECT_EQ(rc, NERR_BadDatabase);
  // The message must name the file, so that a user can see which database was refused.
  EXPECT_NE(msg.find(path), std::string::npos);
  std::ifstream in(path, std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares every byte: a refused open must neither repair the file nor put a new database in its
  // place.
  EXPECT_EQ(after, std::string(4096, 'J'));
  std::filesystem::remove_all(dir);
}

TEST_F(DomainTest, PasswordRulesOfTheDomain) {
  USER_MODALS_INFO_0 m;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetUserModalsGet("", 4096, m, avail), 0u);
  // The defaults ask for nothing: no minimum length, and passwords that never expire.
  EXPECT_EQ(m.usrmod0_min_passwd_len, 0u);
  EXPECT_EQ(m.usrmod0_max_passwd_age, TIMEQ_FOREVER);
  m.usrmod0_min_passwd_len = 6;
  // In seconds, so one day. The passwords set so far are only moments old and stay valid.
  m.usrmod0_max_passwd_age = 86400;
  ASSERT_EQ(a->NetUserModalsSet("", m, 4096), 0u);
  USER_INFO_2 u;
  u.usri2_name = "SHORTY";
  u.usri2_password = "ABC";
  EXPECT_EQ(a->NetUserAdd("", u, 112), NERR_PasswordTooShort);
  u.usri2_password = "ABCDEF";
  ASSERT_EQ(a->NetUserAdd("", u, 112), 0u);
  // The minimum holds for a user's own change as well as for the add: "XYZ" has 3 characters and 6
  // are needed.
  EXPECT_EQ(a->NetUserPasswordSet("", "SHORTY", "ABCDEF", "XYZ"), NERR_PasswordTooShort);
  auto b = OpenAs("WS2");
  EXPECT_EQ(Logon(*b, "SHORTY", "ABCDEF"), 0u);
  Logoff(*b);
  // After the logoff b is a guest, which may not set the rules.
  EXPECT_EQ(b->NetUserModalsSet("", m, 4096), ERROR_ACCESS_DENIED);
  // A password older than the maximum age has expired.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  // Ages the password by two days against a maximum of one. It is done in the table itself, so the
  // test need not wait, and the name is given in the upper case in which it is stored.
  ASSERT_EQ(sqlite3_exec(h, "UPDATE account SET pwd_last_set = pwd_last_set - 2 * 86400 WHERE name = 'SHORTY'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  EXPECT_EQ(Logon(*b, "SHORTY", "ABCDEF"), NERR_PasswordExpired);
  // The same state seen through UPM, which has its own code for it.
  EXPECT_EQ(b->UpmLogon("SHORTY", "ABCDEF", "TESTDOM", UPM_DOMAIN, UPM_FL_DOMVER), UPM_PASSWORD_EXP);
  // The change sets the time of the password anew, so the logon after it works.
  ASSERT_EQ(b->NetUserPasswordSet("", "SHORTY", "ABCDEF", "GHIJKL"), 0u);
  EXPECT_EQ(Logon(*b, "SHORTY", "GHIJKL"), 0u);
}

TEST_F(DomainTest, NoChangeLeavesTheDomainWithoutAnAdministratorWhoCanLogOn) {
  auto ws = OpenAs("WS2");   // a second workstation the domain knows
  ASSERT_TRUE(ws);
  USER_INFO_2 me;
  uint32_t avail = 0;
  // The starting record for each case, and what the account must still look like after every
  // refusal.
  ASSERT_EQ(a->NetUserGetInfo("", "ADMIN", 8192, me, avail), 0u);
  // Five ways to shut the only administrator out. Each change is valid for an ordinary account and
  // is refused only for what it would do to the domain.
  struct Case {
    const char* what;
    void (*change)(USER_INFO_2&);
  } cases[] = {
      {"demoted", [](USER_INFO_2& u) { u.usri2_priv = USER_PRIV_USER; }},
      {"disabled", [](USER_INFO_2& u) { u.usri2_flags |= UF_ACCOUNTDISABLE; }},
      {"expired yesterday", [](USER_INFO_2& u) { u.usri2_acct_expires = static_cast<int32_t>(std::time(nullptr) - 86400); }},
      {"no workstation the domain knows", [](USER_INFO_2& u) { u.usri2_workstations = "NOWHERE ELSEWHERE"; }},
      {"no hour allowed", [](USER_INFO_2& u) { u.usri2_logon_hours = std::string(LOGON_HOURS_BYTES, '\0'); }},
  };
  for (const Case& c : cases) {
    USER_INFO_2 u = me;
    c.change(u);
    EXPECT_EQ(a->NetUserSetInfo("", "ADMIN", u, 8192, PARMNUM_ALL), NERR_LastAdmin) << c.what;
    // The error alone would not show a half-made change, so the record is read again and each
    // field that a case touched is compared.
    USER_INFO_2 now;
    ASSERT_EQ(a->NetUserGetInfo("", "ADMIN", 8192, now, avail), 0u);
    EXPECT_EQ(now.usri2_priv, USER_PRIV_ADMIN) << c.what;
    EXPECT_EQ(now.usri2_flags, me.usri2_flags) << c.what;
    EXPECT_EQ(now.usri2_acct_expires, me.usri2_acct_expires) << c.what;
    EXPECT_EQ(now.usri2_workstations, "") << c.what;
    EXPECT_EQ(now.usri2_logon_hours, me.usri2_logon_hours) << c.what;
  }
  // Restrictions that still let the administrator log on are fine.
  USER_INFO_2 u = me;
  // One known workstation in the list is enough, though NOWHERE is unknown.
  u.usri2_workstations = "NOWHERE WS2";
  u.usri2_logon_hours = std::string(LOGON_HOURS_BYTES, '\0');
  // A single bit, one hour of the week, is enough too. The rule asks whether the administrator can
  // log on at some time, not whether it could do so now.
  u.usri2_logon_hours[3] = 1;
  u.usri2_acct_expires = static_cast<int32_t>(std::time(nullptr) + 86400);
  EXPECT_EQ(a->NetUserSetInfo("", "ADMIN", u, 8192, PARMNUM_ALL), 0u);
  // With a second administrator who can log on, the first may be shut out.
  AddUser("BOSS", "B0SSPW", USER_PRIV_ADMIN);
  // Goes back to the unrestricted record, so the workstation list is the only thing that shuts
  // ADMIN out.
  u = me;
  u.usri2_workstations = "NOWHERE";
  // The session on a goes on with its rights although ADMIN could no longer log on. The calls
  // below depend on that.
  EXPECT_EQ(a->NetUserSetInfo("", "ADMIN", u, 8192, PARMNUM_ALL), 0u);
  // ... and then the second is the last one.
  USER_INFO_2 boss;
  ASSERT_EQ(a->NetUserGetInfo("", "BOSS", 8192, boss, avail), 0u);
  boss.usri2_flags |= UF_ACCOUNTDISABLE;
  EXPECT_EQ(a->NetUserSetInfo("", "BOSS", boss, 8192, PARMNUM_ALL), NERR_LastAdmin);
  // BOSS has no cannot-delete mark, so here the last-administrator rule itself stops the deletion.
  EXPECT_EQ(a->NetUserDel("", "BOSS"), NERR_LastAdmin);
}

TEST_F(DomainTest, HiddenControlCharactersAreRefusedInEveryText) {
  const char* hidden[] = {"\xC2\x85", "\xC2\x9B", "\xE2\x80\xAE", "\xE2\x81\xA9"};
  for (const char* h : hidden) {
    USER_INFO_2 u;
    u.usri2_name = std::string("JOE") + h;
    u.usri2_priv = USER_PRIV_USER;
    EXPECT_EQ(a->NetUserAdd("", u, 4096), NERR_BadUsername) << h;
    // The name is made valid again, so that only the comment can cause the next refusal.
    u.usri2_name = "JOE";
    u.usri2_comment = std::string("x") + h;
    EXPECT_EQ(a->NetUserAdd("", u, 4096), ERROR_INVALID_PARAMETER) << h;
    EXPECT_EQ(a->NetGroupAdd("", GROUP_INFO_1{"G", std::string("y") + h}, 4096), ERROR_INVALID_PARAMETER) << h;
    SHARE_INFO_2 s;
    s.shi2_netname = "DATA";
    s.shi2_path = "C:\\DATA";
    s.shi2_remark = h;
    EXPECT_EQ(a->NetShareAdd("", s, 4096), ERROR_INVALID_PARAMETER) << h;
    PRQINFO3 q;
    q.pszName = "LASER";
    q.pszComment = h;
    // Print queues are checked by the same rule, through the spooler that belongs to the domain
    // instance.
    EXPECT_EQ(a->Spooler()->SplCreateQueue("", q, ""), ERROR_INVALID_PARAMETER) << h;
  }
  // CP437 letters from the screens (0x80..0x9F among them) are texts.
  USER_INFO_2 u;
  u.usri2_name = "JOE";
  u.usri2_priv = USER_PRIV_USER;
  // Single bytes and not the sequences refused above. The hex escapes end where they should
  // because "r" and "l" are not hex digits.
  u.usri2_full_name = "J\x81rgen M\x94ller";
  // JOE is still free: each add in the loop was refused and left no account behind.
  EXPECT_EQ(a->NetUserAdd("", u, 4096), 0u);
}

// A run of reading calls answers as the calls one by one would, from one
// state of the domain: another instance's changes wait for the run's end,
// while a change through the run's own instance ends that state at once
// (for the records and for the caller's rights).
TEST_F(DomainTest, ReadBatchAnswersAsSingleCallsFromOneState) {
  std::vector<USER_INFO_2> users(150);   // more than a run reads one by one before it scans
  std::vector<std::vector<std::string>> groups(users.size());
  for (size_t i = 0; i < users.size(); ++i) {
    // Padded to three digits, so U000 to U149 sort in the order of their index and alone[i]
    // belongs to users[i].
    users[i].usri2_name = "U" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    users[i].usri2_priv = USER_PRIV_USER;
    users[i].usri2_comment = "comment " + std::to_string(i * 7);
    // Every third account has no user comment, and the others contain an apostrophe, so empty and
    // quoted texts pass through both ways of reading.
    users[i].usri2_usr_comment = i % 3 ? "user's " + std::to_string(i) : "";
    users[i].usri2_full_name = "Full Name " + std::to_string(i * i);
  }
  size_t failed = 0;
  // One empty group list for each user; the two vectors have to run in parallel.
  ASSERT_EQ(a->NetUserAddMany("", users, groups, failed), 0u);
  // Opened under a's computer name and never logged on itself, yet its deletions below must
  // succeed.
  auto other = OpenAs("SRV1");
  ASSERT_TRUE(other);

  struct Answer {
    APIRET rc;
    uint32_t avail;
    std::string name, comment, usrComment, fullName;
    // Compares code, size and all texts at once, so a record left over from another account would
    // be noticed.
    bool operator==(const Answer&) const = default;
  };
  auto ask = [](EmbeddedDomain& d, const std::string& user, uint32_t buf) {
    // A new record for each call, so a failed one cannot show the texts of the call before.
    USER_INFO_10 u;
    uint32_t avail = 0;
    APIRET rc = d.NetUserGetInfo("", user, buf, u, avail);
    return Answer{rc, avail, u.usri10_name, u.usri10_comment, u.usri10_usr_comment, u.usri10_full_name};
  };
  // Every account in a buffer that holds it and in one too small, one
  // asked in lower case, one that is not there.
  std::vector<std::pair<std::string, uint32_t>> asks;
  for (const USER_INFO_2& u : users) asks.push_back({u.usri2_name, 181});
  // These follow the 150 accounts, so they are alone[150] to alone[154]: too small, lower case,
  // the administrator, unknown, and too small again.
  asks.insert(asks.end(), {{"U007", 10}, {"u042", 181}, {"ADMIN", 181}, {"NOBODY", 181}, {"U149", 10}});
  std::vector<Answer> alone;
  // The answers of the single calls, taken before any run begins, are what the run is measured
  // against.
  for (const auto& [user, buf] : asks) alone.push_back(ask(*a, user, buf));
  // 7 * 7 = 49. The checks here make sure the reference itself is right before it is compared with
  // anything.
  EXPECT_EQ(alone[7].comment, "comment 49");
  EXPECT_EQ(alone[150].rc, NERR_BufTooSmall);
  EXPECT_EQ(alone[151].name, "U042");
  EXPECT_EQ(alone[153].rc, NERR_UserNotFound);

  a->ReadBatchBegin("");
  // The first read fixes the state, not ReadBatchBegin, so it has to come before the other
  // instance's deletions.
  EXPECT_EQ(ask(*a, "U000", 181), alone[0]);   // the run's state is taken here
  // U010 is read query by query, U100 from the run's scan: both as before.
  ASSERT_EQ(other->NetUserDel("", "U010"), 0u);
  // The deletion succeeds at once while the run is open: reading in a run does not lock out
  // writers.
  ASSERT_EQ(other->NetUserDel("", "U100"), 0u);
  // All 155 questions again, the two deleted accounts among them, and each must be answered as
  // before the deletions.
  for (size_t i = 0; i < asks.size(); ++i) EXPECT_EQ(ask(*a, asks[i].first, asks[i].second), alone[i]) << asks[i].first;

  // A change of its own: the newest state from then on.
  AddUser("NEWONE", "PW");
  // AddUser went through a, so its old state is gone, and the deletions of the other instance show
  // as well.
  EXPECT_EQ(ask(*a, "U010", 181).rc, NERR_UserNotFound);
  EXPECT_EQ(ask(*a, "U100", 181).rc, NERR_UserNotFound);
  EXPECT_EQ(ask(*a, "NEWONE", 181).rc, 0u);
  ASSERT_EQ(Logoff(*a), 0u);
  USER_INFO_2 level2;
  uint32_t avail = 0;
  // Level 2 needs rights that a guest does not have. The logoff counts inside the open run, so no
  // rights remembered from its start may be used.
  EXPECT_EQ(a->NetUserGetInfo("", "U001", 4096, level2, avail), ERROR_ACCESS_DENIED);
  a->ReadBatchEnd("");

  // After the run nothing is held: another instance writes and a new run
  // sees it.
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  a->ReadBatchBegin("");
  EXPECT_EQ(ask(*a, "U001", 181), alone[1]);
  a->ReadBatchEnd("");
  ASSERT_EQ(other->NetUserDel("", "U001"), 0u);
  a->ReadBatchBegin("");
  // Asked 70 times in one run, so the answer is tested beyond the run's first reads and not just
  // once.
  for (int i = 0; i < 70; ++i) EXPECT_EQ(ask(*a, "U001", 181).rc, NERR_UserNotFound);
  a->ReadBatchEnd("");
}
