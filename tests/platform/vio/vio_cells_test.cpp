// The cell buffer of the memory screen: writes, reads, wrapping, scrolling,
// the cursor and the mode.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/vio/terminal.h"
#include "platform/vio/vio.h"

namespace {

// Runs the VIO calls on a screen held in memory, opened anew before each test with 25 rows of 80
// cells, each a character byte followed by an attribute byte. Tests write through the calls and
// read back through Chars and Attr, which give one half of the cells each. The calls take no
// screen handle, so the tests share one screen and count on the opening to make it blank again.
class VioCells : public ::testing::Test {
 protected:
  void SetUp() override { VioOpenMemory(25); }

  static std::string Chars(int row, int col, int n) {
    std::string text(n, '\0');
    // The length goes in as the bytes wanted and comes back as the bytes read, so a short read
    // shows up as a shorter string.
    uint16_t length = static_cast<uint16_t>(n);
    EXPECT_EQ(VioReadCharStr(text.data(), &length, row, col), NO_ERROR);
    text.resize(length);
    return text;
  }
  static uint8_t Attr(int row, int col) {
    char cell[2];
    // Two bytes are one cell. The position must lie on the screen, since the return code is not
    // looked at.
    uint16_t length = 2;
    VioReadCellStr(cell, &length, row, col);
    return static_cast<uint8_t>(cell[1]);
  }
};

TEST_F(VioCells, StartsBlankWhiteOnBlackWithColourMode) {
  VIOMODEINFO mode;
  ASSERT_EQ(VioGetMode(&mode), NO_ERROR);
  EXPECT_EQ(mode.row, 25);
  EXPECT_EQ(mode.col, 80);
  EXPECT_NE(mode.fbType, 0);
  EXPECT_EQ(Chars(24, 0, 80), std::string(80, ' '));
  EXPECT_EQ(Attr(24, 79), 0x07);
  uint16_t cp = 0;
  VioGetCp(0, &cp);
  EXPECT_EQ(cp, 437);
}

TEST_F(VioCells, WritesWrapToTheNextRowAndStopAtTheEnd) {
  const uint8_t attr = 0x1E;
  // Column 77 leaves three cells in the row, so ABC fits and DEF goes on at the start of row 1.
  ASSERT_EQ(VioWrtCharStrAtt("ABCDEF", 6, 0, 77, &attr), NO_ERROR);
  EXPECT_EQ(Chars(0, 77, 3), "ABC");
  EXPECT_EQ(Chars(1, 0, 3), "DEF");
  EXPECT_EQ(Attr(1, 2), 0x1E);
  EXPECT_EQ(Attr(1, 3), 0x07);
  // Only two cells are left on the last row: Z is dropped and the call still succeeds.
  ASSERT_EQ(VioWrtCharStrAtt("XYZ", 3, 24, 78, &attr), NO_ERROR);
  EXPECT_EQ(Chars(24, 78, 2), "XY");
  EXPECT_EQ(Chars(0, 0, 1), " ");  // nothing wrapped round to the top
}

TEST_F(VioCells, PositionsOutsideTheScreenAreRefused) {
  const uint8_t attr = 0x70;
  // Positions count from 0, so row 25 and column 80 are the first ones outside.
  EXPECT_EQ(VioWrtCharStrAtt("A", 1, 25, 0, &attr), ERROR_VIO_ROW);
  EXPECT_EQ(VioWrtNAttr(&attr, 1, 0, 80), ERROR_VIO_COL);
  EXPECT_EQ(VioSetCurPos(30, 0), ERROR_VIO_ROW);
  char cells[4];
  uint16_t length = 4;
  EXPECT_EQ(VioReadCellStr(cells, &length, 25, 0), ERROR_VIO_ROW);
}

TEST_F(VioCells, CellAndAttributeWritesKeepTheOtherHalf) {
  VioWrtCharStr("HELLO", 5, 3, 10);
  const uint8_t attr = 0x4F;
  // Three cells from column 11 colour the letters ELL; H and O keep the default attribute.
  VioWrtNAttr(&attr, 3, 3, 11);
  EXPECT_EQ(Chars(3, 10, 5), "HELLO");
  EXPECT_EQ(Attr(3, 10), 0x07);
  EXPECT_EQ(Attr(3, 11), 0x4F);
  EXPECT_EQ(Attr(3, 13), 0x4F);
  EXPECT_EQ(Attr(3, 14), 0x07);
  const uint8_t cell[2] = {0xC4, 0x30};
  // The count here is in cells, so 4 fills columns 0 to 3. VioWrtCellStr below counts bytes, and
  // its 4 makes two cells.
  VioWrtNCell(cell, 4, 5, 0);
  EXPECT_EQ(Chars(5, 0, 5), "\xC4\xC4\xC4\xC4 ");
  EXPECT_EQ(Attr(5, 3), 0x30);
  const char cells[] = {'a', 0x11, 'b', 0x22};
  VioWrtCellStr(cells, 4, 6, 0);
  EXPECT_EQ(Chars(6, 0, 2), "ab");
  EXPECT_EQ(Attr(6, 1), 0x22);
}

TEST_F(VioCells, ScrollsMoveTheRectangleOnlyAndFillFreedLines) {
  for (int row = 0; row < 5; ++row) {
    // Each row is filled with its own number, so the digits show where a line came from after a
    // scroll.
    const std::string line(10, static_cast<char>('0' + row));
    VioWrtCharStr(line.data(), 10, row, 0);
  }
  const uint8_t fill[2] = {'.', 0x17};
  // The rectangle is rows 1 to 3, columns 2 to 5. Row 1 takes those columns from row 2 and reads
  // 1122221111; row 3 has nothing below it inside the rectangle and gets the fill.
  ASSERT_EQ(VioScrollUp(1, 2, 3, 5, 1, fill), NO_ERROR);
  EXPECT_EQ(Chars(1, 0, 10), "1122221111");
  EXPECT_EQ(Chars(2, 0, 10), "2233332222");
  EXPECT_EQ(Chars(3, 0, 10), "33....3333");
  EXPECT_EQ(Attr(3, 2), 0x17);
  EXPECT_EQ(Chars(0, 0, 10), "0000000000");
  // Down by two over rows 0 to 4: row 4 receives what the first scroll left in row 2, and rows 0
  // and 1 are filled.
  ASSERT_EQ(VioScrollDn(0, 0, 4, 9, 2, fill), NO_ERROR);
  EXPECT_EQ(Chars(0, 0, 10), "..........");
  EXPECT_EQ(Chars(2, 0, 10), "0000000000");
  EXPECT_EQ(Chars(4, 0, 10), "2233332222");
  // A count of at least the height blanks it all.
  ASSERT_EQ(VioScrollUp(0, 0, 0xFFFF, 0xFFFF, 0xFFFF, fill), NO_ERROR);
  EXPECT_EQ(Chars(24, 0, 80), std::string(80, '.'));
}

TEST_F(VioCells, CursorPositionAndType) {
  ASSERT_EQ(VioSetCurPos(12, 40), NO_ERROR);
  uint16_t row = 0, col = 0;
  VioGetCurPos(&row, &col);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 40);
  VIOCURSORINFO info{4, 15, 1, VIO_CURSOR_HIDDEN};
  ASSERT_EQ(VioSetCurType(&info), NO_ERROR);
  VIOCURSORINFO back;
  VioGetCurType(&back);
  EXPECT_EQ(back.yStart, 4);
  EXPECT_EQ(back.attr, VIO_CURSOR_HIDDEN);
  VIOCURSORINFO bad{20, 15, 1, 0};
  EXPECT_EQ(VioSetCurType(&bad), ERROR_VIO_INVALID_PARMS);
}

