// Logon at a workstation (the requester's and UPM's) and the remote
// admin command.
#include <sqlite3.h>

#include "platform/embedded/domain_fixture.h"
#include "platform/netcmd/net_command.h"

// Follows a user through logging on and off at a workstation, through the requester's call and
// through UPM, and then runs NET commands by way of the remote admin call. Accounts are made
// through a, and a second instance WS2 plays the workstation, so both see one database. After each
// step the tests check who the caller now is as well as the return code. The lockout test changes
// the stored failure time directly, so it need not wait.
TEST_F(DomainTest, UpmLogonGrantsOnlyVerifiedDomainLogons) {
  AddUser("JOE", "PW");
  AddUser("LONGNAME123", "PW");
  auto b = OpenAs("WS2");
  // The last row succeeds, but a local logon without verification proves nothing about the user,
  // so the caller stays a guest like after the refusals. LONGNAME123 is a valid account with the
  // right password; UPM refuses its name of 11 characters.
  struct Case {
    const char* user;
    const char* pw;
    const char* remote;
    uint16_t type, flags;
    APIRET rc;
  } cases[] = {
      {"JOE", "WRONG", "TESTDOM", UPM_DOMAIN, UPM_FL_DOMVER, UPM_BAD_PASSWORD},
      {"LONGNAME123", "PW", "TESTDOM", UPM_DOMAIN, UPM_FL_DOMVER, UPM_BAD_PARAMETER},
      {"JOE", "PW", "ELSEWHERE", UPM_DOMAIN, UPM_FL_DOMVER, UPM_UNAVAIL},
      {"JOE", "PW", "", UPM_DNODE, UPM_FL_DOMVER, UPM_BAD_TYPE},
      {"JOE", "", "", UPM_LOCAL, UPM_FL_NOVER, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b->UpmLogon(c.user, c.pw, c.remote, c.type, c.flags), c.rc) << c.user << " " << c.remote;
    EXPECT_TRUE(b->Caller().IsGuest());
  }
  std::vector<UPM_USER_LOGON> list;
  uint32_t count = 0, avail = 0;
  ASSERT_EQ(b->UpmGetLogons(UPM_ACTIVE_QUERY, 65000, list, count, avail), 0u);
  // Only the local logon from the table is listed; the refused ones left no entry.
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(list[0].remotetype, UPM_LOCAL);
  ASSERT_EQ(b->UpmLogon("joe", "PW", "testdom", UPM_DOMAIN, UPM_FL_DOMVER), 0u);
  EXPECT_EQ(b->Caller().name, "JOE");
  EXPECT_EQ(b->UpmLogon("JOE", "PW", "TESTDOM", UPM_DOMAIN, UPM_FL_DOMVER), UPM_ALREADY_ON_DOMAIN);
  // Two logons now, the local and the domain one, at 33 bytes each. The buffer holds one, and
  // avail gives the 66 needed for both.
  ASSERT_EQ(b->UpmGetLogons(UPM_ACTIVE_QUERY, 33, list, count, avail), UPM_MORE_DATA);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(avail, 66u);
  WKSTA_INFO_10 w;
  ASSERT_EQ(b->NetWkstaGetInfo("", 4000, w, avail), 0u);
  EXPECT_EQ(w.wki10_username, "JOE");
  EXPECT_EQ(w.wki10_logon_domain, "TESTDOM");
  EXPECT_EQ(w.wki10_computername, "WS2");
  ASSERT_EQ(b->UpmLogoff("JOE", "TESTDOM", UPM_DOMAIN), 0u);
  EXPECT_TRUE(b->Caller().IsGuest());
  // The first logoff removed the entry, so an ordinary second one is an error.
  EXPECT_EQ(b->UpmLogoff("JOE", "TESTDOM", UPM_DOMAIN), UPM_NOT_LOGGED);
  // A forced logoff with nothing left to undo is fine.
  EXPECT_EQ(b->UpmLogoff("JOE", "TESTDOM", UPM_DOMAIN_MAX_FORCE), 0u);
  // An expired password is UPM message 23, never a NET code.
  ASSERT_EQ(a->NetUserSetInfo("", "JOE", USER_PASSWORD_EXPIRED_PARMNUM, 1), 0u);
  // The password is right, so this is not UPM_BAD_PASSWORD.
  EXPECT_EQ(b->UpmLogon("JOE", "PW", "TESTDOM", UPM_DOMAIN, UPM_FL_DOMVER), UPM_PASSWORD_EXP);
}

