// Print files of list windows: contents, marked-only mode, a full disk and
// the question before replacing a file of the user's.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "list_window_fixture.h"
#include "platform/dos/dos_testing.h"
#include "ui/ui_switches.h"

namespace {

namespace fs = std::filesystem;

// Runs ListWindowPrint against a scratch directory mounted as drive T: and compares the bytes that
// arrive there. The call asks for the file name itself, so a test sets Ui.printFileName, queues
// the answering keys and only then prints. Which answers are needed depends on shared state: a
// file that Ui.lastPrintFileWritten names is replaced without a question, while another existing
// one needs a Y.
class ListPrintTest : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    dir = fs::temp_directory_path() / ("keldar-print-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // A fatal failure here makes GoogleTest skip the test body, so nothing is printed to a drive
    // that is not mapped.
    ASSERT_EQ(DosConfigureDrives({{'T', dir.string()}}), 0u);
    ResetUiSwitches();
  }
  void TearDown() override {
    DosTestClearFaults();
    fs::remove_all(dir);
    ListScreenTest::TearDown();
  }
  std::string Read(const std::string& name) {
    // Binary mode keeps each CR LF as written, and a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir;
};

TEST_F(ListPrintTest, HeadingHeaderBlankLineAndRowsWithCrLf) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 3, 0);
  w->printHeading = "Users of DOMAIN\r\n";
  ListWindowLayout(w);
  ListWindowBuildHeader(w);
  Ui.printFileName = "T:\\LIST.TXT";
  Key(KEY_ENTER);  // accept the offered name
  EXPECT_EQ(ListWindowPrint(w, false), 0u);
  // The heading brings its own CR LF, and the header line ends after its 17 characters, without
  // the blanks that follow the titles in w->header.
  EXPECT_EQ(Read("LIST.TXT"),
            "Users of DOMAIN\r\n"
            "Name       Number\r\n"
            "\r\n"
            "NAME0           0\r\n"
            "NAME1          10\r\n"
            "NAME2          20\r\n");
  ListWindowDestroy(w);
}

TEST_F(ListPrintTest, MarkedOnlyPrintsMarkedEntriesWithoutTheMarkSymbol) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 4, LW_MARKABLE);
  ListWindowBuildHeader(w);
  w->marks[1] = w->marks[3] = 1;
  Ui.printFileName = "T:\\MARKED.TXT";
  Key(KEY_ENTER);
  EXPECT_EQ(ListWindowPrint(w, true), 0u);
  EXPECT_EQ(Read("MARKED.TXT"),
            "  Name       Number\r\n\r\n"
            "  NAME1          10\r\n"
            "  NAME3          30\r\n");
  // Without marks only the header and the empty line are written.
  ListWindowSetAllMarks(w, 0);
  // One Enter is enough although MARKED.TXT exists, because the previous print wrote it.
  Key(KEY_ENTER);
  EXPECT_EQ(ListWindowPrint(w, true), 0u);
  EXPECT_EQ(Read("MARKED.TXT"), "  Name       Number\r\n\r\n");
  // All entries: the mark symbol stays in its column.
  w->marks[0] = 1;
  Key(KEY_ENTER);
  EXPECT_EQ(ListWindowPrint(w, false), 0u);
  // The first row starts at offset 23: 19 header characters, 2 for CR LF and 2 for the empty line.
  EXPECT_EQ(Read("MARKED.TXT").substr(23, 8), std::string("\x04 NAME0 ", 8));
  ListWindowDestroy(w);
}

TEST_F(ListPrintTest, MarkedOnlyOnAnUnmarkableListPrintsEverything) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 2, 0);
  ListWindowBuildHeader(w);
  Ui.printFileName = "T:\\ALL.TXT";
  Key(KEY_ENTER);
  EXPECT_EQ(ListWindowPrint(w, true), 0u);
  EXPECT_NE(Read("ALL.TXT").find("NAME1"), std::string::npos);
  ListWindowDestroy(w);
}

TEST_F(ListPrintTest, FullDiskIsReportedAndNotSuccess) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 100, 0);
  ListWindowBuildHeader(w);
  Ui.printFileName = "T:\\FULL.TXT";
  // A row takes 19 bytes with its CR LF, so 100 rows need 1900 and the limit of 100 is hit early.
  DosTestFailWritesAfter(100);
  Keys({KEY_ENTER, KEY_ENTER});  // the name, then OK in the error box
  EXPECT_EQ(ListWindowPrint(w, false), ERROR_DISK_FULL);
  std::string written = Read("FULL.TXT");
  EXPECT_LE(written.size(), 100u);
  ListWindowDestroy(w);
}

TEST_F(ListPrintTest, ExistingFileOfTheUserIsReplacedOnlyAfterYes) {
  {
    std::ofstream out(dir / "MINE.TXT", std::ios::binary);
    out << "precious";
  }
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 2, 0);
  ListWindowBuildHeader(w);
  Ui.printFileName = "T:\\MINE.TXT";
  Keys({KEY_ENTER, 'N'});
  // APIRET is unsigned, so the cancel code -27 is cast before comparing; Esc at the prompt and a
  // program that is ending give the same code.
  EXPECT_EQ(ListWindowPrint(w, false), static_cast<APIRET>(-27));
  EXPECT_EQ(Read("MINE.TXT"), "precious");
  Keys({KEY_ENTER, 'Y'});
  EXPECT_EQ(ListWindowPrint(w, false), 0u);
  EXPECT_NE(Read("MINE.TXT").find("NAME0"), std::string::npos);
  // The file just written is replaced again without a question.
  Key(KEY_ENTER);
  EXPECT_EQ(ListWindowPrint(w, false), 0u);
  EXPECT_FALSE(KeyAvailable());
  ListWindowDestroy(w);
}

// The program ends (Alt-X on the keyboard thread) while the list is being
// printed over an older print file: that file keeps its bytes and no
// scratch file stays.
TEST_F(ListPrintTest, EndingWhilePrintingKeepsTheOldFile) {
  {
    std::ofstream out(dir / "OLD.TXT", std::ios::binary);
    out << "last week's list";
  }
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 50, 0);
  ListWindowBuildHeader(w);
  Ui.printFileName = "T:\\OLD.TXT";
  Ui.lastPrintFileWritten = "T:\\OLD.TXT";
  Key(KEY_ENTER);
  // Cleared after the key is queued and set back right after the call, so that only this print
  // sees a program that is ending.
  ProgramRunning = 0;
  APIRET rc = ListWindowPrint(w, false);
  ProgramRunning = 1;
  EXPECT_EQ(rc, static_cast<APIRET>(-27));
  EXPECT_EQ(Read("OLD.TXT"), "last week's list");
  // The scan covers the whole directory, so a scratch file under any name is caught.
  for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "OLD.TXT");
  ListWindowDestroy(w);
}

TEST_F(ListPrintTest, EscAtThePromptWritesNothing) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 2, 0);
  Ui.printFileName = "T:\\NONE.TXT";
  Key(KEY_ESC);
  EXPECT_EQ(ListWindowPrint(w, false), static_cast<APIRET>(-27));
  EXPECT_FALSE(fs::exists(dir / "NONE.TXT"));
  ListWindowDestroy(w);
}

}  // namespace
