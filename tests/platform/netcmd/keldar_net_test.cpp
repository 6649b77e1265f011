// keldar-net as an administrator's scripts run it: what each run may
// change, its exit code and its two output streams.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/netcmd/keldar_net_run.h"

#ifdef KELDAR_NET_BINARY
namespace {

class KeldarNetTest : public DomainTest {
 protected:
  NetRun Net(const std::string& computer, const std::string& args, const std::string& input = "") {
    return RunKeldarNet(dir, "--database " + db + " --computer " + computer + " " + args, input);
  }
  std::string DriveHost(const std::string& share) {
    std::string host;
    APIRET rc = a->ResolveUnc("SRV1", share, host);
    return rc ? "error " + std::to_string(rc) : host;
  }
};

TEST_F(KeldarNetTest, OnlyAnAdministratorChangesTheServersDrives) {
  std::filesystem::create_directories(dir + "/d");
  std::filesystem::create_directories(dir + "/e");
  std::string drives = "--drive C=" + dir + "/c --drive D=" + dir + "/d ";
  NetRun r = Net("SRV1", drives + "CONFIG");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string d = std::filesystem::canonical(dir + "/d").string();
  EXPECT_EQ(DriveHost("D$"), d);
  // Runs without --drive, read-only or not, leave the drives alone.
  for (const char* args : {"USER", "CONFIG", "GROUP STAFF /ADD"}) {
    r = Net("SRV1", args);
    EXPECT_EQ(r.code, 0) << args << r.err;
    EXPECT_EQ(DriveHost("D$"), d) << args;
  }
  // A guest at the server's own workstation may not move them; the same
  // drives again are no change.
  ASSERT_EQ(Logoff(*a), 0u);
  r = Net("SRV1", "--drive C=" + dir + "/c --drive D=" + dir + "/e CONFIG");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("error 5"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  EXPECT_EQ(DriveHost("D$"), d);
  ASSERT_EQ(Logoff(*a), 0u);
  r = Net("SRV1", drives + "CONFIG");
  EXPECT_EQ(r.code, 0) << r.err;
  // --drive on a workstation that is no server.
  r = Net("WS9", drives + "CONFIG");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("2114"), std::string::npos) << r.err;
}

TEST_F(KeldarNetTest, PrintFilePrintsRegularFilesOnly) {
  ASSERT_EQ(Net("SRV1", "PRINT LASER /ADD /HOLD").code, 0);
  std::filesystem::create_directories(dir + "/adir");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  { std::ofstream(dir + "/doc.txt") << "hello printer\n"; }
  struct Case {
    std::string path;
    int code;
    const char* says;
  } cases[] = {
      {dir + "/adir", 2, "no regular file"},
      {"/dev/zero", 2, "no regular file"},
      {dir + "/fifo", 2, "no regular file"},
      {dir + "/missing", 2, "cannot be opened"},
      {dir + "/doc.txt", 0, "was queued"},
  };
  for (const Case& c : cases) {
    NetRun r = RunKeldarNet(dir, "--database " + db + " --computer SRV1 PRINT LASER /FILE:" + c.path, "", "timeout 20");
    EXPECT_EQ(r.code, c.code) << c.path << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.path << r.out << r.err;
  }
  NetRun r = Net("SRV1", "PRINT LASER");
  EXPECT_NE(r.out.find("14 bytes"), std::string::npos) << r.out;
}

}  // namespace
#endif
