// The screen layer on the memory screen: writers, frames, shadows, scroll
// bars, copies, the cursor, the palette and the clock, asserted on cells.
#include <gtest/gtest.h>

#include <string>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/vio/vio.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

namespace {

// Draws on an 80-column screen held in memory and reads characters and attributes back cell by
// cell. The drawing calls share global state: the screen size, the current attribute, the cursor,
// the palette roles and the pointer and Shift variables. SetUp therefore puts the screen, the
// palette, the attribute and the Shift state back to known values before each test. Many tests
// first lay down a background or a marker character, so that a write outside the intended cells,
// or a redraw that should not happen, shows up.
class ScreenDraw : public ::testing::Test {
 protected:
  // The screen is opened first, because ReadScreenGeometry takes its sizes from the open mode.
  void SetUp() override {
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    SetAttr(0x07);
    LeftShiftDown = 0;
  }

  // Returns n characters from one row without their attributes; the caller keeps col + n within
  // the row.
  static std::string Row(int row, int col, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += static_cast<char>(ReadChar(row, col + i));
    return text;
  }
};

TEST_F(ScreenDraw, GeometryComesFromTheMode) {
  EXPECT_EQ(ScreenRows, 25);
  EXPECT_EQ(ScreenCols, 80);
  // Each cell is a character byte and an attribute byte: 25 * 80 * 2 = 4000.
  EXPECT_EQ(ScreenBytes, 4000);
  VioOpenMemory(50);
  // Opening another mode is followed by a new read of the geometry, which brings the globals up to
  // date.
  ReadScreenGeometry();
  EXPECT_EQ(ScreenRows, 50);
  EXPECT_EQ(ScreenBytes, 8000);
}

TEST_F(ScreenDraw, WritersUseTheCurrentAttributeAndPlaceTheCursor) {
  // SetAttr returns the attribute it replaces, here the 0x07 from SetUp.
  EXPECT_EQ(SetAttr(0x1E), 0x07);
  EXPECT_EQ(GetAttr(), 0x1E);
  WriteStr("Hello", 2, 10);
  EXPECT_EQ(Row(2, 10, 5), "Hello");
  EXPECT_EQ(ReadAttr(2, 14), 0x1E);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorCol(), 15);
  WriteStrAt("At", 3, 0);
  // WriteStrAt leaves the cursor alone: column 15 is still the end of "Hello" (10 + 5), not the 2
  // that "At" would give.
  EXPECT_EQ(CursorCol(), 15);
  WriteChar(GLYPH_CHECK, 4, 7);
  EXPECT_EQ(ReadChar(4, 7), GLYPH_CHECK);
  EXPECT_EQ(CursorCol(), 8);
  // The return value is the start column: (80 - 4) / 2 = 38.
  EXPECT_EQ(WriteCentred("ABCD", 5), 38);
  EXPECT_EQ(Row(5, 38, 4), "ABCD");
}

TEST_F(ScreenDraw, PaddedWriteIsExactlyTheWidth) {
  // The # background shows whether a padded write touches cells outside its field, columns 2 to 5.
  WriteStr("##########", 1, 0);
  WriteStrPadded("ABCDEFGHIJ", 1, 2, 4);
  EXPECT_EQ(Row(1, 0, 10), "##ABCD####");
  WriteStrPadded("X", 1, 2, 4);
  EXPECT_EQ(Row(1, 0, 10), "##X   ####");
  // The cursor moves by the width, 2 + 4, and not by the one character of the text.
  EXPECT_EQ(CursorCol(), 6);
  // 70 characters do not fit in 59 columns, so the middle gives way to " ... ". Column 59, the
  // first one past the field, stays blank.
  WritePathFitted(std::string(70, 'P'), 2, 0, 59);
  EXPECT_EQ(Row(2, 29, 5), " ... ");
  EXPECT_EQ(ReadChar(2, 59), ' ');
}

