// The entry's context menu on a right click, and the check marks of the
// Switches menu bound to the panel's switches.
#include <chrono>
#include <string>
#include <thread>

#include "core/panel/panel_commands_hooks.h"
#include "core/panel/panel_state.h"
#include "core/runtime/keys.h"
#include "file_panel_fixture.h"
#include "ui/menu.h"

namespace {

std::string ShownEAsOf;
std::string EditedName;

int RecordShowEAs(std::string_view name) {
  ShownEAsOf = std::string(name);
  return 0;
}

int RecordEdit(std::string_view name, uint64_t) {
  EditedName = std::string(name);
  return 0;
}

class FilePanelContextTest : public FilePanelTest {
 protected:
  void SetUp() override {
    FilePanelTest::SetUp();
    saved = PanelHooks();
    PanelHooks().showEAs = RecordShowEAs;
    PanelHooks().editFile = RecordEdit;
    ShownEAsOf.clear();
    EditedName.clear();
    MakeFiles(5);
    Start();
  }
  void TearDown() override {
    PanelHooks() = saved;
    Button1Down = 0;
    FilePanelTest::TearDown();
  }
  // A press of the right button on a screen cell, handled by one pass.
  static void RightClick(int row, int col) {
    MOUEVENTINFO ev;
    ev.fs = MOUSE_BN2_DOWN;
    ev.row = static_cast<int16_t>(row);
    ev.col = static_cast<int16_t>(col);
    PointerRow = row;
    PointerCol = col;
    PushMouseEvent(ev);
    FilePanelPass();
  }
  static MOUEVENTINFO Press(int row, int col) {
    MOUEVENTINFO ev;
    ev.fs = MOUSE_BN1_DOWN;
    ev.row = static_cast<int16_t>(row);
    ev.col = static_cast<int16_t>(col);
    return ev;
  }
  // Runs the next pass on a thread; what the screen shows once the menu's
  // last row appears is kept, then the event is handed to the menu.
  std::string PassWithMenuOpen(int menuTop, int menuLeft, const MOUEVENTINFO& choice) {
    std::thread pass([] { FilePanelPass(); });
    const int bottom = menuTop + 9;
    std::string shown;
    for (int i = 0; i < 200 && shown.find("Current Entry:") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shown = RowText(bottom, menuLeft, 24);
    }
    std::string menu;
    for (int r = menuTop; r <= bottom; ++r) menu += RowText(r, menuLeft, 24) + "\n";
    PushMouseEvent(choice);
    pass.join();
    return menu;
  }
  PanelCommandHooks saved;
};

// Entries F01..F05 on rows 3..7.  A right click at row 5, column 10 opens
// the menu there: labels on rows 6..13 from column 11, the marked column
// from column 23.
TEST_F(FilePanelContextTest, RightClickOpensTheEntrysMenuAndTheChoiceRunsItsKey) {
  struct Case {
    int labelRow;
    std::string* recorded;
  };
  const Case cases[] = {{13, &ShownEAsOf}, {7, &EditedName}};  // Ext. Att. ('X'), Edit ('E')
  for (const Case& c : cases) {
    RightClick(5, 10);
    std::string menu = PassWithMenuOpen(5, 10, Press(c.labelRow, 13));
    EXPECT_EQ(CurrentName(), "F03.TXT");  // the cursor went to the entry clicked
    EXPECT_NE(menu.find(" Current "), std::string::npos) << menu;
    EXPECT_NE(menu.find("Edit"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Current Entry: F03.TXT"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Ctrl-"), std::string::npos) << "nothing is marked\n" << menu;
    EXPECT_EQ(*c.recorded, "F03.TXT");
    Keys({});
  }
  // The menu is gone again: the row shows the entry.
  EXPECT_TRUE(RowShows(6, "F04.TXT"));
  EXPECT_EQ(LineAt(13), "");
}

TEST_F(FilePanelContextTest, WithMarksTheMenuOffersTheMarkedCommands) {
  PanelState& p = Active();
  SetMark(p.list, 1, p.list.count, MARK_TOGGLE);
  Keys({});
  RightClick(4, 10);
  std::string menu = PassWithMenuOpen(4, 10, Press(2, 70));  // outside: closes
  EXPECT_NE(menu.find("Ctrl-C"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Current Entry: F02.TXT"), std::string::npos) << menu;
  EXPECT_EQ(ShownEAsOf, "");
}

TEST_F(FilePanelContextTest, AKeyClosesTheMenuAndIsNotRun) {
  RightClick(5, 10);
  Push('X');  // would show the EAs if it were dispatched
  FilePanelPass();
  EXPECT_EQ(ShownEAsOf, "");
  // The next pass reads keys again.
  Push('X');
  FilePanelPass();
  EXPECT_EQ(ShownEAsOf, "F03.TXT");
}

TEST_F(FilePanelContextTest, SwitchesMenuChecksFollowThePanelSwitches) {
  struct Case {
    int key;
    bool* source;
  };
  const Case cases[] = {{KEY_CTRL_RETURN, &PanelSwitch.splitScreen}, {KEY_ALT_C, &PanelSwitch.confirm}, {KEY_CTRL_H, &ListSwitch.showDirSize}, {KEY_CTRL_X, &PanelSwitch.showEAColumn}};
  for (const Case& c : cases) {
    const bool before = *c.source;
    for (bool value : {true, false}) {
      *c.source = value;
      Keys({});  // every read synchronises the checks
      EXPECT_EQ(MenuToggleChecked(MENU_SET_PANEL, c.key), value) << "key " << c.key;
    }
    *c.source = before;
    Keys({});
  }
}

}  // namespace
