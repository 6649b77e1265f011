// The file panel on a fixture drive: layout, cursor movement, re-selection
// after directory changes, split screen and panel switching.
#include "core/runtime/keys.h"
#include "file_panel_fixture.h"
#include "ui/glyphs.h"

namespace {

// The root has no ".." entry, so an empty drive gives a list of no entries at all. The movement
// keys must then leave the cursor without an entry instead of stepping to index 1.
TEST_F(FilePanelTest, EmptyDirectoryShowsNoBarAndZeroPosition) {
  Start();
  EXPECT_EQ(Active().list.count, 0);
  EXPECT_EQ(RowText(2, 48, 11), "    0/0    ");
  EXPECT_TRUE(BarRows().empty());
  Keys({KEY_DOWN, KEY_UP, KEY_PGDN, KEY_END});
  EXPECT_TRUE(BarRows().empty());
  EXPECT_EQ(RowText(2, 48, 11), "    0/0    ");
  for (int r = 3; r <= 20; ++r) EXPECT_EQ(EntryAtRow(r), -1);
}

// On the 25-row screen the list ends at row 20, the mask line is row 22 and the lower rule row 23.
// These are ScreenRows minus 5, 3 and 2, the distances the tests with other row counts rely on.
TEST_F(FilePanelTest, LayoutOfStatusPanelAndRules) {
  MakeFiles(3);
  Start();
  EXPECT_EQ(RowText(2, 60, 5), "Sort:");
  EXPECT_EQ(RowText(2, 66, 13), "Name      (-)");
  EXPECT_EQ(RowText(3, 60, 8), "Disk: D:");
  EXPECT_EQ(RowText(11, 62, 9), "Matching:");
  EXPECT_EQ(RowText(11, 74, 5), "    3");
  EXPECT_EQ(RowText(18, 60, 7), "List #1");
  EXPECT_EQ(RowText(18, 77, 3), "ON ");
  EXPECT_EQ(RowText(20, 63, 14), "KELDAR/2  5.0 ");
  EXPECT_EQ(ReadChar(1, 59), GLYPH_TEE_DOWN);
  EXPECT_EQ(ReadChar(23, 59), GLYPH_TEE_UP);
  EXPECT_EQ(ReadChar(10, 59), GLYPH_V);
  EXPECT_EQ(RowText(22, 0, 6), "D:\\*  ");
  EXPECT_EQ(RowText(2, 48, 11), "    1/3    ");
  EXPECT_EQ(BarRows(), std::vector<int>{3});
}

// Entry numbers start at 1 and the list at row 3, hence r - 2. Split, the rule takes row 11, which
// leaves rows 3-10 to the upper panel and 12-20 to the lower one, where row 12 is entry 1, hence r
// - 11.
TEST_F(FilePanelTest, UnsplitShowsEighteenEntriesAndSplitEightAndNine) {
  MakeFiles(30);
  Start();
  for (int r = 3; r <= 20; ++r) EXPECT_EQ(EntryAtRow(r), r - 2) << r;
  EXPECT_EQ(EntryAtRow(21), -1);
  EXPECT_TRUE(RowShows(20, "F18.TXT"));

  Keys({KEY_CTRL_RETURN});
  EXPECT_TRUE(PanelSwitch.splitScreen);
  EXPECT_EQ(ReadChar(11, 0), GLYPH_H);
  EXPECT_EQ(ReadChar(11, 59), GLYPH_TEE_LEFT);
  for (int r = 3; r <= 10; ++r) EXPECT_EQ(EntryAtRow(r), r - 2) << r;
  EXPECT_EQ(EntryAtRow(11), -1);
  // Row 12 belongs to panel 2, and EntryAtRow answers for the active panel only, so it gives -1
  // until Tab switches.
  EXPECT_EQ(EntryAtRow(12), -1);

  Keys({KEY_TAB});
  EXPECT_EQ(ActivePanel, 2);
  for (int r = 12; r <= 20; ++r) EXPECT_EQ(EntryAtRow(r), r - 11) << r;
  EXPECT_EQ(EntryAtRow(10), -1);
  // The upper half stays shown, without the bar.
  EXPECT_TRUE(RowShows(3, "F01.TXT"));
  EXPECT_EQ(BarRows(), std::vector<int>{12});
  EXPECT_EQ(RowText(18, 60, 7), "List #2");

  // Leaving split mode puts the rule of the status panel back.
  Keys({KEY_CTRL_RETURN});
  EXPECT_FALSE(PanelSwitch.splitScreen);
  EXPECT_EQ(ReadChar(11, 59), GLYPH_V);
  EXPECT_TRUE(RowShows(11, "F09.TXT"));
  for (int r = 3; r <= 20; ++r) EXPECT_EQ(EntryAtRow(r), r - 2) << r;
}

// A terminal of 24 rows: the list has one row fewer, the status panel,
// the rules and the mask line all stay on the screen.
TEST_F(FilePanelTest, TwentyFourRowsShowOneListRowFewer) {
  // SetUp has already reset the panel for the earlier screen, so after the new one opens the
  // geometry is read first and the panel reset again before the first pass.
  VioOpenMemory(24);
  ReadScreenGeometry();
  FilePanelReset();
  MakeFiles(30);
  Start();
  for (int r = 3; r <= 19; ++r) EXPECT_EQ(EntryAtRow(r), r - 2) << r;
  EXPECT_EQ(EntryAtRow(20), -1);
  EXPECT_EQ(RowText(20, 63, 14), "KELDAR/2  5.0 ");
  EXPECT_EQ(ReadChar(22, 59), GLYPH_TEE_UP);
  EXPECT_EQ(RowText(21, 0, 6), "D:\\*  ");
  Keys({KEY_PGDN});
  // A page is now 17 entries, so the second one begins with F18 instead of F19.
  EXPECT_TRUE(RowShows(3, "F18.TXT"));
  Keys({KEY_CTRL_RETURN});
  EXPECT_EQ(ReadChar(11, 0), GLYPH_H);
  EXPECT_EQ(EntryAtRow(19), -1);
}

// The screen's rows change under the panel (a resized window): the next
// pass makes the layout for the new rows, and back again.
TEST_F(FilePanelTest, ANewRowCountRemakesTheLayout) {
  // Forty files are enough to fill the 36 list rows, 3 to 38, of the 43-row screen.
  MakeFiles(40);
  Start();
  VIOMODEINFO mode;
  VioGetMode(&mode);
  mode.row = 43;
  ASSERT_EQ(VioSetMode(&mode), NO_ERROR);
  // With no keys given, Keys still runs its one drawing pass, and that pass alone has to notice
  // the new row count.
  Keys({});
  EXPECT_EQ(ScreenRows, 43);
  EXPECT_EQ(EntryAtRow(38), 36);
  EXPECT_EQ(ReadChar(41, 59), GLYPH_TEE_UP);
  EXPECT_EQ(RowText(40, 61, 14), " 43 Lines Mode");
  EXPECT_EQ(RowText(40 - 0, 0, 6), "D:\\*  ");
  mode.row = 25;
  ASSERT_EQ(VioSetMode(&mode), NO_ERROR);
  Keys({});
  EXPECT_EQ(ScreenRows, 25);
  for (int r = 3; r <= 20; ++r) EXPECT_EQ(EntryAtRow(r), r - 2) << r;
  EXPECT_EQ(ReadChar(23, 59), GLYPH_TEE_UP);
  EXPECT_EQ(RowText(20, 63, 14), "KELDAR/2  5.0 ");
}

TEST_F(FilePanelTest, DownAtTheBottomScrollsOneLine) {
  MakeFiles(30);
  Start();
  // End goes to the last line drawn, entry 18 on row 20, and not to the end of the list. This puts
  // the cursor where the next Down must scroll.
  Keys({KEY_END});
  EXPECT_EQ(BarRows(), std::vector<int>{20});
  Keys({KEY_DOWN});
  EXPECT_EQ(Active().top, 1);
  // The index is top plus the row within the list: 1 + 18 = 19.
  EXPECT_EQ(Active().cursorIndex, 19);
  EXPECT_TRUE(RowShows(3, "F02.TXT"));
  EXPECT_TRUE(RowShows(19, "F18.TXT"));
  EXPECT_TRUE(RowShows(20, "F19.TXT"));
  EXPECT_EQ(BarRows(), std::vector<int>{20});
  EXPECT_EQ(RowText(2, 48, 11), "   19/30   ");
  // Home stops at the first line drawn, which is entry 2 while top is 1. Up then has to scroll
  // back by one line.
  Keys({KEY_HOME, KEY_UP});
  EXPECT_EQ(Active().top, 0);
  EXPECT_TRUE(RowShows(3, "F01.TXT"));
  EXPECT_TRUE(RowShows(20, "F18.TXT"));
  EXPECT_EQ(BarRows(), std::vector<int>{3});
  // Every row still shows the entry the map says.
  for (int r = 3; r <= 20; ++r) EXPECT_TRUE(RowShows(r, EntryName(Active().list[EntryAtRow(r)]).data())) << r;
}

TEST_F(FilePanelTest, DownAndPgDnAtTheEnd) {
  MakeFiles(30);
  Start();
  // The second page holds entries 19 to 30, which fill rows 3 to 14 only.
  Keys({KEY_PGDN});
  EXPECT_EQ(Active().top, 18);
  EXPECT_EQ(Active().row, 1);
  EXPECT_TRUE(RowShows(3, "F19.TXT"));
  EXPECT_EQ(LineAt(15), "");  // rows below the last entry are cleared
  // With no further page to show, PgDn moves the cursor to the last entry and leaves top at 18.
  Keys({KEY_PGDN});
  EXPECT_EQ(Active().cursorIndex, 30);
  EXPECT_EQ(BarRows(), std::vector<int>{14});
  Keys({KEY_DOWN, KEY_PGDN});
  EXPECT_EQ(Active().cursorIndex, 30);
  EXPECT_EQ(Active().top, 18);
  Keys({KEY_PGUP});
  EXPECT_EQ(Active().top, 0);
  Keys({KEY_CTRL_END});
  // Ctrl-End fills the whole page, 30 - 18 = 12, so entry 30 sits on row 20 here, but on row 14
  // when reached by PgDn.
  EXPECT_EQ(Active().top, 12);
  EXPECT_EQ(Active().cursorIndex, 30);
  EXPECT_EQ(BarRows(), std::vector<int>{20});
  Keys({KEY_CTRL_HOME});
  EXPECT_EQ(Active().cursorIndex, 1);
}

TEST_F(FilePanelTest, ParentReselectsTheDirectoryLeft) {
  MakeDir("ALPHA");
  MakeDir("BETA");
  MakeDir("GAMMA");
  MakeFile("BETA/inner.txt");
  MakeFile("zeta.txt");
  Start();
  // Directories are listed before files, so BETA is the second entry, on row 4.
  Keys({KEY_DOWN});
  ASSERT_EQ(CurrentName(), "BETA");
  Keys({KEY_ENTER});
  EXPECT_EQ(CurrentPath(), "D:\\BETA");
  EXPECT_EQ(CurrentName(), "..");
  EXPECT_EQ(RowText(22, 0, 9), "D:\\BETA\\*");
  Keys({'.'});
  EXPECT_EQ(CurrentPath(), "D:\\");
  EXPECT_EQ(CurrentName(), "BETA");
  EXPECT_EQ(BarRows(), std::vector<int>{4});
  // Enter on ".." does the same.
  Keys({KEY_ENTER, KEY_ENTER});
  EXPECT_EQ(CurrentPath(), "D:\\");
  EXPECT_EQ(CurrentName(), "BETA");
  // '.' at the root changes nothing.
  Keys({'.'});
  EXPECT_EQ(CurrentName(), "BETA");
}

TEST_F(FilePanelTest, ParentReselectsOnALaterPage) {
  // Numbers from 101 to 125 have equal width, so name order agrees with creation order and D125 is
  // last.
  for (int i = 1; i <= 25; ++i) MakeDir("D" + std::to_string(100 + i));
  Start();
  Keys({KEY_CTRL_END, KEY_ENTER});
  EXPECT_EQ(CurrentPath(), "D:\\D125");
  Keys({'.'});
  EXPECT_EQ(CurrentName(), "D125");
  // Coming back picks the page that holds the entry, 18 + 7 = 25. Ctrl-End had shown the same
  // entry with top at 7, so the earlier scroll position is not what returns.
  EXPECT_EQ(Active().top, 18);
  EXPECT_EQ(Active().row, 7);
}

TEST_F(FilePanelTest, ColumnShiftRedrawsHeaderAndLines) {
  MakeFile("a.txt", "12345");
  Start();
  EXPECT_EQ(RowText(2, 6, 10), "Last Write");
  EXPECT_EQ(RowText(2, 23, 22), "Size       Attr.  File");
  Keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT});
  EXPECT_EQ(PanelSwitch.columnShift, 4);
  EXPECT_EQ(RowText(2, 3, 8), "Filename");
  EXPECT_EQ(LineAt(3), "   a.txt");  // the name at column 3, under "Filename"
  // Five more presses from 4 would give 9, but the shift stops at 8. The single Left below then
  // gives 7, which shows that the extra press was not stored.
  Keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT});
  EXPECT_EQ(PanelSwitch.columnShift, 8);
  EXPECT_EQ(RowText(2, 3, 20), "Filename (continued)");
  Keys({KEY_LEFT});
  EXPECT_EQ(PanelSwitch.columnShift, 7);
}

