// The real-server backend without a server: its pipe protocol, its
// configuration and credentials files, and what a helper that hangs,
// dies or talks nonsense does to a call.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/embedded/embedded_domain.h"
#include "platform/embedded/embedded_switches.h"
#include "platform/lan/lan_access.h"
#include "platform/samba/samba_backend.h"
#include "platform/samba/samba_wire.h"

TEST(SambaWire, MessagesSurviveAnyBytesAndArriveInPieces) {
  WireMessage m{"USERADD", "", std::string("a\0b\n:9", 6), std::string(70000, 'x')};
  std::string bytes = WireEncode(m) + WireEncode({"R", "0"});
  WireDecoder d;
  WireMessage out;
  // Fed a byte at a time, nothing is taken until the message is whole.
  for (size_t i = 0; i + 1 < WireEncode(m).size(); ++i) {
    d.Feed(bytes.substr(i, 1));
    ASSERT_EQ(d.Next(out), 0) << i;
  }
  d.Feed(bytes.substr(WireEncode(m).size() - 1));
  ASSERT_EQ(d.Next(out), 1);
  EXPECT_EQ(out, m);
  ASSERT_EQ(d.Next(out), 1);
  EXPECT_EQ(out, (WireMessage{"R", "0"}));
  EXPECT_EQ(d.Next(out), 0);

  for (const char* bad : {"x\n", "2\n1:R-1:", "1\n99999999999:", "99999999999999999999999"}) {
    WireDecoder g;
    g.Feed(bad);
    EXPECT_EQ(g.Next(out), -1) << bad;
  }
  WireMessage r{"R", "0", "12", "no"};
  WireReader v(r, 2);
  EXPECT_EQ(v.Number(), 12u);
  EXPECT_TRUE(v.ok());
  v.Number();
  EXPECT_FALSE(v.ok());   // "no" is no number
  EXPECT_EQ(v.Text(), "");   // and past the end
}

TEST(SambaConfig, ServerLinesAndTheirMistakes) {
  std::vector<std::string> lines{"PDC1 = 10.77.1.1 kbknt4 root /etc/creds", "\\\\kdc1=10.77.2.1 KBKAD Administrator",
                                 "TimeOut = 3", "Helper = /opt/keldar-smb", "BAD = onlyhost", "X = a b c d e",
                                 "; a remark"};
  SambaConfig c;
  std::string message;
  SambaReadConfig(
      [&](int n, std::string& t) {
        if (n > static_cast<int>(lines.size())) return false;
        t = lines[n - 1];
        return true;
      },
      c, message);
  ASSERT_EQ(c.servers.size(), 2u);
  EXPECT_EQ(c.servers[0].name, "PDC1");
  EXPECT_EQ(c.servers[0].domain, "KBKNT4");
  EXPECT_EQ(c.servers[0].credentials, "/etc/creds");
  EXPECT_EQ(c.servers[1].name, "KDC1");
  EXPECT_EQ(c.servers[1].account, "Administrator");
  EXPECT_EQ(c.servers[1].credentials, "");
  EXPECT_EQ(c.timeoutMs, 3000u);
  EXPECT_EQ(c.helper, "/opt/keldar-smb");
  EXPECT_NE(message.find("BAD = onlyhost"), std::string::npos);
  EXPECT_NE(message.find("X = a b c d e"), std::string::npos);
}

class SambaFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/keldar-samba-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text, mode_t mode) {
    std::string p = dir + "/" + name;
    std::ofstream(p) << text;
    chmod(p.c_str(), mode);
    return p;
  }
  std::string dir;
};

