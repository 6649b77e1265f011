// Jump to directory and the path list behind F4 of the directory dialogs.
#include <string>

#include "fileops/fileops_register.h"
#include "fileops/jump.h"
#include "fileops/path_list.h"
#include "fileops/target_dialog.h"
#include "fileops_fixture.h"

namespace {

// Runs JumpToDirectory and the target dialog on queued keys, then checks the current directory,
// the drive number handed back and the path list. Each Answerer step pairs a text awaited on the
// screen with the keys to send, and Finish() confirms that the script ran as planned. Keys for the
// list behind F4 are pushed before the dialog opens.
class JumpTest : public FileopsTest {
 protected:
  void SetUp() override {
    FileopsTest::SetUp();
    RegisterFileops();
    MakeDir("SUB");
  }
  // Drive numbers count from 1 for A, so 4 becomes 'D'. The directory comes without its leading
  // backslash, hence the ":\\" in between.
  static std::string Current() {
    uint32_t drive = 0, logical = 0;
    std::string dir;
    DosQueryCurrentDisk(&drive, &logical);
    DosQueryCurrentDir(0, dir);
    return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir;
  }
};

TEST_F(JumpTest, JumpMakesTheDirectoryAndItsDriveCurrentAndRemembersIt) {
  uint32_t drive = 0;
  {
    Answerer answer({{"Jump to directory", "\r"}});
    EXPECT_EQ(JumpToDirectory(drive, "D:\\SUB"), 0);
    EXPECT_TRUE(answer.Finish());
  }
  EXPECT_EQ(Current(), "D:\\SUB");
  EXPECT_EQ(drive, 4u);
  {
    Answerer answer({{"Jump to directory", "\r"}});
    EXPECT_EQ(JumpToDirectory(drive, "F:\\"), 0);
    EXPECT_TRUE(answer.Finish());
  }
  EXPECT_EQ(Current(), "F:\\");
  EXPECT_EQ(drive, 6u);
  ASSERT_EQ(PathListEntries().size(), 2u);
  EXPECT_EQ(PathListEntries()[0], "F:\\");
  EXPECT_EQ(PathListEntries()[1], "D:\\SUB");
}

TEST_F(JumpTest, AFailedJumpShowsThePathAndAsksAgain) {
  uint32_t drive = 0;
  // Enter closes the box naming the bad path, the dialog comes back, and Escape there ends the
  // loop with CANCELLED.
  Answerer answer({{"Jump to directory", "\r"}, {"D:\\NOPE", "\r"}, {"Jump to directory", "\x1b"}});
  EXPECT_EQ(JumpToDirectory(drive, "D:\\NOPE"), CANCELLED);
  EXPECT_TRUE(answer.Finish());
  EXPECT_EQ(Current(), "D:\\");
  EXPECT_TRUE(PathListEntries().empty());
}

TEST_F(JumpTest, F4FillsTheFieldFromThePathList) {
  PathListAdd("D:\\SUB\\");
  PathListAdd("F:\\");
  uint32_t drive = 0;
  // The list shows the most recent path first; Down picks the second.
  for (int key : {KEY_F4, KEY_DOWN, KEY_ENTER}) PushCode(key);
  // The blank after SUB shows that the field holds the stored form, without the final backslash
  // that was added above.
  Answerer answer({{"D:\\SUB ", "\r"}});
  EXPECT_EQ(JumpToDirectory(drive, "D:\\"), 0);
  EXPECT_TRUE(answer.Finish());
  EXPECT_EQ(Current(), "D:\\SUB");
}

TEST_F(JumpTest, F4OfTheCopyAndMoveTargetDialog) {
  PathListAdd("F:\\TARGET");
  TargetDialog d;
  d.title = "Copy";
  d.spec = "@C@S60";
  std::string target = TargetBuffer("D:\\");
  PushCode(KEY_F4);
  Answerer answer({{"Path List", "\r"}, {"To:", "\r"}});
  EXPECT_TRUE(RunTargetDialog(d, target));
  EXPECT_TRUE(answer.Finish());
  EXPECT_EQ(TrimRight(target), "F:\\TARGET");
}

}  // namespace
