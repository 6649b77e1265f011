#include "dos_fixture.h"
#include <set>

#include "platform/dos/dos_internal.h"

namespace {

using dosimpl::HostToProgramName;

// Every name in the directory as find shows it.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  HDIR h = HDIR_CREATE;
  FILEFINDBUF3 buf;
  uint32_t n = 1;
  APIRET rc = DosFindFirst(dir + "\\*", &h, FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM, buf, &n);
  while (rc == NO_ERROR) {
    names.emplace_back(buf.achName, buf.cchName);
    rc = DosFindNext(h, buf, &n);
  }
  if (h != HDIR_CREATE) DosFindClose(h);
  return names;
}

TEST(NameCodec, CodePageNamesRoundTripExactly) {
  struct Case { const char* host; std::string shown; } cases[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xC3\xA9.doc", "caf\x82.doc"},                 // e acute is 0x82
      {"\xC3\x9F\xC2\xB1\xE2\x96\x91", "\xE1\xF1\xB0"},    // sharp s, plus-minus, light shade
      {"a b~c", "a b~c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostToProgramName(c.host), c.shown) << c.host;
    EXPECT_EQ(dosimpl::ProgramToHostName(c.shown), c.host);
    EXPECT_FALSE(dosimpl::NeedsStandIn(c.host));
  }
}

TEST(NameCodec, OtherNamesGetStableStandInsKeepingLengthAndExtension) {
  const std::string names[] = {
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD0\xBC\xD0\xB8\xD1\x80.txt",   // Cyrillic, 9 letters
      "bad\xFF\xFEname.dat",                                                           // invalid UTF-8
      "back\\slash",
      "tab\there",
      "e\xCC\x81",                                                                     // decomposed accent
  };
  std::set<std::string> seen;
  for (const std::string& n : names) {
    std::string s = HostToProgramName(n);
    EXPECT_TRUE(dosimpl::NeedsStandIn(n));
    EXPECT_EQ(s, HostToProgramName(n)) << "deterministic";
    EXPECT_NE(s.find('~'), std::string::npos);
    EXPECT_EQ(s.find('\\'), std::string::npos);
    for (char c : s) EXPECT_GE(static_cast<uint8_t>(c), 0x20);
    EXPECT_TRUE(seen.insert(s).second) << "distinct";
  }
  std::string cyr = HostToProgramName(names[0]);
  EXPECT_EQ(cyr.size(), 13u);                 // 9 letters + ".txt"
  EXPECT_TRUE(cyr.ends_with(".txt"));
  EXPECT_EQ(cyr[0], '_');
  std::string bad = HostToProgramName(names[1]);
  EXPECT_EQ(bad.size(), 13u);                 // 3 + 2 bad bytes + 4, then ".dat"
  EXPECT_TRUE(bad.starts_with("~") || bad.starts_with("b"));
  EXPECT_TRUE(bad.ends_with(".dat"));
}

// A host name shown as it stands can read like the stand-in of another
// name.  Once both were shown, the shown text never turns into the other
// file's name (a copy of the plain file would get it), only into its own.
TEST(NameCodec, ANameThatReadsLikeAnotherNamesStandInNeverTurnsIntoIt) {
  const std::string hosts[] = {"first\xE2\x82\xACname.txt", "second\xE2\x82\xACname.txt"};
  for (int into = 0; into < 2; ++into) {
    const std::string standIn = HostToProgramName(hosts[into]);
    ASSERT_NE(standIn.find('~'), std::string::npos);
    std::string shown;
    if (into) dosimpl::HostToProgramNameInto(standIn, shown);
    else shown = HostToProgramName(standIn);
    EXPECT_EQ(shown, standIn);
    EXPECT_EQ(dosimpl::ProgramToHostName(standIn), standIn) << into;
  }
  // A plain name with a tilde that is no stand-in, and a stand-in no other
  // name reads like, keep their round trip.
  EXPECT_EQ(dosimpl::ProgramToHostName(HostToProgramName("notes~1.txt")), "notes~1.txt");
  const std::string alone = "alone\xE2\x82\xAC.txt";
  EXPECT_EQ(dosimpl::ProgramToHostName(HostToProgramName(alone)), alone);
}

TEST(NameCodec, CaseFoldingTouchesOnlyAsciiAndCodePageLetters) {
  EXPECT_EQ(dosimpl::FoldCase('a'), 'A');
  EXPECT_EQ(dosimpl::FoldCase(0x82), 0x90);   // e acute -> E acute
  EXPECT_EQ(dosimpl::FoldCase(0x84), 0x8E);
  EXPECT_EQ(dosimpl::FoldCase(0xE1), 0xE1);   // sharp s has no capital here
  EXPECT_EQ(dosimpl::FoldCase(0xA0), 0xA0);   // a acute neither
  EXPECT_EQ(dosimpl::FoldCase('{'), '{');
}

using NameCodecFiles = DosDrive;

TEST_F(NameCodecFiles, EveryHostNameCanBeListedOpenedRenamedAndDeleted) {
  const std::string hostNames[] = {
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt",
      "inv\xC3\x28lid",
      "ctl\x01name",
      "caf\xC3\xA9",
  };
  for (const std::string& n : hostNames) MakeFile(n, "data:" + n);
  std::vector<std::string> shown = Listing("D:");
  ASSERT_EQ(shown.size(), 4u);
  for (const std::string& s : shown) {
    std::string path = "D:\\" + s;
    HFILE h;
    uint32_t action;
    ASSERT_EQ(DosOpen(path, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr), NO_ERROR) << s;
    char buf[64];
    uint32_t got = 0;
    DosRead(h, buf, sizeof buf, &got);
    DosClose(h);
    EXPECT_TRUE(std::string(buf, got).starts_with("data:")) << s;
  }
  // A copy made under the stand-in gets the real name, never the stand-in.
  std::string cyr = HostToProgramName(hostNames[0]);
  MakeDir("copy");
  HFILE h;
  uint32_t action;
  ASSERT_EQ(DosOpen("D:\\copy\\" + cyr, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr), NO_ERROR);
  DosClose(h);
  EXPECT_TRUE(HostExists("copy/" + hostNames[0]));
  // Rename a stand-in file to a plain name and back, then delete.
  std::string inv = HostToProgramName(hostNames[1]);
  ASSERT_EQ(DosMove("D:\\" + inv, "D:\\plain"), NO_ERROR);
  EXPECT_TRUE(HostExists("plain"));
  EXPECT_FALSE(HostExists(hostNames[1]));
  ASSERT_EQ(DosMove("D:\\plain", "D:\\" + inv), NO_ERROR);
  EXPECT_TRUE(HostExists(hostNames[1]));
  ASSERT_EQ(DosDelete("D:\\" + HostToProgramName(hostNames[2])), NO_ERROR);
  EXPECT_FALSE(HostExists(hostNames[2]));
  ASSERT_EQ(DosDelete("D:\\CAF\x90"), NO_ERROR);   // case folded through the code page
  EXPECT_FALSE(HostExists(hostNames[3]));
}

TEST_F(NameCodecFiles, NamesWithEveryByteValueAreListedWithoutFailure) {
  for (int b = 1; b < 256; ++b) {
    if (b == '/' || b == '.') continue;
    MakeFile(std::string("n") + static_cast<char>(b));
  }
  std::vector<std::string> shown = Listing("D:");
  EXPECT_EQ(shown.size(), 253u);
  for (const std::string& s : shown) {
    FILESTATUS3 fs;
    EXPECT_EQ(DosQueryPathInfo("D:\\" + s, FIL_STANDARD, fs), NO_ERROR) << s;
  }
}

}  // namespace
