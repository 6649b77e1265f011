// The query helpers, server names and ResolveServerPath against the
// embedded domain: UNC paths, local drives, a drive attached to a share,
// "." and "..", and a server nobody answers for.
#include <filesystem>

#include "net/net_query.h"
#include "net_context_fixture.h"

namespace {

using NetQueryTest = NetContextTest;

TEST_F(NetQueryTest, WorkstationServerUserAndGroupAnswers) {
  // No query returns this text, so a call that left s alone would show up in the first comparison.
  std::string s = "unchanged";
  struct Case {
    int selector;
    const char* value;
  } cases[] = {{WKSTA_USER_NAME, "ADMIN"}, {WKSTA_COMPUTER_NAME, "SRV1"}, {WKSTA_LOGON_DOMAIN, "TESTDOM"},
               {WKSTA_LAN_GROUP, "TESTDOM"}};
  for (const Case& c : cases) {
    EXPECT_EQ(QueryWkstaString("", c.selector, s), 0u);
    EXPECT_EQ(s, c.value) << c.selector;
  }
  // Neither -1 can be a real version, so the check on major proves that the call filled it in.
  int major = -1, minor = -1;
  EXPECT_EQ(QueryRequesterVersion("\\\\SRV1", major, minor), 0u);
  EXPECT_EQ(major, 4);
  uint32_t type = 0;
  std::string text;
  EXPECT_EQ(QueryServerVersion("\\\\SRV1", major, minor, type, &text), 0u);
  EXPECT_EQ(text, "4.0");
  // The type is a set of bits and the server may have others set, so only this one is tested.
  EXPECT_NE(type & SV_TYPE_DOMAIN_CTRL, 0u);

  USER_INFO_2 u;
  u.usri2_name = "JOE";
  u.usri2_password = "PW1";
  // The two comments differ to show which one QueryUserComment returns: the user's own, not the
  // administrator's.
  u.usri2_usr_comment = "for the user";
  u.usri2_comment = "for the admin";
  ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u);
  EXPECT_EQ(QueryUserComment("", "JOE", s), 0u);
  EXPECT_EQ(s, "for the user");
  GROUP_INFO_1 g{"STAFF", "all of us"};
  ASSERT_EQ(a->NetGroupAdd("", g, 4096), 0u);
  EXPECT_EQ(QueryGroupComment("", "STAFF", s), 0u);
  EXPECT_EQ(s, "all of us");

  // Failures say nothing (no box waits for a key) and leave no information.
  PushCode(KEY_ENTER);
  // A failed workstation query leaves s as it was, while the failed comment queries further down
  // empty it.
  s = "kept";
  EXPECT_NE(QueryWkstaString("\\\\NOWHERE", WKSTA_USER_NAME, s), 0u);
  EXPECT_EQ(s, "kept");
  EXPECT_NE(QueryServerVersion("\\\\NOWHERE", major, minor, type, &text), 0u);
  // The earlier calls left 4 in major and a nonzero type, so a sum of 0 shows that the failure
  // reset them.
  EXPECT_EQ(major + minor + static_cast<int>(type), 0);
  EXPECT_EQ(text, "");
  EXPECT_NE(QueryUserComment("", "NOBODY", s), 0u);
  EXPECT_EQ(s, "");
  EXPECT_NE(QueryGroupComment("", "NOGROUP", s), 0u);
  EXPECT_TRUE(KeyAvailable());
}

// Fifteen characters is the longest name accepted. Leading backslashes are not counted, and blanks
// are dropped around the name but refused inside it. An empty name is valid and stays empty.
TEST_F(NetQueryTest, ServerNamesAsTheUserGivesThem) {
  struct Case {
    const char* given;
    APIRET rc;
    const char* bare;
  } cases[] = {
      {"SRV1", 0, "SRV1"},
      {"  \\\\SRV1 ", 0, "SRV1"},
      {"", 0, ""},
      {"ABCDEFGHIJKLMNO", 0, "ABCDEFGHIJKLMNO"},
      {"ABCDEFGHIJKLMNOP", NERR_InvalidComputer, ""},
      {"\\\\ABCDEFGHIJKLMNOP", NERR_InvalidComputer, ""},
      {"SRV 1", NERR_InvalidComputer, ""},
      {"SRV\\DATA", NERR_InvalidComputer, ""},
      {"SRV\x01", NERR_InvalidComputer, ""},
      {"SRV\t", NERR_InvalidComputer, ""},
  };
  for (const Case& c : cases) {
    // A refused name must leave the caller's string untouched.
    std::string bare = "before";
    EXPECT_EQ(NetServerName(c.given, bare), c.rc) << c.given;
    EXPECT_EQ(bare, c.rc == 0 ? c.bare : "before") << c.given;
  }
}

