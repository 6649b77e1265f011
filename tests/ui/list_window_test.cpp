// The list window engine: formatting, header, layout, scrolling, marking,
// find, refresh and the run loop, on the memory screen with scripted keys.
#include <cstring>

#include "core/runtime/keys.h"
#include "list_window_fixture.h"
#include "ui/boxes.h"
#include "ui/glyphs.h"

namespace {

// Checks list windows through the fields of ListWindow and the cells of the memory screen. A
// window is built in a fixed order: columns, ListWindowAllocate, then entries, each a record with
// one pointer per column to a value the test keeps alive. Formatting, header and layout are called
// directly; the other behaviour mostly runs through RunScripted, which works off keys and clicks
// queued beforehand. A run ends when the postKey callback changes the run state, so a script has
// to lead to that, usually with a final Esc.
struct FormatCase {
  const char* name;
  uint16_t type;
  uint16_t width, digits;
  int64_t value;  // for the numeric types
  const char* text;
  const char* expected;
};

TEST(ListColumnFormat, EveryTypeAsTheUserSeesIt) {
  // Grouped numbers get digits / 3 extra positions for the dots: 9 digits give a text of 12. Days
  // drop the remainder, so 5 days and 100 seconds show as 5. Hours of a duration are padded with a
  // blank to two positions.
  const FormatCase cases[] = {
      {"text cut to width", LC_TEXT, 4, 0, 0, "ABCDEFG", "ABCD"},
      {"text of width 0 is whole", LC_TEXT, 0, 0, 0, "ABCDEFG", "ABCDEFG"},
      {"number right-aligned", LC_NUMBER, 0, 6, 1234, nullptr, "  1234"},
      {"negative number", LC_NUMBER, 0, 6, -12, nullptr, "   -12"},
      {"number too wide is stars", LC_NUMBER, 0, 4, 123456, nullptr, "****"},
      {"number with groups", LC_NUMBER | LC_GROUPS, 0, 9, 1234567, nullptr, "   1.234.567"},
      {"short number", LC_SHORT, 0, 5, 65534, nullptr, "65534"},
      {"short 0xFFFF is -1", LC_SHORT, 0, 4, 0xFFFF, nullptr, "  -1"},
      {"flag set", LC_FLAG, 0, 0, 7, nullptr, "*"},
      {"flag clear", LC_FLAG, 0, 0, 0, nullptr, " "},
      {"date-time 0 is dashes", LC_DATETIME, 0, 0, 0, nullptr, "--.--.-- --:--:--"},
      {"date-time negative is dashes", LC_DATETIME, 0, 0, -5, nullptr, "--.--.-- --:--:--"},
      {"days", LC_DAYS, 0, 3, 86400 * 5 + 100, nullptr, "  5"},
      {"duration", LC_DURATION, 0, 0, 3 * 3600 + 25 * 60 + 7, nullptr, " 3.25.07"},
      {"character", LC_CHAR, 0, 0, 0, "Q", "Q"},
  };
  for (const auto& c : cases) {
    ListColumn col;
    col.type = c.type;
    col.width = c.width;
    col.digits = c.digits;
    int32_t v32 = static_cast<int32_t>(c.value);
    uint16_t v16 = static_cast<uint16_t>(c.value);
    uint32_t u32 = static_cast<uint32_t>(c.value);
    const void* value = c.text;
    // The pointer has to lead to a variable of the size the type reads: 16 bits for LC_SHORT, 32
    // for the other numeric types. Text cases match none of the branches and keep c.text.
    if (c.type & LC_SHORT) value = &v16;
    else if (c.type & (LC_FLAG | LC_DURATION)) value = &u32;
    else if (!c.text) value = &v32;
    EXPECT_EQ(ListColumnText(col, value, '*'), c.expected) << c.name;
  }
}

TEST(ListColumnFormat, DateTimeUsesTheSharedFormatter) {
  ListColumn col;
  col.type = LC_DATETIME;
  int32_t t = 86400 * 365;
  // The expected text comes from FormatDateTime itself, so the test holds whatever form that
  // function gives a date.
  EXPECT_EQ(ListColumnText(col, &t, '*'), FormatDateTime(t));
  // 17 is the length of a date-time text such as "--.--.-- --:--:--": 8 for the date, a blank and
  // 8 for the time.
  EXPECT_EQ(ListColumnHeaderWidth(col, 0), 17);
}

TEST(ListWindowHeader, TitlesAtTheirPositionsWithGapsHiddenColumnsAndMarks) {
  ListWindow* w = ListWindowCreate();
  w->options = LW_MARKABLE;
  ListColumn* key = ListWindowAddColumn(w);
  key->type = LC_KEY;
  ListColumn* a = ListWindowAddColumn(w);
  a->type = LC_TEXT;
  a->width = 8;
  a->title = "User";
  ListColumn* h = ListWindowAddColumn(w);
  h->type = LC_HIDDEN;
  h->title = "Secret";
  ListColumn* n = ListWindowAddColumn(w);
  n->type = LC_NUMBER | LC_GROUPS;
  n->digits = 6;
  n->gap = 2;
  n->title = "Size";
  ListColumn* d = ListWindowAddColumn(w);
  d->type = LC_DATETIME;
  d->gap = 1;
  d->title = "Changed";
  ListWindowAllocate(w);
  ListWindowBuildHeader(w);
  // Two positions for the mark symbol, then User (8), gap 2, Size (6 + 2
  // for the groups), gap 1, Changed.
  EXPECT_EQ(a->position, 2);
  EXPECT_EQ(n->position, 12);
  EXPECT_EQ(d->position, 21);
  // Titles start at their column's position, also above a right-aligned number: Size stands at 12
  // and Changed at 21, so the titles end at 28.
  EXPECT_EQ(w->header.substr(0, 28), "  User      Size     Changed");
  EXPECT_EQ(w->header.find("Secret"), std::string::npos);
  EXPECT_EQ(w->header.size(), 1023u);
  // This is an index counted from 0 over the columns as added, with the key and the hidden column
  // included: Changed is the fifth, so 4.
  EXPECT_EQ(w->lastColumn, 4);
  ListWindowDestroy(w);
}

TEST(ListWindowHeader, NoTitlesMeansNoHeaderAndAutoWidthGrows) {
  ListWindow* w = ListWindowCreate();
  ListColumn* a = ListWindowAddColumn(w);
  a->type = LC_TEXT | LC_AUTOWIDTH;
  a->width = 3;
  ListColumn* fixedEnd = ListWindowAddColumn(w);
  fixedEnd->type = LC_CHAR | LC_FIXED_END;
  fixedEnd->gap = 1;
  ListWindowAllocate(w);
  const char* texts[] = {"AB", "LONGEST", "XYZW"};
  char ch = 'c';
  for (const char* t : texts) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, 2 * sizeof(void*)));
    e[0] = t;
    // The entries share one character; the record holds its address, so ch has to live as long as
    // the window.
    e[1] = &ch;
    ListWindowPushEntry(w, e);
  }
  ListWindowBuildHeader(w);
  EXPECT_TRUE(w->header.empty());
  // The width of 3 grew to the longest text, LONGEST with 7 characters.
  EXPECT_EQ(a->width, 7);
  EXPECT_EQ(w->fixedWidth, 7 + 1 + 1 + 1);
  // AB is padded to the grown width of 7 and the gap adds one blank, so c stands at position 8.
  // The limit of 100 does not pad the row.
  EXPECT_EQ(ListWindowFormatRow(w, 0, 100), "AB      c");
  ListWindowDestroy(w);
}

