// What the screens rely on from every backend of the NET calls, run
// against the embedded domain, the classic PDC and the AD DC.  Where a
// real server answers otherwise, the table says so and why.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/lan/lan_access.h"
#include "platform/lan/lan_alias.h"
#include "realbackend/realbackend_fixture.h"

namespace {

bool HasName(const std::vector<GROUP_INFO_0>& v, const std::string& n) {
  return std::any_of(v.begin(), v.end(), [&](const GROUP_INFO_0& g) { return NetUpper(g.grpi0_name) == n; });
}
bool HasName(const std::vector<USER_INFO_0>& v, const std::string& n) {
  return std::any_of(v.begin(), v.end(), [&](const USER_INFO_0& u) { return NetUpper(u.usri0_name) == n; });
}

}  // namespace

TEST_P(Conformance, UserAddGetSetDeleteRoundTrip) {
  const std::string name = "KBKCU1";
  NetUserDel(t->server, name);
  ASSERT_EQ(AddUser(*t, name, "Kbk.Pass1"), 0u);
  EXPECT_EQ(AddUser(*t, name, "Kbk.Pass1"), NERR_UserExists);
  USER_INFO_2 u;
  uint32_t avail = 0;
  ASSERT_EQ(NetUserGetInfo(t->server, name, 4096, u, avail), 0u);
  EXPECT_EQ(NetUpper(u.usri2_name), name);
  EXPECT_EQ(u.usri2_comment, "conformance");
  EXPECT_EQ(u.usri2_full_name, "Test " + name);
  EXPECT_EQ(u.usri2_password, USER_PASSWORD_KEEP);
  EXPECT_EQ(u.usri2_flags & UF_ACCOUNTDISABLE, 0) << "an added account is enabled";
  EXPECT_EQ(u.usri2_acct_expires, -1);
  EXPECT_EQ(u.usri2_logon_hours.size(), LOGON_HOURS_BYTES);
  // A record too large for the buffer: the size it needs, nothing else.
  EXPECT_EQ(NetUserGetInfo(t->server, name, 20, u, avail), NERR_BufTooSmall);
  EXPECT_GT(avail, 20u);

  u.usri2_comment = "changed";
  u.usri2_flags |= UF_ACCOUNTDISABLE;
  ASSERT_EQ(NetUserSetInfo(t->server, name, u, 4096, PARMNUM_ALL), 0u);
  USER_INFO_10 u10;
  ASSERT_EQ(NetUserGetInfo(t->server, name, 4096, u10, avail), 0u);
  EXPECT_EQ(u10.usri10_comment, "changed");
  ASSERT_EQ(NetUserGetInfo(t->server, name, 4096, u, avail), 0u);
  EXPECT_NE(u.usri2_flags & UF_ACCOUNTDISABLE, 0);

  ASSERT_EQ(NetUserDel(t->server, name), 0u);
  EXPECT_EQ(NetUserGetInfo(t->server, name, 4096, u, avail), NERR_UserNotFound);
}

