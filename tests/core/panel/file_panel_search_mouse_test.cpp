// Quick search with the left Shift key held, and the mouse on the panel.
#include <atomic>
#include <thread>

#include "core/runtime/keys.h"
#include "file_panel_fixture.h"
#include "ui/glyphs.h"

namespace {

class FilePanelSearchTest : public FilePanelTest {
 protected:
  void SetUp() override {
    FilePanelTest::SetUp();
    for (const char* n : {"ALPHA.TXT", "READ.ME", "REPORT.TXT", "RED.TXT", "ZED"}) MakeFile(n);
    MakeDir("RDIR");
    Start();
  }
};

// The latched search (Ctrl-Q) shows on the title line with the text typed;
// the title comes back when the latch ends.  Shift held for real shows no
// indicator.
TEST_F(FilePanelSearchTest, LatchedSearchShowsOnTheTitleLine) {
  const std::string title = LineAt(22);
  ASSERT_EQ(title.rfind("D:\\", 0), 0u) << title;
  LeftShiftDown = 2;
  Keys({'R'});
  EXPECT_EQ(LineAt(22), title);
  QuickSearchLatched = 1;
  Keys({});
  EXPECT_EQ(LineAt(22).rfind("Quick search: R_", 0), 0u) << LineAt(22);
  Keys({'E'});
  EXPECT_EQ(LineAt(22).rfind("Quick search: RE_", 0), 0u) << LineAt(22);
  EXPECT_EQ(CurrentName(), "READ.ME");
  QuickSearchLatched = 0;
  LeftShiftDown = 0;
  Keys({});
  EXPECT_EQ(LineAt(22), title);
}

TEST_F(FilePanelSearchTest, ShiftTypingJumpsAndShiftEnterGoesOn) {
  LeftShiftDown = 2;
  Keys({'R', 'E'});
  EXPECT_EQ(CurrentName(), "READ.ME");
  Keys({KEY_ENTER});
  EXPECT_EQ(CurrentName(), "RED.TXT");
  Keys({KEY_ENTER});
  EXPECT_EQ(CurrentName(), "REPORT.TXT");
  // Releasing Shift ends the search; the next one starts afresh.
  LeftShiftDown = 0;
  Keys({});
  LeftShiftDown = 2;
  Keys({'R'});
  EXPECT_EQ(CurrentName(), "RDIR");
  LeftShiftDown = 0;
  // Without Shift letters are commands, not search text ('Z' is Alt-Z,
  // whose box of a missing subsystem the Esc answers).
  Push('Z');
  Push(KEY_ESC);
  FilePanelPass();
  Keys({});
  EXPECT_EQ(CurrentName(), "RDIR");
}

TEST_F(FilePanelSearchTest, ShiftedDigitRowCountsAsDigits) {
  MakeFile("7UP.TXT");
  ActivePanelState().reread = true;
  Keys({});
  LeftShiftDown = 2;
  LastScanCode = 8;  // the 7 key
  Keys({'&'});
  EXPECT_EQ(CurrentName(), "7UP.TXT");
  LastScanCode = 0;
  LeftShiftDown = 0;
}

TEST_F(FilePanelSearchTest, MissShowsTheBoxUntilShiftIsReleased) {
  Keys({KEY_DOWN, KEY_DOWN});
  const std::string before = CurrentName();
  std::atomic<bool> sawBox{false};
  LeftShiftDown = 2;
  std::thread releaser([&] {
    for (int i = 0; i < 200 && !sawBox; ++i) {
      for (int r = 0; r < 25 && !sawBox; ++r)
        if (RowText(r).find("No closer match !") != std::string::npos) sawBox = true;
      DosSleep(10);
    }
    LeftShiftDown = 0;
  });
  Keys({'Q'});
  releaser.join();
  EXPECT_TRUE(sawBox);
  EXPECT_EQ(CurrentName(), before);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(RowText(r).find("No closer match"), std::string::npos);
}

TEST_F(FilePanelSearchTest, ClickMarksMovesAndShiftClickMarksARun) {
  // Entries: RDIR, ALPHA.TXT, READ.ME, RED.TXT, REPORT.TXT, ZED on rows 3..8.
  ASSERT_EQ(EntryAtRow(5), 3);
  Click(5, 0);
  FileList& list = ActivePanelState().list;
  EXPECT_NE(list[3].mark, 0u);
  EXPECT_EQ(ActivePanelState().cursorIndex, 3);
  Click(5, 20);  // away from the mark column: only the cursor
  EXPECT_NE(list[3].mark, 0u);
  CtrlDown = 4;  // the published Ctrl bit
  Click(4, 20);
  CtrlDown = 0;
  EXPECT_NE(list[2].mark, 0u);
  EXPECT_EQ(ActivePanelState().cursorIndex, 2);
  LeftShiftDown = 2;
  Click(7, 20);  // REPORT.TXT and RED.TXT above it, up to the marked READ.ME
  LeftShiftDown = 0;
  EXPECT_NE(list[5].mark, 0u);
  EXPECT_NE(list[4].mark, 0u);
  EXPECT_NE(list[3].mark, 0u);
  EXPECT_EQ(list[6].mark, 0u);
  EXPECT_EQ(RowText(12, 74, 5), "    4");
  EXPECT_EQ(ReadChar(7, 0), GLYPH_TRIANGLE_RIGHT);
  // A click on an empty row does nothing.
  Click(15, 0);
  EXPECT_EQ(ActivePanelState().cursorIndex, 5);
}

TEST_F(FilePanelSearchTest, DoubleClickOnADirectoryEntersIt) {
  DoubleClick1 = 1;
  Click(3, 20);
  DoubleClick1 = 0;
  EXPECT_EQ(CurrentPath(), "D:\\RDIR");
}

TEST_F(FilePanelSearchTest, HotSpotsSplitRowAndScrollBar) {
  Click(18, 62);  // "List #": split
  EXPECT_TRUE(PanelSwitch.splitScreen);
  Click(15, 20);  // the lower half: switch panels
  EXPECT_EQ(ActivePanel, 2);
  Click(11, 20);  // the split row: unsplit
  EXPECT_FALSE(PanelSwitch.splitScreen);
  Click(20, 58);  // the bar's down arrow: to the last line drawn
  EXPECT_EQ(ActivePanelState().cursorIndex, 6);
  Click(3, 58);
  EXPECT_EQ(ActivePanelState().cursorIndex, 1);
  Click(21, 58);  // the column bar's right arrow
  EXPECT_EQ(PanelSwitch.columnShift, 1);
}

}  // namespace
