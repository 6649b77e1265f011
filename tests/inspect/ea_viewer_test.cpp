// The EA viewer and the EA routines, on files of the fixture drive with
// real extended attributes.
#include "inspect/ea_viewer.h"

#include "inspect/ea_archive_fixture.h"

namespace {

// Checks the text forms of an attribute directly, then the viewer, the copy and the removal on
// attributes stored on the fixture drive. Value and TypedEa build an attribute in memory; SetEas
// and GetEas write and read it on disk. In the viewer tests the ScreenScript is made before
// ShowEAs, which holds the test's thread while the script's own thread types the keys that close
// it. Finish joins that thread, so it must come before any stored screen is read. The hex mode
// outlives a ShowEAs call and is therefore reset around each test.
std::vector<uint8_t> Value(std::initializer_list<int> bytes, const std::string& tail = "") {
  std::vector<uint8_t> v;
  for (int b : bytes) v.push_back(static_cast<uint8_t>(b));
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

FEA2 TypedEa(const std::string& name, std::vector<uint8_t> value) {
  FEA2 ea;
  ea.name = name;
  ea.value = std::move(value);
  return ea;
}

class EaViewerTest : public InspectTest {
 protected:
  void SetUp() override {
    InspectTest::SetUp();
    // F2 in one test leaves the viewer in hex, so without this the next test's expected ASCII rows
    // would depend on the order of the tests.
    SetEaViewerHexMode(false);
  }
  void TearDown() override {
    SetEaViewerHexMode(false);
    InspectTest::TearDown();
  }
};

}  // namespace

// The type is the first two bytes, low byte first: FE FF reads as 0xFFFE. Only those two bytes and
// the critical flag decide the text, so FD FF is named as ASCII even where no length or characters
// follow.
TEST(EaTypeText, StandardTypesCriticalFlagAndUnknownCodes) {
  struct Case {
    uint8_t flags;
    std::vector<uint8_t> value;
    const char* text;
  } cases[] = {
      {0, Value({0xFE, 0xFF}), "Length preceded binary"},
      {0, Value({0xFD, 0xFF, 2, 0}, "ab"), "Length preceded ASCII"},
      {0, Value({0xFB, 0xFF}), "Length preceded bitmap"},
      {0, Value({0xFA, 0xFF}), "Metafile"},
      {0, Value({0xF9, 0xFF}), "Length preceded icon"},
      {0, Value({0xEE, 0xFF}), "EA name of assoc. data"},
      {0, Value({0xDF, 0xFF}), "Multi-value multi-type"},
      {0, Value({0xDE, 0xFF}), "Multi-value single-type"},
      {0, Value({0xDD, 0xFF}), "ASN.1"},
      {0, Value({0xFF, 0xFF}), "Unknown EA type"},
      {0, Value({0xFF, 0xFD}), "Unknown EA type"},  // byte order: the type is little-endian
      {0, Value({0xFD}), "Unknown EA type"},        // too short to hold a type
      {0, Value({}), "Unknown EA type"},
      {FEA_NEEDEA, Value({0xFE, 0xFF}), "(Critical EA) Length preceded binary"},
      {FEA_NEEDEA, Value({0x34, 0x12}), "(Critical EA) Unknown EA type"},
      {0x7F, Value({0xFD, 0xFF}), "Length preceded ASCII"},  // only bit 7 is the flag
  };
  // The expected text doubles as the failure message; the "Unknown EA type" cases share one, so a
  // failure there has to be told apart by the values.
  for (const Case& c : cases) EXPECT_EQ(EaTypeText(c.flags, c.value), c.text) << c.text;
}

TEST(EaDataText, CharactersOrHexOfAtMostTheFirst1024Bytes) {
  // The explicit length 3 keeps the zero byte in the middle; built from the bare literal, the
  // string would end after "a".
  std::vector<uint8_t> v = Value({0xFD, 0xFF, 3, 0}, std::string("a\0c", 3));
  // Zero bytes come out as blanks while other control bytes stay: FD FF 03 00 61 00 63 gives seven
  // characters, the fourth and the sixth blank.
  EXPECT_EQ(EaDataText(v, false), std::string("\xFD\xFF\x03 a c", 7));
  EXPECT_EQ(EaDataText(v, true), "FD FF 03 00 61 00 63");
  EXPECT_EQ(EaDataText({}, true), "");

  std::vector<uint8_t> big(1500, 0x41);
  // These two bytes lie on either side of the limit: the 0x42 at index 1023 is the last one shown,
  // the 0x43 at 1024 must not appear.
  big[1023] = 0x42;
  big[1024] = 0x43;
  std::string ascii = EaDataText(big, false);
  EXPECT_EQ(ascii.size(), 1024u);
  EXPECT_EQ(ascii.back(), 'B');
  std::string hex = EaDataText(big, true);
  // Two digits for each byte and a blank between neighbours, none at the end: 1024 * 3 - 1 = 3071
  // characters.
  EXPECT_EQ(hex.size(), 1024u * 3 - 1);
  EXPECT_EQ(hex.substr(hex.size() - 5), "41 42");
  // The size counts the whole value, not just the 1024 bytes displayed: 4 for the name, 1500 for
  // the value and 5 of fixed overhead make 1509.
  EXPECT_EQ(EaEntrySize(TypedEa("NAME", big)), 4 + 1500 + 5);
}

TEST_F(EaViewerTest, ShowsTheRowAndSwitchesToHex) {
  MakeFile("A.TXT", "data");
  // The value is 2 type bytes, 2 length bytes and 5 characters. With 8 for the name and 5 of
  // overhead, that makes the 22 in the size column.
  SetEas("D:\\A.TXT", {TypedEa(".SUBJECT", Value({0xFD, 0xFF, 5, 0}, "Hello"))});
  ScreenScript script({{"Length preceded ASCII", {KEY_F2}}, {"FD FF 05 00 48 65 6C 6C 6F", {KEY_ESC}}});
  EXPECT_EQ(ShowEAs("D:\\A.TXT"), 0);
  ASSERT_TRUE(script.Finish());
  // step() does not wait for the script's thread; the Finish above makes this reference valid to
  // read.
  const std::string& ascii = script.step(0).screen;
  for (std::string text : {std::string("Filename: D:\\A.TXT"), std::string("Name"), std::string("EA Data"),
                           std::string(".SUBJECT   Length preceded ASCII    22 \xFD\xFF\x05 Hello"),
                           std::string("HEX/ASCII"), std::string("Entry:   1/1")})
    EXPECT_NE(ascii.find(text), std::string::npos) << text;
  EXPECT_NE(script.step(1).screen.find(".SUBJECT   Length preceded ASCII    22 FD FF 05 00 48 65 6C 6C 6F"),
            std::string::npos);
  // The presentation stays for the next call.
  EXPECT_TRUE(EaViewerHexMode());
}

TEST_F(EaViewerTest, PathWithoutEasShowsTheMessage) {
  MakeFile("PLAIN.TXT", "data");
  MakeDir("DIR");
  for (const char* path : {"D:\\PLAIN.TXT", "D:\\DIR"}) {
    // One script for each path, as its thread starts at construction. Enter answers the message,
    // and ShowEAs still returns 0: having no attributes is not an error.
    ScreenScript script({{"No Extended Attributes related", {KEY_ENTER}}});
    EXPECT_EQ(ShowEAs(path), 0);
    EXPECT_TRUE(script.Finish()) << path;
  }
}

TEST_F(EaViewerTest, MissingPathIsReported) {
  ScreenScript script({{"NOTHERE.TXT", {KEY_ENTER}}});
  EXPECT_EQ(ShowEAs("D:\\NOTHERE.TXT"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(script.Finish());
}

TEST_F(EaViewerTest, DirectoryEasAreShown) {
  MakeDir("DIR");
  SetEas("D:\\DIR", {TypedEa(".TYPE", Value({0xDF, 0xFF, 0, 0}))});
  ScreenScript script({{"Multi-value multi-type", {KEY_ESC}}});
  EXPECT_EQ(ShowEAs("D:\\DIR"), 0);
  EXPECT_TRUE(script.Finish());
}

TEST_F(EaViewerTest, CtrlRightScrollsByTwentyUpToTheWidestRow) {
  MakeFile("A.TXT", "data");
  // Seven presses from offset 20 would lead to 160. Five of them reach 120 and the last two must
  // change nothing, so the single step back shows 100.
  SetEas("D:\\A.TXT", {TypedEa("LONG", Value({0xFE, 0xFF}, std::string(90, 'z'))),
                         TypedEa("SHORT", Value({0xFE, 0xFF}, "s"))});
  // The widest row is 10 + 1 + 22 + 1 + 5 + 1 + 92 = 132 long: offsets 20
  // to 120 can be reached, 140 not.
  ScreenScript script({{"Offset: 0", {KEY_CTRL_RIGHT}},
                       {"Offset: 20", {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT,
                                       KEY_CTRL_RIGHT, KEY_CTRL_RIGHT}},
                       {"Offset: 120", {KEY_CTRL_LEFT}},
                       {"Offset: 100", {KEY_ESC}}});
  EXPECT_EQ(ShowEAs("D:\\A.TXT"), 0);
  EXPECT_TRUE(script.Finish());
}

TEST_F(EaViewerTest, DeletesOneEaThenAll) {
  MakeFile("A.TXT", "data");
  SetEas("D:\\A.TXT", {TypedEa("FIRST", Value({0xFD, 0xFF, 1, 0}, "1")),
                         TypedEa("SECOND", Value({0xFE, 0xFF}, "2")), TypedEa("THIRD", Value({0xFE, 0xFF}, "3"))});
  // 'N' must leave the count at 3 and 'Y' bring it to 2. After the last EA is deleted the script
  // types no Esc: the viewer has to close by itself.
  ScreenScript script({{"Entry:   1/3", {'D'}},
                       {"Delete EA", {'N'}},
                       {"Entry:   1/3", {'D'}},
                       {"Delete EA", {'Y'}},
                       {"Entry:   1/2", {KEY_CTRL_D}},
                       {"Delete all EAs", {'Y'}}});
  EXPECT_EQ(ShowEAs("D:\\A.TXT"), 0);
  ASSERT_TRUE(script.Finish());
  EXPECT_NE(script.step(1).screen.find("FIRST"), std::string::npos);
  // The blanks belong to the padded name column, so this looks for the row of the deleted
  // attribute.
  EXPECT_EQ(script.step(4).screen.find("FIRST  "), std::string::npos);
  EXPECT_NE(script.step(4).screen.find("SECOND"), std::string::npos);
  EXPECT_TRUE(GetEas("D:\\A.TXT").empty());
  EXPECT_EQ(EaSize("D:\\A.TXT"), 0u);
}

TEST_F(EaViewerTest, RemoveAllEasOfAFileWithoutEasDoesNothing) {
  MakeFile("PLAIN.TXT", "data");
  ScreenBuffer before;
  // Comparing the whole screen before and after shows that no question or message is left on it.
  SaveScreen(before);
  EXPECT_EQ(RemoveAllEAs("D:\\PLAIN.TXT"), NO_ERROR);
  ScreenBuffer after;
  SaveScreen(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(Read("PLAIN.TXT"), "data");
}

TEST_F(EaViewerTest, CopyEasCarriesEveryEaAndRemoveAllTakesThem) {
  MakeFile("SRC.TXT", "s");
  MakeFile("DST.TXT", "d");
  std::vector<FEA2> eas = {TypedEa(".LONGNAME", Value({0xFD, 0xFF, 3, 0}, "abc")),
                           TypedEa("BIG", std::vector<uint8_t>(3000, 7))};
  SetEas("D:\\SRC.TXT", eas);
  EXPECT_EQ(CopyEAs("D:\\SRC.TXT", "D:\\DST.TXT"), NO_ERROR);
  std::vector<FEA2> copied = GetEas("D:\\DST.TXT");
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(EaSize("D:\\DST.TXT"), EaSize("D:\\SRC.TXT"));
  // Clearing the target must not reach the source, which still has to hold its two attributes
  // below.
  EXPECT_EQ(RemoveAllEAs("D:\\DST.TXT"), NO_ERROR);
  EXPECT_TRUE(GetEas("D:\\DST.TXT").empty());
  EXPECT_EQ(GetEas("D:\\SRC.TXT").size(), 2u);
  // A source without EAs leaves the target as it is.
  SetEas("D:\\DST.TXT", {TypedEa("KEEP", Value({0xFE, 0xFF}))});
  MakeFile("NONE.TXT", "n");
  EXPECT_EQ(CopyEAs("D:\\NONE.TXT", "D:\\DST.TXT"), NO_ERROR);
  EXPECT_EQ(GetEas("D:\\DST.TXT").size(), 1u);
}
