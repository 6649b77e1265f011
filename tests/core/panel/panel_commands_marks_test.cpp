// Marking keys, marking by mask, the "Specifications" masks box and the
// search for a list entry.
#include "core/runtime/keys.h"
#include "panel_commands_fixture.h"

namespace {

class PanelMarksTest : public PanelCommandsTest {
 protected:
  std::vector<std::string> Marked() {
    std::vector<std::string> names;
    for (int i = 1; i <= Active().list.count; ++i)
      if (Active().list[i].mark) names.emplace_back(EntryName(Active().list[i]));
    return names;
  }
};

TEST_F(PanelMarksTest, SpaceTAndUMarkAndMoveDownCtrlTAndCtrlUAll) {
  MakeDir("SUB");
  MakeFiles(3);
  Start();
  Keys({' ', ' '});  // SUB, F01
  EXPECT_EQ(Marked(), (std::vector<std::string>{"SUB", "F01.TXT"}));
  EXPECT_EQ(Active().cursorIndex, 3);
  Keys({'T', KEY_UP, KEY_UP, 'U'});  // F02 marked; F01 unmarked
  EXPECT_EQ(Marked(), (std::vector<std::string>{"SUB", "F02.TXT"}));
  EXPECT_EQ(Active().cursorIndex, 3);
  EXPECT_EQ(ReadAttr(3, 20), MarkColour);  // SUB's line is drawn marked
  EXPECT_EQ(ReadAttr(4, 20), ListColour);
  Keys({21, 20});  // unmark all, then mark all files (not the directory)
  EXPECT_EQ(Marked(), (std::vector<std::string>{"F01.TXT", "F02.TXT", "F03.TXT"}));
}

TEST_F(PanelMarksTest, PlusAndMinusByMaskRememberTheMask) {
  MakeDir("SUB.TXT");
  for (const char* n : {"A.TXT", "B.TXT", "C.DOC"}) MakeFile(n);
  Start();
  Dialogue('+', {{"Mark Entries", Typed("*.txt")}});
  EXPECT_EQ(Marked(), (std::vector<std::string>{"SUB.TXT", "A.TXT", "B.TXT"}));
  EXPECT_EQ(PanelText.markMaskText, "*.TXT");
  // The mask is offered again; Enter takes it.
  Dialogue('-', {{"Unmark Entries", {}}, {"*.TXT", {KEY_ENTER}}});
  EXPECT_TRUE(Marked().empty());
  Dialogue('+', {{"Mark Entries", {KEY_ESC}}});
  EXPECT_TRUE(Marked().empty());
}

TEST_F(PanelMarksTest, MasksBoxWithAnEmptyFieldKeepsBothMasks) {
  MakeFile("A.TXT");
  MakeFile("B.DOC");
  Start();
  Dialogue('?', {{"Specifications", Typed("*.TXT", {KEY_TAB, ' ', KEY_ENTER})}});
  EXPECT_EQ(ListSwitch.fileMask[0], "*");
  EXPECT_EQ(ListSwitch.dirMask[0], "*");
  EXPECT_EQ(Active().list.count, 2);
  Dialogue('?', {{"Specifications", Typed("*.TXT", {KEY_ESC})}});
  EXPECT_EQ(ListSwitch.fileMask[0], "*");
}

TEST_F(PanelMarksTest, MasksTakeEveryAllowedCharacterAndReadAgain) {
  MakeDir("#%~.Z9");
  MakeDir("OTHER");
  MakeFile("a1(){}-_!@$&");
  MakeFile("B.DOC");
  Start();
  Dialogue('?', {{"Specifications", Typed("a1(){}-_!@$&", {KEY_TAB})}, {"Dir's:", Typed("'#%~.*?Z9")}});
  EXPECT_EQ(ListSwitch.fileMask[0], "A1(){}-_!@$&");
  EXPECT_EQ(ListSwitch.dirMask[0], "'#%~.*?Z9");
  // Only what the new masks let through is listed: the directory's mask
  // wants a leading quote, so no directory is left.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a1(){}-_!@$&"}));
  Dialogue('?', {{"Specifications", Typed("*", {KEY_TAB, '*', '?', KEY_ENTER})}});
  EXPECT_EQ(ListSwitch.dirMask[0], "*?");
  EXPECT_EQ(Names(), (std::vector<std::string>{"#%~.Z9", "OTHER", "a1(){}-_!@$&", "B.DOC"}));
}

TEST_F(PanelMarksTest, FindFromTheStartAndNextAfterTheCursor) {
  MakeFiles(30);
  Start();
  Dialogue('F', {{"Find List Entry", Typed("2")}});
  EXPECT_EQ(CurrentName(), "F02.TXT");
  Keys({'N'});
  EXPECT_EQ(CurrentName(), "F12.TXT");
  Keys({'N', 'N'});
  EXPECT_EQ(CurrentName(), "F21.TXT");  // on the second page
  EXPECT_EQ(Active().top, 18);
  // 'F' starts at entry 1 again, offering the last text.
  Dialogue('F', {{"Find List Entry", {KEY_ENTER}}});
  EXPECT_EQ(CurrentName(), "F02.TXT");
  Dialogue('F', {{"Find List Entry", Typed("ZZ")}, {"No file matches condition(s)", {KEY_ENTER}}});
  EXPECT_EQ(CurrentName(), "F02.TXT");
}

TEST_F(PanelMarksTest, NWithoutFSearchesTheLastTextAfterTheCursor) {
  MakeFiles(12);
  Start();
  PanelText.listSearchText = "1";
  Keys({336, 336, 336, 336, 'N'});  // from entry 5: F10 is the next holding "1"
  EXPECT_EQ(CurrentName(), "F10.TXT");
  Dialogue('N', {});
  EXPECT_EQ(CurrentName(), "F11.TXT");
}

TEST_F(PanelMarksTest, FortyCharacterFindTextIsKeptWhole) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
  MakeFile("A.TXT");
  MakeFile("X" + forty + "Y.TXT");
  MakeFile("Z.TXT");
  Start();
  Dialogue('F', {{"Find List Entry", Typed(forty)}});
  EXPECT_EQ(PanelText.listSearchText, forty);
  EXPECT_EQ(CurrentName(), "X" + forty + "Y.TXT");
}

}  // namespace