TEST_P(Conformance, EnumerationsKeepWholeRecordsAndTellTheTotal) {
  for (const char* n : {"KBKCE1", "KBKCE2", "KBKCE3"}) {
    NetUserDel(t->server, n);
    ASSERT_EQ(AddUser(*t, n, "Kbk.Pass1"), 0u);
  }
  std::vector<USER_INFO_0> all;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(NetUserEnum(t->server, UINT32_MAX, all, read, total), 0u);
  EXPECT_EQ(read, total);
  EXPECT_TRUE(HasName(all, "KBKCE2"));
  std::vector<USER_INFO_0> part;
  // Room for two short names: the rest is counted, not sent.
  ASSERT_EQ(NetUserEnum(t->server, 2 * (USER_INFO_0_SIZE + 7), part, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, part.size());
  EXPECT_LT(read, total);
  EXPECT_EQ(total, all.size());
  std::vector<USER_INFO_10> details;
  ASSERT_EQ(NetUserEnum(t->server, 1, details, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(total, all.size());
  // A record read after a change shows the change, even right after a list.
  ASSERT_EQ(NetUserEnum(t->server, UINT32_MAX, details, read, total), 0u);
  USER_INFO_2 u;
  uint32_t avail = 0;
  ASSERT_EQ(NetUserGetInfo(t->server, "KBKCE2", 4096, u, avail), 0u);
  u.usri2_usr_comment = "changed after the list";
  ASSERT_EQ(NetUserSetInfo(t->server, "KBKCE2", u, 4096, PARMNUM_ALL), 0u);
  USER_INFO_10 u10;
  ASSERT_EQ(NetUserGetInfo(t->server, "KBKCE2", 4096, u10, avail), 0u);
  EXPECT_EQ(u10.usri10_usr_comment, "changed after the list");
  for (const char* n : {"KBKCE1", "KBKCE2", "KBKCE3"}) EXPECT_EQ(NetUserDel(t->server, n), 0u);
}

TEST_P(Conformance, GroupMembershipBothWays) {
  const std::string user = "KBKCM1", group = "KBKCG1";
  NetUserDel(t->server, user);
  NetGroupDel(t->server, group);
  ASSERT_EQ(AddUser(*t, user, "Kbk.Pass1"), 0u);
  GROUP_INFO_1 g{group, "conformance group"};
  ASSERT_EQ(NetGroupAdd(t->server, g, 4096), 0u);
  EXPECT_EQ(NetGroupAdd(t->server, g, 4096), NERR_GroupExists);
  GROUP_INFO_1 got;
  uint32_t avail = 0, read = 0, total = 0;
  ASSERT_EQ(NetGroupGetInfo(t->server, group, 4096, got, avail), 0u);
  EXPECT_EQ(got.grpi1_comment, "conformance group");
  g.grpi1_comment = "renamed remark";
  ASSERT_EQ(NetGroupSetInfo(t->server, group, g, 4096, PARMNUM_ALL), 0u);
  ASSERT_EQ(NetGroupGetInfo(t->server, group, 4096, got, avail), 0u);
  EXPECT_EQ(got.grpi1_comment, "renamed remark");

  ASSERT_EQ(NetGroupAddUser(t->server, group, user), 0u);
  std::vector<USER_INFO_0> members;
  ASSERT_EQ(NetGroupGetUsers(t->server, group, 4096, members, read, total), 0u);
  EXPECT_TRUE(HasName(members, user));
  std::vector<GROUP_INFO_0> groups;
  ASSERT_EQ(NetUserGetGroups(t->server, user, 4096, groups, read, total), 0u);
  EXPECT_TRUE(HasName(groups, group));
  // Setting the user's groups to none takes it out of the group again.
  ASSERT_EQ(NetUserSetGroups(t->server, user, {}, 4096, 0), 0u);
  ASSERT_EQ(NetGroupGetUsers(t->server, group, 4096, members, read, total), 0u);
  EXPECT_FALSE(HasName(members, user));
  ASSERT_EQ(NetGroupSetUsers(t->server, group, {{user}}, 4096, 1), 0u);
  ASSERT_EQ(NetGroupGetUsers(t->server, group, 4096, members, read, total), 0u);
  EXPECT_TRUE(HasName(members, user));
  ASSERT_EQ(NetGroupDelUser(t->server, group, user), 0u);
  ASSERT_EQ(NetGroupGetUsers(t->server, group, 4096, members, read, total), 0u);
  EXPECT_FALSE(HasName(members, user));

  EXPECT_EQ(NetGroupDel(t->server, group), 0u);
  EXPECT_EQ(NetGroupGetInfo(t->server, group, 4096, got, avail), NERR_GroupNotFound);
  EXPECT_EQ(NetUserDel(t->server, user), 0u);
}

TEST_P(Conformance, ShareAddThenGetSetAndDelete) {
  const std::string name = "KBKCS1";
  NetShareDel(t->server, name, 0);
  SHARE_INFO_2 s;
  s.shi2_netname = name;
  s.shi2_path = t->shareDir;
  s.shi2_remark = "conformance share";
  ASSERT_EQ(NetShareAdd(t->server, s, 4096), 0u);
  // Visible at once to the single-share calls and to the list.
  SHARE_INFO_2 got;
  uint32_t avail = 0, read = 0, total = 0;
  ASSERT_EQ(NetShareGetInfo(t->server, name, 4096, got, avail), 0u);
  EXPECT_EQ(got.shi2_remark, "conformance share");
  EXPECT_EQ(NetUpper(got.shi2_path), NetUpper(t->shareDir));
  std::vector<SHARE_INFO_1> list;
  ASSERT_EQ(NetShareEnum(t->server, 65535, list, read, total), 0u);
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const SHARE_INFO_1& x) { return NetUpper(x.shi1_netname) == name; }));
  got.shi2_remark = "new remark";
  ASSERT_EQ(NetShareSetInfo(t->server, name, got, 4096, PARMNUM_ALL), 0u);
  SHARE_INFO_1 one;
  ASSERT_EQ(NetShareGetInfo(t->server, name, 4096, one, avail), 0u);
  EXPECT_EQ(one.shi1_remark, "new remark");
  EXPECT_EQ(NetShareDel(t->server, name, 0), 0u);
  EXPECT_EQ(NetShareGetInfo(t->server, name, 4096, one, avail), NERR_NetNameNotFound);
  // A path the server does not have.
  s.shi2_path = "C:\\NO\\SUCH\\DIR";
  EXPECT_EQ(NetShareAdd(t->server, s, 4096), NERR_UnknownDevDir);
}

