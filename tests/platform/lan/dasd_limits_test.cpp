// Directory size limits: the functions found by name, the records, the
// space used from the host tree, and enforcement on writes through shares.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_access.h"
#include "platform/netbios/modules.h"

namespace {

// Checks directory size limits through the NetDASD functions, which the fixture finds by name in
// NETAPI and calls through pointers. The LAN layer runs as SRV1 with C: mapped to the fixture's
// host directory, so the space used is that of real files the tests put there. Limits are given in
// KB; in the records built here a flag of 1 enforces the limit and 0 makes it advisory. The last
// test sets a limit on a local path and sees it applied to writes through a share.
DASD_INFO_0 Limit(const std::string& path, uint32_t kb, uint8_t force = 1) {
  DASD_INFO_0 r;
  r.d0_resource_name = path;
  r.d0_max = kb;
  r.d0_flag = force;
  r.d0_thresh = 80;
  r.d0_delta = 5;
  return r;
}

class DasdTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    HMODULE h = 0;
    ASSERT_EQ(DosQueryModuleHandle("NETAPI", h), 0u);
    // The order of the names decides which pointer is cast to which type below, so the two lists
    // must change together. NETDASDENUM is looked up only to see that it exists.
    PFN fn[6] = {};
    const char* names[] = {"NETDASDGETINFO", "NETDASDSETINFO", "NETDASDADD", "NETDASDDEL", "NETDASDCHECK", "NETDASDENUM"};
    for (int i = 0; i < 6; ++i) ASSERT_EQ(DosQueryProcAddr(h, 0, names[i], fn[i]), 0u) << names[i];
    getInfo = reinterpret_cast<NetDASDGetInfoFn>(fn[0]);
    setInfo = reinterpret_cast<NetDASDSetInfoFn>(fn[1]);
    add = reinterpret_cast<NetDASDAddFn>(fn[2]);
    del = reinterpret_cast<NetDASDDelFn>(fn[3]);
    check = reinterpret_cast<NetDASDCheckFn>(fn[4]);
  }
  void TearDown() override {
    LanShutdown();
    DomainTest::TearDown();
  }
  NetDASDGetInfoFn getInfo = nullptr;
  NetDASDSetInfoFn setInfo = nullptr;
  NetDASDAddFn add = nullptr;
  NetDASDDelFn del = nullptr;
  NetDASDCheckFn check = nullptr;
};

TEST_F(DasdTest, FunctionsCanBeMadeAbsentOneByOne) {
  HMODULE h = 0;
  ASSERT_EQ(DosQueryModuleHandle("NETAPI", h), 0u);
  PFN fn = nullptr;
  // Hides this one entry; the others are still found. With an empty entry name, as further down,
  // the whole module is hidden.
  DosSetEntryAbsent("NETAPI", "NETDASDENUM", true);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "NETDASDENUM", fn), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "NETDASDGETINFO", fn), 0u);
  DosSetEntryAbsent("NETAPI", "NETDASDENUM", false);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "NETDASDENUM", fn), 0u);
  DosSetEntryAbsent("NETAPI", "", true);
  EXPECT_EQ(DosQueryModuleHandle("NETAPI", h), ERROR_MOD_NOT_FOUND);
  // Put back, because SetUp looks up the module and its six entries before each test of this
  // fixture.
  DosSetEntryAbsent("NETAPI", "", false);
  EXPECT_EQ(DosQueryModuleHandle("NETAPI", h), 0u);
}

TEST_F(DasdTest, GetInfoGivesLimitZeroUntilOneIsAddedAndUsedSpaceComesFromTheTree) {
  std::ofstream(dir + "/c/data/a.bin") << std::string(3000, 'a');
  std::ofstream(dir + "/c/data/sub/b.bin") << std::string(2000, 'b');
  DASD_INFO_0 r;
  uint32_t avail = 0;
  ASSERT_EQ(getInfo("", "C:\\DATA", 0, 4096, r, avail), 0u);
  // A directory without a limit is not an error for getInfo, which reports a maximum of zero.
  // Changing or deleting a limit does require one.
  EXPECT_EQ(r.d0_max, 0u);
  EXPECT_EQ(r.d0_use, 5u);   // 5000 bytes, in whole KB
  EXPECT_EQ(setInfo("", 0, Limit("C:\\DATA", 100), 4096), NERR_DasdNoLimit);
  ASSERT_EQ(add("", 0, Limit("C:\\DATA", 100), 4096), 0u);
  EXPECT_EQ(add("", 0, Limit("C:\\DATA", 100), 4096), NERR_DasdLimitExists);
  // The path in lower case reaches the same record, as the 2048 read back below shows.
  ASSERT_EQ(setInfo("", 0, Limit("c:\\data", 2048), 4096), 0u);
  ASSERT_EQ(getInfo("", "C:\\DATA", 0, 4096, r, avail), 0u);
  EXPECT_EQ(r.d0_max, 2048u);
  EXPECT_EQ(r.d0_flag, 1);
  EXPECT_EQ(r.d0_thresh, 80);
  EXPECT_EQ(r.d0_delta, 5);
  EXPECT_EQ(check("", "C:\\DATA\\SUB", 0, 4096, r, avail), 0u);
  // Counts SUB alone: its 2000 bytes are rounded up to 2 KB. SUB needs no limit of its own for the
  // check to succeed.
  EXPECT_EQ(r.d0_use, 2u);
  // An advisory limit cannot start below the space used; a forced one can.
  EXPECT_EQ(setInfo("", 0, Limit("C:\\DATA", 1, 0), 4096), NERR_DasdBelowUsed);
  EXPECT_EQ(setInfo("", 0, Limit("C:\\DATA", 1, 1), 4096), 0u);
  EXPECT_EQ(del("", "C:\\DATA"), 0u);
  EXPECT_EQ(del("", "C:\\DATA"), NERR_DasdNoLimit);
}