TEST_F(FilePanelTest, SwitchUnsplitShowsTheOtherPanelsDirectory) {
  MakeDir("SUB");
  MakeFile("SUB/x.txt");
  MakeFile("top.txt");
  Start();
  Keys({KEY_CTRL_RETURN, KEY_TAB});
  ASSERT_EQ(ActivePanel, 2);
  Keys({KEY_ENTER});  // panel 2 goes into SUB
  EXPECT_EQ(CurrentPath(), "D:\\SUB");
  // Split mode ends while panel 2 is active, so its directory fills the screen. Tab must then
  // change the current directory along with the list, in both directions.
  Keys({KEY_CTRL_RETURN});
  EXPECT_FALSE(PanelSwitch.splitScreen);
  Keys({KEY_TAB});
  EXPECT_EQ(ActivePanel, 1);
  EXPECT_EQ(CurrentPath(), "D:\\");
  EXPECT_TRUE(RowShows(3, "SUB"));
  EXPECT_EQ(RowText(22, 0, 4), "D:\\*");
  Keys({KEY_TAB});
  EXPECT_EQ(ActivePanel, 2);
  EXPECT_EQ(CurrentPath(), "D:\\SUB");
  EXPECT_EQ(RowText(22, 0, 8), "D:\\SUB\\*");
}