TEST_F(ScreenDraw, NumberWriters) {
  WriteNumber(42, 0, 0, 5);
  EXPECT_EQ(Row(0, 0, 5), "   42");
  WriteNumberLeft(42, 1, 0, 5);
  WriteStr("|", 1, 5);
  EXPECT_EQ(Row(1, 0, 6), "42   |");
  WriteNumberZero(42, 2, 0, 5);
  EXPECT_EQ(Row(2, 0, 5), "00042");
  // The width counts digits and the separators come on top: width 10 fills 10 + 3 = 13 cells, so
  // the 9 characters get 4 spaces in front.
  WriteNumberGrouped(1234567, 3, 0, 10);
  EXPECT_EQ(Row(3, 0, 13), "    1.234.567");
  WriteStr("##############", 4, 0);
  WriteNumberGroupedLeft(1234, 4, 0, 7);  // padded to 7 + 2
  EXPECT_EQ(Row(4, 0, 11), "1.234    ##");
}

TEST_F(ScreenDraw, LinesFillsAndClears) {
  SetAttr(0x71);
  HLine(1);
  EXPECT_EQ(ReadChar(1, 0), GLYPH_H);
  EXPECT_EQ(ReadChar(1, 79), GLYPH_H);
  // Moves the cursor off the origin, so that finding it on row 0 afterwards proves the move.
  SetCursor(5, 5);
  HLine(24);  // the last row sends the cursor home
  EXPECT_EQ(CursorRow(), 0);
  // Both end columns belong to the line: 10 to 12 are drawn, while 9 and 13 stay blank.
  HLineSpan(3, 10, 12);
  EXPECT_EQ(Row(3, 9, 5), " " + std::string(3, static_cast<char>(GLYPH_H)) + " ");
  VLine(40, 5, 7);
  EXPECT_EQ(ReadChar(4, 40), ' ');
  EXPECT_EQ(ReadChar(5, 40), GLYPH_V);
  EXPECT_EQ(ReadChar(7, 40), GLYPH_V);
  EXPECT_EQ(ReadChar(8, 40), ' ');
  FillAttr(1, 0, 1, 3, 0x4E);
  EXPECT_EQ(ReadChar(1, 0), GLYPH_H);
  EXPECT_EQ(ReadAttr(1, 3), 0x4E);
  EXPECT_EQ(ReadAttr(1, 4), 0x71);
  // The corners are inclusive: columns 2 to 11 give ten blanks. On row 3 this wipes columns 10 and
  // 11 of the short line and leaves column 12.
  ClearRect(1, 2, 3, 11, 0x30);
  const std::string h(1, static_cast<char>(GLYPH_H));
  EXPECT_EQ(Row(1, 0, 13), h + h + "          " + h);
  EXPECT_EQ(ReadAttr(3, 11), 0x30);
  EXPECT_EQ(ReadChar(3, 12), GLYPH_H);
  ClearScreen(0x17);
  EXPECT_EQ(ReadAttr(24, 79), 0x17);
  EXPECT_EQ(ReadChar(5, 40), ' ');
}

TEST_F(ScreenDraw, ScrollRectBothWays) {
  for (int row = 0; row < 4; ++row) WriteStr(std::string(4, static_cast<char>('A' + row)), row, 0);
  SetAttr(0x70);
  // The sign gives the direction and the size the number of lines. A B C D becomes B C D blank,
  // and the freed row takes the current attribute.
  ScrollRect(0, 0, 3, 3, -1);  // up one line
  EXPECT_EQ(Row(0, 0, 4), "BBBB");
  EXPECT_EQ(Row(3, 0, 4), "    ");
  EXPECT_EQ(ReadAttr(3, 0), 0x70);
  // Two lines down turns B C D blank into blank blank B C; D is pushed out of the rectangle and
  // lost.
  ScrollRect(0, 0, 3, 3, 2);  // down two lines
  EXPECT_EQ(Row(0, 0, 4), "    ");
  EXPECT_EQ(Row(2, 0, 4), "BBBB");
  EXPECT_EQ(Row(3, 0, 4), "CCCC");
}