TEST_P(Conformance, SessionAndOpenFileOfAClientAppearAndClose) {
  const std::string user = "KBKCC1";
  NetUserDel(t->server, user);
  ASSERT_EQ(AddUser(*t, user, "Kbk.Pass1"), 0u);
  if (!Real()) {
    // The embedded share gives its users no rights until told to.
    NetAccessDel(t->server, "C:\\DATA");
    ACCESS_INFO_1 acl{"C:\\DATA", 0, {{user, ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE}}};
    ASSERT_EQ(NetAccessAdd(t->server, 1, acl, 4096), 0u);
  }
  {
    // A name of this run: a file left by an earlier run's account of the
    // same name belongs to another identity now.
    const std::string file = "kbk" + std::to_string(getpid()) + ".txt";
    Client c(*t, user, "Kbk.Pass1", file);
    ASSERT_EQ(c.rc(), 0u) << c.said();
    std::vector<SESSION_INFO_2> sessions;
    uint32_t read = 0, total = 0;
    ASSERT_EQ(NetSessionEnum(t->server, 65535, sessions, read, total), 0u);
    auto s = std::find_if(sessions.begin(), sessions.end(),
                          [&](const SESSION_INFO_2& x) { return NetUpper(x.sesi2_username) == user; });
    ASSERT_NE(s, sessions.end());
    // A real server knows the client by its address.
    EXPECT_EQ(s->sesi2_cname, Pick<std::string>("WS2", "10.77.1.2", "10.77.2.2"));

    // The AD DC names the user of an open file by its Unix ID, so the list
    // is asked for by the path of the client's file there.
    const std::string byUser = Pick<std::string>(user, user, "");
    auto held = [&](uint32_t& id) {
      std::vector<FILE_INFO_2> files;
      FRK resume;
      uint32_t n = 0, all = 0, avail = 0;
      EXPECT_EQ(NetFileEnum2(t->server, "", byUser, 65535, files, n, all, resume), 0u);
      int found = 0;
      for (const FILE_INFO_2& e : files) {
        FILE_INFO_3 f;
        if (NetFileGetInfo2(t->server, e.fi2_id, 4096, f, avail) != 0) continue;
        if (NetUpper(f.fi3_pathname).find(NetUpper(file)) == std::string::npos) continue;
        ++found;
        id = e.fi2_id;
        EXPECT_EQ(NetUpper(f.fi3_username), Pick<std::string>(user, user, NetUpper(f.fi3_username)));
        EXPECT_NE(f.fi3_permissions & PERM_FILE_WRITE, 0) << "opened for writing";
      }
      return found;
    };
    uint32_t id = 0;
    ASSERT_EQ(held(id), 1);
    ASSERT_EQ(NetFileClose2(t->server, id), 0u);
    EXPECT_EQ(held(id), 0);
    if (!Real()) {
      EXPECT_FALSE(c.StillOpen());
    }
  }
  EXPECT_EQ(NetUserDel(t->server, user), 0u);
}