TEST_F(FilePanelTest, TitleColoursAFilteringMask) {
  MakeFile("a.txt");
  // The mask is set before Start so that the first read already uses it.
  ListSwitch.fileMask[0] = "*.TXT";
  Start();
  EXPECT_EQ(RowText(22, 0, 8), "D:\\*.TXT");
  // Columns 0-2 hold "D:\" in the panel colour; the mask begins at column 3.
  EXPECT_EQ(ReadAttr(22, 3), static_cast<uint8_t>((White | 0x08) | BlueBack));
  EXPECT_EQ(ReadAttr(22, 0), PanelColour);
}

TEST_F(FilePanelTest, ChangeDirFailureKeepsTheDrive) {
  MakeDir("SUB");
  ASSERT_EQ(DosSetCurrentDir("SUB"), NO_ERROR);
  // The box waits for its key inside ChangeDir, so the Enter must be in the queue before the call.
  QueueEnter();  // the error box
  EXPECT_EQ(ChangeDir("Q:\\NOWHERE"), ERROR_INVALID_DRIVE);
  EXPECT_EQ(CurrentPath(), "D:\\SUB");
  QueueEnter();
  EXPECT_NE(ChangeDir("D:\\NOWHERE"), NO_ERROR);
  // Drives count from A: as 1, so 4 is D:.
  EXPECT_EQ(CurrentDrive(), 4u);
  EXPECT_EQ(ChangeDir("D:\\SUB"), NO_ERROR);
  EXPECT_EQ(CurrentPath(), "D:\\SUB");
  // Drops keys that no box has taken, so that they do not reach a later test.
  FlushKeys();
}

}  // namespace

