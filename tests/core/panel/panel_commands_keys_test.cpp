// The normalisation of the panel's keys: aliases, the guard of the
// commands on marked entries, the Net keys, Shift-Enter, and menu choices
// that give the same command as their keys.
#include <utility>

#include "core/runtime/keys.h"
#include "panel_commands_fixture.h"

namespace {

// One recorder call. The recorders append to the shared Calls list, so its order is the order in
// which the panel used the hooks. What mode holds depends on the recorder: the run mode, the Net
// key, or the marked flag as 1 or 0.
struct Call {
  std::string name;
  int mode = 0;
};
std::vector<Call> Calls;

// The name is copied into a string because a view may point into a buffer that is gone when the
// test looks at Calls.
int RecordExecute(std::string_view name, int mode) {
  Calls.push_back({std::string(name), mode});
  return 0;
}
void RecordNet(int command, std::string_view path) { Calls.push_back({std::string(path), command}); }
int RecordPrint(FileList&, int, bool marked) {
  Calls.push_back({"print", marked ? 1 : 0});
  return 0;
}
int RecordCompare(FileList&, int, std::string_view) {
  Calls.push_back({"compare", 0});
  return 0;
}
// KEY_ESC ends the loop over marked files, so an unwanted view would be recorded without the loop
// cycling on.
int RecordView(HFILE, std::string_view name, int64_t&, int) {
  Calls.push_back({"view " + std::string(name), 0});
  return KEY_ESC;
}

class PanelKeysTest : public PanelCommandsTest {
 protected:
  // Calls outlives a single test, so it is emptied here. The base SetUp clears the hooks, which is
  // why each test sets its own recorders afterwards.
  void SetUp() override {
    PanelCommandsTest::SetUp();
    Calls.clear();
  }
};

TEST(PanelKeyAliasTest, EveryAliasAndOtherKeysUnchanged) {
  const std::pair<int, int> table[] = {
      {KEY_F3, KEY_ESC},           {KEY_INS, KEY_F8},           {KEY_DEL, 'D'},
      {KEY_CTRL_DOWN, KEY_CTRL_UP}, {KEY_TAB, KEY_CTRL_UP},      {KEY_SHIFT_TAB, KEY_CTRL_UP},
      {KEY_CTRL_PGUP, KEY_CTRL_HOME}, {KEY_CTRL_PGDN, KEY_CTRL_END}, {KEY_CTRL_LEFT, KEY_LEFT},
      {KEY_CTRL_RIGHT, KEY_RIGHT}, {'Z', KEY_ALT_Z}};
  for (auto [from, to] : table) EXPECT_EQ(PanelKeyAlias(from), to) << from;
  // The int{...} forms keep the braced list to one element type; a plain char literal among int
  // keys would not compile. 'D', KEY_F8 and KEY_CTRL_UP are targets in the table above, so a
  // second pass through the alias leaves them alone.
  for (int key : {KEY_ENTER, KEY_ESC, int{'A'}, int{'D'}, int{'N'}, int{'F'}, KEY_F8, KEY_CTRL_UP, KEY_ALT_Z,
                  KEY_MARK_BY_MASK, KEY_SHIFT_ENTER})
    EXPECT_EQ(PanelKeyAlias(key), key) << key;
}

TEST(PanelKeyAliasTest, NetCommandsAndMarkedCommands) {
  // Whole key ranges are scanned rather than just the expected keys, so a key wrongly accepted by
  // a predicate fails as well as one wrongly left out.
  for (int key = KEY_CTRL_F1; key <= 1200; ++key) {
    bool net = (key >= KEY_ALT_F1 && key <= KEY_ALT_F10) || key == KEY_ALT_F11 || key == KEY_ALT_F12 ||
               key == KEY_NET_WHO_AM_I || key == KEY_NET_LOGON || key == KEY_NET_LOGOFF;
    EXPECT_EQ(IsNetCommand(key), net) << key;
  }
  for (int key = 0; key < 600; ++key) {
    bool marked = key == KEY_CTRL_A || key == KEY_CTRL_C || key == KEY_CTRL_D || key == KEY_CTRL_F ||
                  key == KEY_CTRL_P || key == KEY_CTRL_V || key == KEY_CTRL_F6 || key == KEY_CTRL_F7 ||
                  key == KEY_CTRL_M;
    EXPECT_EQ(NeedsMarkedEntries(key), marked) << key;
  }
}

// Nothing is marked here. Printing, comparing and viewing would show up in Calls if the guard let
// them through; for the other commands the evidence is that the list and the files stay as they
// were.
TEST_F(PanelKeysTest, CommandsOnMarkedEntriesShow2104AndNothingElse) {
  MakeFiles(3);
  PanelHooks().printList = RecordPrint;
  PanelHooks().compareFiles = RecordCompare;
  PanelHooks().viewFile = RecordView;
  Start();
  for (int key : {KEY_CTRL_A, KEY_CTRL_C, KEY_CTRL_D, KEY_CTRL_F, KEY_CTRL_P, KEY_CTRL_V, KEY_CTRL_F6, KEY_CTRL_F7,
                  KEY_CTRL_M}) {
    SCOPED_TRACE(key);
    Dialogue(key, {{"No entries selected", {KEY_ENTER}}});
    EXPECT_EQ(Active().list.count, 3);
    EXPECT_FALSE(KeyAvailable());
  }
  EXPECT_TRUE(Calls.empty());
  EXPECT_TRUE(Exists("F01.TXT") && Exists("F02.TXT") && Exists("F03.TXT"));
}

TEST_F(PanelKeysTest, NetKeysGetTheEntryPath) {
  MakeDir("SUB");
  MakeFile("SUB/FILE.TXT");
  MakeFile("TOP.TXT");
  PanelHooks().netDispatch = RecordNet;
  Start();
  // The cursor starts on SUB, so Down reaches TOP.TXT. The second series goes back up, enters SUB
  // and reaches FILE.TXT, whose path is expected without a leading backslash.
  Keys({KEY_DOWN, KEY_ALT_F1});  // root: "\" and the name
  Keys({KEY_UP, KEY_ENTER, KEY_DOWN, KEY_ALT_F12});
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].name, "\\TOP.TXT");
  EXPECT_EQ(Calls[0].mode, KEY_ALT_F1);
  EXPECT_EQ(Calls[1].name, "SUB\\FILE.TXT");
  EXPECT_EQ(Calls[1].mode, KEY_ALT_F12);
  // A name that already starts with a server and share is complete and must come back unchanged.
  EXPECT_EQ(NetEntryPath("\\\\SRV\\SHARE\\X"), "\\\\SRV\\SHARE\\X");
}