TEST_F(SambaFiles, CredentialsFileMustBeTheOwnersAlone) {
  struct Case {
    const char* text;
    mode_t mode;
    APIRET rc;
    const char* password;
  } cases[] = {
      {"password = s3cret pw\n", 0600, 0, "s3cret pw"},
      {"username = x\npassword=p=q\r\n", 0400, 0, "p=q"},
      {"password = s3cret\n", 0640, ERROR_ACCESS_DENIED, ""},
      {"password = s3cret\n", 0604, ERROR_ACCESS_DENIED, ""},
      {"user = x\n", 0600, ERROR_INVALID_PASSWORD, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string p = Write("c" + std::to_string(n++), c.text, c.mode), pw, msg;
    EXPECT_EQ(SambaReadCredentials(p, pw, msg), c.rc) << c.text << " " << c.mode;
    EXPECT_EQ(pw, c.password);
    if (c.rc == ERROR_ACCESS_DENIED) {
      EXPECT_NE(msg.find("chmod 600"), std::string::npos);
    }
  }
  std::string pw, msg;
  EXPECT_EQ(SambaReadCredentials(dir + "/missing", pw, msg), ERROR_FILE_NOT_FOUND);
  std::string wide = Write("wide", "password = x\n", 0644);
  SambaConfig c;
  c.servers.push_back({"PDC1", "10.0.0.1", "D", "root", wide});
  EXPECT_NE(SambaCheckCredentials(c).find("\\\\PDC1: "), std::string::npos);
  // The backend refuses to use it too, and never starts a helper for it.
  auto b = SambaBackendOpen(c);
  SERVER_INFO_2 s;
  uint32_t avail = 0;
  EXPECT_EQ(b->NetServerGetInfo("PDC1", 4096, s, avail), ERROR_ACCESS_DENIED);
}

// A helper that answers the greeting and the account, then does what
// the script says; every call must come back with a code in good time.
TEST_F(SambaFiles, HelperThatHangsDiesOrTalksNonsenseIsAnErrorAndARestart) {
  std::string creds = Write("creds", "password = pw\n", 0600);
  const std::string greet = "printf '3\\n1:R1:01:1'; printf '2\\n1:R1:0'; ";
  struct Case {
    const char* what;
    std::string script;
    APIRET rc;
  } cases[] = {
      {"hangs", greet + "exec sleep 30", ERROR_BAD_NETPATH},
      {"dies", greet + "exit 1", NERR_InternalError},
      {"garbles", greet + "printf 'zz\\n'; exec sleep 30", NERR_InternalError},
      {"wrong version", "printf '3\\n1:R1:01:7'; exec sleep 30", NERR_InternalError},
      {"cannot run", "", NERR_InternalError},
  };
  for (const Case& c : cases) {
    SambaConfig cfg;
    cfg.timeoutMs = 300;
    cfg.helper = c.script.empty() ? dir + "/missing-helper" : Write("helper", "#!/bin/sh\n" + c.script + "\n", 0700);
    cfg.servers.push_back({"PDC1", "10.0.0.1", "D", "root", creds});
    auto b = SambaBackendOpen(cfg);
    for (int round = 0; round < 2; ++round) {   // the second call runs a new helper
      auto start = std::chrono::steady_clock::now();
      std::vector<USER_INFO_0> users;
      uint32_t read = 0, total = 0;
      EXPECT_EQ(b->NetUserEnum("PDC1", 4096, users, read, total), c.rc) << c.what << " round " << round;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << c.what;
    }
  }
}

TEST_F(SambaFiles, ProgressHookEndsAWaitingRequest) {
  std::string creds = Write("creds", "password = pw\n", 0600);
  SambaConfig cfg;
  cfg.timeoutMs = 20000;
  cfg.helper = Write("helper", "#!/bin/sh\nprintf '3\\n1:R1:01:1'; printf '2\\n1:R1:0'; printf '2\\n1:P2:10'; exec sleep 30\n", 0700);
  cfg.servers.push_back({"PDC1", "10.0.0.1", "D", "root", creds});
  auto b = SambaBackendOpen(cfg);
  std::vector<SambaWait> seen;
  SambaSetProgress([&](const SambaWait& w) {
    seen.push_back(w);
    return seen.size() < 3;
  });
  std::vector<USER_INFO_0> users;
  uint32_t read = 0, total = 0;
  EXPECT_EQ(b->NetUserEnum("PDC1", 4096, users, read, total), ERROR_INTERRUPT);
  SambaSetProgress(nullptr);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].server, "PDC1");
  EXPECT_EQ(seen[0].records, 10u);   // the helper's count, kept through the silent waits
  EXPECT_EQ(seen[2].records, 10u);
  EXPECT_GE(seen[2].waitedMs, 300u);
  EXPECT_FALSE(seen[2].done);
  EXPECT_TRUE(seen[3].done);         // and the end of the request is told
}

