// Sessions, open files and connections made by a second workstation on
// the same domain: they appear, read themselves again, and close; logging
// a session off with open files asks first; a session that ends while its
// connections are shown and a file its owner closed while it was selected
// give no stream of error boxes.
#include "net/resources/resources_common.h"
#include "net/resources/sessions_list.h"
#include "net/resources/resources_fixture.h"

namespace {

// Lets a second workstation, WKS2, use shares of SRV1 and follows the result through the session,
// open file and connection screens. A test first makes the traffic through wks, then sets up and
// opens a screen, and Drive plays the queued keys with ResourceAnswers replying to the boxes. What
// the screen shows is compared with what the server and the workstation's own handle still report.
// Each screen is closed before the base class takes the domain down.
class SessionsTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // The sort modes are global and outlive a screen, so one chosen in an earlier test would
    // reorder the rows here.
    SessionSortMode = 0;
    OpenFileSortMode = 0;
    wks = Workstation("WKS2");
    ASSERT_TRUE(wks);
  }
  void TearDown() override {
    if (sessions.window != nullptr) NetScreenClose(sessions);
    if (files.window != nullptr) NetScreenClose(files);
    if (conns.window != nullptr) NetScreenClose(conns);
    ResourceTest::TearDown();
  }
  // Asks the server and not the list, so a session that only vanished from the screen is still
  // counted.
  size_t SessionCount() {
    std::vector<SESSION_INFO_2> all;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(NetSessionEnum("", 65000, all, read, total), 0u);
    return all.size();
  }
  std::shared_ptr<EmbeddedDomain> wks;
  SessionsScreen sessions;
  OpenFilesScreen files;
  ConnectionsScreen conns;
};

TEST_F(SessionsTest, ASecondWorkstationsSessionAndItsFilesAppearReadAgainAndClose) {
  // Opening a file through the share gives WKS2 the session, the connection and the open file that
  // are counted below.
  uint32_t first = OpenThrough(*wks, "a.txt");
  SessionsSetUp(sessions, "");
  ASSERT_TRUE(SessionsOpen(sessions));
  // Esc alone lets the list draw itself and end, after which its rows and text can be read.
  SKeys({KEY_ESC});
  Drive(sessions);
  ASSERT_EQ(sessions.window->entryCount, 1);
  const SessionRow* r = sessions.columns.RowAt(sessions.window, 0);
  EXPECT_EQ(r->machine, "WKS2");
  EXPECT_EQ(r->user, "JOE");
  EXPECT_EQ(r->opens, 1);
  EXPECT_EQ(r->conns, 1);
  EXPECT_EQ(r->account, "Normal");
  // Only 40 columns are read, so the heading of the next column is cut to "Co".
  EXPECT_EQ(TrimRight(ScreenText(2, 0, 40)), "  Machine UserID  User Comment  Opens Co");
  EXPECT_EQ(ScreenText(4, 0, 40), "  WKS2    JOE                        1  ");
  int status = sessions.window->hBarRow + 1;
  EXPECT_EQ(TrimRight(ScreenText(status + 1, 60, 19)), "    Opens:        1");
  // The label starts left of column 60, so reading from there loses the "Co" of "Connections:".
  EXPECT_EQ(TrimRight(ScreenText(status + 2, 60, 19)), "nnections:        1");

  // A second file: F5 reads the totals again.
  uint32_t second = OpenThrough(*wks, "b.txt", PERM_FILE_READ | PERM_FILE_WRITE);
  SKeys({KEY_F5, KEY_ESC});
  Drive(sessions);
  // The row is fetched again and r isn't reused, since F5 filled the list anew.
  EXPECT_EQ(sessions.columns.RowAt(sessions.window, 0)->opens, 2);
  EXPECT_EQ(TrimRight(ScreenText(status + 1, 60, 19)), "    Opens:        2");
  NetScreenClose(sessions);

  OpenFilesSetUp(files, "", "", "");
  ASSERT_TRUE(OpenFilesOpen(files));
  EXPECT_EQ(files.window->refreshInterval, 10000u);   // "Files" defaults to 10 seconds
  SKeys({KEY_ESC});
  Drive(files);
  ASSERT_EQ(files.window->entryCount, 2);
  const OpenFileRow* f0 = files.columns.RowAt(files.window, 0);
  const OpenFileRow* f1 = files.columns.RowAt(files.window, 1);
  EXPECT_EQ(f0->id, static_cast<int32_t>(first));
  EXPECT_EQ(f0->path, "C:\\DATA\\a.txt");
  EXPECT_EQ(f0->mode, "    R ");
  EXPECT_EQ(f1->mode, "    RW");
  EXPECT_EQ(f0->user, "JOE");

  // Closing the file under the cursor: that workstation's handle is dead.
  ResourceAnswers answers({{"File-ID: " + std::to_string(first), {'Y'}}});
  // The cursor is on the first row, so the question names the ID of the first file.
  SKeys({'C', KEY_ESC});
  Drive(files);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_FALSE(wks->OpenFileStillOpen("SRV1", first));
  EXPECT_TRUE(wks->OpenFileStillOpen("SRV1", second));
  ASSERT_EQ(files.window->entryCount, 1);
  EXPECT_EQ(files.columns.RowAt(files.window, 0)->id, static_cast<int32_t>(second));
}