// One row per call and backend: the code the screens get.
TEST_P(Conformance, CodesForMissingNamesAndCallsWithoutCounterpart) {
  struct Row {
    const char* what;
    APIRET embedded, nt4, ad;
    const char* why;   // why a real server differs
    std::function<APIRET(const Target&)> call;
  };
  uint32_t avail = 0, read = 0, total = 0;
  USER_INFO_2 u;
  GROUP_INFO_1 g;
  SHARE_INFO_2 s;
  FILE_INFO_3 f;
  std::vector<CONNECTION_INFO_1> conns;
  std::vector<ALIAS_INFO_0> aliases;
  USER_LOGON_INFO_1 logon;
  const Row rows[] = {
      {"user get", NERR_UserNotFound, NERR_UserNotFound, NERR_UserNotFound, "",
       [&](const Target& x) { return NetUserGetInfo(x.server, "NOSUCHU", 4096, u, avail); }},
      {"user delete", NERR_UserNotFound, NERR_UserNotFound, NERR_UserNotFound, "",
       [&](const Target& x) { return NetUserDel(x.server, "NOSUCHU"); }},
      {"user marked expired", NERR_UserNotFound, NERR_UserNotFound, NERR_UserNotFound, "",
       [&](const Target& x) { return NetUserSetInfo(x.server, "NOSUCHU", USER_PASSWORD_EXPIRED_PARMNUM, 1); }},
      {"group get", NERR_GroupNotFound, NERR_GroupNotFound, NERR_GroupNotFound, "",
       [&](const Target& x) { return NetGroupGetInfo(x.server, "NOSUCHG", 4096, g, avail); }},
      {"group delete", NERR_GroupNotFound, NERR_GroupNotFound, NERR_GroupNotFound, "",
       [&](const Target& x) { return NetGroupDel(x.server, "NOSUCHG"); }},
      {"share get", NERR_NetNameNotFound, NERR_NetNameNotFound, NERR_NetNameNotFound, "",
       [&](const Target& x) { return NetShareGetInfo(x.server, "NOSUCHS", 4096, s, avail); }},
      {"share delete", NERR_NetNameNotFound, NERR_NetNameNotFound, NERR_NetNameNotFound, "",
       [&](const Target& x) { return NetShareDel(x.server, "NOSUCHS", 0); }},
      {"open file get", NERR_FileIdNotFound, NERR_FileIdNotFound, NERR_FileIdNotFound, "",
       [&](const Target& x) { return NetFileGetInfo2(x.server, 999999, 4096, f, avail); }},
      {"connections", NO_ERROR, NERR_NotSupported, NERR_NotSupported,
       "Samba lists placeholder connections only",
       [&](const Target& x) { return NetConnectionEnum(x.server, x.share, 4096, conns, read, total); }},
      {"aliases", NO_ERROR, ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED, "no aliases or applications on Samba",
       [&](const Target& x) { return NetAliasEnum(x.server, ALIAS_TYPE_ALL, 4096, aliases, read, total); }},
      {"logon, wrong password", ERROR_INVALID_PASSWORD, ERROR_INVALID_PASSWORD, ERROR_INVALID_PASSWORD, "",
       [&](const Target& x) {
         auto b = LanBackendFor(x.server);
         return b->NetWkstaSetUID2(x.kind == Kind::Embedded ? "" : x.domain, "KBKCL1", "wrong", WKSTA_FORCE, 4096,
                                   logon, avail);
       }},
      {"logon, disabled account", NERR_AccountDisabled, NERR_AccountDisabled, NERR_AccountDisabled, "",
       [&](const Target& x) {
         auto b = LanBackendFor(x.server);
         return b->NetWkstaSetUID2(x.kind == Kind::Embedded ? "" : x.domain, "KBKCL2", "Kbk.Pass1", WKSTA_FORCE, 4096,
                                   logon, avail);
       }},
  };
  NetUserDel(t->server, "KBKCL1");
  NetUserDel(t->server, "KBKCL2");
  ASSERT_EQ(AddUser(*t, "KBKCL1", "Kbk.Pass1"), 0u);
  ASSERT_EQ(AddUser(*t, "KBKCL2", "Kbk.Pass1", UF_SCRIPT | UF_ACCOUNTDISABLE), 0u);
  for (const Row& r : rows) EXPECT_EQ(r.call(*t), Pick(r.embedded, r.nt4, r.ad)) << r.what << " " << r.why;
  // The embedded workstation was logged on as someone else by the rows.
  if (!Real()) {
    USER_LOGON_INFO_1 info;
    ASSERT_EQ(Backends::Get().domain->NetWkstaSetUID2("", "ADMIN", Backends::ADMIN_PW, WKSTA_FORCE, 4096, info, avail), 0u);
  }
  EXPECT_EQ(NetUserDel(t->server, "KBKCL1"), 0u);
  EXPECT_EQ(NetUserDel(t->server, "KBKCL2"), 0u);
}

