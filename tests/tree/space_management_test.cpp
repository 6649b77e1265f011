// Space management: the filter test, the sort modes, the rows shown, the
// row cap, and the way back to the navigator with the row's directory.
#include "ui/ui_switches.h"
#include "core/runtime/keys.h"
#include "tree_fixture.h"
#include "ui/list_window.h"

namespace {

// Installs a small tree in memory as drive D: and checks which of its directories space management
// lists, in what order and with what text. The filter is tested alone through Listed, which walks
// the tree in pre-order. The other tests run the whole screen: keys are queued or given by an
// Answerer before SpaceManagement is called, and the call returns a node once Tab or Esc ends it.
// Sort mode and filter come from the global SpaceSettings, the base path from the tree itself.
class SpaceTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    // The files add up to 3000014 bytes. DOC is one byte short of 1500 KB and SRC hits it exactly,
    // which tests the limit from both sides. The name PROJECTS begins like PROJ without lying
    // below it.
    InstallD(MemoryTree({{"\\PROJ\\SRC", 1500000},
                         {"\\PROJ\\DOC", 1499999},
                         {"\\PROJECTS", 10},
                         {"\\PROJ\\SRC\\DEEP", 5},
                         {"\\TMP", 0}}));
    TreeD().volumeLabel = "DATA";
  }
  std::vector<std::string> Listed(const SpaceFilter& f) {
    std::vector<std::string> out;
    for (DirNode* n = RootD(); n != nullptr; n = NextPreOrder(RootD(), n))
      if (SpaceFilterPasses(TreeD(), n, f)) out.push_back(PathOfNode(n));
    return out;
  }
};

TEST_F(SpaceTest, FilterTestByLevelsSizesFilesAndBasePath) {
  using V = std::vector<std::string>;
  SpaceFilter f;
  EXPECT_EQ(Listed(f).size(), 7u);
  // Level 1 means the root and its direct children, so of the seven directories four remain.
  f.levels = 1;
  EXPECT_EQ(Listed(f), (V{"\\", "\\PROJ", "\\PROJECTS", "\\TMP"}));
  f = SpaceFilter{};
  // A KB is 1000 bytes here: SRC passes with a subtree of 1500005 bytes, which would be too small
  // for 1500 units of 1024.
  f.minTreeKB = 1500;
  EXPECT_EQ(Listed(f), (V{"\\", "\\PROJ", "\\PROJ\\SRC"}));
  f = SpaceFilter{};
  // Only a directory's own files count for this limit. The root and PROJ have none of their own
  // and drop out although their subtrees are large.
  f.minDirKB = 1500;
  EXPECT_EQ(Listed(f), (V{"\\PROJ\\SRC"}));
  f = SpaceFilter{};
  f.minFiles = 1;
  EXPECT_EQ(Listed(f), (V{"\\PROJ\\SRC", "\\PROJ\\SRC\\DEEP", "\\PROJ\\DOC", "\\PROJECTS"}));
  // The base path and what lies below it, not a sibling that starts alike.
  f = SpaceFilter{};
  f.useBasePath = true;
  TreeD().basePath = "\\PROJ";
  EXPECT_EQ(Listed(f), (V{"\\PROJ", "\\PROJ\\SRC", "\\PROJ\\SRC\\DEEP", "\\PROJ\\DOC"}));
  // As a base path the root itself must let everything through, though no path continues it with a
  // further separator as \PROJ\SRC does \PROJ.
  TreeD().basePath = "\\";
  EXPECT_EQ(Listed(f).size(), 7u);
  // A partial tree does not list its root.
  TreeD().basePath.clear();
  TreeD().partial = true;
  EXPECT_EQ(Listed(SpaceFilter{}).front(), "\\PROJ");
}

TEST_F(SpaceTest, TreesizeSortPutsTheRootFirstAndTabReturnsTheCursorRow) {
  SpaceSettings.sortMode = 2;
  // Down moves from the root's row to the next largest subtree: \\PROJ.
  Keys({KEY_DOWN, KEY_TAB});
  DirNode* back = SpaceManagement(DRIVE_D, RootD());
  EXPECT_EQ(PathOfNode(back), "\\PROJ");
  // Esc gives back the directory passed in, even though the cursor has moved to another row.
  Keys({KEY_DOWN, KEY_ESC});
  EXPECT_EQ(SpaceManagement(DRIVE_D, RootD()), RootD());
}

TEST_F(SpaceTest, RowsShowGroupedSizesAndTheStatusLine) {
  SpaceSettings.sortMode = 0;
  Answerer a({{"Entry:", "\x1b"}});
  SpaceManagement(DRIVE_D, RootD());
  EXPECT_TRUE(a.Finish());
  std::string seen = a.step(0).seenScreen;
  EXPECT_NE(seen.find("Space Management"), std::string::npos);
  EXPECT_NE(seen.find("Drive   D:  Label: DATA"), std::string::npos);
  EXPECT_NE(seen.find("   in Directory"), std::string::npos);
  // The columns are subtree bytes, the directory's own bytes and its file count. The root owns no
  // files, so the second and third are 0.
  EXPECT_NE(seen.find("     3.000.014               0      0     0 \\  "), std::string::npos) << seen;
  EXPECT_NE(seen.find("     1.500.005       1.500.000      1     0 \\PROJ\\SRC  "), std::string::npos) << seen;
  EXPECT_NE(seen.find("Total File Count: 4"), std::string::npos);
  EXPECT_NE(seen.find("Entry:1/7"), std::string::npos);
  EXPECT_EQ(seen.find("Filter is ON"), std::string::npos);
}

