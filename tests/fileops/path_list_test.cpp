// The path list and the program list: the stored form of a path, the
// add rule, its capacity and the order read from QEV.INI.
#include <gtest/gtest.h>

#include <string>

#include "core/runtime/config.h"
#include "fileops/fileops_state.h"
#include "fileops/path_list.h"

namespace {

// Checks the lists of recent paths and programs through their add functions and the entries they
// return. New entries go in front and the oldest fall out at the end; paths are compared in their
// stored form, without regard to case. The lists and ConfigText are global, so both are reset
// around each test, and tests that start from configured paths set ConfigText before their first
// call to PathListEntries.
class RecentListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigText.clear();
    ResetFileopsState();
  }
  void TearDown() override {
    ConfigText.clear();
    ResetFileopsState();
  }
};

// "D:" alone means the current directory of the drive, so "D:\" must keep its backslash. The root
// of a share even gains one if it is missing.
TEST_F(RecentListsTest, StoredFormKeepsTheSeparatorOfARootOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"D:\\DATA\\", "D:\\DATA"},     {"D:\\DATA", "D:\\DATA"},       {"D:\\DATA\\\\", "D:\\DATA"},
      {"D:\\", "D:\\"},               {"D:", "D:"},                   {"\\", "\\"},
      {"\\DIR\\", "\\DIR"},           {"\\\\SRV\\SHR\\", "\\\\SRV\\SHR\\"},
      {"\\\\SRV\\SHR", "\\\\SRV\\SHR\\"}, {"\\\\SRV\\SHR\\DIR\\", "\\\\SRV\\SHR\\DIR"},
      {"  D:\\X  ", "D:\\X"},         {"", ""},                       {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathListForm(c.in), c.out) << c.in;
  // A path one character over the limit gives the empty form, just like a blank one, and
  // PathListAdd refuses both.
  EXPECT_EQ(PathListForm(std::string(PATH_LIST_PATH_MAX + 1, 'A')), "");
}

TEST_F(RecentListsTest, TheSamePathInAnyFormIsKeptOnce) {
  EXPECT_TRUE(PathListAdd("D:\\DATA\\"));
  EXPECT_FALSE(PathListAdd("D:\\DATA"));
  EXPECT_FALSE(PathListAdd("d:\\data\\"));
  EXPECT_TRUE(PathListAdd("D:\\"));
  EXPECT_FALSE(PathListAdd("D:\\"));
  EXPECT_FALSE(PathListAdd(""));
  EXPECT_FALSE(PathListAdd(std::string(PATH_LIST_PATH_MAX + 1, 'A')));
  ASSERT_EQ(PathListEntries().size(), 2u);
  EXPECT_EQ(PathListEntries()[0], "D:\\");
  EXPECT_EQ(PathListEntries()[1], "D:\\DATA");
}

TEST_F(RecentListsTest, TheFiftiethPathPushesTheOldestOut) {
  for (int i = 1; i <= 50; ++i) EXPECT_TRUE(PathListAdd("D:\\P" + std::to_string(i)));
  const auto& paths = PathListEntries();
  ASSERT_EQ(paths.size(), PATH_LIST_MAX);
  EXPECT_EQ(paths.front(), "D:\\P50");
  EXPECT_EQ(paths.back(), "D:\\P2");
  // P1 is gone: adding it again is new.
  EXPECT_TRUE(PathListAdd("D:\\P1"));
  // P1 took the front place, so P2 fell out and P3 is now the oldest.
  EXPECT_EQ(PathListEntries().back(), "D:\\P3");
}

TEST_F(RecentListsTest, PathListOfTheConfigurationKeepsItsOrder) {
  // Five lines give four entries: the third repeats the first in lower case and is dropped, and
  // the earlier place counts.
  ConfigText = "[PathList]\nD:\\FIRST\\\nD:\\SECOND\nd:\\first\n\\\\SRV\\SHR\nD:\\THIRD\n";
  const auto& paths = PathListEntries();
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0], "D:\\FIRST");
  EXPECT_EQ(paths[1], "D:\\SECOND");
  EXPECT_EQ(paths[2], "\\\\SRV\\SHR\\");
  EXPECT_EQ(paths[3], "D:\\THIRD");
  // A path used later goes in front of them.
  EXPECT_TRUE(PathListAdd("D:\\NEW"));
  EXPECT_EQ(PathListEntries()[0], "D:\\NEW");
  EXPECT_EQ(PathListEntries()[1], "D:\\FIRST");
}

// The configuration lists the front entry first, so the first 49 lines stay and C50 to C60 are
// left out. With PathListAdd it is the last 49 that stay.
TEST_F(RecentListsTest, PathListOfTheConfigurationHoldsAtMost49) {
  std::string text = "[PathList]\n";
  for (int i = 1; i <= 60; ++i) text += "D:\\C" + std::to_string(i) + "\n";
  ConfigText = text;
  const auto& paths = PathListEntries();
  ASSERT_EQ(paths.size(), PATH_LIST_MAX);
  EXPECT_EQ(paths.front(), "D:\\C1");
  EXPECT_EQ(paths.back(), "D:\\C49");
}

TEST_F(RecentListsTest, ProgramListStartsWithTheCommandProcessorAndHolds24) {
  ASSERT_EQ(ProgramListEntries().size(), 1u);
  EXPECT_EQ(ProgramListEntries()[0], "CMD.EXE");
  EXPECT_FALSE(ProgramListAdd("cmd.exe"));
  for (int i = 1; i <= 30; ++i) ProgramListAdd("D:\\PROG" + std::to_string(i));
  ASSERT_EQ(ProgramListEntries().size(), PROGRAM_LIST_MAX);
  EXPECT_EQ(ProgramListEntries().front(), "D:\\PROG30");
  // CMD.EXE gets no fixed place: with it 31 programs were added, and the 24 newest are PROG30 down
  // to PROG7.
  EXPECT_EQ(ProgramListEntries().back(), "D:\\PROG7");
}

}  // namespace