TEST(ListWindowLayout, ListAndBarsDerivedFromTheFrame) {
  ListWindow* w = ListWindowCreate();
  w->frameTop = 5;
  w->frameLeft = 10;
  w->frameBottom = 20;
  w->frameRight = 60;
  w->options = LW_SINGLE_BOX | LW_HBAR | LW_VBAR;
  ListWindowLayout(w);
  // The single box takes one cell on each side, so the list starts at 5 + 1 and 10 + 1. The bars
  // lie just inside the opposite edges, at 60 - 1 and 20 - 1, and the list gives up one more cell
  // to each. That leaves rows 6 to 18, a page of 13.
  EXPECT_EQ(w->listTop, 6);
  EXPECT_EQ(w->listLeft, 11);
  EXPECT_EQ(w->vBarCol, 59);
  EXPECT_EQ(w->listRight, 58);  // moved left of the vertical bar
  EXPECT_EQ(w->hBarRow, 19);
  EXPECT_EQ(w->listBottom, 18);  // moved above the horizontal bar
  EXPECT_EQ(w->hBarLeft, 11);
  EXPECT_EQ(w->hBarRight, 59);
  EXPECT_EQ(w->vBarTop, 6);
  EXPECT_EQ(w->vBarBottom, 19);
  EXPECT_EQ(w->pageSize, 13);
  ListWindowDestroy(w);
}

