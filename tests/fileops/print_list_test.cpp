// The file list printout: its lines, what it writes for all or marked
// entries, and that a failed write or a refused replace leaves the old
// file as it was.
#include <string>

#include "fileops/print_list.h"
#include "fileops_fixture.h"
#include "ui/ui_switches.h"

namespace {

// Prints a list of three entries to files in OUT and compares the bytes with the lines that
// PrintListLine gives; one test checks those lines against fixed columns. Scripted answers cover
// the replace question and the box after a failed write, and injected faults make the write fail.
// Names starting with ".~KP" count as scratch files, of which none may remain.
class PrintListTest : public FileopsTest {
 protected:
  void SetUp() override {
    FileopsTest::SetUp();
    ResetUiSwitches();
    MakeDir("OUT");
    FillList(list, {{"alpha.txt", FILE_ARCHIVED | FILE_READONLY}, {"SUB", FILE_DIRECTORY}, {"gamma", FILE_HIDDEN | FILE_SYSTEM}},
             false);
    for (int i = 1; i <= 3; ++i) {
      // The date word counts years from 1980, so 44 is 2024; the time word below counts seconds in
      // pairs, so 4 is 8 seconds.
      list[i].writeDate = static_cast<uint16_t>((44 << 9) | (12 << 5) | 24);  // 24.12.24
      list[i].writeTime = static_cast<uint16_t>((13 << 11) | (5 << 5) | 4);    // 13:05:08
    }
    list[1].size = 1234567;
    list[1].eaSize = 40;
    list[3].size = 5;
  }
  void TearDown() override {
    ResetUiSwitches();
    FileopsTest::TearDown();
  }
  int ScratchInOut() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(Host("OUT")))
      if (e.path().filename().string().starts_with(".~KP")) ++n;
    return n;
  }
  // Rows are entry numbers from 1. The text comes from PrintListLine itself, so it proves which
  // lines are written and in what order, not their layout.
  std::string Expected(std::initializer_list<int> rows) {
    std::string out;
    for (int i : rows) out += PrintListLine(list[i]) + "\r\n";
    return out;
  }
  FileList list;
};

TEST_F(PrintListTest, LinesOfFilesAndDirectories) {
  std::string date = FormatDate(list[1].writeDate, false), time = FormatTime(list[1].writeTime);
  // The flag columns run d, s, h, r, a, x. Of the three entries only alpha.txt has an EA size, and
  // only it shows the x.
  EXPECT_EQ(PrintListLine(list[1]), date + "  " + time + "    40     1234567  ...rax   alpha.txt");
  EXPECT_EQ(PrintListLine(list[2]), date + "  " + time + "     0           0  d.....  \\SUB");
  EXPECT_EQ(PrintListLine(list[3]), date + "  " + time + "     0           5  .sh...   gamma");
}

TEST_F(PrintListTest, AllOrOnlyTheMarkedEntries) {
  EXPECT_EQ(PrintListTo(list, 3, false, "D:\\OUT\\all.txt"), 0);
  EXPECT_EQ(Read("OUT/all.txt"), Expected({1, 2, 3}));
  list[3].mark = 1;
  EXPECT_EQ(PrintListTo(list, 3, true, "D:\\OUT\\marked.txt"), 0);
  EXPECT_EQ(Read("OUT/marked.txt"), Expected({3}));
  // The file written last is replaced without a question.
  EXPECT_EQ(PrintListTo(list, 3, false, "D:\\OUT\\marked.txt"), 0);
  EXPECT_EQ(Read("OUT/marked.txt"), Expected({1, 2, 3}));
  EXPECT_EQ(ScratchInOut(), 0);
}

TEST_F(PrintListTest, AnExistingFileIsReplacedOnlyAfterYes) {
  MakeFile("OUT/mine.txt", "mine");
  {
    Answerer answer({{"Replace it ?", "N"}});
    EXPECT_EQ(PrintListTo(list, 3, false, "D:\\OUT\\mine.txt"), CANCELLED);
    EXPECT_TRUE(answer.Finish());
  }
  EXPECT_EQ(Read("OUT/mine.txt"), "mine");
  {
    Answerer answer({{"Replace it ?", "Y"}});
    EXPECT_EQ(PrintListTo(list, 3, false, "D:\\OUT\\mine.txt"), 0);
    EXPECT_TRUE(answer.Finish());
  }
  EXPECT_EQ(Read("OUT/mine.txt"), Expected({1, 2, 3}));
}

TEST_F(PrintListTest, AFullDiskLeavesTheOldFileWhenTheUserGivesUp) {
  MakeFile("OUT/list.txt", "old list");
  // Naming the file as the one written last avoids the replace question, so the failed write
  // brings the first box.
  Ui.lastPrintFileWritten = "D:\\OUT\\list.txt";
  DosTestAddFault({DosFaultCall::Write, 0, "D:\\OUT", 60, true, 0, 0});
  Answerer answer({{"DosWrite()", "N"}});
  // Giving up returns the error of the write, not CANCELLED.
  EXPECT_EQ(PrintListTo(list, 3, false, "D:\\OUT\\list.txt"), static_cast<int>(ERROR_DISK_FULL));
  EXPECT_TRUE(answer.Finish());
  EXPECT_NE(answer.step(0).seenScreen.find("Continue ?"), std::string::npos);
  EXPECT_EQ(Read("OUT/list.txt"), "old list");
  EXPECT_EQ(ScratchInOut(), 0);
}

TEST_F(PrintListTest, ContinueAfterAFailedWriteLosesNoLine) {
  DosTestAddFault({DosFaultCall::Write, 0, "D:\\OUT", 60, true, 0, 1});
  Answerer answer({{"DosWrite()", "Y"}});
  EXPECT_EQ(PrintListTo(list, 3, false, "D:\\OUT\\list.txt"), 0);
  EXPECT_TRUE(answer.Finish());
  // An exact match shows that the failed part was written again, with no line missing or doubled.
  EXPECT_EQ(Read("OUT/list.txt"), Expected({1, 2, 3}));
  EXPECT_EQ(ScratchInOut(), 0);
}

}  // namespace
