// Text boxes: no lines, sorted lines, Enter selects, find keys and the
// position line.
#include "core/runtime/keys.h"
#include "list_window_fixture.h"
#include "ui/text_box.h"

namespace {

// Fills text boxes with lines, runs them on queued keys and then reads resultKey and resultText
// from the box. The keys must be queued before TextBoxRun, and the results read before
// TextBoxDestroy.
class TextBoxTest : public ListScreenTest {};

TEST_F(TextBoxTest, WithoutLinesShowsMessageAndDoesNotRun) {
  TextBox* box = TextBoxCreate();
  Key(KEY_ENTER);  // OK of the message box
  TextBoxRun(box);
  EXPECT_EQ(box->resultText, nullptr);
  EXPECT_EQ(box->resultKey, 0);
  TextBoxDestroy(box);
}

TEST_F(TextBoxTest, SortedLinesIgnoreCaseAndEnterSelects) {
  TextBox* box = TextBoxCreate();
  box->options = 0xE1 | LW_ENTER_SELECTS | LW_SORTED;
  TextBoxAddLine(box, "banana");
  TextBoxAddLine(box, "Apple");
  TextBoxAddLine(box, "cherry");
  // Sorted, the lines are Apple, banana, cherry, so one step down from the top reaches "banana".
  Keys({KEY_DOWN, KEY_ENTER});
  TextBoxRun(box);
  EXPECT_EQ(box->resultKey, KEY_ENTER);
  ASSERT_NE(box->resultText, nullptr);
  EXPECT_STREQ(box->resultText, "banana");
  TextBoxDestroy(box);
}

TEST_F(TextBoxTest, EnterDoesNothingWithoutTheOptionAndEscEnds) {
  TextBox* box = TextBoxCreate();
  TextBoxAddLine(box, "one");
  TextBoxAddLine(box, "two");
  // Enter is passed over here, so the queue needs Esc to end the run; resultText still gives the
  // line under the cursor.
  Keys({KEY_DOWN, KEY_ENTER, KEY_ESC});
  TextBoxRun(box);
  EXPECT_EQ(box->resultKey, KEY_ESC);
  EXPECT_STREQ(box->resultText, "two");
  TextBoxDestroy(box);
}

TEST_F(TextBoxTest, PositionLineAndKeyBar) {
  TextBox* box = TextBoxCreate();
  box->width = 40;
  box->height = 10;
  box->options = 0xE1 | LW_FIND_KEYS;
  for (int i = 0; i < 12; ++i) TextBoxAddLine(box, "line " + std::to_string(i));
  static std::string position, keyBar;
  // This hook takes the place of the box's own, so it calls TextBoxPreKey itself before reading
  // the screen.
  box->preKey = [](ListWindow* w, int* key, MOUEVENTINFO* ev) {
    TextBoxPreKey(w, key, ev);
    position = ScreenText(w->listBottom + 2, w->listRight - 14, 15);
    keyBar = ScreenText(24, 0, 80);
  };
  Keys({KEY_DOWN, KEY_DOWN, KEY_ESC});
  TextBoxRun(box);
  // Each call overwrites the copy, so the last one counts: two steps down from entry 1 give 3 of
  // 12.
  EXPECT_EQ(position, "Entry:   3/12  ");
  EXPECT_NE(keyBar.find("Find"), std::string::npos);
  EXPECT_NE(keyBar.find("Next Find"), std::string::npos);
  EXPECT_NE(keyBar.find("Print"), std::string::npos);
  EXPECT_EQ(keyBar.find("RETURN"), std::string::npos);
  TextBoxDestroy(box);
}

}  // namespace
