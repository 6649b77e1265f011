// The switches of the panel, re-reading, the sort popup, the root key,
// QEV.INI read again, and the quit question.
#include "core/runtime/keys.h"
#include "core/runtime/config.h"
#include "panel_commands_fixture.h"

namespace {

using PanelSwitchesTest = PanelCommandsTest;

// Each key is pressed twice and compared with the value found before, so the test depends on no
// default and leaves the switch as it was for the next case.
TEST_F(PanelSwitchesTest, TogglesFlipTheirSwitches) {
  MakeFiles(2);
  Start();
  struct Case {
    int key;
    bool* value;
  };
  for (Case c : {Case{KEY_CTRL_X, &PanelSwitch.showEAColumn}, Case{KEY_ALT_C, &PanelSwitch.confirm}, Case{KEY_CTRL_F2, &ListSwitch.hidePath}}) {
    SCOPED_TRACE(c.key);
    const bool before = *c.value;
    Keys({c.key});
    EXPECT_EQ(*c.value, !before);
    Keys({c.key});
    EXPECT_EQ(*c.value, before);
  }
  Keys({KEY_ALT_C});
  EXPECT_EQ(RowText(18, 77, 3), "OFF");
  // Directory sizes need the directory-limit functions: the re-read of
  // Ctrl-H switches them off again.
  Keys({8});
  EXPECT_FALSE(ListSwitch.showDirSize);
}

// Backspace gives 8 as Ctrl-H does; only Ctrl-H (scan of the H key) is the
// ShowDirSize switch, whose re-read shows a file made behind the panel's back.
TEST_F(PanelSwitchesTest, BackspaceIsNotTheDirSizeSwitch) {
  // NEW.TXT is created after Start, so the count stays at 2 until something reads the directory
  // again. Both keys carry character 8, and only the scan code tells them apart.
  MakeFiles(2);
  Start();
  MakeFile("NEW.TXT");
  PushKey(8, SCAN_BACKSPACE);
  FilePanelPass();
  Keys({});
  EXPECT_EQ(Active().list.count, 2);
  PushKey(8, 0x23);
  FilePanelPass();
  Keys({});
  EXPECT_EQ(Active().list.count, 3);
}

TEST_F(PanelSwitchesTest, DateModeCyclesAndResortsOnlyWhenSortingByDate) {
  MakeFiles(2);
  Start();
  Keys({KEY_F2});
  EXPECT_EQ(ListSwitch.dateMode, DATE_LAST_ACCESS);
  EXPECT_EQ(RowText(2, 6, 11), "Last Access");
  Keys({KEY_F2});
  EXPECT_EQ(ListSwitch.dateMode, DATE_CREATION);
  Keys({KEY_F2});
  EXPECT_EQ(ListSwitch.dateMode, DATE_LAST_WRITE);
  // The command is called directly to see its returned flags. The result is masked because only
  // the resort bit matters here; other bits may be set.
  PanelState& p = Active();
  p.sortKey = SORT_NAME;
  EXPECT_EQ(DateModeCommand(p) & PANEL_RESORT, 0);
  p.sortKey = SORT_DATE;
  EXPECT_NE(DateModeCommand(p) & PANEL_RESORT, 0);
}

TEST_F(PanelSwitchesTest, SortPopupSetsThePanelsKeyAndResorts) {
  MakeFile("SMALL.TXT", "x");
  MakeFile("BIG.TXT", std::string(5000, 'x'));
  Start();
  ASSERT_EQ(Names(), (std::vector<std::string>{"BIG.TXT", "SMALL.TXT"}));
  // Created behind the panel's back and missing from the list checked below: changing the sort
  // orders the entries already held and does not read the directory. With '+' the 1-byte file
  // comes before the 5000-byte one.
  MakeFile("AAA.TXT", std::string(100, 'x'));
  Dialogue('S', {{"Sort Mode", {'S'}}});
  EXPECT_EQ(Active().sortKey, SORT_SIZE);
  EXPECT_EQ(RowText(2, 66, 4), "Size");
  Dialogue('S', {{"Sort Mode", {'+'}}});
  EXPECT_EQ(ListSwitch.sortDirection, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"SMALL.TXT", "BIG.TXT"}));
  Dialogue('S', {{"Sort Mode", {KEY_ESC}}});
  EXPECT_EQ(Active().sortKey, SORT_SIZE);
}

TEST_F(PanelSwitchesTest, RefreshKeepsMarksAndTheCurrentEntry) {
  for (const char* n : {"B.TXT", "C.TXT", "D.TXT"}) MakeFile(n);
  Start();
  MarkNames({"B.TXT"});
  Keys({KEY_DOWN});
  // A.TXT sorts first and pushes the others down: B.TXT moves from 1 to 2 and C.TXT from 2 to 3.
  // The mark and the cursor must therefore follow the names, not the old indexes.
  MakeFile("A.TXT");
  Keys({KEY_F5});
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
  EXPECT_EQ(Active().list[2].mark, 1u);
  EXPECT_EQ(CurrentName(), "C.TXT");
}

TEST_F(PanelSwitchesTest, BackslashGoesToTheRoot) {
  MakeDir("A");
  MakeDir("A/B");
  Start();
  // Two levels down, so that going to the root differs from going up one directory.
  Keys({KEY_ENTER, KEY_DOWN, KEY_ENTER});
  ASSERT_EQ(Active().path, "D:\\A\\B");
  Keys({'\\'});
  EXPECT_EQ(Active().path, "D:\\");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
}

TEST_F(PanelSwitchesTest, CtrlF5ReadsQevIniAgain) {
  const std::string saved = ConfigText;
  MakeFile("QEV.INI", "[Misc]\r\nMarker = fresh\r\n");
  Start();
  // The message takes no key: Dialogue waits until it is seen, and the pass must then end by
  // itself.
  Dialogue(KEY_CTRL_F5, {{"Reading QEV.INI", {}}});
  std::string value;
  ConfigGet(ConfigText, "Misc", "Marker", value, 40, 0);
  // ConfigText is global, so the value is fetched first and the old text put back for the tests
  // that follow.
  ConfigText = saved;
  EXPECT_EQ(value, "fresh");
}

TEST_F(PanelSwitchesTest, EscAsksToQuitAndNoStays) {
  MakeFiles(1);
  Start();
  // A refusal by 'N' or by Esc must end the pass with the panel still in use.
  Dialogue(KEY_ESC, {{"Quit KELDAR/2   ?", {'N'}}});
  Dialogue(317, {{"Quit KELDAR/2   ?", {KEY_ESC}}});  // F3 is Esc
  EXPECT_EQ(Active().list.count, 1);
}

}  // namespace