TEST(SambaBackend, UnknownServersAndCallsWithoutCounterpart) {
  SambaConfig cfg;
  cfg.servers.push_back({"PDC1", "10.0.0.1", "D", "root", "/nonexistent"});
  auto b = SambaBackendOpen(cfg);
  EXPECT_TRUE(b->AnswersFor("PDC1"));
  EXPECT_FALSE(b->AnswersFor("OTHER"));
  std::vector<CONNECTION_INFO_1> conns;
  uint32_t read = 0, total = 0;
  EXPECT_EQ(b->NetConnectionEnum("PDC1", "", 4096, conns, read, total), NERR_NotSupported);
  EXPECT_EQ(b->NetConnectionEnum("OTHER", "", 4096, conns, read, total), ERROR_BAD_NETPATH);
  uint16_t result = 0;
  std::string out;
  uint32_t len = 0, all = 0;
  EXPECT_EQ(b->NetServerAdminCommand("PDC1", "NET USER", result, 4096, out, len, all), NERR_NotSupported);
  EXPECT_EQ(b->Oem(), nullptr);   // no aliases or applications: the seam answers 50
  std::string dc;
  EXPECT_EQ(b->NetGetDCName("PDC1", "", 64, dc), 0u);
  EXPECT_EQ(dc, "\\\\PDC1");
  EXPECT_EQ(b->NetGetDCName("PDC1", "ELSEWHERE", 64, dc), NERR_DCNotFound);
}

