// The hex editor: the change count, saving only what changed, a file
// changed behind the editor's back, and failed opens and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "inspect_fixture.h"
#include "platform/dos/dos_testing.h"

namespace {

// Runs the hex editor, from the viewer or directly through HexEdit, on a file of 42 known bytes. A
// Script made beforehand types the keys from its own thread while the editor holds the test's
// thread, and Done joins it before shots are looked at. Poke runs as a step's action and changes
// the file on disk between an edit and its save. What counts after a save is the file read back.
const std::string DATA = "ABCDEFGHIJKLMNOPabcdefghijklmnop0123456789";

class HexEditorTest : public InspectTest {
 protected:
  void SetUp() override {
    InspectTest::SetUp();
    MakeFile("H.DAT", DATA);
  }
  void TearDown() override {
    // The write fault is global and would otherwise reach the next test.
    DosTestClearFaults();
    InspectTest::TearDown();
  }
  // Writes through the host path, past the DOS layer the editor uses.
  void Poke(int64_t offset, char c) const {
    int fd = ::open(Host("H.DAT").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &c, 1, offset), 1);
    ::close(fd);
  }
  static bool AnyShotHas(Script& s, size_t steps, std::string_view text) {
    for (size_t i = 0; i < steps; ++i)
      if (s.shot(i).Has(text)) return true;
    return false;
  }
};

TEST_F(HexEditorTest, AnEditBackToTheOldValueLeavesNoChangeAndEscClosesWithoutAQuestion) {
  Script s({{"Mode: Formatted", {KEY_F2}},
            {"Mode: Hex", {'E'}},
            {"Changes: 0", {'5', '8'}},
            {"Changes: 1", {KEY_CTRL_HOME, '4', '1'}},
            {"Changes: 0", {KEY_ESC}},
            {"Mode: Hex", {KEY_ESC}}});
  View("H.DAT", s);
  ASSERT_TRUE(s.Done());
  // Shot 3 is taken before its step's keys, so it still shows the edit: 0x58, 'X', over the first
  // byte 'A'. Typing 41 then restores it.
  EXPECT_EQ(s.shot(3).rows[2].substr(11, 2), "58");
  EXPECT_EQ(s.shot(3).rows[2][61], 'X');
  EXPECT_FALSE(AnyShotHas(s, 6, "Save Changes"));
  EXPECT_EQ(Read("H.DAT"), DATA);
}

TEST_F(HexEditorTest, SaveWritesOnlyTheChangedBytes) {
  // Byte 20 is changed by someone else meanwhile: the save keeps it.
  Script s({{"Changes: 0", {'5', '8', KEY_TAB, KEY_RIGHT, 'y', 'z'}},
            {"Changes: 3", {KEY_F4}, [this] { Poke(20, '#'); }},
            {"Save Changes", {'Y'}},
            {"Changes: 0", {KEY_ESC}}});
  // "58" changes byte 0 and moves on to byte 1; Tab goes to the characters, Right skips to byte 2,
  // and y and z land on 2 and 3: three changes.
  EXPECT_EQ(HexEdit("H.DAT", 0, 32), NO_ERROR);
  ASSERT_TRUE(s.Done());
  std::string expect = DATA;
  expect[0] = 'X';
  expect[2] = 'y';
  expect[3] = 'z';
  expect[20] = '#';
  EXPECT_EQ(Read("H.DAT"), expect);
}

TEST_F(HexEditorTest, AByteChangedBehindTheEditorsBackIsOverwrittenOnlyWhenTheUserSaysSo) {
  for (int answer : {'N', 'Y'}) {
    MakeFile("H.DAT", DATA);
    std::vector<Script::Step> steps = {{"Changes: 0", {'5', '8'}},
                                       {"Changes: 1", {KEY_F4}, [this] { Poke(16, 'Q'); }},
                                       {"Save Changes", {'Y'}},
                                       {"changed since it was shown", {answer}}};
    // After 'Y' nothing is pending and Esc closes. After 'N' the change is still counted, so Esc
    // asks once more.
    if (answer == 'Y') {
      steps.push_back({"Changes: 0", {KEY_ESC}});
    } else {
      steps.push_back({"Changes: 1", {KEY_ESC}});
      steps.push_back({"Save Changes", {'N'}});
    }
    Script s(steps);
    HexEdit("H.DAT", 16, 32);
    EXPECT_TRUE(s.Done()) << static_cast<char>(answer);
    EXPECT_EQ(Read("H.DAT")[16], answer == 'Y' ? 'X' : 'Q');
    EXPECT_EQ(Read("H.DAT").substr(17), DATA.substr(17));
  }
}

TEST_F(HexEditorTest, AShortWriteIsReportedAndNothingIsClaimedSaved) {
  // With 0, the very first write already fails.
  DosTestFailWritesAfter(0);
  Script s({{"Changes: 0", {'5', '8', KEY_F4}},
            {"Save Changes", {'Y'}},
            {"H.DAT", {KEY_ENTER}},
            {"Changes: 1", {KEY_ESC}},
            {"Save Changes", {'N'}}});
  EXPECT_EQ(HexEdit("H.DAT", 0, 16), ERROR_DISK_FULL);
  ASSERT_TRUE(s.Done());
  EXPECT_EQ(Read("H.DAT"), DATA);
}

TEST_F(HexEditorTest, AReadOnlyFileIsNotOpenedAndTheErrorNamesIt) {
  chmod(Host("H.DAT").c_str(), 0444);
  Script s({{"H.DAT", {KEY_ENTER}}});
  EXPECT_EQ(HexEdit("H.DAT", 0, 16), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(s.Done());
}

}  // namespace
