// The normalisation of the panel's keys: aliases, the guard of the
// commands on marked entries, the Net keys, Shift-Enter, and menu choices
// that give the same command as their keys.
#include <utility>

#include "panel_commands_fixture.h"

namespace {

constexpr int DOWN = 336, ENTER = 13, ALT_F1 = 360;

struct Call {
  std::string name;
  int mode = 0;
};
std::vector<Call> Calls;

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
int RecordView(HFILE, std::string_view name, int64_t&, int) {
  Calls.push_back({"view " + std::string(name), 0});
  return 27;
}

class PanelKeysTest : public PanelCommandsTest {
 protected:
  void SetUp() override {
    PanelCommandsTest::SetUp();
    Calls.clear();
  }
};

TEST(PanelKeyAliasTest, EveryAliasAndOtherKeysUnchanged) {
  const std::pair<int, int> table[] = {{317, 27},  {338, 322}, {339, 'D'}, {401, 397}, {9, 397},  {271, 397},
                                       {388, 375}, {374, 373}, {371, 331}, {372, 333}, {'Z', 300}};
  for (auto [from, to] : table) EXPECT_EQ(PanelKeyAlias(from), to) << from;
  for (int key : {13, 27, int{'A'}, int{'D'}, int{'N'}, int{'F'}, 322, 397, 300, 1002, 2001}) EXPECT_EQ(PanelKeyAlias(key), key) << key;
}

TEST(PanelKeyAliasTest, NetCommandsAndMarkedCommands) {
  for (int key = 350; key <= 1200; ++key) {
    bool net = (key >= 360 && key <= 369) || key == 395 || key == 396 || (key >= 1110 && key <= 1112);
    EXPECT_EQ(IsNetCommand(key), net) << key;
  }
  for (int key = 0; key < 600; ++key) {
    bool marked = key == 1 || key == 3 || key == 4 || key == 6 || key == 16 || key == 22 || key == 355 ||
                  key == 356 || key == 511;
    EXPECT_EQ(NeedsMarkedEntries(key), marked) << key;
  }
}

TEST_F(PanelKeysTest, CommandsOnMarkedEntriesShow2104AndNothingElse) {
  MakeFiles(3);
  PanelHooks().printList = RecordPrint;
  PanelHooks().compareFiles = RecordCompare;
  PanelHooks().viewFile = RecordView;
  Start();
  for (int key : {1, 3, 4, 6, 16, 22, 355, 356, 511}) {
    SCOPED_TRACE(key);
    Dialogue(key, {{"No entries selected", {ENTER}}});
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
  Keys({DOWN, ALT_F1});  // root: "\" and the name
  Keys({328, ENTER, DOWN, 396});
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].name, "\\TOP.TXT");
  EXPECT_EQ(Calls[0].mode, ALT_F1);
  EXPECT_EQ(Calls[1].name, "SUB\\FILE.TXT");
  EXPECT_EQ(Calls[1].mode, 396);
  EXPECT_EQ(NetEntryPath("\\\\SRV\\SHARE\\X"), "\\\\SRV\\SHARE\\X");
}

TEST_F(PanelKeysTest, EnterAltEnterAndShiftEnterRunPrograms) {
  MakeFile("RUN.CMD");
  PanelHooks().execute = RecordExecute;
  Start();
  Keys({ENTER, 284});
  RightShiftDown = 1;
  Keys({ENTER});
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
      {{289, 'K'}, 20},  // File / Mark all Files = Ctrl-T
      {{306, 'U'}, 21},  // Marked / Unmark all Files = Ctrl-U
      {{287, 'C'}, 302}, // Switches / Confirm = Alt-C
      {{287, 'X'}, 24},  // Switches / Ext. Attributes = Ctrl-X
  };
  // The menu reads its keys within one pass.
  auto choose = [](const std::vector<int>& keys) {
    for (int k : keys) Push(k);
    FilePanelPass();
    Push(257);
    FilePanelPass();
  };
  auto state = [&] {
    std::vector<uint32_t> m;
    for (int i = 1; i <= Active().list.count; ++i) m.push_back(Active().list[i].mark);
    m.push_back(Confirm);
    m.push_back(ShowEAColumn);
    return m;
  };
  // Half the files marked, the switches as at start.
  auto reset = [&] {
    for (int i = 1; i <= Active().list.count; ++i) Active().list[i].mark = i % 2;
    Confirm = true;
    ShowEAColumn = false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    reset();
    const auto before = state();
    choose(c.menu);
    const auto byMenu = state();
    EXPECT_NE(byMenu, before);
    reset();
    Keys({c.key});
    EXPECT_EQ(state(), byMenu);
  }
  // Options / Change To Root is '\'.
  choose({ENTER});
  EXPECT_EQ(Active().path, "D:\\SUB");
  choose({280, 'C'});
  EXPECT_EQ(Active().path, "D:\\");
}

}  // namespace