// The workstation's logon calls that name a configured server's domain
// are checked by that server and recorded by the workstation's own
// backend (an embedded domain here): the workstation then shows the
// user of that domain, who has none of the rights of a local account of
// the same name, and a logoff ends the logon.  Other domains and
// refused logons leave the workstation as it was.
TEST_F(SambaFiles, LogonsToAConfiguredDomainAreCheckedThereAndRecordedHere) {
  std::string creds = Write("creds", "password = pw\n", 0600);
  std::filesystem::create_directories(dir + "/c");
  DomainOpenConfig dcfg;
  dcfg.database = dir + "/domain.db";
  dcfg.computerName = "WS1";
  dcfg.loginUser = "admin";
  dcfg.domainName = "TESTDOM";
  dcfg.drives = {{'C', dir + "/c"}};
  APIRET orc = 0;
  std::string msg;
  EmbeddedTestSwitches().logonFailureDelayMs = 0;
  std::shared_ptr<EmbeddedDomain> ws = EmbeddedDomain::Open(dcfg, orc, msg);
  ASSERT_TRUE(ws) << msg;
  ASSERT_EQ(ws->NetUserPasswordSet("", "ADMIN", "", "ADM1NPW"), 0u);
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  ASSERT_EQ(ws->NetWkstaSetUID2("", "ADMIN", "ADM1NPW", WKSTA_FORCE, 4096, info, avail), 0u);

  // The helper answers the greeting and the account, then each request
  // in turn with the codes given (a logon, then the user's record).
  auto useHelper = [&](const std::vector<std::string>& replies) {
    std::string script = "#!/bin/sh\nprintf '3\\n1:R1:01:1'; printf '2\\n1:R1:0'; ";
    for (const std::string& r : replies) script += "printf '2\\n1:R" + std::to_string(r.size()) + ":" + r + "'; ";
    SambaConfig cfg;
    cfg.timeoutMs = 2000;
    cfg.helper = Write("helper", script + "exec sleep 30\n", 0700);
    cfg.servers.push_back({"PDC1", "10.0.0.1", "KBKNT4", "root", creds});
    LanSetBackends({SambaBackendOpen(cfg), ws});
  };
  auto who = [&] {
    WKSTA_INFO_10 w;
    uint32_t wavail = 0;
    EXPECT_EQ(NetWkstaGetInfo("", 10, 4096, w, wavail), 0u);
    return w.wki10_username + "@" + w.wki10_logon_domain;
  };
  auto lm = [&](const char* domain, const char* user) {
    return [&info, &avail, domain, user] {
      return NetWkstaSetUID2("", domain, user, "pw", "", WKSTA_FORCE, 1, 4096, info, avail);
    };
  };
  auto upm = [](const char* domain) { return [domain] { return UpmLogon("U1", "pw", domain, UPM_DOMAIN, UPM_FL_DOMVER); }; };
  struct Case {
    const char* what;
    std::string reply;
    std::function<APIRET()> call;
    APIRET rc;
  };
  const Case refused[] = {
      {"disabled", "2238", lm("kbknt4", "U1"), NERR_AccountDisabled},
      {"must change", "2242", lm("KBKNT4", "U1"), NERR_PasswordExpired},
      {"other domain", "0", lm("ELSEWHERE", "U1"), NERR_LogonServerNotFound},
      {"manager, wrong password", "86", upm("KBKNT4"), UPM_BAD_PASSWORD},
      {"manager, must change", "2242", upm("KBKNT4"), UPM_PASSWORD_EXP},
      {"manager, other domain", "0", upm("ELSEWHERE"), UPM_UNAVAIL},
  };
  for (const Case& c : refused) {
    useHelper({c.reply});
    info = USER_LOGON_INFO_1{};
    EXPECT_EQ(c.call(), c.rc) << c.what;
    if (c.rc == NERR_PasswordExpired) {
      EXPECT_EQ(info.usrlog1_code, NERR_PasswordExpired);
    }
    EXPECT_EQ(who(), "ADMIN@TESTDOM") << c.what;
  }

  // A server's ADMIN is not the local ADMIN: logged on at KBKNT4, the
  // workstation is a guest of its own domain.
  useHelper({"0", "2221"});
  ASSERT_EQ(lm("KBKNT4", "admin")(), 0u);
  EXPECT_EQ(info.usrlog1_logon_server, "\\\\PDC1");
  EXPECT_EQ(who(), "ADMIN@KBKNT4");
  USER_INFO_2 u;
  u.usri2_name = "NEWONE";
  u.usri2_priv = USER_PRIV_USER;
  EXPECT_EQ(NetUserAdd("", u, 4096), ERROR_ACCESS_DENIED);
  // The password to change after such a logon goes to the domain's server.
  std::string dc;
  EXPECT_EQ(NetGetDCName("", "kbknt4", 64, dc), 0u);
  EXPECT_EQ(dc, "\\\\PDC1");
  EXPECT_EQ(NetGetDCName("", "ELSEWHERE", 64, dc), NERR_DCNotFound);
  ASSERT_EQ(NetWkstaSetUID2("", "KBKNT4", "", "", "", WKSTA_NOFORCE, 1, 4096, info, avail), 0u);
  EXPECT_EQ(info.usrlog1_eff_name, "ADMIN");
  EXPECT_EQ(info.usrlog1_logon_server, "\\\\PDC1");
  EXPECT_EQ(who(), "@");

  // Through the logon manager: listed with the domain, and logged off there.
  useHelper({"0", "2221"});
  ASSERT_EQ(upm("KBKNT4")(), 0u);
  EXPECT_EQ(who(), "U1@KBKNT4");
  std::vector<UPM_USER_LOGON> logons;
  uint32_t count = 0;
  ASSERT_EQ(UpmGetLogons("", UPM_ACTIVE_QUERY, 4096, logons, count, avail), 0u);
  ASSERT_EQ(logons.size(), 1u);
  EXPECT_EQ(logons[0].userid, "U1");
  EXPECT_EQ(logons[0].remotename, "KBKNT4");
  EXPECT_EQ(logons[0].remotetype, UPM_DOMAIN);
  // Somebody else cannot log on over it without a logoff.
  useHelper({"0", "2221"});
  EXPECT_EQ(UpmLogon("U2", "pw", "KBKNT4", UPM_DOMAIN, UPM_FL_DOMVER), UPM_ACTIVE);
  EXPECT_EQ(UpmLogoff("U1", "KBKNT4", UPM_DOMAIN), 0u);
  EXPECT_EQ(who(), "@");
  // The local ADMIN logs on as before, and has its rights again.
  ASSERT_EQ(NetWkstaSetUID2("", "", "ADMIN", "ADM1NPW", "", WKSTA_FORCE, 1, 4096, info, avail), 0u);
  EXPECT_EQ(who(), "ADMIN@TESTDOM");
  EXPECT_EQ(NetUserAdd("", u, 4096), 0u);
  LanSetBackends({});
}