TEST_F(ScreenDraw, FramesDrawOnlyTheirBorder) {
  WriteStr("inside", 3, 12);
  DrawFrame(2, 10, 6, 30, 0x1E);
  EXPECT_EQ(ReadChar(2, 10), GLYPH_TOP_LEFT);
  EXPECT_EQ(ReadChar(2, 30), GLYPH_TOP_RIGHT);
  EXPECT_EQ(ReadChar(6, 10), GLYPH_BOTTOM_LEFT);
  EXPECT_EQ(ReadChar(6, 30), GLYPH_BOTTOM_RIGHT);
  EXPECT_EQ(ReadChar(2, 20), GLYPH_H);
  EXPECT_EQ(ReadChar(6, 11), GLYPH_H);
  EXPECT_EQ(ReadChar(4, 10), GLYPH_V);
  EXPECT_EQ(ReadChar(5, 30), GLYPH_V);
  EXPECT_EQ(ReadAttr(4, 30), 0x1E);
  EXPECT_EQ(Row(3, 12, 6), "inside");
  EXPECT_EQ(ReadAttr(3, 12), 0x07);
  // Column 31 is the first one right of the frame and must stay untouched.
  EXPECT_EQ(ReadChar(2, 31), ' ');

  DrawDoubleFrame(10, 0, 14, 79, 0x30);
  EXPECT_EQ(ReadChar(10, 0), GLYPH_D_TOP_LEFT);
  EXPECT_EQ(ReadChar(10, 79), GLYPH_D_TOP_RIGHT);
  EXPECT_EQ(ReadChar(14, 0), GLYPH_D_BOTTOM_LEFT);
  EXPECT_EQ(ReadChar(14, 79), GLYPH_D_BOTTOM_RIGHT);
  EXPECT_EQ(ReadChar(10, 40), GLYPH_DH);
  EXPECT_EQ(ReadChar(12, 0), GLYPH_DV);
  EXPECT_EQ(ReadAttr(12, 79), 0x30);
  EXPECT_EQ(ReadChar(12, 40), ' ');
}

TEST_F(ScreenDraw, ShadowDarkensBelowAndRightKeepingCharacters) {
  ClearScreen(0x71);
  SetAttr(0x1F);
  WriteStr("X", 8, 21);
  // The box covers rows 2 to 7 and columns 10 to 20. Its shadow is shifted by one cell down and
  // right, so cells (8, 10) and (2, 21) keep their colour.
  DrawShadow(2, 10, 7, 20);
  // Row below the box, columns left + 1 .. right + 1.
  EXPECT_EQ(ReadAttr(8, 10), 0x71);
  // The background goes to black and the foreground blue stays: 0x71 becomes 0x01.
  EXPECT_EQ(ReadAttr(8, 11), 0x01);
  EXPECT_EQ(ReadAttr(8, 21), 0x07);  // bright white on blue: white on black
  EXPECT_EQ(ReadChar(8, 21), 'X');
  EXPECT_EQ(ReadAttr(8, 22), 0x71);
  // Column right + 1, rows top + 1 .. bottom.
  EXPECT_EQ(ReadAttr(2, 21), 0x71);
  EXPECT_EQ(ReadAttr(3, 21), 0x01);
  EXPECT_EQ(ReadAttr(7, 21), 0x01);
  EXPECT_EQ(ReadAttr(4, 22), 0x71);

  SetAttr(0x1E);
  ClearScreen(0x1E);
  // A box that ends at the screen edge has no room for a shadow on that side, and then none is
  // drawn at all. The loop checks that every cell keeps 0x1E.
  DrawShadow(2, 10, 24, 20);  // touches the last row
  DrawShadow(2, 60, 10, 79);  // touches the last column
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(ReadAttr(row, col), 0x1E) << row << "," << col;
}

TEST_F(ScreenDraw, VerticalScrollBarThumbPositions) {
  struct Case {
    int64_t pos, min, max;
    int thumb;
  };
  // Bar on rows 2..12: arrows at 2 and 12, track 3..11.
  const Case cases[] = {
      {0, 0, 100, 3},    {50, 0, 100, 7},  {99, 0, 100, 11}, {100, 0, 100, 11},
      {500, 0, 100, 11}, {-5, 0, 100, 3},  {0, 0, 1, 3},     {1, 0, 0, 7},
      {1500, 1000, 2000, 7},
  };
  // Each case gets a fresh id, because a bar with the same id and the same thumb is not drawn
  // again and the cell checks would then read the previous case.
  int id = 100;
  for (const Case& c : cases) {
    // Positions outside the range stop at the track ends: -5 gives row 3 and 500 gives row 11. An
    // empty range, 0 to 0, puts the thumb in the middle, row 7.
    const int thumb = DrawVScrollBar(++id, 70, 2, 12, c.pos, c.min, c.max);
    EXPECT_EQ(thumb, c.thumb) << c.pos << " of " << c.min << ".." << c.max;
    EXPECT_EQ(ReadChar(2, 70), GLYPH_ARROW_UP);
    EXPECT_EQ(ReadChar(12, 70), GLYPH_ARROW_DOWN);
    EXPECT_EQ(ReadAttr(2, 70), ArrowColour);
    EXPECT_EQ(ReadChar(thumb, 70), GLYPH_FULL_BLOCK);
    EXPECT_EQ(ReadAttr(thumb, 70), ThumbColour);
    for (int row = 3; row <= 11; ++row)
      if (row != thumb) {
        EXPECT_EQ(ReadChar(row, 70), GLYPH_DARK_SHADE);
        EXPECT_EQ(ReadAttr(row, 70), ListColour);
      }
  }
}