TEST_F(DomainTest, RequesterLogonAndLogoff) {
  AddUser("JOE", "PW");
  AddUser("ANN", "PW2");
  AddShare("PUB", "C:\\data", ACCESS_READ);
  auto b = OpenAs("WS2");
  USER_LOGON_INFO_1 li;
  uint32_t avail = 0;
  EXPECT_EQ(b->NetWkstaSetUID2("", "", "", WKSTA_NOFORCE, 4096, li, avail), NERR_NotLoggedOn);
  ASSERT_EQ(b->NetWkstaSetUID2("TESTDOM", "joe", "PW", WKSTA_NOFORCE, 4096, li, avail), 0u);
  EXPECT_EQ(li.usrlog1_code, 0u);
  EXPECT_EQ(li.usrlog1_num_logons, 1u);
  // Without force a second user cannot push out the first.
  EXPECT_EQ(b->NetWkstaSetUID2("", "ANN", "PW2", WKSTA_NOFORCE, 4096, li, avail), NERR_AlreadyLoggedOn);
  // Force does not help with an unknown domain, and the failure leaves JOE logged on, as the
  // logoff below shows.
  EXPECT_EQ(b->NetWkstaSetUID2("NODOMAIN", "ANN", "PW2", WKSTA_FORCE, 4096, li, avail), NERR_LogonServerNotFound);
  USE_INFO_1 u;
  u.ui1_local = "P:";
  u.ui1_remote = "\\\\SRV1\\PUB";
  ASSERT_EQ(b->NetUseAdd("", u, 4096), 0u);
  // The strongest logoff ends the uses too.
  ASSERT_EQ(b->NetWkstaSetUID2("", "", "", WKSTA_LOTS_OF_FORCE, 4096, li, avail), 0u);
  // A logoff reports the name of the user who was logged on.
  EXPECT_EQ(li.usrlog1_eff_name, "JOE");
  EXPECT_TRUE(b->Caller().IsGuest());
  std::vector<USE_INFO_1> uses;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(b->NetUseEnum("", 65000, uses, read, total), 0u);
  EXPECT_EQ(total, 0u);
  USER_INFO_2 joe;
  ASSERT_EQ(a->NetUserGetInfo("", "JOE", 8192, joe, avail), 0u);
  EXPECT_GT(joe.usri2_last_logon, 0);
  EXPECT_GT(joe.usri2_last_logoff, 0);
  // Deleting the account logged on elsewhere leaves that workstation a guest.
  ASSERT_EQ(Logon(*b, "ANN", "PW2"), 0u);
  ASSERT_EQ(a->NetUserDel("", "ANN"), 0u);
  // Nothing was called on b in between: it finds the account gone when it is asked for its caller.
  EXPECT_TRUE(b->Caller().IsGuest());
}

TEST_F(DomainTest, AdminCommandRunsTheNetLanguageWithCappedOutput) {
  AddUser("JOE", "PW");
  uint16_t result = 0;
  std::string out;
  uint32_t len = 0, total = 0;
  ASSERT_EQ(a->NetServerAdminCommand("SRV1", "NET USER", result, 64999, out, len, total), 0u);
  EXPECT_EQ(result, 0u);
  EXPECT_NE(out.find("JOE"), std::string::npos);
  EXPECT_NE(out.find("\r\n"), std::string::npos);
  // Line ends are turned into CR LF without adding empty lines.
  EXPECT_EQ(out.find("\n\n"), std::string::npos);
  EXPECT_EQ(len, out.size());
  // The word NET may be left out. The output is cut at 10 bytes, and total tells how long it would
  // have been.
  ASSERT_EQ(a->NetServerAdminCommand("SRV1", "USER", result, 10, out, len, total), NERR_TooMuchData);
  EXPECT_EQ(out.size(), 10u);
  EXPECT_EQ(len, 10u);
  EXPECT_GT(total, 10u);
  // No shell: a shell line is only an unknown NET command.
  ASSERT_EQ(a->NetServerAdminCommand("SRV1", "USER; touch /tmp/x", result, 64999, out, len, total), 0u);
  // The call itself succeeds, since it did run a command; the command's own error is in result.
  EXPECT_NE(result, 0u);
  EXPECT_EQ(a->NetServerAdminCommand("SRV1", "ADMIN \\\\SRV1 /C USER", result, 64999, out, len, total), 0u);
  // An admin command inside an admin command is refused, and so is a quote that is not closed.
  EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(a->NetServerAdminCommand("SRV1", "USER \"open", result, 64999, out, len, total), 0u);
  EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
  auto b = OpenAs("WS2");
  ASSERT_EQ(Logon(*b, "JOE", "PW"), 0u);
  EXPECT_EQ(b->NetServerAdminCommand("SRV1", "USER", result, 64999, out, len, total), ERROR_ACCESS_DENIED);
  // Output from an earlier call must not remain in the buffer after a refusal.
  EXPECT_TRUE(out.empty());
}

