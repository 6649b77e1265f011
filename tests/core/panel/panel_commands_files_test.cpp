// Copy, move and delete as the panel runs them, making directories, and
// directories that vanish between two keys.
#include "core/runtime/keys.h"
#include "panel_commands_fixture.h"

namespace {

using PanelFilesTest = PanelCommandsTest;

TEST_F(PanelFilesTest, CopyMoveAndDeleteOnDotDotDoNothing) {
  MakeDir("SUB");
  MakeFile("SUB/A.TXT");
  MakeDir("DEST");
  // A valid target is remembered for both commands, so that a copy or move that did run could
  // succeed and leave A.TXT in DEST for the last check to find.
  LastCopyTarget = LastMoveTarget = "D:\\DEST";
  Start();
  // The root lists DEST and SUB only, so the second Down stays on SUB and Enter opens it with the
  // cursor on "..".
  Keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});
  ASSERT_EQ(CurrentName(), "..");
  // The braces need elements of one type, hence int{} around the characters that stand beside the
  // key constant.
  for (int key : {int{'C'}, int{'M'}, int{'D'}, KEY_DEL}) {
    SCOPED_TRACE(key);
    Dialogue(key, {});
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "A.TXT"}));
  }
  EXPECT_TRUE(Exists("SUB/A.TXT"));
  EXPECT_FALSE(Exists("DEST/A.TXT"));
}

// Without fileops registered every file command key is inert: no box, no
// change on the disk or in the list.
// A command whose subsystem registered nothing says so and changes nothing.
TEST_F(PanelFilesTest, FileCommandsWithoutTheirSubsystemSaySoAndChangeNothing) {
  MakeDir("DEST");
  for (const char* n : {"A", "B"}) MakeFile(n);
  // An empty set of hooks replaces the current one before the first pass.
  SetPanelCommandHooks(PanelCommandHooks{});
  Start();
  // Marked files and a cursor on a file give both the single and the Ctrl forms of the commands
  // something to act on, so an unchanged list is not due to a lack of files.
  MarkNames({"A", "B"});
  Keys({KEY_DOWN});
  ASSERT_EQ(CurrentName(), "A");
  for (int key : {int{'C'}, KEY_CTRL_C, int{'M'}, KEY_CTRL_M, int{'G'}, int{'D'}, KEY_CTRL_D, int{'A'}, KEY_CTRL_A,
                  int{'R'}, KEY_F7, KEY_SHIFT_F7, KEY_CTRL_F7, KEY_F8}) {
    SCOPED_TRACE(key);
    Dialogue(key, {{"not available in this version", {KEY_ENTER}}});
    EXPECT_EQ(Names(), (std::vector<std::string>{"DEST", "A", "B"}));
  }
  EXPECT_TRUE(Exists("A") && Exists("B"));
  EXPECT_FALSE(Exists("DEST/A") || Exists("DEST/B"));
}

TEST_F(PanelFilesTest, MovingMarkedFilesRemovesExactlyThemAndKeepsTheCursorIndex) {
  MakeDir("DEST");
  for (const char* n : {"A", "B", "C", "D", "E"}) MakeFile(n);
  LastMoveTarget = "D:\\DEST";
  Start();
  MarkNames({"B", "D"});
  // B is index 3 of DEST, A, B, C, D, E. Once B and D are gone, index 3 is C.
  Keys({KEY_DOWN, KEY_DOWN});
  ASSERT_EQ(CurrentName(), "B");
  Dialogue(KEY_CTRL_M, {{"Move Tagged Files/Directories", {KEY_ENTER}}});
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEST", "A", "C", "E"}));
  EXPECT_EQ(Active().cursorIndex, 3);  // the current entry went; its place stays
  EXPECT_TRUE(Exists("DEST/B") && Exists("DEST/D"));
  EXPECT_FALSE(Exists("B") || Exists("D"));
  EXPECT_EQ(LastMoveTarget, "D:\\DEST");
}

TEST_F(PanelFilesTest, MoveThatStopsPartWayStillTakesOutWhatMoved) {
  MakeDir("DEST");
  for (const char* n : {"A", "B", "C"}) MakeFile(n);
  LastMoveTarget = "D:\\DEST";
  Start();
  MarkNames({"A", "B", "C"});
  // The list still holds B, so the move works on a marked entry that the disk no longer has. A
  // goes first and succeeds, B fails, and the answer N stops the run before C.
  std::filesystem::remove(Host("B"));  // gone behind the program's back
  Dialogue(KEY_CTRL_M, {{"Move Tagged Files/Directories", {KEY_ENTER}}, {"Continue ?", {'N'}}});
  // B is missing from the list as well, in line with the disk, though it did not reach DEST.
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEST", "C"}));
  EXPECT_TRUE(Exists("DEST/A"));
  EXPECT_TRUE(Exists("C"));
}