// The workstation's own logon calls (the console's LOGON dialog, with
// and without the logon manager) name the server's domain: the server
// checks them and the workstation records them as its logon, which a
// logoff ends; a wrong password leaves the account usable.
TEST_P(Conformance, LogonToTheServersDomainFromTheWorkstation) {
  const std::string domain = Pick<std::string>("TESTDOM", t->domain, t->domain);
  NetUserDel(t->server, "KBKCL3");
  NetUserDel(t->server, "KBKCL4");
  ASSERT_EQ(AddUser(*t, "KBKCL3", "Kbk.Pass1"), 0u);
  ASSERT_EQ(AddUser(*t, "KBKCL4", "Kbk.Pass1", UF_SCRIPT | UF_ACCOUNTDISABLE), 0u);
  struct Row {
    const char* what;
    bool manager;
    const char* user;
    const char* password;
    APIRET rc;
    std::string after;   // the workstation's user@domain afterwards
  } rows[] = {
      {"wrong password", false, "KBKCL3", "Wrong.Pass9", ERROR_INVALID_PASSWORD, "ADMIN@TESTDOM"},
      {"wrong password again", false, "KBKCL3", "Wrong.Pass8", ERROR_INVALID_PASSWORD, "ADMIN@TESTDOM"},
      {"disabled account", false, "KBKCL4", "Kbk.Pass1", NERR_AccountDisabled, "ADMIN@TESTDOM"},
      {"good password", false, "KBKCL3", "Kbk.Pass1", NO_ERROR, "KBKCL3@" + domain},
      {"manager, wrong password", true, "KBKCL3", "Wrong.Pass9", UPM_BAD_PASSWORD, "KBKCL3@" + domain},
      {"manager, disabled account", true, "KBKCL4", "Kbk.Pass1", UPM_BAD_PASSWORD, "KBKCL3@" + domain},
      {"manager, good password", true, "KBKCL3", "Kbk.Pass1", NO_ERROR, "KBKCL3@" + domain},
  };
  for (const Row& r : rows) {
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    if (r.manager) {
      EXPECT_EQ(UpmLogon(r.user, r.password, domain, UPM_DOMAIN, UPM_FL_DOMVER), r.rc) << r.what;
    } else {
      EXPECT_EQ(NetWkstaSetUID2("", domain, r.user, r.password, "", WKSTA_FORCE, 1, 4096, info, avail), r.rc) << r.what;
      if (r.rc == NO_ERROR) {
        EXPECT_EQ(info.usrlog1_eff_name, r.user);
        EXPECT_EQ(info.usrlog1_logon_server, t->server);
      }
    }
    EXPECT_EQ(WorkstationLogon(), r.after) << r.what;
  }
  // The logon manager lists the logon; its logoff ends it.
  std::vector<UPM_USER_LOGON> logons;
  uint32_t count = 0, avail = 0;
  ASSERT_EQ(UpmGetLogons("", UPM_ACTIVE_QUERY, 4096, logons, count, avail), 0u);
  ASSERT_EQ(logons.size(), 1u);
  EXPECT_EQ(logons[0].userid + "@" + logons[0].remotename, "KBKCL3@" + domain);
  EXPECT_EQ(UpmLogoff("KBKCL3", domain, UPM_DOMAIN), 0u);
  EXPECT_EQ(WorkstationLogon(), "@");
  // Where the password of such a logon is changed.
  std::string dc;
  ASSERT_EQ(NetGetDCName("", domain, 64, dc), 0u);
  EXPECT_EQ(dc, t->server);
  USER_LOGON_INFO_1 info;
  ASSERT_EQ(Backends::Get().domain->NetWkstaSetUID2("", "ADMIN", Backends::ADMIN_PW, WKSTA_FORCE, 4096, info, avail), 0u);
  EXPECT_EQ(NetUserDel(t->server, "KBKCL3"), 0u);
  EXPECT_EQ(NetUserDel(t->server, "KBKCL4"), 0u);
}

