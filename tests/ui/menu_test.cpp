// Menus and key bars: opening with F10 and Alt-letters, hot keys, the same
// key codes as the keys, mouse selection, toggles, the context menu and the
// sort-mode popup.
#include "core/runtime/keys.h"
#include "list_window_fixture.h"
#include "ui/key_bar.h"
#include "ui/menu.h"

namespace {

class MenuTest : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    MenuResetState();
  }
};

TEST_F(MenuTest, ReaderDrawsBarsAndPassesPlainKeys) {
  Key('Q');
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 'Q');
  EXPECT_EQ(ScreenText(0, 1, 22), " File  Disk  Options  ");
  EXPECT_EQ(ReadAttr(0, 2), ColourMode ? 0x3F : 0x7F);  // hot letter F
  EXPECT_NE(ScreenText(24, 0, 80).find("F10Menu"), std::string::npos);
}

TEST_F(MenuTest, AltFOpensFileMenuAndEnterChoosesCopy) {
  Keys({KEY_ALT_F, KEY_ENTER});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 67);
}

TEST_F(MenuTest, UpFromTheFirstItemWrapsToTheLastAndDownBack) {
  Keys({KEY_ALT_F, KEY_UP, KEY_ENTER});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), KEY_ALT_X);  // Quit Program
  Keys({KEY_ALT_F, KEY_UP, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 67);
}

TEST_F(MenuTest, HotLetterChoosesAndSubmenusOpenAndClose) {
  Keys({KEY_ALT_F, 'K'});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 20);  // Mark all Files
  // L opens Locate List Entry; N in it gives Next Occurrence.
  Keys({KEY_ALT_F, 'L', 'N'});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 78);
  // Left closes the submenu; Esc then closes the menus; the reader reads on.
  Keys({KEY_ALT_F, 'L', KEY_LEFT, KEY_ESC, 'Z'});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 'Z');
}

TEST_F(MenuTest, F10ThenEscReturnsNothingAndLeavesTheScreen) {
  Key('A');
  MenuKeyReader(MENU_SET_PANEL, "@!", nullptr);
  ScreenBuffer before = ScreenSnapshot();
  Keys({KEY_F10, KEY_ESC, 'B'});
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 'B');
  EXPECT_EQ(ScreenSnapshot(), before);
}

TEST_F(MenuTest, RightAndLeftMoveBetweenBarMenus) {
  Keys({KEY_ALT_F, KEY_RIGHT, KEY_ENTER});  // Disk: Change Volume Label
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 294);
  Keys({KEY_ALT_D, KEY_LEFT, KEY_LEFT, KEY_ENTER});  // nothing left of File
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 67);
}

TEST_F(MenuTest, ShortcutFlipsToggleWithoutOpeningTheMenu) {
  bool before = MenuToggleChecked(MENU_SET_PANEL, 10);
  Key(KEY_CTRL_RETURN);  // Ctrl-Return: split screen
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 10);
  EXPECT_NE(MenuToggleChecked(MENU_SET_PANEL, 10), before);
  // A bound switch decides the check on every read.
  MenuBindToggle(10, [] { return true; });
  Key('X');
  MenuKeyReader(MENU_SET_PANEL, "@!", nullptr);
  EXPECT_TRUE(MenuToggleChecked(MENU_SET_PANEL, 10));
  MenuBindToggle(10, nullptr);
}

TEST_F(MenuTest, MouseOnBarAndItemChoosesTheSameKeyAsTheKey) {
  Key('A');
  MenuKeyReader(MENU_SET_PANEL, "@!", nullptr);
  // " Disk " is drawn from column 7; its third item (Log another Disk) is row 4.
  Click(0, 8, MOUSE_BN1_DOWN, 100);
  Click(4, 10, MOUSE_BN1_DOWN, 200);
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 76);
  // A press elsewhere closes the menus.
  Click(0, 8, MOUSE_BN1_DOWN, 300);
  Click(20, 70, MOUSE_BN1_DOWN, 400);
  Key('C');
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", nullptr), 'C');
}

TEST_F(MenuTest, KeyBarClickGivesTheLabelsKey) {
  Key('A');
  MenuKeyReader(MENU_SET_PANEL, "@!", nullptr);
  int col = static_cast<int>(ScreenText(24, 0, 80).find("Copy"));
  ASSERT_GT(col, 0);
  Click(24, col + 1);
  MOUEVENTINFO ev;
  EXPECT_EQ(MenuKeyReader(MENU_SET_PANEL, "@!", &ev), 67);
  EXPECT_EQ(ev.fs, 0);
}

TEST_F(MenuTest, WithoutMenuSetTheReaderIsGetKey) {
  Key(KEY_ALT_F);
  EXPECT_EQ(MenuKeyReader(0, "@!", nullptr), 289);
}

TEST_F(MenuTest, EveryItemOfEverySetIsReachableByItsShortcut) {
  for (int set : {MENU_SET_PANEL, MENU_SET_TREE, MENU_SET_VIEWER, MENU_SET_HEX, MENU_SET_LIST}) {
    MenuTree* tree = MenuSetTree(set);
    ASSERT_NE(tree, nullptr);
    int items = 0;
    for (PullDownMenu* n = tree->first; n != nullptr; n = n->next) {
      if (!(n->flags & MENU_ITEM) || (n->flags & MENU_SUBMENU)) continue;
      ++items;
      EXPECT_LE(n->label.size(), 52u);
      EXPECT_NE(n->key, 0) << n->label;
    }
    EXPECT_GT(items, 0);
  }
  EXPECT_EQ(MenuSetTree(MENU_SET_LIST), MenuSetTree(MENU_SET_VIEWER));
  EXPECT_EQ(MenuSetTree(4), nullptr);
}

TEST_F(MenuTest, ContextMenuChoosesByMouseAndAKeyCloses) {
  // Window at row 5, column 20: labels from row 6, current column from 21.
  Click(8, 23);  // third row: Copy
  EXPECT_EQ(EntryContextMenu("README.TXT", false, 5, 20), 67);
  Click(8, 35);  // Ctrl-C beside it only with marks
  EXPECT_EQ(EntryContextMenu("README.TXT", true, 5, 20), 3);
  Click(8, 35);  // without marks the right column is empty: nothing chosen
  Key('V');        // and a key closes the menu
  EXPECT_EQ(EntryContextMenu("README.TXT", false, 5, 20), 0);
  Click(2, 2);  // a press outside closes it
  EXPECT_EQ(EntryContextMenu("README.TXT", true, 5, 20), 0);
}

TEST_F(MenuTest, SortModePopupSetsKeyAndDirection) {
  int key = 0, dir = 1;
  Key('S');
  EXPECT_TRUE(SortModePopup(&key, &dir));
  EXPECT_EQ(key, 4);
  Key('-');
  EXPECT_TRUE(SortModePopup(&key, &dir));
  EXPECT_EQ(dir, -1);
  Key(KEY_ESC);
  EXPECT_FALSE(SortModePopup(&key, &dir));
  EXPECT_EQ(key, 4);
}

}  // namespace