TEST_F(SpaceTest, LevelKeyRebuildsAndTheFilterShows) {
  // The key 1 limits the list to one level. The second step waits for 1/4, so it is answered only
  // once the list has been rebuilt.
  Answerer a({{"Entry:1/7", "1"}, {"Entry:1/4", "\x1b"}});
  SpaceManagement(DRIVE_D, RootD());
  EXPECT_TRUE(a.Finish());
  EXPECT_NE(a.step(1).seenScreen.find("** Filter is ON **"), std::string::npos);
  EXPECT_EQ(SpaceSettings.levels, 1u);
}

TEST_F(SpaceTest, DisplayFilterStoresTheCursorRowsPathAsBasePath) {
  SpaceSettings.sortMode = 2;   // \, \PROJ, \PROJ\SRC, ...
  // These keys act before the box opens: Down puts the cursor on \PROJ, the second row by tree
  // size, and Ctrl-F opens the filter there. The four rows left are PROJ, SRC, DEEP and DOC.
  PushCode(KEY_DOWN);
  PushCode(KEY_CTRL_F);
  Answerer a({{"Display Filter", "\tX\r"}, {"Entry:1/4", "\x1b"}});
  SpaceManagement(DRIVE_D, RootD());
  EXPECT_TRUE(a.Finish());
  EXPECT_EQ(TreeD().basePath, "\\PROJ");
  EXPECT_TRUE(SpaceSettings.useBasePath);
  EXPECT_NE(a.step(1).seenScreen.find("** Filter is ON **"), std::string::npos);
}

TEST_F(SpaceTest, PrintWritesTheHeadingAndTheListedRows) {
  Ui.printFileName.clear();
  PushCode('P');
  Answerer a({{"Print file:", "D:\\SPACE.TXT\r"}, {"Entry:", "\x1b"}});
  SpaceManagement(DRIVE_D, RootD());
  EXPECT_TRUE(a.Finish());
  std::string text = Read("SPACE.TXT");
  EXPECT_EQ(text.substr(0, 20), "Volume: DATA        ");
  EXPECT_NE(text.find("Directories: 7"), std::string::npos);
  EXPECT_NE(text.find("Files: 4"), std::string::npos);
  EXPECT_NE(text.find("in Directory"), std::string::npos);
  EXPECT_NE(text.find("1.500.000      1     0 \\PROJ\\SRC\r\n"), std::string::npos);
  // No temporary file may remain once the print file is in place.
  EXPECT_EQ(ScratchFiles(""), 0);
}

TEST_F(SpaceTest, SizesBeyondFourGigabytesShowWhole) {
  DirNode* tmp = FindByPath(RootD(), "\\TMP");
  tmp->bytesInDir = 5'000'000'000'000ull;   // 5 TB in one directory
  // The totals above a node are stored, not computed on demand, so they must be summed again after
  // a size is changed by hand.
  SumSubtreeSizes(RootD());
  SpaceSettings.sortMode = 1;
  Answerer a({{"Entry:", "\x1b"}});
  SpaceManagement(DRIVE_D, RootD());
  EXPECT_TRUE(a.Finish());
  EXPECT_NE(a.step(0).seenScreen.find("5.000.000.000.000"), std::string::npos) << a.step(0).seenScreen;
}

TEST_F(SpaceTest, MoreRowsThanTheCapShowTheFirstInPreOrderAndSayListTruncated) {
  DirTreePtr root(NewDirNode("D:\\"));
  // With the root there are 16101 rows, 101 more than the cap of 16000.
  for (int i = 0; i < 16100; ++i) AppendChild(root.get(), NewDirNode("N" + std::to_string(i)));
  InstallD(std::move(root));
  Answerer a({{"Entry:", "\x1b"}});
  SpaceManagement(DRIVE_D, RootD());
  EXPECT_TRUE(a.Finish());
  EXPECT_NE(a.step(0).seenScreen.find("list truncated"), std::string::npos);
  EXPECT_NE(a.step(0).seenScreen.find("/16000"), std::string::npos);
}

TEST_F(SpaceTest, EveryKeyButEscAndCtrlFBeepsOnAnEmptyList) {
  // No directory has 99 files, so the list is empty. Tab and Enter then have no row to return and
  // must leave the screen open until Esc, which gives back the starting directory.
  SpaceSettings.minFiles = 99;
  Keys({KEY_DOWN, KEY_TAB, KEY_ENTER, KEY_ESC});
  EXPECT_EQ(SpaceManagement(DRIVE_D, RootD()), RootD());
}

}  // namespace
