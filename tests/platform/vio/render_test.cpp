// Glyphs, colours and placement of the terminal backend, without a terminal.
#include <gtest/gtest.h>

#include "platform/vio/render.h"

namespace {

// Checks the functions that turn a cell's byte and attribute into what a terminal shows: a glyph
// in Unicode or ASCII, colours and styles at three colour depths, and the rows, columns and
// message line that fit a given terminal size. The tests compare results for fixed inputs with
// fixed values, open no screen and share no state, so they can run in any order. The helper here
// picks out the code points a terminal would act on instead of drawing: those below 0x20 and 0x7F
// to 0x9F.
bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

TEST(VioGlyphs, EveryByteIsAPrintableCharacterInBothModes) {
  // An int, because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    const char32_t unicode = VioGlyph(static_cast<uint8_t>(b), true);
    const char32_t ascii = VioGlyph(static_cast<uint8_t>(b), false);
    EXPECT_FALSE(IsControl(unicode)) << b;
    EXPECT_GE(ascii, 0x20u) << b;
    EXPECT_LT(ascii, 0x7Fu) << b;
    // 0x7F is left out: it has a picture of its own, checked in the next test.
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(unicode, static_cast<char32_t>(b));
      EXPECT_EQ(ascii, static_cast<char32_t>(b));
    }
  }
}

TEST(VioGlyphs, LineDrawingBarsAndMarks) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
    char ascii;
  };
  // The ASCII column is lossy: single and double corners and junctions all become a plus sign. Low
  // bytes such as 7 and 13 are pictures here, not bell and carriage return.
  const Case cases[] = {
      {196, U'\u2500', '-'}, {179, U'\u2502', '|'}, {218, U'\u250C', '+'}, {191, U'\u2510', '+'},
      {192, U'\u2514', '+'}, {217, U'\u2518', '+'}, {205, U'\u2550', '='}, {186, U'\u2551', '|'},
      {201, U'\u2554', '+'}, {188, U'\u255D', '+'}, {194, U'\u252C', '+'}, {180, U'\u2524', '+'},
      {178, U'\u2593', '#'}, {219, U'\u2588', '#'}, {24, U'\u2191', '^'},  {25, U'\u2193', 'v'},
      {26, U'\u2192', '>'},  {27, U'\u2190', '<'},  {16, U'\u25BA', '>'},  {251, U'\u221A', '*'},
      {0, U' ', ' '},        {7, U'\u2022', 'o'},   {13, U'\u266A', 'd'},  {27, U'\u2190', '<'},
      {0x7F, U'\u2302', '^'}, {0x81, U'\u00FC', 'u'}, {0x9A, U'\u00DC', 'U'}, {0xE1, U'\u00DF', 'B'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VioGlyph(c.byte, true), c.unicode) << int(c.byte);
    EXPECT_EQ(VioGlyph(c.byte, false), static_cast<char32_t>(c.ascii)) << int(c.byte);
  }
}

TEST(VioColours, CgaToAnsiSwapsBlueAndRed) {
  // CGA keeps blue in bit 0 and red in bit 2, ANSI the reverse, so 3 (011) becomes 6 (110) while 5
  // (101) stays. Bit 3, the intensity, is kept: 9 becomes 12.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(CgaToAnsi(cga), ansi[cga]) << cga;
}

TEST(VioColours, AttributesToStyles) {
  struct Case {
    uint8_t attr;
    VioColourDepth depth;
    VioCellStyle style;
  };
  using D = VioColourDepth;
  // The style is foreground, background, bold, reverse, underline. The low half of the attribute
  // is the foreground: 0x1E splits into 14 and 1, which become 11 and 4. With eight colours 14
  // loses its top bit and turns into 3 plus bold. In mono the colours stay 7 on 0 and only the
  // flags differ; 0x7F comes out bold, not reversed.
  const Case cases[] = {
      {0x1E, D::SIXTEEN, {11, 4, false, false, false}},  // yellow on blue
      {0x4F, D::SIXTEEN, {15, 1, false, false, false}},  // bright white on red
      {0x71, D::SIXTEEN, {4, 7, false, false, false}},   // blue on grey
      {0x9F, D::SIXTEEN, {15, 12, false, false, false}}, // bit 7: bright blue background
      {0x07, D::SIXTEEN, {7, 0, false, false, false}},
      {0x1E, D::EIGHT, {3, 4, true, false, false}},      // intensity as bold
      {0xC4, D::EIGHT, {1, 1, false, false, false}},     // bright background dropped
      {0x70, D::MONO, {7, 0, false, true, false}},       // light background: reverse
      {0x07, D::MONO, {7, 0, false, false, false}},
      {0x0F, D::MONO, {7, 0, true, false, false}},
      {0x01, D::MONO, {7, 0, false, false, true}},       // underline
      {0x7F, D::MONO, {7, 0, true, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(VioStyleFor(c.attr, c.depth), c.style) << int(c.attr);
}

TEST(VioGeometry, RowsAtStartAreClamped) {
  // The result stays within 24 to 100 rows, and a height of 0 also gives 24.
  const int cases[][2] = {{23, 24}, {24, 24}, {25, 25}, {60, 60}, {100, 100}, {150, 100}, {0, 24}};
  for (const auto& c : cases) EXPECT_EQ(VioRowsForTerminal(c[0]), c[1]) << c[0];
}

TEST(VioGeometry, LayoutOnLargeAndSmallTerminals) {
  VioLayout fits = VioComputeLayout(25, 80, 25);
  EXPECT_EQ(fits.rows, 25);
  EXPECT_EQ(fits.cols, 80);
  EXPECT_EQ(fits.messageRow, -1);

  // Spare space is not used: the screen keeps the 50 rows asked for and 80 columns.
  VioLayout wide = VioComputeLayout(60, 200, 50);
  EXPECT_EQ(wide.rows, 50);
  EXPECT_EQ(wide.cols, 80);
  EXPECT_EQ(wide.messageRow, -1);

  // One row too few costs two: the last terminal row, 23 counted from 0, goes to the message,
  // which leaves 23 for the screen.
  VioLayout small = VioComputeLayout(24, 80, 25);
  EXPECT_EQ(small.rows, 23);
  EXPECT_EQ(small.cols, 80);
  EXPECT_EQ(small.messageRow, 23);
  EXPECT_NE(small.message.find("80x25"), std::string::npos) << small.message;

  VioLayout narrow = VioComputeLayout(40, 60, 25);
  EXPECT_EQ(narrow.rows, 25);
  EXPECT_EQ(narrow.cols, 60);
  // Only the width is short, so all 25 rows stay and the message takes the terminal's last row,
  // not the one below the screen.
  EXPECT_EQ(narrow.messageRow, 39);
  EXPECT_LE(narrow.message.size(), 60u);

  VioLayout tiny = VioComputeLayout(3, 10, 25);
  EXPECT_EQ(tiny.rows, 2);
  EXPECT_EQ(tiny.cols, 10);
  // The message is cut to the width but must not vanish.
  EXPECT_LE(tiny.message.size(), 10u);
  EXPECT_FALSE(tiny.message.empty());

  // Taking a message row from a height of 0 must not give a negative count.
  VioLayout none = VioComputeLayout(0, 0, 25);
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(none.cols, 0);
}

}  // namespace