TEST_F(DomainTest, TheLockoutPolicyLocksAfterFailuresAndForItsTimeOnly) {
  AddUser("JOE", "JOEPW1");
  auto ws = OpenAs("WS2");
  // Off by default, as the old system had none.
  USER_LOCKOUT_INFO lock;
  ASSERT_EQ(a->NetUserLockoutGet("", lock), 0u);
  EXPECT_EQ(lock.threshold, 0u);
  // With threshold 0 any number of failures is allowed, and the right password still works
  // afterwards.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Logon(*ws, "JOE", "WRONG"), ERROR_INVALID_PASSWORD);
  EXPECT_EQ(Logon(*ws, "JOE", "JOEPW1"), 0u);
  // Administrators set it; the values are checked.
  EXPECT_EQ(ws->NetUserLockoutSet("", {3, 600}), ERROR_ACCESS_DENIED);
  // A duration of 10 seconds is too short to be accepted; 600 is ten minutes.
  EXPECT_EQ(a->NetUserLockoutSet("", {3, 10}), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(a->NetUserLockoutSet("", {3, 600}), 0u);
  // The third failure sets the lock but is still answered as a wrong password. Only the next
  // attempt is told about the lock.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Logon(*ws, "JOE", "WRONG"), ERROR_INVALID_PASSWORD);
  // Locked: even the right password is refused, and nothing more counts.
  EXPECT_EQ(Logon(*ws, "JOE", "JOEPW1"), NERR_AccountLockedOut);
  EXPECT_EQ(ws->NetUserPasswordSet("", "JOE", "JOEPW1", "NEWPW1"), NERR_AccountLockedOut);
  // UPM reports a lock as a bad password.
  EXPECT_EQ(ws->UpmLogon("JOE", "JOEPW1", "", UPM_DOMAIN, UPM_FL_DOMVER), UPM_BAD_PASSWORD);
  USER_INFO_2 u;
  uint32_t avail = 0;
  ASSERT_EQ(a->NetUserGetInfo("", "JOE", 8192, u, avail), 0u);
  // Three and not six: the attempts made while locked were not counted, nor do the five from
  // before the policy remain.
  EXPECT_EQ(u.usri2_bad_pw_count, 3u);
  // Once the time is over (the last failure moved back), the count starts again.
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    // 601 seconds is just past the duration of 600.
    ASSERT_EQ(sqlite3_exec(h, "UPDATE account SET last_bad_pw = last_bad_pw - 601 WHERE name = 'JOE'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
  }
  EXPECT_EQ(Logon(*ws, "JOE", "WRONG"), ERROR_INVALID_PASSWORD);
  ASSERT_EQ(a->NetUserGetInfo("", "JOE", 8192, u, avail), 0u);
  // The count begins again at 1; going on from 3 would have locked the account at once.
  EXPECT_EQ(u.usri2_bad_pw_count, 1u);
  EXPECT_EQ(Logon(*ws, "JOE", "JOEPW1"), 0u);
  // NET ACCOUNTS shows and sets it.
  std::vector<std::string> words = {"ACCOUNTS", "/LOCKOUT:NO", "/LOCKDURATION:5"};
  NetCommandIo io;
  std::string out;
  // NO turns the lockout off, which is stored as threshold 0. The duration is given in minutes, so
  // 5 becomes 300 seconds.
  EXPECT_EQ(NetCommandRun(*a, words, io, out), 0u) << out;
  ASSERT_EQ(a->NetUserLockoutGet("", lock), 0u);
  EXPECT_EQ(lock.threshold, 0u);
  EXPECT_EQ(lock.duration, 300u);
  // Emptied so that the search below sees only the output of the second command.
  out.clear();
  EXPECT_EQ(NetCommandRun(*a, {"ACCOUNTS"}, io, out), 0u);
  EXPECT_NE(out.find("Lockout after failed logons             Never"), std::string::npos) << out;
}
