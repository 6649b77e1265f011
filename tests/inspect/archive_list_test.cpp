// The archive listing: the member rows and the box that shows them, driven
// through the memory screen.
#include "inspect/archive_list.h"

#include "inspect/archive_builders.h"
#include "inspect/ea_archive_fixture.h"

namespace {

// Checks the text of single member rows, then runs ArchiveDetectAndList on archives placed on
// drive D: with scripted keys. The fixture hooks RecordDump in as the dump view, so pressing V
// leaves an entry in DumpCalls instead of opening a viewer. That list and the hook outlive a
// single test, which is why SetUp empties the one and TearDown takes out the other. The expected
// results are 1 for a listed archive, 0 for a damaged one or no archive, and -1 for a file that
// cannot be opened.
struct DumpCall {
  std::string name;
  uint64_t position = 99;
};
std::vector<DumpCall> DumpCalls;

int RecordDump(HFILE file, std::string_view name) {
  uint64_t pos = 0;
  // Moving by 0 from the current place changes nothing and reports where the caller left the file.
  DosSetFilePtr(file, 0, FILE_CURRENT, &pos);
  DumpCalls.push_back({std::string(name), pos});
  return 0;
}

class ArchiveListTest : public InspectTest {
 protected:
  void SetUp() override {
    InspectTest::SetUp();
    DumpCalls.clear();
    SetArchiveDumpView(RecordDump);
  }
  void TearDown() override {
    SetArchiveDumpView(nullptr);
    InspectTest::TearDown();
  }
  void MakeArchive(const std::string& name, const Bytes& bytes) { MakeFile(name, std::string(bytes.begin(), bytes.end())); }
};

}  // namespace

// In all five rows the date field starts at column 25 and the name at 47, counted from 0. A long
// size uses up the blanks in front of the date: 12.345.678 and 99.999.999 end at column 21 instead
// of 18, and the date stays where it is. The seconds are even because DOS times hold them in steps
// of two.
TEST(ArchiveMemberRow, FieldsSitAtTheirColumns) {
  struct Case {
    TestMember m;
    std::string row;
  } cases[] = {
      {{"README.TXT", 1234, 5, DosDate(1994, 3, 7), DosTime(9, 5, 42)},
       "   1.234         5        7.03.94  09.05.42    README.TXT"},
      {{"A", 12345678, 0, DosDate(2001, 12, 24), DosTime(23, 59, 58)},
       "12.345.678       0       24.12.01  23.59.58    A"},
      {{"Z", 0, 99999999, DosDate(2000, 1, 1), 0},
       "       0  99.999.999      1.01.00  00.00.00    Z"},
      // Sizes longer than their columns push the rest along, one blank apart.
      {{"X", 12345678, 99999999, DosDate(2000, 1, 1), 0},
       "12.345.678 99.999.999     1.01.00  00.00.00    X"},
      {{"Y", 4294967295u, 1, DosDate(1980, 1, 1), 0},
       "4.294.967.295        1    1.01.80  00.00.00    Y"},
  };
  for (const Case& c : cases) {
    // The two structs order their fields differently: the name comes first in the test's member
    // and last in ArchiveMember.
    ArchiveMember m{c.m.unpacked, c.m.packed, c.m.fdate, c.m.ftime, c.m.name};
    EXPECT_EQ(ArchiveMemberRow(m), c.row) << c.m.name;
  }
}

TEST(ArchiveMemberRow, NamesAreBoundedAndControlBytesReplaced) {
  ArchiveMember m;
  m.name = std::string(300, 'n');
  std::string row = ArchiveMemberRow(m);
  EXPECT_EQ(row.size(), ARCHIVE_ROW_MAX);
  // The limit applies to the whole row, not to the name: 47 columns of fields leave room for 253
  // of the 300 letters.
  EXPECT_EQ(row.substr(47), std::string(300 - 47, 'n'));
  // The length is given because the name contains a NUL, at which the string would otherwise end.
  // Escape, tab, 0x7F and NUL each become one question mark, so the length stays 11.
  m.name = std::string("a\x1b[2Jb\tc\x7f\0d", 11);
  row = ArchiveMemberRow(m);
  EXPECT_EQ(row.substr(47), "a?[2Jb?c??d");
  EXPECT_EQ(ArchiveShownName("\xe4" "rger \x81" "ber"), "\xe4" "rger \x81" "ber");  // CP437 letters stay
}

TEST_F(ArchiveListTest, ListingShowsTotalsRowsAndViewsTheDump) {
  MakeArchive("TEST.ZIP", BuildZip(SampleMembers()));
  // V calls the recorder and Escape then closes the listing. The totals are 1234 + 1234567 =
  // 1235801 unpacked and 16 packed bytes.
  ScreenScript script({{"SRC\\MAIN.C", {'V', KEY_ESC}}});
  EXPECT_EQ(ArchiveDetectAndList("D:\\TEST.ZIP"), 1);
  ASSERT_TRUE(script.Finish());
  const std::string& screen = script.step(0).screen;
  for (const char* text : {" Archive: D:\\TEST.ZIP ", " Org. Size   Arc. Size      Last Write", "Name      : D:\\TEST.ZIP",
                           "Type      : ZIP", "Files     :     3", "Org. Size : 1235801", "Arc. Size :      16",
                           "   1.234         5        7.03.94  09.05.42    README.TXT", "View in dump mode"})
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  ASSERT_EQ(DumpCalls.size(), 1u);
  EXPECT_EQ(DumpCalls[0].name, "D:\\TEST.ZIP");
  // Detecting and listing have read from the file by now, so it must be set back to its start
  // before the dump view gets it.
  EXPECT_EQ(DumpCalls[0].position, 0u);
}