TEST_F(PanelFilesTest, SplitCopyProposesTheOtherPanelAndBothPanelsReadAgain) {
  MakeDir("DEST");
  MakeFile("A.TXT");
  Start();
  Keys({KEY_CTRL_RETURN, KEY_TAB, KEY_ENTER, KEY_TAB});  // panel 2 shows DEST
  ASSERT_EQ(Panels[1].path, "D:\\DEST");
  ASSERT_EQ(ActivePanel, 1);
  Keys({KEY_DOWN});
  ASSERT_EQ(CurrentName(), "A.TXT");
  // The target box is matched by the path of panel 2, which the test did not type, and a bare
  // Enter accepts it.
  Dialogue('C', {{"Copy: A.TXT", {}}, {"D:\\DEST", {KEY_ENTER}}});
  EXPECT_TRUE(Exists("DEST/A.TXT"));
  EXPECT_EQ(CurrentName(), "A.TXT");
  // Panel 2 is read again right away, and its half shows the copy.
  EXPECT_FALSE(Panels[1].reread);
  ASSERT_EQ(Panels[1].list.count, 2);
  EXPECT_EQ(EntryName(Panels[1].list[2]), "A.TXT");
  bool shown = false;
  // Looks only at the rows of panel 2's own half, since the upper half could show the same name.
  for (int r = Panels[1].firstRow; r <= Panels[1].lastRow; ++r) shown = shown || RowShows(r, "A.TXT");
  EXPECT_TRUE(shown);
  Keys({KEY_TAB});
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "A.TXT"}));
}

// The other panel read again after a move into its directory keeps its
// marks and its cursor on the entry it was on, split or not.
TEST_F(PanelFilesTest, OtherPanelKeepsMarksAndCursorWhenReadAfterAMove) {
  MakeDir("DEST");
  for (const char* n : {"DEST/K1", "DEST/K2", "DEST/K3", "B.TXT"}) MakeFile(n);
  // The second round hides panel 2 before the move, so its state must be kept up without being
  // drawn.
  for (bool split : {true, false}) {
    SCOPED_TRACE(split);
    Start();
    Keys({KEY_CTRL_RETURN, KEY_TAB, KEY_ENTER});   // panel 2 in DEST
    MarkNames({"K1", "K3"});
    Keys({KEY_CTRL_END});
    ASSERT_EQ(CurrentName(), "K3");
    Keys({KEY_TAB});
    if (!split) Keys({KEY_CTRL_RETURN});
    ASSERT_EQ(ActivePanel, 1);
    Keys({KEY_CTRL_HOME});
    while (CurrentName() != "B.TXT") Keys({KEY_DOWN});
    // B.TXT sorts in front of K1 and pushes the old entries down by one: K3 goes from index 4 to
    // 5. Marks or a cursor kept by index would end up on the wrong names.
    Dialogue('M', {{"Move : B.TXT", {}}, {"D:\\DEST", {KEY_ENTER}}});
    ASSERT_TRUE(Exists("DEST/B.TXT"));
    const PanelState& o = Panels[1];
    EXPECT_FALSE(o.reread);
    std::vector<std::string> names, marked;
    for (int i = 1; i <= o.list.count; ++i) {
      names.emplace_back(EntryName(o.list[i]));
      if (o.list[i].mark) marked.emplace_back(EntryName(o.list[i]));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"..", "B.TXT", "K1", "K2", "K3"}));
    EXPECT_EQ(marked, (std::vector<std::string>{"K1", "K3"}));
    EXPECT_EQ(EntryName(o.list[o.cursorIndex]), "K3");
    Keys({KEY_TAB});
    EXPECT_EQ(CurrentName(), "K3");
    // Back where the next round starts: B.TXT in D:\, one panel.
    ASSERT_EQ(DosMove("D:\\DEST\\B.TXT", "D:\\B.TXT"), NO_ERROR);
    // The state is reset in the same order as in SetUp. The split switch is cleared too, because
    // Ctrl-Enter toggles it and the next round counts on starting with one panel.
    ResetPanelState();
    FilePanelReset();
    PanelSwitch.splitScreen = false;
    ASSERT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
  }
}

TEST_F(PanelFilesTest, CtrlDAsksContinueAfterAnErrorAndNoKeepsTheRest) {
  for (bool goOn : {false, true}) {
    SCOPED_TRACE(goOn);
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) MakeFile(n);
    Start();
    // The files were made anew for this round, so the list is read again before names are marked
    // in it.
    Keys({KEY_F5});
    MarkNames({"A.TXT", "B.TXT", "C.TXT"});
    std::filesystem::remove(Host("B.TXT"));
    // The answers follow the order of the boxes: a confirmation for A, one for B, then two
    // questions about B's failed delete. C is confirmed only if the run goes on, so its answer is
    // added just for that round.
    std::vector<Answer> answers = {{"D:\\A.TXT", {'Y'}}, {"D:\\B.TXT", {'Y'}}, {"Retry ?", {'N'}},
                                   {"Continue ?", {goOn ? 'Y' : 'N'}}};
    if (goOn) answers.push_back({"D:\\C.TXT", {'Y'}});
    Dialogue(KEY_CTRL_D, answers);
    EXPECT_FALSE(Exists("A.TXT"));
    EXPECT_EQ(Exists("C.TXT"), !goOn);
    // B stays listed until the directory is read again: its delete failed.
    const std::vector<std::string> left = goOn ? std::vector<std::string>{"B.TXT"}
                                               : std::vector<std::string>{"B.TXT", "C.TXT"};
    EXPECT_EQ(Names(), left);
    // C survives the round that answers N. In the other round it is already gone, and remove then
    // merely returns false.
    std::filesystem::remove(Host("C.TXT"));
  }
}