// ---- Running ---------------------------------------------------------------------

class ListRunTest : public ListScreenTest {};

TEST_F(ListRunTest, DrawsHeaderRowsAndCursor) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 5, 0);
  SKey(KEY_ESC);
  int key = 0;
  RunScripted(w, &key);
  EXPECT_EQ(key, KEY_ESC);
  EXPECT_EQ(ScreenText(3, 1, 17), "Name       Number");
  EXPECT_EQ(ScreenText(4, 1, 17), "NAME0           0");
  EXPECT_EQ(ScreenText(8, 1, 17), "NAME4          40");
  EXPECT_EQ(ReadAttr(4, 1), 0x1F);  // cursor row
  EXPECT_EQ(ReadAttr(5, 1), 0x70);
  // Row 9 would hold entry 5, which does not exist, so it has to be blank.
  EXPECT_EQ(ScreenText(9, 1, 10), std::string(10, ' '));
  ListWindowDestroy(w);
}

// One movement script. The start values are written into the window before the run and may be out
// of range; cursor and top are the values expected after the last key.
struct MoveCase {
  const char* name;
  int count;
  int startCursor, startTop;
  std::vector<int> keys;
  uint32_t options;
  int cursor, top;
};

// Page is 18 rows (list rows 4 to 21).
TEST_F(ListRunTest, ScrollingArithmeticAtTheEdges) {
  // With 18 rows the last full page of 50 entries starts at 50 - 18 = 32. PgDn adds 18 to cursor
  // and top, so 5 becomes 23 and the page from 18 shows just 12 of 30 entries. In scroll mode the
  // view moves first and the cursor goes to the edge it moves towards: top 1 gives cursor 1 + 17 =
  // 18. A start cursor of 30 below the page ends on its last row, with top 30 - 17 = 13.
  const MoveCase cases[] = {
      {"down moves the cursor", 50, 0, 0, {KEY_DOWN}, 0, 1, 0},
      {"down past the page scrolls one line", 50, 17, 0, {KEY_DOWN}, 0, 18, 1},
      {"down on the last entry stays", 5, 4, 0, {KEY_DOWN}, 0, 4, 0},
      {"up at the top stays", 5, 0, 0, {KEY_UP}, 0, 0, 0},
      {"up above the page scrolls down", 50, 10, 10, {KEY_UP}, 0, 9, 9},
      {"pgdn moves a page", 50, 0, 0, {KEY_PGDN}, 0, 18, 18},
      {"pgdn near the end leaves a partial page", 30, 5, 0, {KEY_PGDN}, 0, 23, 18},
      {"pgdn on the last page goes to the last entry", 30, 20, 18, {KEY_PGDN}, 0, 29, 18},
      {"pgdn on a short list goes to the end", 5, 0, 0, {KEY_PGDN}, 0, 4, 0},
      {"pgup from the second page", 50, 20, 18, {KEY_PGUP}, 0, 2, 0},
      {"pgup far down", 100, 60, 50, {KEY_PGUP}, 0, 42, 32},
      {"pgup on the first page goes to 0", 50, 7, 0, {KEY_PGUP}, 0, 0, 0},
      {"home is the page top", 50, 25, 20, {KEY_HOME}, 0, 20, 20},
      {"end is the page bottom", 50, 25, 20, {KEY_END}, 0, 37, 20},
      {"end on a short page", 5, 1, 0, {KEY_END}, 0, 4, 0},
      {"ctrl-end shows the last full page", 50, 0, 0, {KEY_CTRL_END}, 0, 49, 32},
      {"ctrl-pgdn is ctrl-end", 50, 0, 0, {KEY_CTRL_PGDN}, 0, 49, 32},
      {"ctrl-end on a short list", 5, 0, 0, {KEY_CTRL_END}, 0, 4, 0},
      {"ctrl-home", 50, 30, 20, {KEY_CTRL_HOME}, 0, 0, 0},
      {"ctrl-pgup is ctrl-home", 50, 30, 20, {KEY_CTRL_PGUP}, 0, 0, 0},
      {"empty list ignores movement", 0, 0, 0, {KEY_DOWN, KEY_PGDN, KEY_CTRL_END, KEY_SPACE}, 0, 0, 0},
      {"scroll mode down scrolls the view", 50, 0, 0, {KEY_DOWN}, LW_SCROLL_MODE, 18, 1},
      {"scroll mode up scrolls the view", 50, 25, 20, {KEY_UP}, LW_SCROLL_MODE, 19, 19},
      {"scroll mode home", 50, 25, 20, {KEY_HOME}, LW_SCROLL_MODE, 0, 0},
      {"scroll mode end", 50, 2, 0, {KEY_END}, LW_SCROLL_MODE, 49, 32},
      {"start brings the cursor into range", 10, 40, 0, {}, 0, 9, 0},
      {"start brings the page to the cursor", 50, 30, 0, {}, 0, 30, 13},
  };
  for (const auto& c : cases) {
    NameRows rows;
    ListWindow* w = MakeNameList(rows, c.count, c.options);
    w->cursor = static_cast<int16_t>(c.startCursor);
    w->topIndex = static_cast<int16_t>(c.startTop);
    // An empty key list is valid: the run then shows only what starting does to the indexes.
    for (int k : c.keys) SKey(k);
    SKey(KEY_ESC);
    RunScripted(w, nullptr);
    EXPECT_EQ(w->cursor, c.cursor) << c.name;
    EXPECT_EQ(w->topIndex, c.top) << c.name;
    // What is drawn agrees with the indexes.
    if (c.count > 0) {
      EXPECT_EQ(TrimRight(ScreenText(4, 1, 10)), "NAME" + std::to_string(w->topIndex)) << c.name;
      EXPECT_EQ(ReadAttr(4 + w->cursor - w->topIndex, 1), 0x1F) << c.name;
    }
    ListWindowDestroy(w);
  }
}