TEST_F(NetQueryTest, ResolvesUncAndLocalPathsWithDotsByName) {
  AddShare("DATA", "C:\\DATA");
  struct Case {
    const char* path;
    const char* server;
    const char* local;
  } cases[] = {
      {"\\\\SRV1\\DATA\\DIR\\FILE", "\\\\SRV1", "C:\\DATA\\DIR\\FILE"},
      {"\\\\SRV1\\DATA", "\\\\SRV1", "C:\\DATA\\"},  // the share itself, as a directory
      {"\\\\SRV1\\DATA\\..\\..\\X", "\\\\SRV1", "C:\\DATA\\X"},  // never above the share
      {"C:\\", "", "C:\\"},
      {"C:\\DIR\\.", "", "C:\\DIR"},
      {"C:\\DIR\\..", "", "C:\\"},
      {"C:\\DIR\\SUB\\..\\FILE", "", "C:\\DIR\\FILE"},
      {"c:\\..\\..", "", "C:\\"},
  };
  for (const Case& c : cases) {
    // The server starts with an old value because a local path has to clear it, not just leave it
    // alone.
    std::string server = "old", local;
    EXPECT_EQ(ResolveServerPath(server, c.path, local), 0u) << c.path;
    EXPECT_EQ(server, c.server) << c.path;
    EXPECT_EQ(local, c.local) << c.path;
  }
}

TEST_F(NetQueryTest, UnknownServerOrShareIsReportedWithTheDomainsCode) {
  // One path fails at the server, the other at the share; both must end in the same box and leave
  // the local path empty.
  for (const char* path : {"\\\\NOWHERE\\DATA\\X", "\\\\SRV1\\NOSHARE\\X"}) {
    std::string server, local;
    APIRET rc = 0;
    {
      ScreenWatch watch("NetShareGetInfo()", [] {}, {KEY_ENTER});
      rc = ResolveServerPath(server, path, local);
      EXPECT_TRUE(watch.Seen()) << path;
    }
    EXPECT_NE(rc, 0u) << path;
    EXPECT_EQ(local, "") << path;
  }
}

// A workstation WKS1 of the domain with drive X: attached to SRV1's DATA.
class AttachedPathTest : public NetContextTest {
 protected:
  // The order matters: the share must exist and ADMIN must be logged on from WKS1 before X: can be
  // attached to it.
  void SetUp() override {
    NetContextTest::SetUp();
    AddShare("DATA", "C:\\DATA");
    LanConfig cfg{db, "WKS1", {}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    ASSERT_EQ(NetWkstaSetUID2("", "", "ADMIN", ADMIN_PW, "", WKSTA_FORCE, 1, 4096, info, avail), 0u);
    std::string remote = "\\\\SRV1\\DATA";
    // Two leading bytes, the name and a closing zero: 2 + 11 + 1 = 14 bytes for this share. The
    // vector starts zeroed, so the terminator needs no line of its own.
    std::vector<uint8_t> d(2 + remote.size() + 1, 0);
    d[0] = 1;
    std::copy(remote.begin(), remote.end(), d.begin() + 2);
    ASSERT_EQ(DosFSAttach("X:", "LAN", d.data(), static_cast<uint32_t>(d.size()), FS_ATTACH), 0u);
  }
  // Undone in reverse order, as the detach needs the LAN still running. Its result is ignored
  // because TearDown also runs when SetUp stopped before the attach.
  void TearDown() override {
    DosFSAttach("X:", "LAN", nullptr, 0, FS_DETACH);
    LanShutdown();
    NetContextTest::TearDown();
  }
};

TEST_F(AttachedPathTest, DriveAttachedToAShareBelongsToItsServer) {
  // The root of X: is the share itself, so ".." stops there. Unlike the UNC form of the share,
  // which gives "C:\DATA\", the drive's root comes back without a trailing backslash.
  for (auto [path, local] : {std::pair{"X:\\SUB\\FILE", "C:\\DATA\\SUB\\FILE"}, std::pair{"X:\\", "C:\\DATA"},
                             std::pair{"X:\\SUB\\..\\..", "C:\\DATA"}}) {
    std::string server, out;
    EXPECT_EQ(ResolveServerPath(server, path, out), 0u) << path;
    EXPECT_EQ(server, "\\\\SRV1") << path;
    EXPECT_EQ(out, local) << path;
  }
}

}  // namespace
