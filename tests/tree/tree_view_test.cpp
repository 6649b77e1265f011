// The tree navigator driven with scripted keys on the memory screen: the
// moves, the level filter, find, the validity check, the changes to the
// disk and Enter into the file panel's directory.
#include <thread>

#include "core/runtime/keys.h"
#include "tree_fixture.h"
#include "ui/glyphs.h"

namespace {

class TreeViewTest : public TreeTest {
 protected:
  // A tree in memory with a known child order:
  // \A (A1 (A11 (A111)), A2), \B (B1), \C
  void MemoryFixture() {
    InstallD(MemoryTree({{"\\A\\A1\\A11\\A111", 0}, {"\\A\\A2", 0}, {"\\B\\B1", 0}, {"\\C", 0}}));
  }
  // The rows the navigator's layout shows.
  std::string Shown() {
    TreeLayout layout = NavigatorLayout(TreeNav.sizeMode, TreeNav.firstLevel);
    layout.threshold = TreeNav.threshold;
    std::string all;
    for (DirNode* row : TreeRows(RootD(), layout)) all += TrimRight(FormatTreeRow(row, layout, 80).text) + "\n";
    return all;
  }
  std::string Selected() { return PathOfNode(TreeNav.selected); }
};

TEST_F(TreeViewTest, KeysMoveThroughSiblingsParentsChildrenAndLevels) {
  MemoryFixture();
  struct Case {
    std::vector<int> keys;
    std::string selected;
  } cases[] = {
      {{KEY_RIGHT}, "\\A"},
      {{KEY_RIGHT, KEY_DOWN, KEY_DOWN}, "\\C"},
      {{KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_UP}, "\\B"},
      {{KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, "\\A\\A1"},
      // The end of a sibling list: Down goes on to the same level's next node.
      {{KEY_RIGHT, KEY_RIGHT, KEY_DOWN}, "\\A\\A2"},
      {{KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN}, "\\B\\B1"},
      {{KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_UP}, "\\A\\A2"},
      // Left from a first-level directory only from the first of them.
      {{KEY_RIGHT, KEY_DOWN, KEY_LEFT}, "\\B"},
      {{KEY_RIGHT, KEY_LEFT}, "\\"},
      {{KEY_END}, "\\C"},
      {{KEY_END, KEY_HOME}, "\\"},
      {{KEY_END, '\\'}, "\\"},
  };
  for (const Case& c : cases) {
    std::vector<int> keys = c.keys;
    keys.push_back(KEY_ESC);
    EXPECT_EQ(Navigate(keys), 0);
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(TreeViewTest, CtrlArrowsScrollTheLevelsAndTheSelectionFollows) {
  MemoryFixture();
  // Two steps right from the root: the selection leaves the left edge and
  // moves to the first child each time.
  EXPECT_EQ(Navigate({KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_ESC}), 0);
  EXPECT_EQ(TreeNav.firstLevel, 2);
  EXPECT_EQ(Selected(), "\\A\\A1");
  // With sizes shown three levels fit: A111 (level 4) puts levels 2 to 4 on
  // the screen; scrolling left would push it off the right edge, so its
  // parent is taken.
  EXPECT_EQ(Navigate({KEY_F2, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_CTRL_LEFT, KEY_ESC}), 0);
  EXPECT_EQ(TreeNav.firstLevel, 1);
  EXPECT_EQ(Selected(), "\\A\\A1\\A11");
}

TEST_F(TreeViewTest, LevelFilterTwoShowsTwoLevelsEverywhere) {
  MemoryFixture();
  EXPECT_EQ(Navigate({'2', KEY_ESC}), 0);
  std::string shown = Shown();
  for (const char* name : {"A1", "A2", "B1", "C"}) EXPECT_NE(shown.find(name), std::string::npos) << name;
  EXPECT_EQ(shown.find("A11"), std::string::npos);
  EXPECT_NE(shown.find(std::string("A1") + static_cast<char>(GLYPH_TRIANGLE_RIGHT)), std::string::npos);
  // Level 1 hides the second level; a selection there moves up.
  EXPECT_EQ(Navigate({KEY_RIGHT, KEY_RIGHT, '1', KEY_ESC}), 0);
  EXPECT_EQ(Selected(), "\\A");
  EXPECT_EQ(Shown().find("A1"), std::string::npos);
  EXPECT_EQ(Navigate({'0', KEY_ESC}), 0);
  EXPECT_NE(Shown().find("A111"), std::string::npos);
}

TEST_F(TreeViewTest, CollapseAndExpandTheSelectedBranch) {
  MemoryFixture();
  EXPECT_EQ(Navigate({KEY_RIGHT, '-', KEY_ESC}), 0);
  EXPECT_EQ(Shown().find("A1"), std::string::npos);
  // Right expands it again and goes to its first child.
  EXPECT_EQ(Navigate({KEY_RIGHT, KEY_RIGHT, KEY_ESC}), 0);
  EXPECT_EQ(Selected(), "\\A\\A1");
  EXPECT_NE(Shown().find("A1"), std::string::npos);
}

TEST_F(TreeViewTest, ClicksSelectCollapseAndMove) {
  MemoryFixture();
  // Row 2 holds the root's chain D:\ A A1 A11 A111, row 3 A2 (level 2:
  // connector at column 28, name at 30), row 4 B and B1, row 5 C.
  auto clicks = [](std::vector<std::pair<int, int>> cells) {
    uint32_t drive = DRIVE_D;
    std::thread clicker([cells] {
      for (auto [row, col] : cells) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        MOUEVENTINFO ev;
        ev.fs = MOUSE_BN1_DOWN;
        ev.row = static_cast<int16_t>(row);
        ev.col = static_cast<int16_t>(col);
        PushMouseEvent(ev);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      PushCode(KEY_ESC);
    });
    EXPECT_EQ(TreeNavigator(drive), 0);
    clicker.join();
  };
  clicks({{3, 31}});
  EXPECT_EQ(Selected(), "\\A\\A2");
  clicks({{3, 31}, {1, 40}});            // the row above the tree: Up
  EXPECT_EQ(Selected(), "\\A\\A1");
  clicks({{2, 14}});                     // the connector of A collapses it
  EXPECT_TRUE(FindByPath(RootD(), "\\A")->collapsed);
  EXPECT_EQ(Shown().find("A2"), std::string::npos);
  // With A collapsed B moves up to row 3; then the Right cell of row 21.
  clicks({{3, 16}, {ScreenRows - 4, ScreenCols - 1}});
  EXPECT_EQ(Selected(), "\\B\\B1");
}

TEST_F(TreeViewTest, FindWalksSubdirectoriesFirstAndNeverMatchesTheRoot) {
  MemoryFixture();
  {
    Answerer a({{"Find Directory", "A1\r"}, {"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({'F'}), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_EQ(Selected(), "\\A\\A1\\A11\\A111");   // post-order: the deepest first
  EXPECT_EQ(Navigate({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 'N', 'N', KEY_ESC}), 0);
  EXPECT_EQ(Selected(), "\\A\\A1");
  // "D:" is only in the root's name.
  Answerer a({{"Find Directory", "D:\r"}, {"No match", "\r"}, {"Mode: ", "\x1b"}});
  EXPECT_EQ(Navigate({'F'}), 0);
  EXPECT_TRUE(a.Finish());
  EXPECT_EQ(Selected(), "\\");
}

TEST_F(TreeViewTest, ScrolledLevelsShowTheParentMarkAndSizeTags) {
  MemoryFixture();
  DirNode* a111 = FindByPath(RootD(), "\\A\\A1\\A11\\A111");
  a111->bytesInDir = 1500;
  SumSubtreeSizes(RootD());
  // Bytes in Directory shows three levels: A111 moves the view right.
  EXPECT_EQ(Navigate({KEY_F2, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ESC}), 0);
  EXPECT_EQ(TreeNav.sizeMode, SIZE_MODE_DIRECTORY);
  EXPECT_EQ(TreeNav.firstLevel, 2);
  std::string shown = Shown();
  EXPECT_NE(shown.find(std::string(1, static_cast<char>(GLYPH_TRIANGLE_LEFT)) + static_cast<char>(GLYPH_H) + "A1" +
                           std::string(18, static_cast<char>(GLYPH_H)) + "A11"),
            std::string::npos);
  EXPECT_NE(shown.find("A111(1.5K)"), std::string::npos);
}

TEST_F(TreeViewTest, ASizeLimitLeavesSmallerDirectoriesWithoutTag) {
  MemoryFixture();
  FindByPath(RootD(), "\\B")->bytesInDir = 2500;
  FindByPath(RootD(), "\\C")->bytesInDir = 1500;
  SumSubtreeSizes(RootD());
  Keys({KEY_F2, KEY_CTRL_F});
  Answerer a({{"Size Limit (KB)", "2\r"}, {"Mode: ", "\x1b"}});
  EXPECT_EQ(Navigate({}), 0);
  EXPECT_TRUE(a.Finish());
  EXPECT_EQ(TreeNav.threshold, 2000u);
  std::string shown = Shown();
  EXPECT_NE(shown.find("B(2.5K)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("(1.5K)"), std::string::npos);
}

TEST_F(TreeViewTest, EnterMakesTheDirectoryCurrentAfterItIsChecked) {
  MakeDir("ONE/TWO");
  MakeDir("GONE/INNER");
  ASSERT_EQ(Scan(), 0);
  // The navigator opens on the current directory: \ONE\TWO.
  ASSERT_EQ(DosSetCurrentDir("D:\\ONE\\TWO"), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
  EXPECT_EQ(Navigate({KEY_END, KEY_HOME, KEY_ENTER}), 1);
  std::string dir;
  DosQueryCurrentDir(DRIVE_D, dir);
  EXPECT_EQ(dir, "");
  ASSERT_EQ(DosSetCurrentDir("D:\\GONE\\INNER"), NO_ERROR);
  std::filesystem::remove_all(Host("GONE"));
  Answerer a({{"Directory no longer valid", "\r"}, {"Mode: ", "\x1b"}});
  EXPECT_EQ(Navigate({KEY_ENTER}), 0);
  EXPECT_TRUE(a.Finish());
  EXPECT_EQ(FindByPath(RootD(), "\\GONE\\INNER"), RootD());
  EXPECT_NE(FindByPath(RootD(), "\\GONE"), RootD());
  EXPECT_EQ(TreeD().dirCount, 4u);
}

TEST_F(TreeViewTest, PickingATargetPutsTheCurrentDirectoryBack) {
  MakeDir("HERE");
  MakeDir("THERE/DEEP");
  ASSERT_EQ(Scan(), 0);
  ASSERT_EQ(DosSetCurrentDir("D:\\THERE\\DEEP"), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("D:\\HERE"), NO_ERROR);
  // The navigator opens on \HERE; Home, then Find DEEP, then Enter.
  Keys({KEY_HOME, 'F'});
  Answerer a({{"Find Directory", "DEEP\r"}, {"Mode: ", "\r"}});
  std::string path;
  EXPECT_TRUE(TreePickTarget(path));
  EXPECT_TRUE(a.Finish());
  EXPECT_EQ(path, "D:\\THERE\\DEEP");
  std::string dir;
  DosQueryCurrentDir(DRIVE_D, dir);
  EXPECT_EQ(dir, "HERE");
  // Esc picks nothing.
  Keys({KEY_ESC});
  path.clear();
  EXPECT_FALSE(TreePickTarget(path));
  EXPECT_TRUE(path.empty());
}

TEST_F(TreeViewTest, TheRootCannotBeDeleted) {
  MakeDir("KEEP");
  ASSERT_EQ(Scan(), 0);
  Answerer a({{"root of the tree cannot be deleted", "\r"}, {"Mode: ", "\x1b"}});
  EXPECT_EQ(Navigate({KEY_HOME, 'D'}), 0);
  EXPECT_TRUE(a.Finish());
  EXPECT_TRUE(Exists("KEEP"));
  EXPECT_EQ(TreeD().dirCount, 2u);
}

TEST_F(TreeViewTest, DeleteMakeAndRenameChangeDiskAndTree) {
  MakeDir("OLD/SUB");
  MakeFile("OLD/SUB/F.TXT", "x");
  ASSERT_EQ(Scan(), 0);
  {
    Answerer a({{"Delete directory including all files", "y"}, {"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({KEY_RIGHT, 'D'}), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_FALSE(Exists("OLD"));
  EXPECT_EQ(RootD()->firstChild, nullptr);
  EXPECT_EQ(TreeD().dirCount, 1u);
  {
    Answerer a({{"Make Directory:", "\\NEW\r"}, {"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({KEY_HOME, KEY_F8}), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_TRUE(Exists("NEW"));
  ASSERT_NE(RootD()->firstChild, nullptr);
  EXPECT_EQ(RootD()->firstChild->name, "NEW");
  {
    Answerer a({{"New Name:", "RENAMED\r"}, {"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({KEY_RIGHT, 'R'}), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_TRUE(Exists("RENAMED"));
  EXPECT_EQ(RootD()->firstChild->name, "RENAMED");
  {
    Answerer a({{"lower case", "y"}, {"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({KEY_RIGHT, KEY_SHIFT_F7}), 0);
    EXPECT_TRUE(a.Finish());
  }
  EXPECT_TRUE(Exists("renamed"));
  EXPECT_EQ(RootD()->firstChild->name, "renamed");
}

TEST_F(TreeViewTest, RescanFromTheSelectedDirectoryGivesAPartialTree) {
  MakeDir("A/B/C/D");
  MakeDir("X");
  ASSERT_EQ(Scan(), 0);
  // End goes to the last node; F9 there rescans from it.
  ASSERT_EQ(DosSetCurrentDir("D:\\A\\B\\C"), NO_ERROR);
  {
    Answerer a({{"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({KEY_F9}), 0);
  }
  EXPECT_TRUE(TreeD().partial);
  EXPECT_EQ(Selected(), "\\");
  EXPECT_EQ(FindByPath(RootD(), "\\X"), RootD());
  EXPECT_NE(FindByPath(RootD(), "\\A\\B\\C\\D"), RootD());
  EXPECT_TRUE(FindByPath(RootD(), "\\A\\B")->onPath);
  // F5 brings back the whole drive.
  {
    Answerer a({{"Mode: ", "\x1b"}});
    EXPECT_EQ(Navigate({KEY_F5}), 0);
  }
  EXPECT_FALSE(TreeD().partial);
  EXPECT_NE(FindByPath(RootD(), "\\X"), RootD());
}

TEST_F(TreeViewTest, RefreshReadsANewSubdirectory) {
  MakeDir("P");
  ASSERT_EQ(Scan(), 0);
  MakeDir("P/LATER");
  MakeFile("P/F", "12");
  ASSERT_EQ(DosSetCurrentDir("D:\\P"), NO_ERROR);
  Answerer a({{"Mode: ", "\x1b"}});
  EXPECT_EQ(Navigate({KEY_CTRL_F5}), 0);
  DirNode* p = FindByPath(RootD(), "\\P");
  ASSERT_NE(p->firstChild, nullptr);
  EXPECT_EQ(p->firstChild->name, "LATER");
  EXPECT_EQ(p->fileCount, 1u);
  EXPECT_EQ(RootD()->subtreeBytes, 2u);
  EXPECT_EQ(TreeD().dirCount, 3u);
}

}  // namespace
