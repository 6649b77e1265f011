// The system information box, file and directory information, and the
// disk space monitor.
#include <sys/stat.h>
#include <sys/utsname.h>

#include "system/system_fixture.h"

namespace {

// Checks the texts that the information boxes and the disk space monitor produce. Some tests call
// the text builders directly. Others run the box itself, where an Answerer pairs a text expected
// on the screen with the keys to give, and keeps the screen it saw for later checks. The monitor's
// cycle is global state, so its test sets it before and after.
class SystemInfoTest : public SystemTest {};

TEST_F(SystemInfoTest, TheBoxShowsTheKernelLevelAndMemoryInThousandthsOfAMegabyte) {
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  std::string release = u.release;
  // Keeps what stands before the second dot, so a release of 6.5.0 gives level 6.5.
  std::string level = release.substr(0, release.find('.', release.find('.') + 1));
  std::string text = SystemInfoText();
  EXPECT_NE(text.find("System-Info||OS/2 Level: " + level + "||Code Page: "), std::string::npos) << text;
  size_t at = text.find("||Physical Memory: ");
  ASSERT_NE(at, std::string::npos);
  // Thousandths of a MB with the group separator, then " MB".
  std::string memory = text.substr(at + 19, text.find(" MB", at) - at - 19);
  uint64_t physical = 0;
  DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &physical, 1);
  std::string digits;
  for (char c : memory)
    if (c != '.' && c != ' ') digits += c;
  // The division to KB comes first, then thousandths of a MB: 1 GiB is 1048576 KB, times 1000 /
  // 1024 gives 1024000, shown as 1.024.000. Another order of the integer steps could round
  // differently.
  EXPECT_EQ(digits, std::to_string(physical / 1024 * 1000 / 1024)) << memory;
  EXPECT_EQ(memory[memory.size() - 4], '.') << memory;
  EXPECT_NE(text.find("||Resident Memory: "), std::string::npos);
  Answerer answers({{"System-Info", "\r"}});
  SystemInfo();
  EXPECT_TRUE(answers.Finish());
}

TEST_F(SystemInfoTest, ExtendedFileInfoNamesTheAttributesEasAndApplicationType) {
  MakeFile("run.sh", "#!/bin/sh\n");
  // Mode 0555 takes away all write permission, which must show as the r in the attributes.
  chmod(Host("run.sh").c_str(), 0555);
  SetEas("D:\\run.sh", {Ea("NOTE", "hello")});
  MakeFile("plain.txt", "text");
  uint32_t rc = 0;
  std::vector<std::string> lines = ExtendedFileInfoLines("D:\\run.sh", rc);
  ASSERT_EQ(rc, NO_ERROR);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Filename   : run.sh");
  EXPECT_EQ(lines[1], "File Size  : 10");
  EXPECT_NE(lines[2], "EA Size    : 0");
  EXPECT_EQ(lines[3], "Attributes : ra");
  EXPECT_EQ(lines[8], "Application Type: Window Compatible");
  lines = ExtendedFileInfoLines("D:\\plain.txt", rc);
  ASSERT_EQ(rc, NO_ERROR);
  EXPECT_EQ(lines[2], "EA Size    : 0");
  EXPECT_EQ(lines[8], "Application Type: Not Specified");
  ExtendedFileInfoLines("D:\\missing.txt", rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(SystemInfoTest, DirectoryInfoShowsTheEaSizeOnlyWhenThereAreEas) {
  Answerer with({{"Full Path:", "\r"}});
  DirectoryInfo("D:\\DATA", 42);
  ASSERT_TRUE(with.Finish());
  EXPECT_NE(with.step(0).seenScreen.find("Extended Attributes:    42 Bytes"), std::string::npos);
  Answerer without({{"Full Path:", "\r"}});
  // A size of 4 counts as having no EAs, so the line must be missing while the path still shows.
  DirectoryInfo("D:\\DATA", 4);
  ASSERT_TRUE(without.Finish());
  EXPECT_EQ(without.step(0).seenScreen.find("Extended Attributes"), std::string::npos);
  EXPECT_NE(without.step(0).seenScreen.find("D:\\DATA"), std::string::npos);
}

TEST(DiskMonitorCycle, PlusGoesUpInFivesAndMinusFromFiveGoesToOne) {
  // From 5 the cycle goes up to 10 and 15, down to 10, 5 and 1, stays at 1, and returns to 5. A
  // value off the steps, such as 3, goes to the neighbouring step: 5 or 1.
  uint32_t c = 5;
  std::vector<uint32_t> seen;
  for (int i = 0; i < 2; ++i) seen.push_back(c = NextCycle(c, true));
  for (int i = 0; i < 3; ++i) seen.push_back(c = NextCycle(c, false));
  seen.push_back(c = NextCycle(c, false));
  seen.push_back(c = NextCycle(c, true));
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 15, 10, 5, 1, 1, 5}));
  EXPECT_EQ(NextCycle(3, true), 5u);
  EXPECT_EQ(NextCycle(3, false), 1u);
}

TEST_F(SystemInfoTest, TheMonitorListsTheDrivesAndShowsTheChangedCycle) {
  DiskMonitor.cycle = 5;
  Answerer answers({{"Diskspace (KB)", "+"}, {"Update Cycle:  10 [sec]", "\x1b"}});
  EXPECT_EQ(DiskSpaceMonitor(), 0);
  ASSERT_TRUE(answers.Finish());
  EXPECT_EQ(DiskMonitor.cycle, 10u);
  // Step 1 holds the screen after the plus key took effect, because it waited for the cycle of 10.
  const std::string& screen = answers.step(1).seenScreen;
  EXPECT_NE(screen.find(" C: "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" D: "), std::string::npos);
  EXPECT_NE(screen.find("Local Swapper:"), std::string::npos);
  // A: and B: are not the monitor's; drives that do not exist stay blank.
  EXPECT_EQ(screen.find(" G: "), std::string::npos);
  DiskMonitor.cycle = 5;
}

}  // namespace