// A password marked expired: the logon asks for a new one (the workstation
// stays as it was), the change proves the old one, the new one logs on.
// Marked and cleared three times: a mark the server drops is a failure.
TEST_P(Conformance, ExpiredPasswordMustBeChangedAtLogon) {
  const std::string domain = Pick<std::string>("TESTDOM", t->domain, t->domain);
  NetUserDel(t->server, "KBKCL5");
  ASSERT_EQ(AddUser(*t, "KBKCL5", "Kbk.Pass1"), 0u);
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(NetUserSetInfo(t->server, "KBKCL5", USER_PASSWORD_EXPIRED_PARMNUM, 1), 0u);
    info = USER_LOGON_INFO_1{};
    EXPECT_EQ(NetWkstaSetUID2("", domain, "KBKCL5", "Kbk.Pass1", "", WKSTA_FORCE, 1, 4096, info, avail),
              NERR_PasswordExpired) << "round " << round;
    EXPECT_EQ(info.usrlog1_code, NERR_PasswordExpired);
    EXPECT_EQ(UpmLogon("KBKCL5", "Kbk.Pass1", domain, UPM_DOMAIN, UPM_FL_DOMVER), UPM_PASSWORD_EXP) << "round " << round;
    EXPECT_EQ(WorkstationLogon(), "ADMIN@TESTDOM");
    ASSERT_EQ(NetUserSetInfo(t->server, "KBKCL5", USER_PASSWORD_EXPIRED_PARMNUM, 0), 0u);
    EXPECT_EQ(UpmLogon("KBKCL5", "Wrong.Pass9", domain, UPM_DOMAIN, UPM_FL_DOMVER), UPM_BAD_PASSWORD);
  }
  ASSERT_EQ(NetUserSetInfo(t->server, "KBKCL5", USER_PASSWORD_EXPIRED_PARMNUM, 1), 0u);
  EXPECT_EQ(NetUserPasswordSet(t->server, "KBKCL5", "Wrong.Pass9", "Kbk.Pass2"), ERROR_INVALID_PASSWORD);
  ASSERT_EQ(NetUserPasswordSet(t->server, "KBKCL5", "Kbk.Pass1", "Kbk.Pass2"), 0u);
  EXPECT_EQ(NetWkstaSetUID2("", domain, "KBKCL5", "Kbk.Pass2", "", WKSTA_FORCE, 1, 4096, info, avail), 0u);
  EXPECT_EQ(WorkstationLogon(), "KBKCL5@" + domain);
  ASSERT_EQ(Backends::Get().domain->NetWkstaSetUID2("", "ADMIN", Backends::ADMIN_PW, WKSTA_FORCE, 4096, info, avail), 0u);
  EXPECT_EQ(NetUserDel(t->server, "KBKCL5"), 0u);
}