#include "platform/dos/unprivileged.h"

namespace {

// Enter on a directory the user may not list reports it and stays in the
// parent with the entry selected, never showing an empty list.
TEST_F(FilePanelTest, EnterOnAnUnreadableDirectoryStaysInTheParent) {
  MakeDir("ALPHA");
  MakeDir("LOCKED");
  MakeFile("LOCKED/inner.txt");
  MakeFile("zeta.txt");
  // The other user needs read and search permission on the host directory behind D: to list it.
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  // The callback reports through its result: 1 to 4 name the step that failed, 0 is success, and a
  // negative value means that it could not be run as another user. A privileged user would not do,
  // since permission bits do not stop it from listing LOCKED.
  int got = AsUnprivileged({root}, [&] {
    if (chmod(Host("LOCKED").c_str(), 0) != 0) return 1;
    Start();
    Keys({KEY_DOWN});
    if (CurrentName() != "LOCKED") return 2;
    // Both keys are queued before a single pass, because the box opens and reads its Enter within
    // the pass that handles the first one. Keys would run that pass with only one key queued.
    Push(KEY_ENTER);
    QueueEnter();   // the error box
    FilePanelPass();
    Keys({});
    if (CurrentPath() != "D:\\") return 3;
    if (CurrentName() != "LOCKED") return 4;
    return 0;
  });
  if (got < 0) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(got, 0);
  chmod(Host("LOCKED").c_str(), 0755);
}

}  // namespace

namespace {

// Sparse files of 1.5 GB and 10 GB: the status panel's byte counts stay
// inside columns 68-79, in the unit that fits.
TEST_F(FilePanelTest, StatusPanelShowsLargeTotalsWhole) {
  MakeFile("big", "");
  MakeFile("huge", "");
  ASSERT_EQ(truncate(Host("big").c_str(), 1572864000), 0);
  ASSERT_EQ(truncate(Host("huge").c_str(), 10737418240), 0);
  Start();
  // 1572864000 bytes are 1500 MB and the other file is 10240 MB, together 11740. In KB the sum
  // would be 12.021.760 KB, 13 characters for a field of 12.
  EXPECT_EQ(RowText(6, 68, 12), "   11.740 MB");
  EXPECT_EQ(RowText(5, 60, 8), "Bytes   ");
  // The 10 GB line keeps its columns.
  int hugeRow = -1;
  for (int r = 3; r <= ScreenRows - 5; ++r)
    if (LineAt(r).ends_with("huge")) hugeRow = r;
  // Stops here if no line ends with the name, since -1 is no row to read from.
  ASSERT_GT(hugeRow, 0);
  EXPECT_EQ(RowText(hugeRow, 18, 13), "    10.240 MB");
}

}  // namespace
