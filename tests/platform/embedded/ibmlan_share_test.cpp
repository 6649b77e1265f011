// Where a server's IBMLAN$ share (and with it the DCDB) lives: C:\IBMLAN
// of a configured C:, the user's data directory when C: is the host's
// root, or the configured directory.
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_alias.h"

namespace {

class IbmlanTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    if (const char* old = getenv("XDG_DATA_HOME")) oldXdg = old;
    xdg = std::filesystem::canonical(dir).string() + "/xdg";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  }
  void TearDown() override {
    if (oldXdg) setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    DomainTest::TearDown();
  }
  std::shared_ptr<EmbeddedDomain> OpenServer(std::vector<std::pair<char, std::string>> drives, const std::string& ibmlan,
                                             APIRET& rc, std::string& msg) {
    DomainOpenConfig cfg;
    cfg.database = db;
    cfg.computerName = "SRV1";
    cfg.loginUser = "admin";
    cfg.drives = std::move(drives);
    cfg.setDrives = true;   // as the program opens it
    cfg.ibmlanDirectory = ibmlan;
    return EmbeddedDomain::Open(cfg, rc, msg);
  }
  static std::string SharePath(EmbeddedDomain& d) {
    SHARE_INFO_2 s;
    uint32_t avail = 0;
    EXPECT_EQ(d.NetShareGetInfo("", "IBMLAN$", 8192, s, avail), 0u);
    return s.shi2_path;
  }
  // "C:" + the host path with backslashes.
  static std::string OnRoot(const std::string& host) {
    std::string p = "C:" + host;
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  std::string xdg;
  std::optional<std::string> oldXdg;
};

TEST_F(IbmlanTest, HostRootDriveUsesTheDataDirectoryAndMovesOldShares) {
  // The fixture's C: is a directory of its own: C:\IBMLAN there.
  EXPECT_EQ(SharePath(*a), "C:\\IBMLAN");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/c/IBMLAN"));
  a.reset();

  // The same server with no drives configured (C: is "/"): the share that
  // pointed at C:\IBMLAN moves to the data directory, made with mode 0700.
  APIRET rc = 0;
  std::string msg;
  auto d = OpenServer({}, "", rc, msg);
  ASSERT_TRUE(d) << msg;
  const std::string data = xdg + "/keldar/IBMLAN";
  EXPECT_EQ(SharePath(*d), OnRoot(data));
  struct stat st{};
  ASSERT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The DCDB is made there and read through the share.
  ASSERT_EQ(Logon(*d, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(d->Oem()->NetUserDCDBInit("", "ADMIN"), 0u);
  EXPECT_TRUE(std::filesystem::exists(data + "/DCDB/USERS/ADMIN/USER.S"));
  for (const char* sub : {"FILES", "PRINTERS", "DEVICES"})
    EXPECT_TRUE(std::filesystem::is_directory(data + "/DCDB/" + sub)) << sub;
  std::string host;
  ASSERT_EQ(d->ResolveUnc("SRV1", "IBMLAN$", host), 0u);
  EXPECT_EQ(host, data);

  // Opened again, it stays; a share of an administrator's choice that
  // still resolves is kept as well.
  d.reset();
  d = OpenServer({}, "", rc, msg);
  ASSERT_TRUE(d) << msg;
  EXPECT_EQ(SharePath(*d), OnRoot(data));
}

TEST_F(IbmlanTest, ConfiguredDirectoryIsNamedByTheDriveThatHoldsIt) {
  a.reset();
  std::filesystem::create_directories(dir + "/srv");
  APIRET rc = 0;
  std::string msg;
  auto d = OpenServer({{'C', dir + "/c"}, {'D', dir + "/srv"}}, dir + "/srv/lan/res", rc, msg);
  ASSERT_TRUE(d) << msg;
  EXPECT_EQ(SharePath(*d), "D:\\lan\\res");
  struct stat st{};
  ASSERT_EQ(stat((dir + "/srv/lan/res").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(Logon(*d, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(d->Oem()->NetUserDCDBInit("", "ADMIN"), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir + "/srv/lan/res/DCDB/USERS/ADMIN/USER.S"));
  d.reset();

  // Without the setting the share stays where it is while it resolves.
  d = OpenServer({{'C', dir + "/c"}, {'D', dir + "/srv"}}, "", rc, msg);
  ASSERT_TRUE(d) << msg;
  EXPECT_EQ(SharePath(*d), "D:\\lan\\res");
  d.reset();

  // Settings that cannot be served are refused with a message naming them,
  // and the database is left as it was.
  struct Case {
    std::string dir;
    const char* says;
  } bad[] = {{"relative/dir", "not an absolute"}, {dir + "/elsewhere", "lies on no drive"}};
  for (const Case& c : bad) {
    d = OpenServer({{'C', dir + "/c"}, {'D', dir + "/srv"}}, c.dir, rc, msg);
    EXPECT_FALSE(d) << c.dir;
    EXPECT_NE(rc, 0u) << c.dir;
    EXPECT_NE(msg.find(c.dir), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
  }
  d = OpenServer({{'C', dir + "/c"}, {'D', dir + "/srv"}}, "", rc, msg);
  ASSERT_TRUE(d) << msg;
  EXPECT_EQ(SharePath(*d), "D:\\lan\\res");
}

}  // namespace