TEST_F(ListRunTest, HorizontalOffsetStaysWithinTheLine) {
  std::string longText(120, 'x');
  // Five characters replace five, so the text stays 120 long. The record points into this string,
  // which therefore must not change or go away before the window is destroyed.
  longText.replace(0, 5, "START");
  ListWindow* w = ListWindowCreate();
  w->frameTop = 2;
  w->frameLeft = 0;
  w->frameBottom = 22;
  w->frameRight = 40;
  w->options = LW_HBAR | LW_SINGLE_BOX;
  w->postKey = EscEnds;
  ListColumn* c = ListWindowAddColumn(w);
  c->type = LC_TEXT;
  ListWindowAllocate(w);
  auto** e = static_cast<const void**>(ListWindowNewEntry(w, sizeof(void*)));
  e[0] = longText.c_str();
  ListWindowPushEntry(w, e);
  SKey(KEY_LEFT);  // nothing at offset 0
  // 200 steps are far more than the 82 possible, so the offset has to stop by itself.
  for (int i = 0; i < 200; ++i) SKey(KEY_RIGHT);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  // List is columns 1..39: the last offset shows the line's end.
  EXPECT_EQ(w->hOffset, 120 - 38);
  EXPECT_EQ(ReadChar(3, 38), 'x');
  EXPECT_EQ(ReadChar(3, 39), ' ');
  // The thumb stands at the right end of the track, the right arrow is off.
  EXPECT_EQ(ReadChar(21, w->hBarRight - 1), GLYPH_FULL_BLOCK);
  EXPECT_EQ(ReadAttr(21, w->hBarRight), w->normalColour);
  SKeys({KEY_CTRL_LEFT, KEY_ESC});
  RunScripted(w, nullptr);
  // With a single column and no LW_STEP_TEN, one Ctrl-Left goes all the way from 82 to 0.
  EXPECT_EQ(w->hOffset, 0);
  EXPECT_EQ(ScreenText(3, 1, 5), "START");
  w->options |= LW_STEP_TEN;
  SKeys({KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_ESC});
  RunScripted(w, nullptr);
  EXPECT_EQ(w->hOffset, 20);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, ColumnStepsMoveFromColumnToColumn) {
  static const char* texts[] = {"A", "B", "C", "D"};
  ListWindow* w = ListWindowCreate();
  w->frameTop = 2;
  w->frameBottom = 22;
  w->frameRight = 30;
  w->headerRow = 3;
  w->listTop = 4;
  w->postKey = EscEnds;
  for (int i = 0; i < 4; ++i) {
    ListColumn* c = ListWindowAddColumn(w);
    c->type = LC_TEXT;
    c->width = 20;
    c->gap = 1;
    c->title = std::string("Col") + texts[i];
  }
  ListWindowAllocate(w);
  auto** e = static_cast<const void**>(ListWindowNewEntry(w, 4 * sizeof(void*)));
  for (int i = 0; i < 4; ++i) e[i] = texts[i];
  ListWindowPushEntry(w, e);
  SKeys({KEY_CTRL_RIGHT, KEY_ESC});
  RunScripted(w, nullptr);
  // The gap stands before each column, the first included, so the columns start at 1, 22 and 43.
  // One Ctrl-Right reaches the third, and one Ctrl-Left returns to offset 0, not to 1.
  EXPECT_EQ(w->hOffset, 43);  // the third column
  EXPECT_EQ(ScreenText(3, 1, 4), "ColC");
  SKeys({KEY_CTRL_LEFT, KEY_ESC});
  RunScripted(w, nullptr);
  EXPECT_EQ(w->hOffset, 0);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, SpaceMarksAndMovesAndTheLastEntryStays) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 3, LW_MARKABLE);
  // Space marks entry 0 and moves to 1, Down moves to 2, and the second Space marks 2, where the
  // cursor stays because no entry follows.
  SKeys({KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_ESC});
  RunScripted(w, nullptr);
  EXPECT_TRUE(ListWindowIsMarked(w, 0));
  EXPECT_FALSE(ListWindowIsMarked(w, 1));
  EXPECT_TRUE(ListWindowIsMarked(w, 2));
  EXPECT_EQ(w->cursor, 2);
  EXPECT_EQ(ListWindowCountMarked(w), 2);
  EXPECT_EQ(ReadChar(4, 1), LW_MARK_SYMBOL);
  EXPECT_EQ(ReadChar(5, 1), ' ');
  EXPECT_EQ(ReadChar(6, 1), LW_MARK_SYMBOL);  // the cursor row shows it too
  EXPECT_EQ(ReadAttr(4, 1), 0x7F);            // marked colour
  EXPECT_EQ(ScreenText(4, 3, 5), "NAME0");    // rows shifted by the mark positions
  // Jumping between marks.
  EXPECT_TRUE(ListWindowNextMarked(w, 2, -1));
  EXPECT_EQ(w->cursor, 0);
  EXPECT_FALSE(ListWindowNextMarked(w, 2, 1));
  EXPECT_EQ(w->cursor, 0);
  ListWindowSetAllMarks(w, 0);
  EXPECT_FALSE(ListWindowAnyMarked(w));
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, MarkQueriesOnAListWithoutMarksReportNothing) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 3, 0);
  ListWindowSetAllMarks(w, 1);
  EXPECT_FALSE(ListWindowAnyMarked(w));
  EXPECT_EQ(ListWindowCountMarked(w), 0);
  // Because the given index itself is skipped, -1 with direction 1 searches from entry 0.
  EXPECT_FALSE(ListWindowNextMarked(w, -1, 1));
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, MouseMarkingPlainCtrlAndShiftRange) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 10, LW_MARKABLE);
  // Ctrl-clicks toggle single entries.
  CtrlDown = 4;
  // Entry 0 is on row 4, so rows 5 and 7 are entries 1 and 3.
  SClick(5, 3, MOUSE_BN1_DOWN, 1000);
  SClick(7, 3, MOUSE_BN1_DOWN, 2000);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  // The shift state is a global that the run reads while it handles the clicks, so it is reset
  // only after RunScripted has returned.
  CtrlDown = 0;
  EXPECT_TRUE(ListWindowIsMarked(w, 1));
  EXPECT_TRUE(ListWindowIsMarked(w, 3));
  EXPECT_EQ(ListWindowCountMarked(w), 2);
  EXPECT_EQ(w->cursor, 3);
  // Shift-click at entry 6 marks upwards while the marks equal entry 6's.
  LeftShiftDown = 2;
  SClick(10, 3, MOUSE_BN1_DOWN, 3000);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  LeftShiftDown = 0;
  // Entries 6, 5 and 4 were unmarked and get marked; entry 3 already differs and stops the range.
  // Entry 1 keeps its earlier mark and entry 2 stays clear.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ListWindowIsMarked(w, i), i == 1 || (i >= 3 && i <= 6)) << i;
  // A plain click clears every mark and moves the cursor.
  SClick(4, 3, MOUSE_BN1_DOWN, 4000);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  EXPECT_FALSE(ListWindowAnyMarked(w));
  EXPECT_EQ(w->cursor, 0);
  // With click marks a plain click toggles; a click below the entries does nothing.
  w->options |= LW_CLICK_MARKS;
  SClick(6, 3, MOUSE_BN1_DOWN, 5000);
  // Row 20 would be entry 16 of a list of 10, so neither a mark nor the cursor changes.
  SClick(20, 3, MOUSE_BN1_DOWN, 6000);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  EXPECT_EQ(ListWindowCountMarked(w), 1);
  EXPECT_TRUE(ListWindowIsMarked(w, 2));
  EXPECT_EQ(w->cursor, 2);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, HeldButtonOnTheSameRowMarksOnce) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 10, LW_MARKABLE | LW_CLICK_MARKS);
  SClick(5, 3, MOUSE_BN1_DOWN, 1000);
  // The click has already toggled entry 1. If this motion on the same row toggled too, the mark
  // would be gone again.
  SClick(5, 3, MOUSE_MOTION_WITH_BN1_DOWN, 1020);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  EXPECT_TRUE(ListWindowIsMarked(w, 1));
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, DoubleClickPushesEnter) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 10, 0);
  struct Seen {
    int enters = 0;
  } seen;
  w->screenData = &seen;
  // The callback captures nothing, so it reaches the test's counter through screenData. It also
  // ends the run, which is why no Esc is queued: the Enter made from the double click has to
  // arrive.
  w->postKey = [](ListWindow* lw, int* key, MOUEVENTINFO*) {
    if (*key == KEY_ENTER) {
      static_cast<Seen*>(lw->screenData)->enters++;
      lw->runState = LW_ENDED;
    }
  };
  DoubleClick1 = 1;
  SClick(6, 3);
  RunScripted(w, nullptr);
  EXPECT_EQ(seen.enters, 1);
  EXPECT_EQ(w->cursor, 2);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, ScrollBarClicksBecomeKeys) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 100, LW_VBAR | LW_SINGLE_BOX);
  // The vertical bar is column 78, rows 3 to 21.
  SClick(21, 78, MOUSE_BN1_DOWN, 1000);  // down arrow
  SClick(15, 78, MOUSE_BN1_DOWN, 2000);  // below the thumb: PgDn
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  EXPECT_EQ(w->vBarCol, 78);
  // The arrow moves the cursor from 0 to 1, and the click below the thumb adds a page of 18, which
  // makes 19. The click on the up arrow further down then gives 18.
  EXPECT_EQ(w->cursor, 1 + 18);
  SClick(3, 78, MOUSE_BN1_DOWN, 3000);  // up arrow
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  EXPECT_EQ(w->cursor, 18);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, PostKeyCallbackChangesKeysAndRefills) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 10, 0);
  w->postKey = [](ListWindow* lw, int* key, MOUEVENTINFO*) {
    // The callback runs before the engine handles the key, so writing to *key replaces what the
    // engine does: X moves the cursor to the last entry, 9.
    if (*key == 'X') *key = KEY_CTRL_END;   // the engine acts on the changed key
    if (*key == 'R') lw->runState = LW_REFILL;
  };
  int preCalls = 0;
  w->screenData = &preCalls;
  w->preKey = [](ListWindow* lw, int*, MOUEVENTINFO*) { ++*static_cast<int*>(lw->screenData); };
  SKeys({'X', 'R', KEY_CTRL_HOME});
  int key = 0;
  RunScripted(w, &key);
  EXPECT_EQ(key, 'R');
  EXPECT_EQ(w->runState, LW_REFILL);
  EXPECT_EQ(w->cursor, 9);
  EXPECT_EQ(w->fillIndex, 0);
  // X and R were read, but the refill state ended the run before Ctrl-Home. That key is still
  // queued, hence the flush below, and the cursor stays at 9.
  EXPECT_EQ(preCalls, 2);
  FlushKeys();
  // A refill reuses the records already taken.
  size_t used = w->arena.used;
  void* first = w->entries[0];
  for (int i = 0; i < 10; ++i) {
    // With fillIndex back at 0, new entries are handed out from the first existing record on, so
    // the same ten records take the new pointers and the arena does not grow.
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, 2 * sizeof(void*)));
    if (i == 0) {
      EXPECT_EQ(static_cast<void*>(e), first);
    }
    e[0] = rows.names[9 - i].c_str();
    e[1] = &rows.numbers[9 - i];
    ListWindowPushEntry(w, e);
  }
  EXPECT_EQ(w->arena.used, used);
  EXPECT_EQ(w->entryCount, 10);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, RefreshIntervalDeliversF5ThroughTheTimeOut) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 3, 0);
  w->refreshInterval = 30;
  int refreshes = 0;
  w->screenData = &refreshes;
  w->postKey = [](ListWindow* lw, int* key, MOUEVENTINFO*) {
    // The count goes up only for F5, since && skips the increment for other keys; the third one
    // ends the run.
    if (*key == KEY_F5 && ++*static_cast<int*>(lw->screenData) == 3) lw->runState = LW_ENDED;
  };
  int key = 0;
  RunScripted(w, &key);  // no keys at all: only the interval ends it
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(key, KEY_F5);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, ZeroIntervalWaitsForKeys) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 3, 0);
  w->refreshInterval = 0;
  int refreshes = 0;
  w->screenData = &refreshes;
  w->postKey = [](ListWindow* lw, int* key, MOUEVENTINFO*) {
    if (*key == KEY_F5) ++*static_cast<int*>(lw->screenData);
    if (*key == KEY_ESC) lw->runState = LW_ENDED;
  };
  SKeys({KEY_DOWN, KEY_ESC});
  RunScripted(w, nullptr);
  // With the interval at 0 no F5 is made up, so Down and Esc are the only keys the callback sees.
  EXPECT_EQ(refreshes, 0);
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, FindWithoutPromptAndFindNextStopsAtTheEnd) {
  NameRows rows;
  ListWindow* w = MakeNameList(rows, 30, 0);
  // The search is called without a run, so the page has to be worked out here before the search
  // can place topIndex.
  ListWindowLayout(w);
  w->findText = "name2";
  // Find next from the cursor: NAME2 is entry 2, then NAME20.
  EXPECT_TRUE(ListWindowSearch(w, w->cursor + 1));
  EXPECT_EQ(w->cursor, 2);
  EXPECT_TRUE(ListWindowSearch(w, w->cursor + 1));
  EXPECT_EQ(w->cursor, 20);
  EXPECT_EQ(w->topIndex, 20);  // outside the page: the page starts there
  EXPECT_TRUE(ListWindowSearch(w, 0));
  EXPECT_EQ(w->cursor, 2);
  w->cursor = 29;
  // The start index is 30, one past the last entry; that is allowed and simply finds nothing.
  EXPECT_FALSE(ListWindowSearch(w, w->cursor + 1));  // no wrapping past the end
  EXPECT_EQ(w->cursor, 29);
  // Numbers are not searched: "290" exists only in the number column.
  w->findText = "290";
  EXPECT_FALSE(ListWindowSearch(w, 0));
  ListWindowDestroy(w);
}