TEST_F(SessionsTest, LoggingOffASessionWithOpenFilesAsksFirstWithNoPreselected) {
  uint32_t id = OpenThrough(*wks, "a.txt");
  SessionsSetUp(sessions, "\\\\SRV1");
  ASSERT_TRUE(SessionsOpen(sessions));
  std::string question;
  // The first D passes the delete question but stops at the open file, so the session stays. The
  // second D meets both questions again, and two Y answers log it off.
  ResourceAnswers answers({{"Delete Session ?", {'Y'}},
                   {"1 open file will be closed. Continue ?", {KEY_ENTER}},   // Enter takes the preselected No
                   {"Delete Session ?", {'Y'}},
                   {"1 open file will be closed. Continue ?", {'Y'}}});
  SKeys({'D', 'D', KEY_ESC});
  Drive(sessions);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(SessionCount(), 0u);
  // Logging the session off also closed the file it had open.
  EXPECT_FALSE(wks->OpenFileStillOpen("SRV1", id));
  EXPECT_EQ(sessions.window->entryCount, 0);
}

TEST_F(SessionsTest, WithSessionsMarkedDeleteLogsOffTheMarkedOnesNotTheCurrent) {
  std::string root;
  // Resolving a share path is enough to make a session, and it opens no file, so no question about
  // open files follows later.
  ASSERT_EQ(wks->ResolveUnc("SRV1", "DATA", root), 0u);
  auto w3 = Workstation("WKS3");
  auto w4 = Workstation("WKS4");
  ASSERT_EQ(w3->ResolveUnc("SRV1", "DATA", root), 0u);
  ASSERT_EQ(w4->ResolveUnc("SRV1", "DATA", root), 0u);
  SessionsSetUp(sessions, "");
  ASSERT_TRUE(SessionsOpen(sessions));
  ASSERT_EQ(sessions.window->entryCount, 3);
  // The rows are WKS2, WKS3, WKS4, so 1 is WKS3.
  sessions.window->cursor = 1;
  ResourceAnswers answers({{"Delete marked Sessions ?", {'Y'}}});
  // Space marks row 1 and steps to row 2; the two Ups then bring the cursor to row 0.
  SKeys({KEY_SPACE, KEY_UP, KEY_UP, 'D', KEY_ESC});   // WKS3 marked, the cursor on WKS2
  Drive(sessions);
  EXPECT_TRUE(answers.Missed().empty());
  std::vector<std::string> left;
  for (int i = 0; i < sessions.window->entryCount; ++i) left.push_back(sessions.columns.RowAt(sessions.window, i)->machine);
  EXPECT_EQ(left, (std::vector<std::string>{"WKS2", "WKS4"}));
  // The mark went with its row and didn't pass to the session that moved up into its place.
  EXPECT_FALSE(ListWindowAnyMarked(sessions.window));
}

TEST_F(SessionsTest, TheSortPopupOrdersTheRowsAgainAndTheModeStaysForTheRun) {
  std::string root;
  ASSERT_EQ(wks->ResolveUnc("SRV1", "DATA", root), 0u);   // JOE on WKS2
  // A different user, so that the two orders differ: ADMIN comes before JOE, but WKS3 comes after
  // WKS2.
  auto w3 = Workstation("WKS3", "ADMIN", ADMIN_PW);
  ASSERT_EQ(w3->ResolveUnc("SRV1", "DATA", root), 0u);
  // Reads the names off the screen, so that the drawn lines are checked and not just the rows
  // behind them.
  auto machines = [&] {
    std::vector<std::string> m;
    for (int i = 0; i < sessions.window->entryCount; ++i) m.push_back(TrimRight(ScreenText(sessions.window->listTop + i, 2, 8)));
    return m;
  };
  SessionsSetUp(sessions, "");
  ASSERT_TRUE(SessionsOpen(sessions));
  SKeys({KEY_ESC});
  Drive(sessions);
  EXPECT_EQ(machines(), (std::vector<std::string>{"WKS3", "WKS2"}));   // by user ID: ADMIN, JOE
  ResourceAnswers answers({{" Sort Mode ", {'M'}}});
  SKeys({'S', KEY_ESC});
  Drive(sessions);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(SessionSortMode, 1);
  EXPECT_EQ(machines(), (std::vector<std::string>{"WKS2", "WKS3"}));
  EXPECT_EQ(sessions.columns.RowAt(sessions.window, 0)->user, "JOE");   // the rows behind the lines moved too
  // Opened afresh to show that the mode belongs to the run and not to one screen.
  NetScreenClose(sessions);
  SessionsSetUp(sessions, "");
  ASSERT_TRUE(SessionsOpen(sessions));
  SKeys({KEY_ESC});
  Drive(sessions);
  EXPECT_EQ(machines(), (std::vector<std::string>{"WKS2", "WKS3"}));
}

