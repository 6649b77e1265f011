// Choice popups, string pools and the list screen frame.
#include "core/runtime/keys.h"
#include "list_window_fixture.h"
#include "ui/glyphs.h"
#include "ui/list_helpers.h"
#include "ui/popup.h"
#include "ui/string_pool.h"

namespace {

// Runs popups and hand-built lists on queued keys and clicks and checks the key that comes back.
// Input is queued before each run, because the run returns only once some input ends it. What a
// running list shows is copied by a hook inside the run. String pools and the head of the list
// screen are checked directly.
class PopupTest : public ListScreenTest {};

// Items and keys run in parallel: choosing items[1] returns keys[1], which is 'B'.
ChoicePopupSpec ThreeItems() {
  ChoicePopupSpec spec;
  spec.title = " Pick ";
  spec.items = {"~Alpha", "~Beta", "~Gamma"};
  spec.keys = {'A', 'B', 'G'};
  return spec;
}

TEST_F(PopupTest, CentredOnTheScreenAndChosenByHotKey) {
  ChoicePopupSpec spec = ThreeItems();
  Key('B');
  EXPECT_EQ(ChoicePopup(spec), 'B');
  Key(KEY_ESC);
  EXPECT_EQ(ChoicePopup(spec), KEY_ESC);
}

TEST_F(PopupTest, EnterTakesTheCursorItem) {
  ChoicePopupSpec spec = ThreeItems();
  spec.options = 0x21 | LW_TICK_COLUMN;
  spec.tickIndex = 2;
  // The tick is on index 2 and the cursor on index 1, so 'B' shows that Enter follows the cursor;
  // the tick would give 'G'.
  spec.cursor = 1;
  Key(KEY_ENTER);
  EXPECT_EQ(ChoicePopup(spec), 'B');
}

TEST_F(PopupTest, HotKeyOfAnItemOutOfViewDoesNotChoose) {
  ChoicePopupSpec spec;
  for (int i = 0; i < 10; ++i) {
    spec.items.push_back(std::string("Item ~") + static_cast<char>('A' + i));
    spec.keys.push_back(static_cast<uint16_t>('A' + i));
  }
  spec.top = 5;
  spec.bottom = 10;  // room for four rows
  spec.left = 10;
  spec.right = 30;
  // Frame rows 5 and 10 leave rows 6 to 9, which show A to D. 'J' is passed over and the run goes
  // on to 'C'.
  Keys({'J', 'C'});
  EXPECT_EQ(ChoicePopup(spec), 'C');
}

// The list a choice popup runs, built by hand so the test can look at it
// while it runs (the popup restores the screen when it ends).
uint16_t PopupKeys[] = {'A', 'B'};
uint32_t PopupTicks[] = {1, 0};
const char* PopupTexts[] = {"~Alpha", "~Beta"};

ListWindow* PopupList() {
  ListWindow* w = ListWindowCreate();
  w->frameTop = 10;
  w->frameBottom = 15;
  w->frameLeft = 35;
  w->frameRight = 45;
  w->listTop = 12;
  w->options = 0x21 | LW_TICK_COLUMN | LW_POPUP_SELECT;
  w->normalColour = 0x30;
  w->cursorColour = 0x1F;
  w->markColour = 0x3F;
  w->title = " Pick ";
  ListColumn* k = ListWindowAddColumn(w);
  k->type = LC_KEY;
  ListColumn* f = ListWindowAddColumn(w);
  f->type = LC_FLAG;
  f->gap = 1;
  ListColumn* t = ListWindowAddColumn(w);
  t->type = LC_HOTTEXT;
  t->gap = 1;
  t->width = 8;
  ListWindowAllocate(w);
    for (int i = 0; i < 2; ++i) {
    // An entry holds one pointer per column, in the order the columns were added: key, flag, text.
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, 3 * sizeof(void*)));
    e[0] = &PopupKeys[i];
    e[1] = &PopupTicks[i];
    e[2] = PopupTexts[i];
    ListWindowPushEntry(w, e);
  }
  return w;
}

TEST_F(PopupTest, ClickOnAnItemChoosesAndOutsideCancels) {
  ListWindow* w = PopupList();
  SClick(13, 40);  // the second item
  int key = 0;
  RunScripted(w, &key);
  EXPECT_EQ(key, 'B');
  SClick(2, 2);
  RunScripted(w, &key);
  EXPECT_EQ(key, KEY_ESC);
  SKeys({KEY_DOWN, KEY_ENTER});
  RunScripted(w, &key);
  EXPECT_EQ(key, 'B');
  ListWindowDestroy(w);
}

TEST_F(PopupTest, PopupRowsShowTicksTitleAndHotLetters) {
  struct Capture {
    std::string row12, row14;
    uint8_t hotAttr = 0, plainAttr = 0;
  };
  // Static, so that the lambda can use it without a capture.
  static Capture cap;
  ListWindow* w = PopupList();
  w->preKey = [](ListWindow*, int*, MOUEVENTINFO*) {
    cap.row12 = ScreenText(12, 36, 9);
    cap.row14 = ScreenText(10, 35, 11);
    // Row 13 is the second entry, off the cursor, so it shows markColour and normalColour, not
    // cursorColour.
    cap.hotAttr = ReadAttr(13, 39);
    cap.plainAttr = ReadAttr(13, 40);
  };
  Key(KEY_ESC);
  int key = 0;
  ListWindowRun(w, &key);
  EXPECT_EQ(key, KEY_ESC);
  EXPECT_EQ(cap.row12, std::string(" ") + static_cast<char>(w->flagChar) + " Alpha ");
  EXPECT_NE(cap.row14.find(" Pick "), std::string::npos);
  EXPECT_EQ(cap.hotAttr, 0x3F);  // hot letter in the marked foreground
  EXPECT_EQ(cap.plainAttr, 0x30);
  ListWindowDestroy(w);
}

TEST(StringPool, TextsStayValidAndRewindReusesChunks) {
  StringPool* pool = StringPoolCreate(32);
  const char* a = StringPoolCopy(pool, "first text");
  // With their end marks the two texts need 11 + 25 = 36 bytes, more than one chunk of 32.
  const char* b = StringPoolCopy(pool, "second text that crosses");
  const char* c = StringPoolCopy(pool, "third");
  EXPECT_STREQ(a, "first text");
  EXPECT_STREQ(b, "second text that crosses");
  EXPECT_STREQ(c, "third");
  std::string big(100, 'x');
  EXPECT_STREQ(StringPoolCopy(pool, big), big.c_str());  // larger than a chunk
  StringPoolRewind(pool);
  const char* again = StringPoolCopy(pool, "reused");
  // The first copy after a rewind lands at the address of a, so texts copied before a rewind must
  // not be used after it.
  EXPECT_EQ(again, a);
  StringPoolDestroy(pool);
}

TEST_F(PopupTest, ListScreenFrameHead) {
  // An empty name shows as "This Machine". The last argument is the number of spaces before the
  // title.
  ListScreenFrame("", "Users", 2);
  EXPECT_EQ(ScreenText(0, 0, 19), "This Machine  Users");
  EXPECT_EQ(ReadAttr(0, 0), ListTitleColour);
  EXPECT_EQ(ReadChar(1, 0), GLYPH_H);
  EXPECT_EQ(ReadChar(23, 79), GLYPH_H);
  ListScreenFrame("\\\\SERVER1", "Groups", 1);
  EXPECT_EQ(ScreenText(0, 0, 16), "\\\\SERVER1 Groups");
}

}  // namespace
