// What an open and close costs through a share and through an attached
// drive, next to the same open on a drive of this machine.  Built but not
// run by the test suite (timings belong to no assertion); run it with
//   test_platform_lan --gtest_filter='*ShareOpenTiming*' --gtest_also_run_disabled_tests
// It prints microseconds per DosOpen + DosClose, best of three rounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/embedded/domain_fixture.h"
#include "platform/dos/dos_testing.h"
#include "platform/lan/lan_access.h"
#include "platform/lan/lan_drives.h"

namespace {

constexpr int ROUNDS = 3;
// KELDAR_TIMING_OPENS=n changes the opens per round (5000).
const int OPENS = [] {
  const char* n = std::getenv("KELDAR_TIMING_OPENS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 5000;
}();

APIRET OpenClose(const std::string& path) {
  HFILE h = 0;
  uint32_t action = 0;
  APIRET rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (rc == 0) rc = DosClose(h);
  return rc;
}

// Best microseconds per open and close of path over the rounds.
double MicrosPerOpen(const std::string& path) {
  double best = 1e30;
  for (int round = 0; round < ROUNDS; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < OPENS; ++i) {
      APIRET rc = OpenClose(path);
      if (rc != 0) {
        ADD_FAILURE() << path << " rc " << rc;
        return 0;
      }
    }
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / OPENS);
  }
  return best;
}

APIRET LogonHere(const std::string& user, const std::string& pw) {
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  return NetWkstaSetUID2("", "", user, pw, "", WKSTA_FORCE, 1, 4096, info, avail);
}

APIRET Attach(const std::string& device, const std::string& remote) {
  std::vector<uint8_t> d(2 + remote.size() + 1, 0);
  d[0] = 1;
  std::copy(remote.begin(), remote.end(), d.begin() + 2);
  return DosFSAttach(device, "LAN", d.data(), static_cast<uint32_t>(d.size()), FS_ATTACH);
}

class ShareOpenTiming : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    AddShare("DATA", "C:\\DATA", ACCESS_READ);
    AddUser("JOE", "PW1");
    std::ofstream(dir + "/c/data/f.txt") << "hello";
    ASSERT_EQ(DosConfigureDrives({{'D', dir + "/c/data"}}), 0u);
    LanConfig cfg{db, "WKS1", {}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    // The default interval between "still open?" questions, as the program runs.
    DosTestClearFaults();
  }
  void TearDown() override {
    DosFSAttach("X:", "LAN", nullptr, 0, FS_DETACH);
    LanShutdown();
    DosConfigureDrives({});
    DomainTest::TearDown();
  }
};

TEST_F(ShareOpenTiming, DISABLED_OpenAndCloseDirectThroughAShareAndThroughAnAttachedDrive) {
  ASSERT_EQ(LogonHere("ADMIN", ADMIN_PW), 0u);
  double direct = MicrosPerOpen("D:\\f.txt");
  double uncAdmin = MicrosPerOpen("\\\\SRV1\\DATA\\f.txt");
  ASSERT_EQ(LogonHere("JOE", "PW1"), 0u);
  double uncUser = MicrosPerOpen("\\\\SRV1\\DATA\\f.txt");
  ASSERT_EQ(a->Access()->NetAccessAdd("", {"C:\\DATA", 0, {{"JOE", ACCESS_READ}}}, 4096), 0u);
  double uncAcl = MicrosPerOpen("\\\\SRV1\\DATA\\f.txt");
  // The rights check on its own (it asks the database whether anything
  // changed) and right after the resolution of the same path (it takes
  // the resolver's answer).
  std::shared_ptr<NetBackend> wks = LanBackendFor("\\\\SRV1");
  ASSERT_TRUE(wks && wks->Access());
  auto perCall = [&](auto&& call) -> double {
    auto start = std::chrono::steady_clock::now();
    APIRET rc = 0;
    for (int i = 0; i < OPENS && rc == 0; ++i) rc = call();
    EXPECT_EQ(rc, 0u);
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / OPENS;
  };
  // Long enough after the last resolution that the check asks for itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double checkAlone = perCall([&] { return wks->Access()->FileRightsCheck("SRV1", "DATA", "f.txt", NET_FILE_READ); });
  std::string hostRoot;
  double resolveAlone = perCall([&] { return wks->ResolveUnc("SRV1", "DATA", hostRoot); });
  double resolveCheck = perCall([&] {
    APIRET rc = wks->ResolveUnc("SRV1", "DATA", hostRoot);
    return rc ? rc : wks->Access()->FileRightsCheck("SRV1", "DATA", "f.txt", NET_FILE_READ);
  });
  // The same without the server's open-file records: what the path and
  // the rights cost alone.
  DosSetNetRequester(nullptr);
  double uncNoRecords = MicrosPerOpen("\\\\SRV1\\DATA\\f.txt");
  LanRegisterRequester();
  ASSERT_EQ(Attach("X:", "\\\\SRV1\\DATA"), 0u);
  double drive = MicrosPerOpen("X:\\f.txt");
  std::printf("per DosOpen + DosClose, best of %d x %d:\n", ROUNDS, OPENS);
  std::printf("  direct (D:\\f.txt)                 %8.1f us\n", direct);
  std::printf("  \\\\SRV1\\DATA, administrator        %8.1f us  %5.2fx\n", uncAdmin, uncAdmin / direct);
  std::printf("  \\\\SRV1\\DATA, user, no ACL         %8.1f us  %5.2fx\n", uncUser, uncUser / direct);
  std::printf("  \\\\SRV1\\DATA, user, ACL on C:\\DATA %8.1f us  %5.2fx\n", uncAcl, uncAcl / direct);
  std::printf("  the same without open-file records %8.1f us  %5.2fx\n", uncNoRecords, uncNoRecords / direct);
  std::printf("  FileRightsCheck alone, warm       %8.1f us\n", checkAlone);
  std::printf("  ResolveUnc alone, warm            %8.1f us\n", resolveAlone);
  std::printf("  ResolveUnc + FileRightsCheck      %8.1f us\n", resolveCheck);
  std::printf("  X: attached, user, ACL            %8.1f us  %5.2fx\n", drive, drive / direct);
}

}  // namespace