// The rights of a share permission entry and the NT masks they travel as.
TEST(SambaBackend, ShareRightsAndNtMasks) {
  struct Case {
    uint32_t mask;
    uint16_t rights;
  } read[] = {
      {0x001F01FF, ACCESS_RIGHTS},                         // full control
      {0x001200A9, ACCESS_READ | ACCESS_EXEC},             // read
      {0x001301BF, ACCESS_RIGHTS & ~ACCESS_PERM},          // change
      {0x10000000, ACCESS_RIGHTS},                         // generic all
      {0x80000000, ACCESS_READ | ACCESS_EXEC},             // generic read
      {0x40000000, ACCESS_WRITE | ACCESS_CREATE | ACCESS_ATRIB},
      {0x00000004, 0},                                     // append alone is no right of its own
      {0, 0},
  };
  for (const Case& c : read) EXPECT_EQ(SambaRightsFromMask(c.mask), c.rights) << std::hex << c.mask;
  EXPECT_EQ(SambaMaskFromRights(ACCESS_RIGHTS), 0x001F01FFu);
  EXPECT_EQ(SambaMaskFromRights(ACCESS_RIGHTS | ACCESS_GROUP), 0x001F01FFu);
  // Every right alone comes back as itself; W and C are one NT right.
  for (uint16_t bit = 1; bit <= ACCESS_PERM; bit = static_cast<uint16_t>(bit << 1)) {
    uint16_t want = bit & (ACCESS_WRITE | ACCESS_CREATE) ? ACCESS_WRITE | ACCESS_CREATE : bit;
    EXPECT_EQ(SambaRightsFromMask(SambaMaskFromRights(bit)), want) << bit;
  }
}

// Which share a resource lies in and where inside it: by whole path
// components, without regard to case, the longest share path first; a
// name that could lead out of the share is refused.
TEST(SambaBackend, ResourcesMapToTheShareHoldingThem) {
  auto share = [](const char* name, const char* path, uint16_t type = STYPE_DISKTREE) {
    SHARE_INFO_2 s;
    s.shi2_netname = name;
    s.shi2_path = path;
    s.shi2_type = type;
    return s;
  };
  const std::vector<SHARE_INFO_2> shares = {
      share("IPC$", "", 3), share("DATA", "C:\\srv\\Data"), share("TWICE", "C:\\srv\\data\\"),
      share("DEEP", "C:\\srv\\data\\deep"), share("QUEUE", "C:\\srv\\queue", 1), share("ROOT", "D:\\"),
  };
  struct Case {
    const char* resource;
    APIRET rc;
    const char* share;
    const char* inside;
  } cases[] = {
      {"C:\\SRV\\DATA", 0, "DATA", ""},                          // the share's own directory; the first of two
      {"c:/srv/data/", 0, "DATA", ""},
      {"C:\\srv\\data\\Sub\\File.txt", 0, "DATA", "Sub\\File.txt"},   // the case given is kept
      {"C:\\srv\\DATA\\deep\\x", 0, "DEEP", "x"},                 // the longest share path wins
      {"C:\\srv\\database\\x", ERROR_NOT_SUPPORTED, "", ""},      // a prefix that is not a whole component
      {"C:\\srv", ERROR_NOT_SUPPORTED, "", ""},
      {"C:\\srv\\queue\\x", ERROR_NOT_SUPPORTED, "", ""},         // not a disk share
      {"D:\\any\\where", 0, "ROOT", "any\\where"},
      {"E:\\srv\\data\\x", ERROR_NOT_SUPPORTED, "", ""},
      {"\\PRINT\\QUEUE", ERROR_NOT_SUPPORTED, "", ""},
      {"C:\\srv\\data\\..\\..\\etc", ERROR_INVALID_PARAMETER, "", ""},
      {"C:\\srv\\data\\deep\\..", ERROR_INVALID_PARAMETER, "", ""},
      {"C:\\srv\\data\\.\\x", ERROR_INVALID_PARAMETER, "", ""},
      {"C:\\srv\\data\\\\x", ERROR_INVALID_PARAMETER, "", ""},
      {"C:\\srv\\data\\D:\\x", ERROR_INVALID_PARAMETER, "", ""},   // a drive inside the path
      {"C:\\srv\\data\\f.txt:stream", ERROR_INVALID_PARAMETER, "", ""},
      {"C:\\srv\\data\\a\nb", ERROR_INVALID_PARAMETER, "", ""},
      {"C:\\srv\\data\\*.txt", ERROR_INVALID_PARAMETER, "", ""},
      {"C:srv\\data", ERROR_INVALID_PARAMETER, "", ""},
  };
  for (const Case& c : cases) {
    std::string s = "?", in = "?";
    EXPECT_EQ(SambaSharePlace(shares, c.resource, s, in), c.rc) << c.resource;
    EXPECT_EQ(s, c.share) << c.resource;
    EXPECT_EQ(in, c.inside) << c.resource;
  }
}
