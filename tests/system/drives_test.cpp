// The drive popup, changing drives and volume labels.
#include "system/system_fixture.h"
#include "tree/tree_commands.h"

namespace {

class DrivesTest : public SystemTest {
 protected:
  // Maps D: and the letters after it up to last onto the fixture's
  // directory (C: is always there).
  void MapDrivesUpTo(char last) {
    std::vector<std::pair<char, std::string>> m;
    for (char c = 'D'; c <= last; ++c) m.emplace_back(c, root);
    ASSERT_EQ(DosConfigureDrives(m), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  }
  // The column at which " X: " starts on the screen, -1 when not shown.
  static int ColumnOf(const std::string& screen, char letter, int* row = nullptr) {
    std::string needle = std::string(" ") + letter + ": ";
    size_t at = screen.find(needle);
    if (at == std::string::npos) return -1;
    if (row != nullptr) *row = static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<long>(at), '\n'));
    return static_cast<int>(at - screen.rfind('\n', at) - 1);
  }
};

TEST_F(DrivesTest, FourteenDrivesTakeTwoColumnsAndThirteenOne) {
  struct Case {
    char last;
    bool twoColumns;
  };
  for (Case c : {Case{'P', true}, Case{'O', false}}) {
    MapDrivesUpTo(c.last);
    Answerer answers({{"Press a letter for selecting a drive", "E"}});
    EXPECT_EQ(DrivePopup(" Set Current Drive ", 'C'), 'E');
    ASSERT_TRUE(answers.Finish());
    const std::string& screen = answers.step(0).seenScreen;
    int rowC = 0, rowP = 0, rowO = 0;
    int colC = ColumnOf(screen, 'C', &rowC);
    ASSERT_GE(colC, 0) << screen;
    if (c.twoColumns) {
      // The 14th drive heads the second column, 34 columns to the right.
      EXPECT_EQ(ColumnOf(screen, 'P', &rowP), colC + 34) << screen;
      EXPECT_EQ(rowP, rowC);
      EXPECT_EQ(colC, 39 - 35 + 2);
    } else {
      EXPECT_EQ(ColumnOf(screen, 'O', &rowO), colC) << screen;
      EXPECT_EQ(rowO, rowC + 12);
      EXPECT_EQ(colC, 39 - 20 + 2);
    }
  }
}

TEST_F(DrivesTest, ThePopupShowsTheDriverAndLabelAndAStoredErrorInsteadOfAsking) {
  FloppyImage image;
  MapImage(image.bytes);
  DriveRecordOf(5).lastError = ERROR_NOT_READY;
  Answerer answers({{"Press a letter for selecting a drive", "\x1b"}});
  EXPECT_EQ(DrivePopup(" Set Current Drive ", 'A'), KEY_ESC);
  ASSERT_TRUE(answers.Finish());
  const std::string& screen = answers.step(0).seenScreen;
  EXPECT_NE(screen.find(" E: ???    SYS 21"), std::string::npos) << screen;
  // A: is listed by its letter only; its label is read when it is chosen.
  EXPECT_NE(screen.find(" A: "), std::string::npos);
  EXPECT_EQ(screen.find("TESTDISK"), std::string::npos);
  EXPECT_EQ(DriveDescription('A'), "(FAT)  TESTDISK");
  EXPECT_EQ(DriveDescription('D').substr(0, 1), "(");
}

TEST_F(DrivesTest, OtherKeysAreIgnoredAndALetterChangesTheCurrentDrive) {
  FloppyImage image;
  MapImage(image.bytes);
  uint32_t drive = 4;
  Answerer answers({{"Press a letter for selecting a drive", "Zxa"}});
  EXPECT_EQ(SetCurrentDrive(drive), 0);
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(drive, 1u);
  uint32_t current = 0, map = 0;
  DosQueryCurrentDisk(&current, &map);
  EXPECT_EQ(current, 1u);
  EXPECT_EQ(DriveRecordOf(1).volumeLabel, "TESTDISK");

  Answerer esc({{"Press a letter for selecting a drive", "\x1b"}});
  EXPECT_EQ(SetCurrentDrive(drive), CANCELLED);
  EXPECT_TRUE(esc.Finish());
}

TEST_F(DrivesTest, AnElevenCharacterLabelIsWrittenWholeAndUpperCased) {
  FloppyImage image;
  std::string path = MapImage(image.bytes);
  Answerer answers({{"New Label:", "\x19" "abcdefghijk\r"}});
  EXPECT_EQ(RenameVolumeLabel(1), 0);
  EXPECT_TRUE(answers.Finish());
  FSINFO info;
  ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, info), NO_ERROR);
  EXPECT_EQ(info.szVolLabel, "ABCDEFGHIJK");
  EXPECT_EQ(DriveRecordOf(1).volumeLabel, "ABCDEFGHIJK");
  std::vector<uint8_t> after = ReadBytes(path);
  EXPECT_EQ(std::string(after.begin() + 43, after.begin() + 54), "ABCDEFGHIJK");
}

TEST_F(DrivesTest, ALabelAFatVolumeCannotHoldIsRefusedAndTheOldOneStays) {
  FloppyImage image;
  std::string path = MapImage(image.bytes);
  Answerer answers({{"New Label:", "\x19" "a*b\r"}, {"DosSetFSInfo()", "\r"}});
  EXPECT_EQ(RenameVolumeLabel(1), static_cast<int>(ERROR_INVALID_NAME));
  EXPECT_TRUE(answers.Finish());
  EXPECT_EQ(ReadBytes(path), image.bytes);
  EXPECT_EQ(DriveRecordOf(1).volumeLabel, "TESTDISK");
}

}  // namespace

namespace {

// A drive whose file system does not answer is "Not Ready ?" and keeps its
// error: the popup shows the stored code instead of asking again.
TEST_F(DrivesTest, ADriveThatDoesNotAnswerIsNotReadyAndIsNotAskedAgain) {
  DosTestSetFsQueryDelay(300, 50);
  EXPECT_EQ(DriveDescription('D'), "       Not Ready ?");
  DosTestSetFsQueryDelay(0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(DriveRecordOf(4).lastError, ERROR_NOT_READY);
  Answerer answers({{"Press a letter for selecting a drive", "\x1b"}});
  DrivePopup(" Set Current Drive ", 'C');
  ASSERT_TRUE(answers.Finish());
  EXPECT_NE(answers.step(0).seenScreen.find(" D: ???    SYS 21"), std::string::npos);
}

// The tree navigator reaches the directory information through the
// panel's hooks.
TEST_F(DrivesTest, ZInTheTreeShowsTheDirectorysFullPath) {
  MakeDir("DATA");
  PushCode(KEY_RIGHT);
  PushCode('Z');
  Answerer answers({{"Full Path:", "\r"}, {"Mode: Standard", "\x1b"}});
  uint32_t drive = 4;
  TreeNavigator(drive);
  ASSERT_TRUE(answers.Finish());
  EXPECT_NE(answers.step(0).seenScreen.find("D:\\DATA"), std::string::npos);
  ResetTreeState();
}

}  // namespace
