// Attaching drives to shares of a real embedded domain and detaching them.
#include "platform/dos/dos_testing.h"
#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan.h"
#include "system/system_fixture.h"

namespace {

// Plays the attach and detach dialogs with scripted keys against a real domain and then checks,
// from the DOS side, which path a letter holds and which disk is current. An Answerer pairs text
// expected on the screen with the keys to send, so it is created before the call that waits for
// those keys, and Finish is checked after that call returns. SetUp builds the domain, the logon,
// the drive map and the panel's global state in that order; drive numbers count from A: as 1, so
// D: is 4 and E: is 5.
class AttachTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    AddShare("DATA", "C:\\DATA");
    // The share's C:\DATA is c/data under dir, so this file is what E:\a.txt opens after the
    // attach.
    std::ofstream(dir + "/c/data/a.txt") << "hello";
    LanConfig cfg{db, "WKS1", {}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    ASSERT_EQ(NetWkstaSetUID2("", "", "ADMIN", ADMIN_PW, "", WKSTA_FORCE, 1, 4096, info, avail), 0u);
    // D: is the only letter mapped here, which leaves E: as the first free one that the tests
    // expect.
    ASSERT_EQ(DosConfigureDrives({{'D', dir}}), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    FlushKeys();
    PanelHooks() = PanelCommandHooks{};
    RegisterSystemCommands();
    // Attach and Drives are globals that outlive a test; a remembered share name or drive error
    // could change the next test's dialogs.
    Attach = AttachSettings{};
    for (DriveRecord& d : Drives) d = DriveRecord{};
    ConfigText = "[Nicknames]\nmydata = \\\\SRV1\\DATA\n";
    watchdog = std::make_unique<EscWatchdog>();
  }
  void TearDown() override {
    watchdog.reset();
    for (const char* d : {"E:", "F:", "X:"}) DosFSAttach(d, "LAN", nullptr, 0, FS_DETACH);
    ConfigText.clear();
    FlushKeys();
    DosConfigureDrives({});
    LanShutdown();
    DomainTest::TearDown();
  }
  std::unique_ptr<EscWatchdog> watchdog;
  // Gives an empty string for any query error, so the tests read "" as a letter with nothing
  // attached.
  static std::string NetPath(const std::string& device) {
    FSQBUFFER2 info;
    if (DosQueryFSAttach(device, 0, FSAIL_QUERYNAME, info) != NO_ERROR) return "";
    return info.rgFSAData;
  }
  // Attaches the nickname's share to the first free letter, E:.
  static void AttachMyData(uint32_t& drive) {
    Answerer attach({{"Assign Drive To Remote File System", "\t\tmydata\r"}});
    ASSERT_EQ(AttachRemoteDrive(drive), 0);
    ASSERT_TRUE(attach.Finish());
  }
  static uint32_t Current() {
    uint32_t drive = 0, map = 0;
    DosQueryCurrentDisk(&drive, &map);
    return drive;
  }
};

TEST_F(AttachTest, ASharedNameThatIsANicknameAttachesItsPathAndBecomesCurrent) {
  uint32_t drive = 0;
  Answerer answers({{"Assign Drive To Remote File System", "\t\tmydata\r"}});
  EXPECT_EQ(AttachRemoteDrive(drive), 0);
  ASSERT_TRUE(answers.Finish());
  // The first free letter after C: and D:.
  EXPECT_NE(answers.step(0).seenScreen.find("Unassigned: EFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
  EXPECT_EQ(drive, 5u);
  EXPECT_EQ(Current(), 5u);
  EXPECT_EQ(NetPath("E:"), "\\\\SRV1\\DATA");
  // What was typed is kept for the next attach; the nickname stays a name.
  EXPECT_EQ(Attach.sharedName, "MYDATA");
  EXPECT_EQ(DriveDescription('E'), "(LAN)  \\\\SRV1\\DATA");
}

TEST_F(AttachTest, F2ListsTheNicknamesAndEnterTakesThePathAfterTheEqualsSign) {
  uint32_t drive = 0;
  // The queued F2 is the first key the attach dialog reads, so the nickname list opens before the
  // script's first step.
  PushCode(KEY_F2);
  Answerer answers({{"mydata = ", "\r"}, {"Unassigned:", "\r"}});
  EXPECT_EQ(AttachRemoteDrive(drive), 0);
  ASSERT_TRUE(answers.Finish());
  EXPECT_EQ(Attach.sharedName, "\\\\SRV1\\DATA");
  EXPECT_EQ(NetPath("E:"), "\\\\SRV1\\DATA");
}

TEST_F(AttachTest, AnUnknownShareOrServerShowsTheDomainsCodeAndAttachesNothing) {
  for (const char* name : {"\\\\SRV1\\NOPE", "\\\\NOSRV\\DATA"}) {
    uint32_t drive = 0;
    Answerer answers({{"Assign Drive To Remote File System", std::string("\t\t") + name + "\r"}, {"DosFSAttach()", "\r"}});
    int rc = AttachRemoteDrive(drive);
    EXPECT_GT(rc, 0) << name;
    ASSERT_TRUE(answers.Finish()) << name;
    EXPECT_NE(answers.step(1).seenScreen.find(std::to_string(rc)), std::string::npos) << name;
    EXPECT_EQ(NetPath("E:"), "") << name;
    EXPECT_EQ(Current(), 4u);
  }
}

TEST_F(AttachTest, DetachingTheCurrentDriveSwitchesToTheBootDriveFirst) {
  uint32_t drive = 0;
  ASSERT_NO_FATAL_FAILURE(AttachMyData(drive));
  ASSERT_EQ(Current(), 5u);
  // After a detach the popup opens again, so Esc is needed to leave it; the result is still 0
  // because E: was detached.
  Answerer detach({{" Detach Drive ", "E"}, {" Detach Drive ", "\x1b"}});
  EXPECT_EQ(DetachDrive(drive), 0);
  ASSERT_TRUE(detach.Finish());
  // The popup came back without the detached drive.
  EXPECT_EQ(detach.step(1).seenScreen.find(" E: "), std::string::npos);
  EXPECT_EQ(drive, 3u);
  EXPECT_EQ(Current(), 3u);
  EXPECT_EQ(NetPath("E:"), "");
}

// Detaching a drive with files open asks first: No keeps it, Yes ends the
// open files (their handle then fails) and detaches.
TEST_F(AttachTest, ADriveWithAnOpenFileIsDetachedOnlyAfterAYes) {
  uint32_t drive = 0;
  ASSERT_NO_FATAL_FAILURE(AttachMyData(drive));
  HFILE h = 0;
  uint32_t action = 0;
  ASSERT_EQ(DosOpen("E:\\a.txt", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr), NO_ERROR);
  // No returns to the popup, and leaving it by Esc with nothing detached gives CANCELLED.
  Answerer no({{" Detach Drive ", "E"}, {"Files are open on drive E:", "N"}, {" Detach Drive ", "\x1b"}});
  EXPECT_EQ(DetachDrive(drive), CANCELLED);
  EXPECT_TRUE(no.Finish());
  EXPECT_EQ(NetPath("E:"), "\\\\SRV1\\DATA");
  // A failed detach leaves the drive current.
  EXPECT_EQ(Current(), 5u);
  char buf[8];
  uint32_t got = 0;
  EXPECT_EQ(DosRead(h, buf, 2, &got), NO_ERROR);

  Answerer yes({{" Detach Drive ", "E"}, {"Files are open on drive E:", "Y"}, {" Detach Drive ", "\x1b"}});
  EXPECT_EQ(DetachDrive(drive), 0);
  EXPECT_TRUE(yes.Finish());
  EXPECT_EQ(NetPath("E:"), "");
  EXPECT_EQ(Current(), 3u);
  // Three of the file's five bytes are still unread, so this failure comes from the ended handle
  // and not from the end of the file.
  EXPECT_EQ(DosRead(h, buf, 2, &got), ERROR_INVALID_HANDLE);
  DosClose(h);
}

}  // namespace
