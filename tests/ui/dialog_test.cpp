// The dialog field engine driven by scripted keys on the memory screen.
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include "ui/boxes.h"
#include "ui/boxes_fixture.h"
#include "ui/ui_switches.h"

namespace {

using DialogTest = BoxTest;

constexpr int FIELD_ROW = 5, FIELD_COL = 10;

// Runs a one-field dialog over `initial` with the keys and Enter after
// them; returns the text the field was left with.
std::string EditOnce(std::string_view spec, std::string initial, const std::vector<int>& keys) {
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(initial, FIELD_ROW, FIELD_COL, spec);
  PushCodes(keys);
  PushCode(KEY_ENTER);
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  return initial;
}

struct FieldCase {
  const char* spec;
  const char* initial;
  std::vector<int> keys;
  const char* expected;
};

TEST_F(DialogTest, FieldSpecificationsEditAsSpecified) {
  const FieldCase cases[] = {
      // overwrite at the start; "@!" upper-cases
      {"@!", "abc  ", {'x'}, "Xbc  "},
      {"", "abc  ", {'x'}, "xbc  "},
      // "@C": the first key clears, cursor keys first do not
      {"@C", "old  ", {'n'}, "n    "},
      {"@C", "old  ", {KEY_END, 'x'}, "oldx "},
      {"@C", "old  ", {KEY_RIGHT, 'x'}, "oxd  "},
      // "@B": blanks refused
      {"@B", "     ", {'a', ' ', 'b'}, "ab   "},
      // accepted characters
      {"@9", "   ", {'a', '1', 'b'}, "1  "},
      {"@X", "   ", {'1', 'q'}, "q  "},
      {"$ABC", "   ", {'a', 'B'}, "B  "},
      {"@!$ABC", "   ", {'a', 'd'}, "A  "},
      {"@!@9@C@X$ *?", "     ", {'*', '.', '5', 'z'}, "*5Z  "},
      {"@C@S60$", "   ", {'~', '|'}, "~| "},
      // check boxes
      {"@L@!$ X", " ", {' '}, "X"},
      {"@L@!$ X", "X", {' '}, " "},
      {"@L@!$ X", " ", {'y'}, "X"},
      {"@L@!$ X", "X", {'n'}, " "},
      {"@L@!$ X", " ", {'x'}, "X"},
      // numbers: "-" only at the start of "@I", never in "@U"; kept on leaving
      {"@I", "     ", {'-', '1', '2'}, "  -12"},
      {"@I", "     ", {'1', '-', '2'}, "   12"},
      {"@U", "     ", {'-', '5'}, "    5"},
      {"@N", "   42", {'7'}, "    7"},
      {"@N", "   42", {}, "   42"},
      {"@N", "     ", {KEY_DEL}, "    0"},
      {"@I", "   -1", {}, "   -1"},
      {"@I", "     ", {'-'}, "    0"},
      // editing keys
      {"", "abc", {KEY_BACKSPACE}, "abc"},
      {"", "abc", {KEY_RIGHT, KEY_BACKSPACE}, "bc "},
      {"", "abc", {KEY_DEL}, "bc "},
      {"$ X", "X", {KEY_DEL}, "X"},
      {"", "abc", {KEY_RIGHT, KEY_CTRL_Y}, "a  "},
      {"", "ab cd", {KEY_CTRL_T}, "cd   "},
      {"", "ab   ", {KEY_END, 'c'}, "abc  "},
      {"", "ab cd ef", {KEY_CTRL_RIGHT, 'X'}, "ab Xd ef"},
      {"", "ab cd ef", {KEY_END, KEY_LEFT, KEY_CTRL_LEFT, 'X'}, "ab cX ef"},
      {"", "abcd", {KEY_END, KEY_RIGHT, KEY_RIGHT, 'z'}, "abcz"},
      {"@B", "ab  ", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 'z'}, "abz "},
      {"", "abc  ", {KEY_INS, 'x', KEY_INS}, "xabc "},
      {"", "abcde", {KEY_INS, KEY_RIGHT, 'x', KEY_INS}, "axbcd"},
      // dates: 3 then 5 is no day; 1 then 3 is no month
      {"@D", "  .  .  ", {'3', '5'}, "3 .  .  "},
      {"@D", "  .  .  ", {'0', '1', '1', '3'}, "01.1 .  "},
      {"@D", "  .  .  ", {'0', '0'}, "0 .  .  "},
      {"@D", "25.01.99", {'3'}, "3 .01.99"},
      {"@D", "01.11.99", {KEY_RIGHT, KEY_RIGHT, '1'}, "01.11.99"},
      {"@D", "01.12.99", {KEY_RIGHT, KEY_RIGHT, '0', '0'}, "01.02.99"},
      {"@D", "01.02.99", {' '}, "  .  .  "},
      {"@D", "01.02.99", {KEY_END, KEY_BACKSPACE, '5'}, "01.02.59"},
      {"@D", "01.02.99", {KEY_END, KEY_BACKSPACE, KEY_BACKSPACE, '5'}, "01.05.99"},
      {"@T", "  .  .  ", {'3', '2', '3', '6', '5'}, "23.5 .  "},
      {"@D", "01.02.99", {KEY_INS, '1'}, "11.02.99"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(EditOnce(c.spec, c.initial, c.keys), c.expected) << "spec " << c.spec << " on '" << c.initial << "'";
    ResetUiSwitches();
  }
}

// A path field (its list has '\\' and ':') takes '/' as well; an absolute
// Linux path is handed back in the drive form on Enter, not on Esc.  Other
// fields still refuse '/'.
TEST_F(DialogTest, PathFieldsTakeLinuxPathsAndGiveTheDriveForm) {
  const std::string spec = "@C@S20@9@X$\\:._";
  auto typed = [](std::string_view text) {
    std::vector<int> keys;
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
    return keys;
  };
  EXPECT_EQ(EditOnce(spec, std::string(16, ' '), typed("/tmp/x")), "C:\\tmp\\x" + std::string(8, ' '));
  EXPECT_EQ(EditOnce(spec, std::string(10, ' '), typed("ab/c")), "ab/c      ");
  EXPECT_EQ(EditOnce("@C$ABC", "   ", typed("A/B")), "AB ");
  // The drive form does not fit: the text stays as typed.
  EXPECT_EQ(EditOnce(spec, std::string(3, ' '), typed("/ab")), "/ab");

  std::string buffer(10, ' ');
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(buffer, FIELD_ROW, FIELD_COL, spec);
  PushCodes(typed("/tmp"));
  PushCode(KEY_ESC);
  EXPECT_EQ(DialogRun(1), KEY_ESC);
  EXPECT_EQ(buffer, "/tmp      ");
}

TEST_F(DialogTest, WideBufferShowsDisplayWidthAndScrolls) {
  std::string buf(40, 'q');
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(buf, FIELD_ROW, FIELD_COL, "@!@C@B@S16");
  EXPECT_EQ(RowText(FIELD_ROW, FIELD_COL, 16), std::string(16, 'q'));
  EXPECT_EQ(ReadAttr(FIELD_ROW, FIELD_COL + 15), 0x70);
  EXPECT_NE(ReadChar(FIELD_ROW, FIELD_COL + 16), 'q');
  // 'a' first empties the buffer; after twenty letters the cursor stands
  // on position 20 and the shown part is 5..20.
  std::string shown;
  ScreenWatch watch("FGHIJKLMNOPQRST", [&] { shown = RowText(FIELD_ROW, FIELD_COL, 16); }, {KEY_ENTER});
  PushText("abcdefghijklmnopqrst");
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(shown, "FGHIJKLMNOPQRST ");
  EXPECT_EQ(buf, "ABCDEFGHIJKLMNOPQRST" + std::string(20, ' '));
  EXPECT_EQ(RowText(FIELD_ROW, FIELD_COL, 16), "ABCDEFGHIJKLMNOP");  // drawn from the start when left
}

TEST_F(DialogTest, UpDoesNotEndOneFieldDialogButTabMoves) {
  std::string buf = "abc";
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(buf, FIELD_ROW, FIELD_COL, "");
  PushCodes({KEY_RIGHT, KEY_UP, 'x', KEY_TAB, 'y', KEY_ENTER});
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_EQ(buf, "yxc");  // Up kept the field; Tab started it again at the start
}

TEST_F(DialogTest, TabShiftTabAndCtrlEndMoveBetweenFields) {
  std::string a = "   ", b = "   ", c = "   ";
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(a, 3, 10, "");
  DialogField(b, 4, 10, "");
  DialogField(c, 5, 10, "");
  PushCodes({'1', KEY_TAB, '2', KEY_SHIFT_TAB, KEY_RIGHT, '4', KEY_CTRL_END, '3', KEY_UP, KEY_UP, KEY_UP, '5', KEY_ENTER});
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_EQ(a, "14 ");
  EXPECT_EQ(b, "2  ");
  EXPECT_EQ(c, "5  ");  // Up from the first field goes round to the last
}

TEST_F(DialogTest, FirstFieldNumberChoosesStart) {
  std::string a = "  ", b = "  ";
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(a, 3, 10, "");
  DialogField(b, 4, 10, "");
  PushCodes({'z', KEY_ENTER});
  DialogRun(2);
  EXPECT_EQ(a, "  ");
  EXPECT_EQ(b, "z ");
}

int HookSeenField = 0;
std::vector<int> HookShapes;  // cursor height seen before each key
int TestHook(int key, std::string& text, int field) {
  HookSeenField = field;
  VIOCURSORINFO info;
  VioGetCurType(&info);
  HookShapes.push_back(info.cEnd - info.yStart + 1);
  if (key == 'q') return -KEY_F2;
  if (key == '#') {
    text.replace(0, 3, "HK!");
    return 0;
  }
  return key;
}

TEST_F(DialogTest, KeyHookSeesKeysChangesTextAndEndsDialog) {
  std::string buf = "     ";
  DialogBegin(0x70, 0x30, nullptr, TestHook);
  DialogField(buf, FIELD_ROW, FIELD_COL, "");
  PushCodes({'#', 'q'});
  EXPECT_EQ(DialogRun(1), KEY_F2);
  EXPECT_EQ(buf, "HK!  ");
  EXPECT_EQ(HookSeenField, 1);
}

TEST_F(DialogTest, InsertModeUsesTallerCursor) {
  std::string buf = "     ";
  DialogBegin(0x70, 0x30, nullptr, TestHook);
  DialogField(buf, FIELD_ROW, FIELD_COL, "");
  HookShapes.clear();
  PushCodes({'a', KEY_INS, 'b', KEY_ENTER});
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  ASSERT_EQ(HookShapes.size(), 4u);
  EXPECT_LE(HookShapes[0], VIO_CELL_LINES / 2);  // overwrite: the low shape
  EXPECT_GT(HookShapes[2], VIO_CELL_LINES / 2);  // insert: the taller shape
  VIOCURSORINFO after;
  VioGetCurType(&after);
  EXPECT_LE(after.cEnd - after.yStart + 1, VIO_CELL_LINES / 2);  // normal shape again
  EXPECT_EQ(buf, "ab   ");
  ResetUiSwitches();
}

TEST_F(DialogTest, NumericFieldsStoreValuesAndKeepTheSign) {
  int32_t limit = -1, count = 5;
  uint32_t big = 123456;
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogNumField(&limit, 3, 10, -6);
  DialogNumField(&count, 4, 10, 4);
  DialogNumField(&big, 5, 10, 4);
  EXPECT_EQ(RowText(3, 10, 6), "    -1");
  EXPECT_EQ(RowText(4, 10, 4), "   5");
  PushCodes({KEY_TAB, '4', '2', KEY_ENTER});
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_EQ(limit, -1);    // left untouched: still "unlimited"
  EXPECT_EQ(count, 42);
  EXPECT_EQ(big, 123456u);  // wider than its field, yet unchanged

  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogNumField(&limit, 3, 10, -6);
  PushCodes({'-', '3', '0', KEY_ENTER});
  DialogRun(1);
  EXPECT_EQ(limit, -30);

  uint32_t huge = 0;
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogNumField(&huge, 3, 10, 12);
  PushText("99999999999");
  PushCode(KEY_ENTER);
  DialogRun(1);
  EXPECT_EQ(huge, 0xFFFFFFFFu);  // clamped, not wrapped
}

TEST_F(DialogTest, HiddenFieldNeverShowsTextAndIsWipedWhenCancelled) {
  std::string pw = "remembered";
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(pw, FIELD_ROW, FIELD_COL, "@H@!@C@B@S16");
  EXPECT_EQ(pw, std::string(10, ' '));  // a remembered password is not offered again
  PushText("secret");
  PushCode(KEY_ENTER);
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_EQ(pw, "SECRET    ");
  EXPECT_EQ(RowText(FIELD_ROW, FIELD_COL, 10), std::string(10, ' '));
  EXPECT_FALSE(OnScreen("SECRET"));

  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(pw, FIELD_ROW, FIELD_COL, "@H");
  PushText("typed");
  PushCode(KEY_ESC);
  EXPECT_EQ(DialogRun(1), KEY_ESC);
  EXPECT_EQ(pw.find_first_not_of(' '), std::string::npos);
}

TEST_F(DialogTest, HiddenFieldIsBlankOnScreenWhileTyped) {
  std::string pw(8, ' ');
  bool leaked = true;
  std::string cells;
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(pw, FIELD_ROW, FIELD_COL, "@H");
  ScreenWatch watch(std::string(1, ' '), [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cells = RowText(FIELD_ROW, FIELD_COL, 8);
    leaked = OnScreen("abc");
  }, {KEY_ENTER});
  PushText("abc");
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(cells, std::string(8, ' '));
  EXPECT_FALSE(leaked);
  EXPECT_EQ(pw, "abc     ");
  WipeText(pw);
  EXPECT_EQ(pw, std::string(8, ' '));
}

TEST_F(DialogTest, MouseSelectsFieldsTogglesCheckBoxAndPressesButtons) {
  std::string name = "    ", box = " ";
  ButtonList buttons = AskExecuteCancel(20, 10);
  DialogBegin(0x70, 0x30, buttons.get(), nullptr);
  DialogField(name, 3, 20, "");
  DialogField(box, 5, 21, "@L@!$ X");
  MOUEVENTINFO onParenthesis;
  onParenthesis.fs = MOUSE_BN1_DOWN;
  onParenthesis.row = 5;
  onParenthesis.col = 20;  // one column left of the check box
  PushMouseEvent(onParenthesis);
  MOUEVENTINFO onName = onParenthesis;
  onName.row = 3;
  onName.col = 22;
  PushMouseEvent(onName);
  // Waiting mouse events are read before waiting keys.
  PushCodes({'k', KEY_ENTER});
  EXPECT_EQ(DialogRun(1), KEY_ENTER);
  EXPECT_EQ(box, "X");
  EXPECT_EQ(name, "  k ");

  struct Case {
    const ButtonNode* button;
    int expected;
  } cases[] = {{buttons.get(), KEY_ENTER}, {buttons->next.get(), KEY_ESC}};
  for (const Case& c : cases) {
    DialogBegin(0x70, 0x30, buttons.get(), nullptr);
    DialogField(name, 3, 20, "");
    MOUEVENTINFO press = onParenthesis;
    press.row = static_cast<int16_t>(c.button->row);
    press.col = static_cast<int16_t>(c.button->left + 2);
    PushMouseEvent(press);
    EXPECT_EQ(DialogRun(1), c.expected);
  }
  FreeButtons(buttons);
}

TEST_F(DialogTest, TextDialogLayoutAndResults) {
  std::string text(40, ' ');
  int labelRow = -1, labelCol = -1;
  uint8_t activeAttr = 0;
  bool buttons = false;
  ScreenWatch watch("Find String Match", [&] {
    FindOnScreen("String:", labelRow, labelCol);
    activeAttr = ReadAttr(labelRow, labelCol + 8);
    buttons = OnScreen(" Execute ") && OnScreen(" Cancel ");
  }, {'a', 'b', KEY_ENTER});
  EXPECT_EQ(TextDialog(text, 40, "@!@C", "String:", "Find String Match"), 0);
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(text, "AB");
  // Box 52 wide, 11 high: top 12 - 5, label on top + 4 at 39 - 47 / 2.
  EXPECT_EQ(labelRow, 7 + 4);
  EXPECT_EQ(labelCol, 39 - 47 / 2);
  EXPECT_EQ(activeAttr, 0x30);
  EXPECT_TRUE(buttons);

  std::string blank(10, ' ');
  PushCode(KEY_ENTER);
  EXPECT_EQ(TextDialog(blank, 0, "", "Name:", ""), -1);
  std::string kept = "keep";
  kept.resize(10, ' ');
  PushText("zz");
  PushCode(KEY_ESC);
  EXPECT_EQ(TextDialog(kept, 10, "@C", "Name:", "Title"), KEY_ESC);
  // A long buffer with a display width of 50 still fits the screen.
  std::string path(260, ' ');
  PushText("C:\\TMP\\OUT.TXT");
  PushCode(KEY_ENTER);
  EXPECT_EQ(TextDialog(path, 260, "@B@C@S50", "Print file:", ""), 0);
  EXPECT_EQ(path, "C:\\TMP\\OUT.TXT");
}

TEST_F(DialogTest, NumberDialogPutsOldValueBackOnEsc) {
  uint32_t v = 17;
  PushCodes({'9', KEY_ESC});
  EXPECT_EQ(NumberDialog(&v, 5, "Count:", "Numbers"), KEY_ESC);
  EXPECT_EQ(v, 17u);
  PushCodes({'9', KEY_ENTER});
  EXPECT_EQ(NumberDialog(&v, 5, "Count:", ""), KEY_ENTER);
  EXPECT_EQ(v, 9u);
}

TEST_F(DialogTest, RefreshIntervalInSecondsStoredAsMilliseconds) {
  struct Case {
    uint32_t start;
    std::vector<int> keys;
    uint32_t expected;
  } cases[] = {
      {10000, {'3', '0', KEY_ENTER}, 30000},
      {10000, {'0', KEY_ENTER}, 0},
      {10000, {'5', KEY_ESC}, 10000},
      {0xFFFFFFFF, {KEY_ENTER}, 0},
      {60000, {KEY_ENTER}, 60000},
  };
  for (const Case& c : cases) {
    uint32_t ms = c.start;
    bool titled = false;
    ScreenWatch watch("Refresh Interval (0 = infinite)", [&] { titled = OnScreen("Sec:"); }, c.keys);
    EditRefreshInterval(ms);
    EXPECT_TRUE(watch.Seen());
    EXPECT_TRUE(titled);
    EXPECT_EQ(ms, c.expected) << c.start;
  }
}

TEST_F(DialogTest, UtilitiesForFieldBuffers) {
  std::string buf(6, ' ');
  OverlayText(buf, "ABCDEFGH", 2);
  EXPECT_EQ(buf, "  ABCD");
  EXPECT_FALSE(IsChecked(" "));
  EXPECT_TRUE(IsChecked("X"));
  SetCheckText(buf, true);
  EXPECT_TRUE(IsChecked(buf));
  SetCheckText(buf, false);
  EXPECT_FALSE(IsChecked(buf));

  std::string a = "one", b = "two";
  DialogBegin(0x70, 0x30, nullptr, nullptr);
  DialogField(a, 3, 3, "");
  DialogField(b, 4, 3, "");
  std::string got;
  DialogFieldText(2, got);
  EXPECT_EQ(got, "two");
  DialogFieldText(3, got);
  EXPECT_EQ(got, "");
  DialogEnd();
}

}  // namespace