TEST_F(ScreenDraw, VerticalScrollBarSkipsAnUnchangedRedraw) {
  EXPECT_EQ(DrawVScrollBar(1, 79, 2, 12, 0, 0, 100), 3);
  // The marker survives if the next call skips drawing and disappears if the bar is drawn in full.
  WriteChar('#', 8, 79);  // something drew over the track
  DrawVScrollBar(1, 79, 2, 12, 1, 0, 100);  // same thumb, same bar: nothing drawn
  EXPECT_EQ(ReadChar(8, 79), '#');
  DrawVScrollBar(2, 79, 2, 12, 1, 0, 100);  // another bar id draws
  EXPECT_EQ(ReadChar(8, 79), GLYPH_DARK_SHADE);
  WriteChar('#', 8, 79);
  // The marker on the track alone did not cause a redraw, but a missing arrow does, even with the
  // same id and thumb.
  WriteChar(' ', 2, 79);  // the arrow is gone: drawn again
  DrawVScrollBar(2, 79, 2, 12, 1, 0, 100);
  EXPECT_EQ(ReadChar(2, 79), GLYPH_ARROW_UP);
  EXPECT_EQ(ReadChar(8, 79), GLYPH_DARK_SHADE);
  // The old thumb cell on row 3 must turn back into track when the thumb moves to row 8.
  DrawVScrollBar(2, 79, 2, 12, 60, 0, 100);  // thumb moved
  EXPECT_EQ(ReadChar(3, 79), GLYPH_DARK_SHADE);
  EXPECT_EQ(ReadChar(8, 79), GLYPH_FULL_BLOCK);
}

TEST_F(ScreenDraw, HorizontalScrollBar) {
  // Bar on columns 10..30 of row 20.
  EXPECT_EQ(DrawHScrollBar(1, 20, 10, 30, 0, 0, 100), 11);
  EXPECT_EQ(ReadChar(20, 10), GLYPH_ARROW_LEFT);
  EXPECT_EQ(ReadChar(20, 30), GLYPH_ARROW_RIGHT);
  EXPECT_EQ(ReadChar(20, 11), GLYPH_FULL_BLOCK);
  EXPECT_EQ(ReadChar(20, 12), GLYPH_DARK_SHADE);
  // The track is columns 11 to 29, so a position near half of the range lands on its middle
  // column, 20.
  const int mid = DrawHScrollBar(1, 20, 10, 30, 50, 0, 101);
  EXPECT_EQ(mid, 20);
  EXPECT_EQ(ReadChar(20, 20), GLYPH_FULL_BLOCK);
  EXPECT_EQ(ReadChar(20, 11), GLYPH_DARK_SHADE);
  EXPECT_LE(DrawHScrollBar(1, 20, 10, 30, 5000, 0, 100), 29);  // never on the arrow
  EXPECT_EQ(ReadChar(20, 30), GLYPH_ARROW_RIGHT);
}