TEST_F(PanelKeysTest, EnterAltEnterAndShiftEnterRunPrograms) {
  MakeFile("RUN.CMD");
  PanelHooks().execute = RecordExecute;
  Start();
  Keys({KEY_ENTER, KEY_ALT_ENTER});
  // The key code for Enter carries no shift state, so the test sets the flag itself. It is global
  // and must return to 0, or later Enter keys would count as shifted.
  RightShiftDown = 1;
  Keys({KEY_ENTER});
  RightShiftDown = 0;
  ASSERT_EQ(Calls.size(), 3u);
  EXPECT_EQ(Calls[0].name, "RUN.CMD");
  EXPECT_EQ(Calls[0].mode, 0);
  EXPECT_EQ(Calls[1].name, "RUN.CMD");
  EXPECT_EQ(Calls[1].mode, 1);
  EXPECT_EQ(Calls[2].name, "");
  EXPECT_EQ(Calls[2].mode, 0);
}

TEST_F(PanelKeysTest, KeysWithoutACommandOnlyResetTheAttribute) {
  MakeFiles(2);
  Start();
  Push('W');
  // Set after Start has drawn the panel and right before the pass, so only this pass can have put
  // PanelColour back.
  SetAttr(0x4E);
  FilePanelPass();
  EXPECT_EQ(GetAttr(), PanelColour);
  EXPECT_EQ(Active().list.count, 2);
}

// A menu choice (bar menu and item hot key) runs the same command as its key.
TEST_F(PanelKeysTest, MenuChoicesBehaveAsTheirKeys) {
  MakeDir("SUB");
  MakeFiles(3);
  Start();
  struct Case {
    std::vector<int> menu;
    int key;
  };
  const Case cases[] = {
      {{KEY_ALT_F, 'K'}, KEY_CTRL_T},  // File / Mark all Files
      {{KEY_ALT_M, 'U'}, KEY_CTRL_U},  // Marked / Unmark all Files
      {{KEY_ALT_S, 'C'}, KEY_ALT_C},   // Switches / Confirm
      {{KEY_ALT_S, 'X'}, KEY_CTRL_X},  // Switches / Ext. Attributes
  };
  // The menu reads its keys within one pass.
  auto choose = [](const std::vector<int>& keys) {
    // The pass runs on this thread, so the keys of the whole menu choice must be waiting before it
    // starts. The KEY_DUMMY pass then draws the result.
    for (int k : keys) Push(k);
    FilePanelPass();
    Push(KEY_DUMMY);
    FilePanelPass();
  };
  // Marks and switches go into one vector, so a single comparison also catches a command that
  // changes something it should not.
  auto state = [&] {
    std::vector<uint32_t> m;
    for (int i = 1; i <= Active().list.count; ++i) m.push_back(Active().list[i].mark);
    m.push_back(PanelSwitch.confirm);
    m.push_back(PanelSwitch.showEAColumn);
    return m;
  };
  // Half the files marked, the switches as at start.
  auto reset = [&] {
    // SUB, F01, F02 and F03 start as 1, 0, 1, 0. Marking all files then changes F01 and F03, and
    // unmarking changes SUB and F02, so neither command can pass by doing nothing.
    for (int i = 1; i <= Active().list.count; ++i) Active().list[i].mark = i % 2;
    PanelSwitch.confirm = true;
    PanelSwitch.showEAColumn = false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    reset();
    const auto before = state();
    choose(c.menu);
    const auto byMenu = state();
    // Without this check, a menu choice and a key that both did nothing would count as equal.
    EXPECT_NE(byMenu, before);
    // The key must start from the same state as the menu choice; otherwise a toggle would flip
    // back and the comparison would fail.
    reset();
    Keys({c.key});
    EXPECT_EQ(state(), byMenu);
  }
  // Options / Change To Root is '\'.
  choose({KEY_ENTER});
  // Being inside SUB first gives the root command something to change.
  EXPECT_EQ(Active().path, "D:\\SUB");
  choose({KEY_ALT_O, 'C'});
  EXPECT_EQ(Active().path, "D:\\");
}

}  // namespace