TEST_F(ArchiveListTest, EachFormatIsNamedInTheListing) {
  const std::vector<std::pair<std::string, Bytes>> archives = {{"LZH", BuildLzh(SampleMembers())},
                                                               {"ZOO", BuildZoo(ZooEntries(SampleMembers()))},
                                                               {"ARJ", BuildArj(SampleMembers())}};
  for (const auto& [type, bytes] : archives) {
    SCOPED_TRACE(type);
    MakeArchive("A." + type, bytes);
    ScreenScript script({{"Type      : " + type, {KEY_ESC}}});
    EXPECT_EQ(ArchiveDetectAndList("D:\\A." + type), 1);
    ASSERT_TRUE(script.Finish());
    EXPECT_NE(script.step(0).screen.find("Files     :     3"), std::string::npos);
  }
}

TEST_F(ArchiveListTest, DamagedStructureIsReportedAndNotListed) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Three kinds of damage: a name one character over the limit of 300, a ZIP cut inside its first
  // local header, and a ZOO entry at 43 whose next offset, 6 bytes into it, names the entry
  // itself. The result is 0 as for a file that is no archive, but here a message naming the file
  // comes first.
  Bytes longName = BuildZip({{std::string(301, 'n'), 1, 1, 0, 0}});
  Bytes shortZip = BuildZip(SampleMembers());
  shortZip.resize(24);
  Bytes loop = BuildZoo(ZooEntries(SampleMembers()));
  Set32(loop, 43 + 6, 43);
  for (const Case& c : {Case{"LONG.ZIP", longName}, Case{"SHORT.ZIP", shortZip}, Case{"LOOP.ZOO", loop}}) {
    SCOPED_TRACE(c.name);
    MakeArchive(c.name, c.bytes);
    ScreenScript script({{"Can't read archive structure", {KEY_ENTER}}});
    EXPECT_EQ(ArchiveDetectAndList(std::string("D:\\") + c.name), 0);
    ASSERT_TRUE(script.Finish());
    EXPECT_NE(script.step(0).screen.find(std::string("D:\\") + c.name), std::string::npos);
  }
}

TEST_F(ArchiveListTest, FilesThatAreNoArchiveShowNothing) {
  // An empty ZIP consists of just its 22-byte end record. The second file has the right ZIP
  // signature, but its 20 bytes are fewer than the 24 that detection needs.
  Bytes empty = {'P', 'K', 5, 6};
  empty.resize(22, 0);
  MakeArchive("EMPTY.ZIP", empty);
  MakeFile("TWENTY.BIN", std::string("PK\x03\x04", 4) + std::string(16, 'x'));
  MakeFile("TEXT.TXT", "just some text, long enough to be tested");
  for (const char* name : {"D:\\EMPTY.ZIP", "D:\\TWENTY.BIN", "D:\\TEXT.TXT"}) {
    EXPECT_EQ(ArchiveDetectAndList(name), 0) << name;
    EXPECT_FALSE(ArchiveListIfArchive(name)) << name;
  }
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(ArchiveListTest, FileThatCannotBeOpenedIsReported) {
  ScreenScript script({{"MISSING.ZIP", {KEY_ENTER}}});
  EXPECT_EQ(ArchiveDetectAndList("D:\\MISSING.ZIP"), -1);
  EXPECT_TRUE(script.Finish());
}

// Names run from F0 to F16099. The last row shown is F15993, so the window holds 15994 rows, while
// the file count and the size total still cover all 16100 members.
TEST_F(ArchiveListTest, ListBeyondTheWindowsCapacityIsTruncatedButCounted) {
  std::vector<TestMember> members;
  for (int i = 0; i < 16100; ++i) members.push_back({"F" + std::to_string(i), 1, 1, DosDate(1999, 1, 1), 0});
  MakeArchive("MANY.ZIP", BuildZip(members));
  ScreenScript script({{"Files     : 16100", {KEY_CTRL_END}}, {"F15993", {KEY_ESC}}});
  EXPECT_EQ(ArchiveDetectAndList("D:\\MANY.ZIP"), 1);
  ASSERT_TRUE(script.Finish());
  EXPECT_NE(script.step(0).screen.find("list truncated"), std::string::npos);
  EXPECT_NE(script.step(0).screen.find("Org. Size :   16100"), std::string::npos);
  // The last row shown is the last the window holds.
  EXPECT_EQ(script.step(1).screen.find("F15994"), std::string::npos);
}
