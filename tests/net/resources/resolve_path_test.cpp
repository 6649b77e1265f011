// Which server owns a panel path and how that server names it: a UNC path,
// a drive attached to a share of SRV1 (from the workstation WKS1), and a
// local drive, with the clean-up of trailing backslashes and dots.
#include "net/net_query.h"
#include "net/resources/resources_common.h"
#include "net/resources/resources_fixture.h"
#include "platform/dos/dos_testing.h"

namespace {

class ResolvePathTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    LanConfig cfg{db, "WKS1", {}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    ASSERT_EQ(NetWkstaSetUID2("", "", "ADMIN", ADMIN_PW, "", WKSTA_FORCE, 1, 4096, info, avail), 0u);
    std::string remote = "\\\\SRV1\\DATA";
    std::vector<uint8_t> data(2 + remote.size() + 1, 0);
    data[0] = 1;
    std::copy(remote.begin(), remote.end(), data.begin() + 2);
    ASSERT_EQ(DosFSAttach("X:", "LAN", data.data(), static_cast<uint32_t>(data.size()), FS_ATTACH), 0u);
  }
  void TearDown() override {
    DosFSAttach("X:", "LAN", nullptr, 0, FS_DETACH);
    LanShutdown();
    ResourceTest::TearDown();
  }
};

TEST_F(ResolvePathTest, TheServerAndItsOwnPathOfEachKindOfPath) {
  struct Case {
    const char* path;
    const char* server;
    const char* local;
  } cases[] = {
      {"\\\\SRV1\\DATA\\SUB\\C.TXT", "\\\\SRV1", "C:\\DATA\\SUB\\C.TXT"},
      {"\\\\SRV1\\DATA", "\\\\SRV1", "C:\\DATA\\"},   // a UNC path is not cleaned up
      {"X:\\SUB\\C.TXT", "\\\\SRV1", "C:\\DATA\\SUB\\C.TXT"},
      {"X:\\SUB\\.", "\\\\SRV1", "C:\\DATA\\SUB"},
      {"X:\\", "\\\\SRV1", "C:\\DATA"},
  };
  for (const Case& c : cases) {
    std::string server = "unchanged", local;
    EXPECT_EQ(ResolveServerPath(server, c.path, local), 0u) << c.path;
    EXPECT_EQ(server, c.server) << c.path;
    EXPECT_EQ(local, c.local) << c.path;
  }
  // A local drive has no server; its root keeps its backslash.
  uint32_t cur = 0, map = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&cur, &map), 0u);
  std::string drive(1, static_cast<char>('A' + cur - 1));
  std::string server = "unchanged", local;
  EXPECT_EQ(ResolveServerPath(server, drive + ":\\", local), 0u);
  EXPECT_EQ(server, "");
  EXPECT_EQ(local, drive + ":\\");
  EXPECT_EQ(ResolveServerPath(server, drive + ":\\DIR\\.", local), 0u);
  EXPECT_EQ(local, drive + ":\\DIR");
  EXPECT_TRUE(ResourceSameServer("\\\\SRV1", "\\\\srv1"));
  EXPECT_TRUE(ResourceSameServer("", "\\\\WKS1"));
  EXPECT_FALSE(ResourceSameServer("", "\\\\SRV1"));
}

}  // namespace