TEST_F(ListRunTest, FullListRefusesEntriesAndSaysSo) {
  NameRows rows;
  ListWindow* w = ListWindowCreate();
  // The capacity is set before ListWindowAllocate, and the fourth and fifth entries are then
  // refused.
  w->capacity = 3;
  w->frameTop = 2;
  w->frameBottom = 12;
  w->frameRight = 40;
  w->listBottom = 9;
  w->options = LW_SINGLE_BOX;
  w->postKey = EscEnds;
  ListColumn* c = ListWindowAddColumn(w);
  c->type = LC_TEXT;
  ListWindowAllocate(w);
  static const char* names[] = {"A", "B", "C", "D", "E"};
  int count = 0;
  for (const char* n : names) {
    auto** e = static_cast<const void**>(ListWindowNewEntry(w, sizeof(void*)));
    // A refused entry comes back as a null pointer and must be neither filled nor pushed; count
    // therefore keeps the 3 from the last accepted one.
    if (e == nullptr) continue;
    e[0] = n;
    count = ListWindowPushEntry(w, e);
  }
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(w->truncated);
  SKey(KEY_ESC);
  RunScripted(w, nullptr);
  EXPECT_NE(ScreenText(11, 1, 30).find("list truncated"), std::string::npos);
  ListWindowDestroy(w);
}

TEST(ListWindowArena, ExhaustionRefusesRecordsWithoutStopping) {
  // This test has no fixture, so it opens the memory screen and the palette itself; the error box
  // needs both.
  VioOpenMemory(25);
  SetupPalette(false);
  ListWindow* w = ListWindowCreate();
  ListWindowAllocate(w);
  // The error box waits for a key: answer it in advance, once per refusal.
  for (int i = 0; i < 4; ++i) PushKey(KEY_ENTER, 0x1C);
  void* big = GetBoxEntryMem(w, LW_ARENA_RESERVE - 3 * LW_ARENA_STEP);
  ASSERT_NE(big, nullptr);
  // The first record leaves three steps of the reserve by plain arithmetic, yet a request for all
  // three is refused. The 64 bytes after it are still granted, so a refusal depends on the size
  // asked for and does not close the arena.
  EXPECT_EQ(GetBoxEntryMem(w, 3 * LW_ARENA_STEP), nullptr);
  EXPECT_NE(GetBoxEntryMem(w, 64), nullptr);  // small records still fit
  // More Enters were queued than the refusal needs; the rest are dropped so that they do not reach
  // a later test.
  FlushKeys();
  ListWindowDestroy(w);
}

}  // namespace
