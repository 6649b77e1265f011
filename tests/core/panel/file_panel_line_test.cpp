// List lines of the file panel for every column shift.
#include <gtest/gtest.h>

#include <string>

#include "core/panel/file_panel.h"
#include "core/panel/panel_state.h"
#include "ui/glyphs.h"
#include "ui/screen.h"

namespace {

// 15.06.23 13:45:20
constexpr uint16_t DATE = static_cast<uint16_t>((43 << 9) | (6 << 5) | 15);
// The two-second unit of the packed time makes the 10 here 20 seconds. FormatListLine shows no
// seconds, so the expected lines end the time at 13.45.20 only through this value.
constexpr uint16_t TIME = static_cast<uint16_t>((13 << 11) | (45 << 5) | 10);

// Gives the entries of these tests one shared date and time, so that expected lines differ only
// through the arguments.
FileEntry Entry(const char* name, uint64_t size, uint32_t attributes, uint32_t eaSize = 0, uint32_t mark = 0) {
  FileEntry e;
  e.name = name;
  e.size = size;
  e.attributes = attributes;
  e.eaSize = eaSize;
  e.mark = mark;
  e.writeDate = DATE;
  e.writeTime = TIME;
  return e;
}

struct LineCase {
  int shift;
  bool eaColumn;
  FileEntry entry;
  std::string expected;  // trailing blanks cut
};

TEST(FilePanelLine, EveryColumnShift) {
  const FileEntry file = Entry("report.txt", 1234567, FILE_ARCHIVED | FILE_READONLY);
  const FileEntry dir = Entry("SUB", 0, FILE_DIRECTORY);
  // A directory's size counts in KB, not bytes: 2048 is shown as 2.048 KB, while the zero of SUB
  // leaves the column blank.
  const FileEntry sized = Entry("BIG", 2048, FILE_DIRECTORY);
  const FileEntry marked = Entry("m.bin", 5, 0, 120, 1);
  // Each shift takes away one more column: 1 the time, 2 the attributes, 3 the date and 4 the
  // size, leaving the name. With the EA column on, the 120 stands where the time was.
  const LineCase cases[] = {
      {0, false, file, " 15.06.23 13.45.20    1.234.567  ...ra.  report.txt"},
      {0, false, dir, " 15.06.23 13.45.20               d..... \\SUB"},
      {0, false, sized, " 15.06.23 13.45.20     2.048 KB  d..... \\BIG"},
      {0, true, marked, std::string(1, GLYPH_TRIANGLE_RIGHT) + "15.06.23    120              5  .....x  m.bin"},
      {1, false, file, " 15.06.23    1.234.567  ...ra.  report.txt"},
      {2, false, file, " 15.06.23    1.234.567  report.txt"},
      {3, false, file, "     1.234.567  report.txt"},
      {3, false, dir, "               \\SUB"},
      {4, false, file, "   report.txt"},
      {4, false, dir, "  \\SUB"},
  };
  for (const LineCase& c : cases) {
    PanelSwitch.showEAColumn = c.eaColumn;
    std::string line = FormatListLine(c.entry, c.shift);
    // The full width is checked before trimming, because TrimRight would hide a line that is too
    // short or too long.
    EXPECT_EQ(line.size(), 58u);
    EXPECT_EQ(TrimRight(line), c.expected) << "shift " << c.shift << " " << c.entry.name;
  }
  // These tests have no fixture to reset the global switches, so the switch is put back by hand.
  PanelSwitch.showEAColumn = false;
}

// From shift 4 on, each step moves the name by 51 characters: shift 5 starts at 51 and shift 6 at
// 102, which leaves 18 of the 120. Shift 8 would start at 204.
TEST(FilePanelLine, LongNamesAreCutAndShifted) {
  std::string longName(120, 'n');
  longName.replace(51, 3, "ABC");   // starts the second 51-character window
  longName.replace(102, 3, "XYZ");  // the third
  const FileEntry e = Entry(longName.c_str(), 1, 0);
  std::string line = FormatListLine(e, 4);
  // Three blanks and 51 characters of name fill columns 0-53, so the mark of a cut name takes the
  // last four of the 58.
  EXPECT_EQ(line.substr(54), " ...");
  line = FormatListLine(e, 5);
  EXPECT_EQ(line.substr(0, 6), "   ABC");
  EXPECT_EQ(line.substr(54), " ...");
  line = FormatListLine(e, 6);
  EXPECT_EQ(TrimRight(line), "   XYZ" + std::string(15, 'n'));
  // Shifted past the end of the name: no name at all.
  EXPECT_EQ(TrimRight(FormatListLine(e, 8)), "");
}

TEST(FilePanelLine, HidePathShowsOnlyTheName) {
  const FileEntry e = Entry("D:\\DOCS\\NOTES\\plan.txt", 1, 0);
  ListSwitch.hidePath = true;
  EXPECT_EQ(TrimRight(FormatListLine(e, 4)), "   plan.txt");
  ListSwitch.hidePath = false;
  EXPECT_EQ(TrimRight(FormatListLine(e, 4)), "   D:\\DOCS\\NOTES\\plan.txt");
}

// Every size keeps the columns after it where they are and a blank before
// it: bytes while they fit, then KB, MB, GB.
TEST(FilePanelLine, LargeSizesFitTheirColumn) {
  struct SizeCase {
    uint64_t size;
    uint32_t attributes;
    const char* column;   // the 13 columns of the size
  };
  const SizeCase cases[] = {
      {999999999, 0, "  999.999.999"},
      {1073741824, 0, " 1.048.576 KB"},
      {1572864000, 0, " 1.536.000 KB"},
      {10737418240ull, 0, "    10.240 MB"},
      {1099511627776ull * 5, 0, " 5.242.880 MB"},
      {1099511627776ull * 50, 0, "    51.200 GB"},
      {UINT64_MAX, 0, ""},
      {5000000000ull, FILE_DIRECTORY, " 4.882.812 MB"},
  };
  // A one-byte file serves as the pattern for what follows the size column.
  const std::string small = FormatListLine(Entry("x", 1, 0), 0);
  for (const SizeCase& c : cases) {
    std::string line = FormatListLine(Entry("x", c.size, c.attributes), 0);
    EXPECT_EQ(line.size(), 58u);
    if (c.size == UINT64_MAX) continue;   // beyond any file: only the length counts
    EXPECT_EQ(line.substr(18, 13), c.column) << c.size;
    // Directories are left out, since their attributes and the backslash before the name differ
    // from the pattern.
    if (c.attributes == 0) {
      EXPECT_EQ(line.substr(31), small.substr(31)) << c.size;
    }
  }
}

}  // namespace
