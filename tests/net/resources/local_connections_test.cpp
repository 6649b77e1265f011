// This workstation's uses against the embedded domain: adding one through
// a nickname, replacing an assigned drive, deleting a use with an open
// file (asked first) and without, and Enter on a drive or a deviceless use.
#include "net/resources/local_connections.h"
#include "net/resources/resources_fixture.h"

namespace {

// Drives the list of this workstation's uses with scripted keys and checks the outcome through
// NetUseGetInfo, the rows and the drawn text. Use creates connections directly in the network
// layer before the list is opened, so the list finds them on its first read. Questions are
// answered by ResourceAnswers while Drive runs. The screen has to be closed and the global hooks
// cleared before the base class takes the domain down.
class LocalConnectionsTest : public ResourceTest {
 protected:
  void TearDown() override {
    if (list.window != nullptr) NetScreenClose(list);
    LocalConnectionHooks() = {};
    ResourceTest::TearDown();
  }
  // A device without a use gives an empty string, which is how a test sees that a connection is
  // gone.
  std::string RemoteOf(const std::string& device) {
    USE_INFO_1 u;
    uint32_t avail = 0;
    return NetUseGetInfo("", device, 4096, u, avail) == 0 ? u.ui1_remote : std::string();
  }
  void Use(const std::string& device, const std::string& remote) {
    USE_INFO_1 u;
    u.ui1_local = device;
    u.ui1_remote = remote;
    ASSERT_EQ(NetUseAdd("", u, 4096), 0u) << device;
  }
  // An empty name finds the use without a device.
  int RowOf(const std::string& local) {
    for (int i = 0; i < list.window->entryCount; ++i)
      if (list.columns.RowAt(list.window, i)->local == local) return i;
    return -1;
  }
  LocalConnectionsScreen list;
};

TEST_F(LocalConnectionsTest, AddedThroughANicknameAndAnAssignedDriveReplacedAfterYes) {
  ConfigText = "[Nicknames]\r\nBIG = SRV1\r\n";
  LocalConnectionsSetUp(list);
  ASSERT_TRUE(LocalConnectionsOpen(list));
  ASSERT_EQ(list.window->entryCount, 0);
  // "big" stands for SRV1, so the first dialog connects X: to DATA there. The second names X:
  // again, and Y lets IBMLAN$ take its place, which leaves one row and not two.
  ResourceAnswers answers({{" Add Connection ", Typed("x:\tbig\tdata", {KEY_ENTER})},
                   {" Add Connection ", Typed("x:\tsrv1\tibmlan$", {KEY_ENTER})},
                   {"Device: X: already assigned !", {'Y'}}});
  SKeys({'A', 'A', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(RemoteOf("X:"), "\\\\SRV1\\IBMLAN$");
  ASSERT_EQ(list.window->entryCount, 1);
  EXPECT_EQ(TrimRight(ScreenText(list.window->listTop, 0, 60)), "OK            X:       \\\\SRV1\\IBMLAN$      DISK   0");
  EXPECT_EQ(TrimRight(ScreenText(list.window->hBarRow + 1, 60, 19)), " Connections:     1");
}

TEST_F(LocalConnectionsTest, DeletingAUseWithAnOpenFileAsksFirstAndOthersGoAtOnce) {
  Use("X:", "\\\\SRV1\\DATA");
  Use("", "\\\\SRV1\\IBMLAN$");
  uint32_t id = 0;
  // Opened on the share behind X:, so deleting that use has a file to close.
  ASSERT_EQ(a->OpenFileAdd("SRV1", "DATA", "a.txt", PERM_FILE_READ, id), 0u);
  LocalConnectionsSetUp(list);
  ASSERT_TRUE(LocalConnectionsOpen(list));
  ASSERT_EQ(list.window->entryCount, 2);
  list.window->cursor = static_cast<int16_t>(RowOf("X:"));
  ResourceAnswers answers({{"1 open file will be closed. Continue ?", {KEY_ENTER}},   // the preselected No
                   {"1 open file will be closed. Continue ?", {'Y'}}});
  // Enter keeps the use, so the second D meets the same question and Y deletes it.
  SKeys({'D', 'D', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(RemoteOf("X:"), "");
  EXPECT_FALSE(a->OpenFileStillOpen("SRV1", id));
  // The deviceless use has no open file: it goes without a question.
  ASSERT_EQ(list.window->entryCount, 1);
  list.window->cursor = 0;
  SKeys({'D', KEY_ESC});
  Drive(list);
  EXPECT_EQ(list.window->entryCount, 0);
}

TEST_F(LocalConnectionsTest, EnterLeavesOnARedirectedDriveOnly) {
  Use("X:", "\\\\SRV1\\DATA");
  Use("", "\\\\SRV1\\IBMLAN$");
  LocalConnectionsSetUp(list);
  ASSERT_TRUE(LocalConnectionsOpen(list));
  list.window->cursor = static_cast<int16_t>(RowOf(""));
  SKeys({KEY_ENTER, KEY_DOWN, KEY_ESC});
  int key = 0;
  // RunScripted is called directly because Drive doesn't hand back the key that ended the list.
  RunScripted(list.window, &key);
  EXPECT_EQ(key, KEY_ESC);   // Enter did not end the list: Esc did
  EXPECT_EQ(list.selectedDrive, 0);
  list.window->cursor = static_cast<int16_t>(RowOf("X:"));
  SKeys({KEY_ENTER});
  Drive(list);
  // Holds the drive letter without its colon; 0 means that no drive was chosen.
  EXPECT_EQ(list.selectedDrive, 'X');
}

// An empty name and AUX both give the disk type, so a name that is neither a printer nor a COM
// port here isn't refused.
TEST(UseDevices, TheTypeOfADeviceAsTyped) {
  struct Case {
    const char* device;
    uint16_t type;
  } cases[] = {{"LPT1", USE_SPOOLDEV}, {"COM2", USE_CHARDEV}, {"X:", USE_DISKDEV}, {"", USE_DISKDEV}, {"AUX", USE_DISKDEV}};
  for (const Case& c : cases) EXPECT_EQ(UseTypeOfDevice(c.device), c.type) << c.device;
}

}  // namespace