TEST_F(DasdTest, BadPathsAndCallersGetClearCodes) {
  DASD_INFO_0 r;
  uint32_t avail = 0;
  EXPECT_EQ(getInfo("", "C:\\MISSING", 0, 4096, r, avail), NERR_DasdDirNotFound);
  EXPECT_EQ(getInfo("", "Q:\\DATA", 0, 4096, r, avail), NERR_DasdNotEnabled);
  // A path with .. is refused as a bad parameter and is not looked up.
  EXPECT_EQ(getInfo("", "C:\\DATA\\..\\..", 0, 4096, r, avail), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(getInfo("", "C:\\DATA", 1, 4096, r, avail), ERROR_INVALID_LEVEL);
  EXPECT_EQ(getInfo("", "C:\\DATA", 0, 10, r, avail), NERR_BufTooSmall);
  // A limit on a directory that vanished can still be removed.
  std::filesystem::create_directories(dir + "/c/gone");
  ASSERT_EQ(add("", 0, Limit("C:\\GONE", 10), 4096), 0u);
  std::filesystem::remove(dir + "/c/gone");
  EXPECT_EQ(getInfo("", "C:\\GONE", 0, 4096, r, avail), NERR_DasdDirNotFound);
  // Deleting works on the record alone, whereas getInfo has to find the directory to measure it.
  EXPECT_EQ(del("", "C:\\GONE"), 0u);
  AddUser("JOE", "PW1");
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  EXPECT_EQ(getInfo("", "C:\\DATA", 0, 4096, r, avail), ERROR_ACCESS_DENIED);
  EXPECT_EQ(add("", 0, Limit("C:\\DATA", 10), 4096), ERROR_ACCESS_DENIED);
  // An ordinary user may check a directory though he may neither read nor add its limit.
  EXPECT_EQ(check("", "C:\\DATA", 0, 4096, r, avail), 0u);
}

TEST_F(DasdTest, AWriteThroughAShareStopsAtAnEnforcedLimitWithNothingHalfWritten) {
  AddShare("DATA", "C:\\DATA", ACCESS_READ);
  // The file lies in SUB but counts towards the limit of DATA above it.
  ASSERT_EQ(add("", 0, Limit("C:\\DATA", 4, 1), 4096), 0u);   // 4096 bytes
  HFILE h = 0;
  uint32_t action = 0, done = 0;
  ASSERT_EQ(DosOpen("\\\\SRV1\\DATA\\SUB\\F.BIN", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_READWRITE, nullptr), 0u);
  std::string chunk(3000, 'x');
  EXPECT_EQ(DosWrite(h, chunk.data(), 3000, &done), 0u);
  EXPECT_EQ(done, 3000u);
  // 3000 + 3000 = 6000 bytes would pass 4096. The write is refused as a whole, with zero bytes
  // done, and not cut down to the 1096 that still fit.
  EXPECT_EQ(DosWrite(h, chunk.data(), 3000, &done), ERROR_DISK_FULL);
  EXPECT_EQ(done, 0u);
  // Overwriting what is there does not grow the file.
  uint64_t pos = 0;
  ASSERT_EQ(DosSetFilePtr(h, 0, FILE_BEGIN, &pos), 0u);
  EXPECT_EQ(DosWrite(h, chunk.data(), 3000, &done), 0u);
  // Growing the file without writing data is held to the same limit, and the size stays at 3000.
  EXPECT_EQ(DosSetFileSize(h, 100000), ERROR_DISK_FULL);
  DosClose(h);
  EXPECT_EQ(std::filesystem::file_size(dir + "/c/data/sub/F.BIN"), 3000u);
  // Advisory: the write goes through.
  ASSERT_EQ(setInfo("", 0, Limit("C:\\DATA", 4, 0), 4096), 0u);
  ASSERT_EQ(DosOpen("\\\\SRV1\\DATA\\SUB\\F.BIN", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE, nullptr), 0u);
  ASSERT_EQ(DosSetFilePtr(h, 0, FILE_END, &pos), 0u);
  // Appends at the end, which brings the file to 6000 bytes, the size that was refused while the
  // limit was enforced.
  EXPECT_EQ(DosWrite(h, chunk.data(), 3000, &done), 0u);
  EXPECT_EQ(done, 3000u);
  DosClose(h);
}

}  // namespace