TEST_F(PanelFilesTest, DeleteTakesTheEntryOutAndMakeDirectoryComesBackToIt) {
  MakeFiles(3);
  Start();
  Keys({KEY_DOWN});
  Dialogue('D', {{"Delete File ?", {'Y'}}});
  EXPECT_EQ(Names(), (std::vector<std::string>{"F01.TXT", "F03.TXT"}));
  EXPECT_FALSE(Exists("F02.TXT"));
  // Both levels are made from one typed path. INNER is not in the list of D:\, so the cursor goes
  // to NEWDIR, the part of the path that is.
  Dialogue(KEY_F8, {{"Make Directory:", Typed("NEWDIR\\INNER")}});
  EXPECT_TRUE(Exists("NEWDIR/INNER"));
  EXPECT_EQ(CurrentName(), "NEWDIR");
}

TEST_F(PanelFilesTest, EnterIntoAVanishedDirectoryReportsItAndReadsAgain) {
  MakeDir("GONE");
  MakeFiles(2);
  Start();
  ASSERT_EQ(CurrentName(), "GONE");
  // The list was read before this, so Enter acts on an entry that exists only in memory.
  std::filesystem::remove(Host("GONE"));
  Dialogue(KEY_ENTER, {{"GONE", {KEY_ENTER}}});
  EXPECT_EQ(Active().path, "D:\\");
  EXPECT_EQ(Names(), (std::vector<std::string>{"F01.TXT", "F02.TXT"}));
}

TEST_F(PanelFilesTest, RefreshOfAVanishedDirectoryShows2111AndTheRoot) {
  MakeDir("SUB");
  MakeFile("SUB/A.TXT");
  MakeFile("TOP.TXT");
  Start();
  Keys({KEY_ENTER});
  ASSERT_EQ(Active().path, "D:\\SUB");
  // The panel stands inside the directory that disappears, so reading it again is impossible and
  // the root takes its place.
  std::filesystem::remove_all(Host("SUB"));
  Dialogue(KEY_F5, {{"Directory no longer valid", {KEY_ENTER}}});
  EXPECT_EQ(Active().path, "D:\\");
  EXPECT_EQ(Names(), (std::vector<std::string>{"TOP.TXT"}));
  // Nothing stale is acted on: a delete in a vanished directory is refused
  // before it starts.
  MakeDir("SUB2");
  MakeFile("SUB2/B.TXT");
  // F5 brings SUB2 into the list, and Ctrl-Home puts the cursor on it, as directories come before
  // TOP.TXT.
  Keys({KEY_F5, KEY_CTRL_HOME, KEY_ENTER});
  ASSERT_EQ(Active().path, "D:\\SUB2");
  std::filesystem::remove_all(Host("SUB2"));
  // Moving the cursor does not read the disk, so B.TXT can still be selected after its directory
  // is gone.
  Keys({KEY_DOWN});
  Dialogue('D', {{"Directory no longer valid", {KEY_ENTER}}});
  EXPECT_EQ(Active().path, "D:\\");
}

TEST_F(PanelFilesTest, PanelWhoseDirectoryVanishedShowsNoStaleEntries) {
  MakeDir("SUB");
  MakeFile("SUB/STALE.TXT");
  MakeFile("TOP.TXT");
  Start();
  Keys({KEY_CTRL_RETURN, KEY_TAB, KEY_ENTER, KEY_TAB});
  ASSERT_EQ(Panels[1].path, "D:\\SUB");
  std::filesystem::remove_all(Host("SUB"));
  // Panel 2 still holds SUB as its path, so switching to it runs into the missing directory. The
  // box reports that, and the switch takes place all the same.
  Dialogue(KEY_TAB, {{"SUB", {KEY_ENTER}}});
  EXPECT_EQ(ActivePanel, 2);
  EXPECT_EQ(IndexOf("STALE.TXT"), -1);
}

TEST_F(PanelFilesTest, EnterOnDotDotReselectsTheDirectoryLeft) {
  for (const char* d : {"AAA", "BBB", "CCC"}) MakeDir(d);
  Start();
  // The middle directory is used because a cursor that merely went to the first or last entry
  // would not pass for BBB.
  Keys({KEY_DOWN, KEY_ENTER});
  ASSERT_EQ(Active().path, "D:\\BBB");
  Keys({KEY_ENTER});
  EXPECT_EQ(Active().path, "D:\\");
  EXPECT_EQ(CurrentName(), "BBB");
}

}  // namespace
