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

namespace {

// Case changes and new names behind a stand-in: the host name keeps its
// own characters, and no stand-in is ever written as a host name.
TEST_F(NameCodecFiles, CaseChangesAndNewNamesNeverWriteAStandIn) {
  struct Case {
    std::string host, upper, lower;
  };
  const Case cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5\xE6\x9C\xAC.TXT", "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
      // Code page letters with both cases, next to a character without.
      {"\xC3\xA4rger\xE2\x82\xACn.Md", "\xC3\x84RGER\xE2\x82\xACN.MD", "\xC3\xA4rger\xE2\x82\xACn.md"},
      // A byte of no character stays as it is.
      {"b\xFFyte.dat", "B\xFFYTE.DAT", "b\xFFyte.dat"},
      // Greek small letters have no capital in the code page.
      {"\xCE\xB1\xCE\xB2-ab", "\xCE\xB1\xCE\xB2-AB", "\xCE\xB1\xCE\xB2-ab"},
  };
  for (const Case& c : cases) {
    MakeFile(c.host, "kept");
    std::string shown;
    ASSERT_EQ(DosChangeCase("D:\\" + HostToProgramName(c.host), true, shown), NO_ERROR) << c.upper;
    EXPECT_TRUE(HostExists(c.upper)) << c.upper;
    EXPECT_EQ(shown, HostToProgramName(c.upper));
    ASSERT_EQ(DosChangeCase("D:\\" + shown, false, shown), NO_ERROR);
    EXPECT_TRUE(HostExists(c.lower)) << c.lower;
    EXPECT_EQ(Listing("D:").size(), 1u);
    ASSERT_EQ(DosDelete("D:\\" + shown), NO_ERROR);
  }

  // The stand-in keeps the start of a long stem: that start in another
  // case names nothing the host has, and is refused.
  std::string host = "longstem\xE6\x97\xA5\xE6\x9C\xAC.txt";
  MakeFile(host, "data");
  std::string standIn = HostToProgramName(host);
  ASSERT_EQ(standIn.substr(0, 3), "lo~");
  std::string upperStandIn = standIn;
  for (char& ch : upperStandIn) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(DosMove("D:\\" + standIn, "D:\\" + upperStandIn), ERROR_INVALID_NAME);
  EXPECT_EQ(DosCreateDir("D:\\" + upperStandIn, nullptr), ERROR_INVALID_NAME);
  EXPECT_TRUE(HostExists(host));
  // Only the extension in another case: the stem still names the real one.
  std::string extUpper = standIn.substr(0, standIn.rfind('.')) + ".TXT";
  ASSERT_EQ(DosMove("D:\\" + standIn, "D:\\" + extUpper), NO_ERROR);
  EXPECT_TRUE(HostExists("longstem\xE6\x97\xA5\xE6\x9C\xAC.TXT"));
  ASSERT_EQ(DosMove("D:\\" + HostToProgramName("longstem\xE6\x97\xA5\xE6\x9C\xAC.TXT"), "D:\\" + standIn), NO_ERROR);
  // Another extension on the stand-in's stem (a copy to "*.bak") gets the
  // real stem.
  std::string bak = standIn.substr(0, standIn.rfind('.')) + ".bak";
  HFILE h;
  uint32_t action;
  ASSERT_EQ(DosOpen("D:\\" + bak, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr),
            NO_ERROR);
  DosClose(h);
  EXPECT_TRUE(HostExists("longstem\xE6\x97\xA5\xE6\x9C\xAC.bak"));
  EXPECT_FALSE(HostExists(bak));
}

}  // namespace