TEST_F(SessionsTest, TheOpenFilesListStopsAtTheWindowsCapacityAndSaysSo) {
  for (int i = 0; i < 5; ++i) OpenThrough(*wks, i % 2 ? "a.txt" : "b.txt");
  OpenFilesSetUp(files, "", "JOE", "");
  // Set between setting up and opening, because the window takes its capacity when it is opened.
  files.look.capacity = 3;
  ASSERT_TRUE(OpenFilesOpen(files));
  SKeys({KEY_ESC});
  Drive(files);
  EXPECT_EQ(files.window->entryCount, 3);
  // Capacity 3 plus one row is enough to know that more files exist; the fifth needn't be read.
  EXPECT_LE(files.rows.size(), 4u);   // not read beyond what shows the cut
  EXPECT_NE(ScreenText(files.window->hBarRow + 1, 0, 80).find("list truncated"), std::string::npos);
  EXPECT_EQ(ScreenText(0, 14, 27), "Open Files for UserId JOE  ");
}

TEST_F(SessionsTest, AFileItsOwnerClosedWhileSelectedLeavesTheListWithoutAnError) {
  uint32_t id = OpenThrough(*wks, "a.txt");
  OpenFilesSetUp(files, "", "", "");
  ASSERT_TRUE(OpenFilesOpen(files));
  ASSERT_EQ(files.window->entryCount, 1);
  // Closed by its owner after the list was read, so the row is still there to be selected.
  ASSERT_EQ(wks->OpenFileRemove("SRV1", id), 0u);
  ResourceAnswers answers({{"Close File ?", {'Y'}}});
  SKeys({'C', KEY_ESC});
  Drive(files);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(files.window->entryCount, 0);
  // The failed close isn't kept as an error, since the file is gone as the user wanted.
  EXPECT_EQ(files.lastRc, 0u);
}

TEST_F(SessionsTest, AMachinesConnectionsAndASessionThatEndsWhileTheyAreShown) {
  OpenThrough(*wks, "a.txt");
  ConnectionsSetUp(conns, "", "WKS2", CONNECTIONS_OF_MACHINE);
  ASSERT_TRUE(ConnectionsOpen(conns));
  SKeys({KEY_ESC});
  Drive(conns);
  ASSERT_EQ(conns.window->entryCount, 1);
  const ConnectionRow* c = conns.columns.RowAt(conns.window, 0);
  EXPECT_EQ(c->netname, "DATA");
  EXPECT_EQ(c->type, "DISK");
  EXPECT_EQ(c->opens, 1);
  // The title is longer than the 40 columns read, so the machine name is cut to its first letter.
  EXPECT_EQ(ScreenText(0, 0, 40), "This Machine  Connections for Machine: W");
  EXPECT_EQ(TrimRight(ScreenText(2, 0, 25)), "Netname      Type Opens");

  // The session is logged off elsewhere: one box, an empty list that says
  // why, and no more reading by the interval.
  ASSERT_EQ(a->NetSessionDel("", "\\\\WKS2", 0), 0u);
  ResourceAnswers answers({{" 02312", {KEY_ENTER}}});
  // Two F5 keys but one answer: the first brings the box, and the second must pass without
  // another.
  SKeys({KEY_F5, KEY_F5, KEY_ESC});
  Drive(conns);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(conns.window->entryCount, 0);
  // An interval of 0 stops the timed reading, which would otherwise ask for the ended session
  // again and again.
  EXPECT_EQ(conns.window->refreshInterval, 0u);
  EXPECT_EQ(conns.lastRc, 0u);
  EXPECT_NE(ScreenText(conns.window->hBarRow + 1, 0, 80).find("Session ended"), std::string::npos);
}

// The text is six characters wide, with C at index 3, R at 4 and W at 5. A missing right leaves a
// blank, so the letters line up from row to row.
TEST(OpenMode, ReadWriteAndCreateHaveTheirPlaces) {
  EXPECT_EQ(OpenModeText(0), "      ");
  EXPECT_EQ(OpenModeText(PERM_FILE_READ), "    R ");
  EXPECT_EQ(OpenModeText(PERM_FILE_WRITE), "     W");
  EXPECT_EQ(OpenModeText(PERM_FILE_READ | PERM_FILE_WRITE | PERM_FILE_CREATE), "   CRW");
}

}  // namespace