TEST_F(VioCells, SetModeChangesRowsAndKeepsCellsThatFit) {
  VioWrtCharStr("TOP", 3, 0, 0);
  VioWrtCharStr("BOTTOM", 6, 24, 0);
  VIOMODEINFO mode;
  // The current mode is read first so that only the field under test differs from a valid one.
  VioGetMode(&mode);
  mode.row = 50;
  ASSERT_EQ(VioSetMode(&mode), NO_ERROR);
  VioGetMode(&mode);
  EXPECT_EQ(mode.row, 50);
  EXPECT_EQ(Chars(0, 0, 3), "TOP");
  EXPECT_EQ(Chars(24, 0, 6), "BOTTOM");
  EXPECT_EQ(Chars(49, 0, 3), "   ");
  mode.row = 20;
  EXPECT_EQ(VioSetMode(&mode), ERROR_VIO_INVALID_MODE);
  // Back to a valid height, so that the width alone causes the refusal.
  mode.row = 25;
  mode.col = 132;
  EXPECT_EQ(VioSetMode(&mode), ERROR_VIO_INVALID_MODE);
}

TEST_F(VioCells, MemoryScreenRecordsTerminalBytesAndBells) {
  VioTerminalSend("\x1b[?1006h");
  EXPECT_TRUE(VioSetTerminalModes(VIO_MODES_MOUSE, "\x1b[?1000h", "\x1b[?1000l"));
  // Sequences of 300 bytes are refused and nothing of them is sent, as the record below shows.
  EXPECT_FALSE(VioSetTerminalModes(VIO_MODES_MOUSE, std::string(300, 'x'), ""));
  // Switching the modes on sends the first sequence only; the one for switching off is not in the
  // record. Taking the record empties it.
  EXPECT_EQ(VioMemoryTakeSent(), "\x1b[?1006h\x1b[?1000h");
  EXPECT_EQ(VioMemoryTakeSent(), "");
  VioBell();
  EXPECT_EQ(VioMemoryBellCount(), 1);
  EXPECT_EQ(VioTtyFd(), -1);
  EXPECT_FALSE(VioIsTerminal());
  VioRestoreTerminal();  // nothing to restore: harmless
  VioSetTerminalModes(VIO_MODES_MOUSE, "", "");
}

// Two writers at once (the main thread and the clock) never tear a cell.
TEST_F(VioCells, ConcurrentWritersKeepCellsWhole) {
  auto writer = [](char ch, uint8_t attr) {
    for (int i = 0; i < 2000; ++i) {
      const uint8_t cell[2] = {static_cast<uint8_t>(ch), attr};
      // Each call covers all 2000 cells, so the two threads compete for every one of them.
      VioWrtNCell(cell, 80 * 25, 0, 0);
      VioFlush();
    }
  };
  std::thread a(writer, 'A', 0x11);
  // Each letter has its own attribute, so an A with 0x22 would betray a write that was split.
  std::thread b(writer, 'B', 0x22);
  // Both threads must end before the read, and a std::thread destroyed without a join ends the
  // program.
  a.join();
  b.join();
  char cells[80 * 25 * 2];
  // 4000 bytes, which fits the 16-bit length.
  uint16_t length = sizeof cells;
  VioReadCellStr(cells, &length, 0, 0);
  for (int i = 0; i < 80 * 25; ++i) {
    const char ch = cells[i * 2];
    const uint8_t attr = static_cast<uint8_t>(cells[i * 2 + 1]);
    // Only single cells must be whole: neighbours may come from different writers.
    ASSERT_TRUE((ch == 'A' && attr == 0x11) || (ch == 'B' && attr == 0x22)) << i;
  }
}

}  // namespace