TEST_F(ScreenDraw, ScrollBarClicksBecomeKeys) {
  struct Case {
    int row;
    int thumb;
    bool shift;
    int key;
  };
  // Bar in column 79, rows 2..12 (middle 7).
  const Case cases[] = {
      {2, 5, false, KEY_UP},  {12, 5, false, KEY_DOWN}, {3, 5, false, KEY_PGUP}, {10, 5, false, KEY_PGDN},
      {5, 5, false, KEY_PGUP},  {9, 9, false, KEY_PGDN},  {7, 7, false, KEY_PGUP}, {12, 5, true, KEY_UP},
      {10, 5, true, KEY_PGUP},  {2, 5, true, KEY_UP},
  };
  // Clicks before the thumb page up and clicks after it page down. On the thumb itself the half of
  // the bar decides: rows 5 and 7 page up, row 9 pages down. With Shift each click tried goes
  // backwards, even one on the down arrow.
  for (const Case& c : cases) {
    LeftShiftDown = c.shift ? 2 : 0;
    // The click handler also looks at the current pointer position, so it has to agree with the
    // event.
    PointerRow = c.row;
    PointerCol = 79;
    MOUEVENTINFO event;
    event.row = static_cast<int16_t>(c.row);
    event.col = 79;
    EXPECT_EQ(VScrollBarClick(2, 12, 79, c.thumb, event), c.key) << c.row << " " << c.shift;
  }
  LeftShiftDown = 0;
  MOUEVENTINFO away;
  away.row = 5;
  away.col = 79;
  PointerRow = 5;
  PointerCol = 60;  // the pointer left the bar meanwhile
  EXPECT_EQ(VScrollBarClick(2, 12, 79, 8, away), 0);
  // The handler writes the current pointer column back into the caller's event, even though it
  // returns no key.
  EXPECT_EQ(away.col, 60);
  MOUEVENTINFO off;
  off.row = 5;
  off.col = 10;
  EXPECT_EQ(VScrollBarClick(2, 12, 79, 8, off), 0);

  // Along a row: arrows Left/Right, pages Ctrl-Left/Ctrl-Right.
  const Case across[] = {
      {10, 20, false, KEY_LEFT}, {30, 20, false, KEY_RIGHT}, {12, 20, false, KEY_CTRL_LEFT},
      {25, 20, false, KEY_CTRL_RIGHT}, {25, 20, true, KEY_CTRL_LEFT},  {30, 20, true, KEY_LEFT},
  };
  // The row member of Case holds the clicked column here, since the bar lies along row 20.
  for (const Case& c : across) {
    LeftShiftDown = c.shift ? 2 : 0;
    PointerRow = 20;
    PointerCol = c.row;
    MOUEVENTINFO event;
    event.row = 20;
    event.col = static_cast<int16_t>(c.row);
    EXPECT_EQ(HScrollBarClick(10, 30, 20, c.thumb, event), c.key) << c.row;
  }
  LeftShiftDown = 0;
}

TEST_F(ScreenDraw, CopiesRestoreCellsAndRectangles) {
  WriteStr("KEEP THIS", 10, 5);
  ScreenBuffer whole;
  SaveScreen(whole);
  EXPECT_EQ(whole.size(), 4000u);
  ScreenBuffer snap = ScreenSnapshot();
  EXPECT_GE(snap.size(), 512u);
  EXPECT_EQ(GetScrMem().size(), 4000u);
  ScreenBuffer part;
  SaveRect(part, 10, 5, 10, 8);
  // A partial copy has the size of a whole screen, so a cell keeps its offset: row 10, column 5 is
  // at (10 * 80 + 5) * 2 = 1610.
  EXPECT_EQ(part.size(), 4000u);
  EXPECT_EQ(part[(10 * 80 + 5) * 2], 'K');  // same offsets as a whole copy
  ClearScreen(0x30);
  // Only columns 5 to 8 come back, so "KEEP" returns while column 9 keeps the cleared 0x30.
  RestoreRect(part, 10, 5, 10, 8);
  EXPECT_EQ(Row(10, 5, 9), "KEEP     ");
  EXPECT_EQ(ReadAttr(10, 9), 0x30);
  RestoreScreenRaw(whole);
  EXPECT_EQ(Row(10, 5, 9), "KEEP THIS");
  EXPECT_EQ(ReadAttr(0, 0), 0x07);
  ClearScreen(0x30);
  RestoreScreen(snap);
  EXPECT_EQ(Row(10, 5, 9), "KEEP THIS");
  EXPECT_EQ(ReadChar(0, 65), '.');  // the clock is written at once
}