// The permissions of a shared directory, of a file and of a directory
// inside a share: add, get, set, list and delete round trips.  A real
// server keeps a share's in the share's descriptor and a file's in the
// file's own, where writing and creating are one right: W or C comes back
// as both.  A missing path holds no ACL, and a name that leads out of the
// share is refused.
TEST_P(Conformance, PermissionsOfSharesFilesAndDirectoriesRoundTrip) {
  const std::string share = "KBKCA1", user = "KBKCAU", group = "KBKCAG";
  NetShareDel(t->server, share, 0);
  NetUserDel(t->server, user);
  NetGroupDel(t->server, group);
  ASSERT_EQ(AddUser(*t, user, "Kbk.Pass1"), 0u);
  GROUP_INFO_1 g{group, "permissions"};
  ASSERT_EQ(NetGroupAdd(t->server, g, 4096), 0u);
  SHARE_INFO_2 s;
  s.shi2_netname = share;
  s.shi2_path = t->shareDir;
  ASSERT_EQ(NetShareAdd(t->server, s, 4096), 0u);
  const std::string name = "FA" + std::to_string(getpid());
  const std::string host = t->shareHost + "/" + name;
  std::filesystem::remove_all(host);
  ASSERT_EQ(MakeTree(*t, name), 0);
  const std::string dir = t->sharePath + "\\" + name;

  // What comes back of R W and of all seven rights, whether the list of
  // the parent directory names the object, and the user's rights once the
  // object has no ACL (what it inherits).  The classic PDC's share keeps
  // Unix permissions: writing takes the attributes too, deleting a file is
  // its directory's business, and without entries of its own a file has
  // the other users' bits (the server's defaults: read for a file, read
  // and execute for a directory).  The AD DC's directory passes read and
  // execute on to Everyone.  The real servers list shared directories only.
  const int rwShare = Pick<int>(ACCESS_READ | ACCESS_WRITE, ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE,
                                ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE);
  const int rwFile = Pick<int>(ACCESS_READ | ACCESS_WRITE, ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE | ACCESS_ATRIB,
                               ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE);
  const uint16_t rx = ACCESS_READ | ACCESS_EXEC;
  struct Object {
    std::string res;
    int readWrite, all;
    bool listed;
    uint16_t without;
  };
  const Object objects[] = {
      {t->shareDir, rwShare, ACCESS_RIGHTS, true, Pick<uint16_t>(0, ACCESS_RIGHTS, ACCESS_RIGHTS)},
      {dir + "\\f.txt", rwFile, Pick<int>(ACCESS_RIGHTS, ACCESS_RIGHTS & ~ACCESS_DELETE, ACCESS_RIGHTS), !Real(),
       Pick<uint16_t>(0, ACCESS_READ, rx)},
      {dir + "\\SUB", rwFile, ACCESS_RIGHTS, !Real(), Pick<uint16_t>(0, rx, rx)},
  };
  ACCESS_INFO_1 got;
  uint32_t avail = 0, read = 0, total = 0;
  auto rights = [&](const std::string& who) -> int {
    for (const ACCESS_LIST& e : got.acc1_list)
      if (NetUpper(e.acl_ugname) == who) return e.acl_access;
    return -1;
  };
  for (const Object& o : objects) {
    const std::string& res = o.res;
    SCOPED_TRACE(res);
    NetAccessDel(t->server, res);   // what the server gave the new object
    EXPECT_EQ(NetAccessGetInfo(t->server, res, 1, 4096, got, avail), NERR_ACFNotFound);
    ACCESS_INFO_1 acl{res, 0, {{user, ACCESS_READ | ACCESS_WRITE}, {group, ACCESS_READ | ACCESS_EXEC | ACCESS_GROUP}}};
    ASSERT_EQ(NetAccessAdd(t->server, 1, acl, 4096), 0u);
    EXPECT_EQ(NetAccessAdd(t->server, 1, acl, 4096), NERR_ResourceExists);
    ASSERT_EQ(NetAccessGetInfo(t->server, res, 1, 4096, got, avail), 0u);
    EXPECT_EQ(got.acc1_list.size(), 2u);
    EXPECT_EQ(rights(user), o.readWrite);
    EXPECT_EQ(rights(group), ACCESS_READ | ACCESS_EXEC | ACCESS_GROUP);
    EXPECT_EQ(NetAccessGetInfo(t->server, res, 1, 10, got, avail), NERR_BufTooSmall);
    EXPECT_GT(avail, 10u);

    // A whole new list replaces the old one.
    acl.acc1_list = {{user, ACCESS_RIGHTS}};
    ASSERT_EQ(NetAccessSetInfo(t->server, res, 1, acl, 4096, PARMNUM_ALL), 0u);
    ASSERT_EQ(NetAccessGetInfo(t->server, res, 1, 4096, got, avail), 0u);
    EXPECT_EQ(got.acc1_list.size(), 1u);
    EXPECT_EQ(rights(user), o.all);
    uint16_t perms = 0;
    ASSERT_EQ(NetAccessGetUserPerms(t->server, user, res, perms), 0u);
    EXPECT_EQ(perms, o.all);
    // An account the server does not know is refused and changes nothing.
    ACCESS_INFO_1 bad{res, 0, {{"KBKNOSUCH", ACCESS_READ}}};
    EXPECT_EQ(NetAccessSetInfo(t->server, res, 1, bad, 4096, PARMNUM_ALL), NERR_UserNotFound);
    ASSERT_EQ(NetAccessGetInfo(t->server, res, 1, 4096, got, avail), 0u);
    EXPECT_EQ(rights(user), o.all);

    // The list of the parent directory names it below the base.
    std::string parent = res.substr(0, res.rfind('\\'));
    std::vector<ACCESS_INFO_1> list;
    ASSERT_EQ(NetAccessEnum(t->server, parent, 0, 1, 65535, list, read, total), 0u);
    std::string rel = NetUpper(res.substr(parent.size()));
    auto named = [&](const ACCESS_INFO_1& a) { return NetUpper(a.acc1_resource_name) == rel; };
    EXPECT_EQ(std::any_of(list.begin(), list.end(), named), o.listed) << rel;

    ASSERT_EQ(NetAccessDel(t->server, res), 0u);
    EXPECT_EQ(NetAccessGetInfo(t->server, res, 1, 4096, got, avail), NERR_ACFNotFound);
    EXPECT_EQ(NetAccessDel(t->server, res), NERR_ACFNotFound);
    ASSERT_EQ(NetAccessGetUserPerms(t->server, user, res, perms), 0u);
    EXPECT_EQ(perms, o.without);
  }
  // A directory no share holds: the real servers keep no ACL for it.
  std::string outside = t->shareDir.substr(0, t->shareDir.rfind('\\'));
  EXPECT_EQ(NetAccessGetInfo(t->server, outside, 1, 4096, got, avail),
            Pick(NERR_ACFNotFound, ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED));

  // Paths the share does not have, and names that would leave it.  The
  // embedded domain keeps an ACL for a name alone; a real server keeps it
  // in the file, so without the file there is nothing to hold it.
  struct Row {
    const char* what;
    std::string res;
    APIRET get, set, add, realAdd, del, realDel;
  };
  const Row rows[] = {
      {"missing file", dir + "\\nosuch.txt", NERR_ACFNotFound, NERR_ACFNotFound, NO_ERROR, ERROR_FILE_NOT_FOUND,
       NO_ERROR, NERR_ACFNotFound},
      {"missing directory", dir + "\\nosuch\\f.txt", NERR_ACFNotFound, NERR_ACFNotFound, NO_ERROR, ERROR_PATH_NOT_FOUND,
       NO_ERROR, NERR_ACFNotFound},
      {"parent steps", dir + "\\..\\..\\etc", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
       ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
      {"a drive inside", dir + "\\D:\\etc", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
       ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
      {"control character", dir + "\\a\tb", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
       ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ACCESS_INFO_1 acl{r.res, 0, {{user, ACCESS_READ}}};
    EXPECT_EQ(NetAccessGetInfo(t->server, r.res, 1, 4096, got, avail), r.get);
    EXPECT_EQ(NetAccessSetInfo(t->server, r.res, 1, acl, 4096, PARMNUM_ALL), r.set);
    EXPECT_EQ(NetAccessAdd(t->server, 1, acl, 4096), Pick(r.add, r.realAdd, r.realAdd));
    uint16_t perms = 0;
    EXPECT_EQ(NetAccessGetUserPerms(t->server, user, r.res, perms), Pick(r.add, r.realAdd, r.realAdd)) << "as Add";
    EXPECT_EQ(NetAccessDel(t->server, r.res), Pick(r.del, r.realDel, r.realDel));
  }

  std::filesystem::remove_all(host);
  EXPECT_EQ(NetShareDel(t->server, share, 0), 0u);
  EXPECT_EQ(NetGroupDel(t->server, group), 0u);
  EXPECT_EQ(NetUserDel(t->server, user), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, Conformance, ::testing::Values(Kind::Embedded, Kind::Nt4, Kind::Ad),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(KindName(i.param)); });

// A configured server that nobody answers for: every call is error 53
// after the time-out, and the next call tries again.
TEST(RealServer, AnAddressNobodyAnswersIsBadNetPath) {
  if (access(KELDAR_SMB_PATH, X_OK) != 0) GTEST_SKIP() << "keldar-smb was not built (samba-dev missing)";
  char tmpl[] = "/tmp/keldar-dead-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string creds = std::string(tmpl) + "/credentials";
  {
    std::ofstream(creds) << "password = unused\n";
  }
  chmod(creds.c_str(), 0600);
  SambaConfig cfg;
  cfg.helper = KELDAR_SMB_PATH;
  cfg.timeoutMs = 2000;
  cfg.servers.push_back({"GONE1", "10.77.1.99", "KBKNT4", "root", creds});
  auto b = SambaBackendOpen(cfg);
  for (int round = 0; round < 2; ++round) {
    std::vector<USER_INFO_0> users;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(b->NetUserEnum("GONE1", 4096, users, read, total), ERROR_BAD_NETPATH) << round;
  }
  std::filesystem::remove_all(tmpl);
}