TEST_F(ScreenDraw, CursorVisibilityAndShape) {
  VIOCURSORINFO start{14, 15, 1, 0};
  VioSetCurType(&start);
  SaveCursorShape();
  // ShowCursor returns the previous visibility: visible at first, then hidden for the next two
  // calls.
  EXPECT_TRUE(ShowCursor(false));
  EXPECT_FALSE(ShowCursor(false));
  EXPECT_FALSE(ShowCursor(true));
  SetCursorShape(false);
  VIOCURSORINFO info;
  VioGetCurType(&info);
  EXPECT_EQ(info.yStart, 4);
  EXPECT_EQ(info.cEnd, 15);
  EXPECT_EQ(info.attr, 0);
  SetCursorShape(true);
  VioGetCurType(&info);
  EXPECT_EQ(info.yStart, 13);  // one line taller in a windowed session
  EXPECT_EQ(info.cEnd, 15);
  ShowCursor(false);
  SetCursorShape(false);  // the shape changes, the visibility stays
  VioGetCurType(&info);
  EXPECT_EQ(info.attr, VIO_CURSOR_HIDDEN);
  RestoreCursorShape();
  VioGetCurType(&info);
  EXPECT_EQ(info.yStart, 14);
  // Restoring also brings back the saved visibility: the cursor was hidden just before and is
  // shown again.
  EXPECT_EQ(info.attr, 0);
  SetCursor(30, 0);  // off the screen: ignored
  SetCursor(24, 79);
  EXPECT_EQ(CursorRow(), 24);
}

TEST_F(ScreenDraw, PaletteRoles) {
  struct Case {
    const uint8_t* role;
    uint8_t colour, mono;
  };
  // The table holds the addresses of the roles, so the same rows can be compared after each
  // palette change.
  const Case cases[] = {
      {&PanelColour, 0x71, 0x70},     {&BoxColour, 0x1E, 0x07},     {&BusyColour, 0x30, 0x70},
      {&ErrorColour, 0x4F, 0x70},     {&WarnColour, 0x4E, 0x07},    {&ListColour, 0x70, 0x70},
      {&MarkColour, 0x7F, 0x7F},      {&ThumbColour, 0x0A, 0x0F},   {&ArrowColour, 0x07, 0x07},
      {&OffColour, 0x74, 0x70},       {&ListTitleColour, 0x1B, 0x0F},
      {&ListHotColour, 0x7E, 0x7F},   {&MenuColour, 0x30, 0x70},    {&PointerColour, 0x0E, 0x0F},
      {&Blue, 1, 7},                  {&Yellow, 14, 15},            {&RedBack, 0x40, 0x70},
      {&BlinkBack, 0x80, 0x70},       {&GreyBack, 0x70, 0x70},
  };
  SetupPalette(false);
  EXPECT_TRUE(ColourMode);
  EXPECT_EQ(MarkChar, GLYPH_CHECK);
  for (const Case& c : cases) EXPECT_EQ(*c.role, c.colour);
  SetupPalette(true);
  EXPECT_FALSE(ColourMode);
  // In mono several roles fall together: RedBack, BlinkBack and GreyBack are all 0x70, so code
  // cannot tell them apart by value.
  for (const Case& c : cases) EXPECT_EQ(*c.role, c.mono);
  SetupPalette(false);
}

TEST_F(ScreenDraw, ClockInTheTopLineKeepsTheCellAttribute) {
  const std::string text = ClockText();
  ASSERT_EQ(text.size(), 17u);
  for (int i : {2, 5}) EXPECT_EQ(text[i], '.');
  EXPECT_EQ(text[8], ' ');
  for (int i : {11, 14}) EXPECT_EQ(text[i], ':');
  for (int i : {1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16}) EXPECT_TRUE(IsDigit(text[i])) << text;
  // The first character may be a blank instead of a digit; the other digit places are always
  // filled.
  EXPECT_TRUE(text[0] == ' ' || IsDigit(text[0]));
  FillAttr(0, 0, 0, 79, 0x71);
  ShowClock();
  // The 17 characters fill columns 63 to 79: the dot at index 2 falls on column 65, the colon at
  // index 11 on column 74, and column 62 stays blank.
  EXPECT_EQ(ReadChar(0, 65), '.');
  EXPECT_EQ(ReadChar(0, 74), ':');
  EXPECT_EQ(ReadAttr(0, 70), 0x71);
  EXPECT_EQ(ReadChar(0, 62), ' ');
}

}  // namespace
