// Look-ups into QEV.INI: sections, keys, list lines, switches, intervals and
// nicknames, and texts that are not what a user would write.

#include <gtest/gtest.h>

#include <string>

#include "core/runtime/config.h"

namespace {

using namespace std::string_literals;

// Runs texts shaped like QEV.INI through the look-up functions and compares what comes back. The
// ConfigGet table sends each record through one test body, which checks the output string and the
// returned flag together. ConfigGet and ConfigGetSwitch take the text as an argument, whereas
// RefreshInterval and NicknameFor work on the global ConfigText, so their tests fill it first and
// a fixture empties it afterwards. The last two tests cover an environment variable and the boot
// drive number.
struct LookupCase {
  const char* what;
  // A std::string and not a char pointer, because one case holds NUL bytes that must count as part
  // of the text.
  std::string text;
  const char* section;
  // An empty key asks for a line of the section by its position instead of by name.
  const char* key;
  int lineNo;
  // One more than the longest result, as if a terminator had to fit: with 5, "abcdefghij" comes
  // back as "abcd", and with 1 nothing does.
  int maxLen;
  const char* expected;
};

// Test names show what a case is about, not the record's bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.what; }

class ConfigGetTable : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ConfigGetTable, GivesTheValue) {
  const LookupCase& c = GetParam();
  // Filled beforehand so that a look-up that finds nothing must clear it to pass.
  std::string out = "left over";
  const bool empty = ConfigGet(c.text, c.section, c.key, out, c.maxLen, c.lineNo);
  EXPECT_EQ(out, c.expected) << c.what;
  // The returned flag is true when there is no value, so it has to agree with the output in each
  // case.
  EXPECT_EQ(empty, out.empty()) << c.what;
}

const std::string MISC = "[Misc]\r\nACLCheck=ON\r\ncolor=7\r\n";

// A key must match as a whole: "col" passes over "color=1" and takes "2" from "col = 2". The NUL
// case needs the s suffix, since a plain literal would be cut at its first NUL when turned into a
// std::string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigGetTable,
    ::testing::Values(
        LookupCase{"section and key without case", "[misc]\r\nacLcheck = On\r\n", "Misc", "ACLCheck", 0, 80, "On"},
        LookupCase{"blanks and '=' skipped, trailing blanks kept", "[A]\r\nKey   =   value  \r\n", "A", "Key", 0, 80,
                   "value  "},
        LookupCase{"a run of '='", "[A]\r\nKey==x\r\n", "A", "Key", 0, 80, "x"},
        LookupCase{"a longer key does not match", MISC, "Misc", "col", 0, 80, ""},
        LookupCase{"the key matches only before blanks and '='", "[A]\r\ncolor=1\r\ncol = 2\r\n", "A", "col", 0, 80,
                   "2"},
        LookupCase{"first matching line wins", "[A]\r\nK=1\r\nK=2\r\n", "A", "K", 0, 80, "1"},
        LookupCase{"comment line skipped", "[A]\r\n; K=no\r\n  ;K=no\r\nK=yes\r\n", "A", "K", 0, 80, "yes"},
        LookupCase{"indented section ends the section", "[A]\r\nX=1\r\n   [Other]\r\nK=2\r\n", "A", "K", 0, 80, ""},
        LookupCase{"missing section", MISC, "Nothing", "ACLCheck", 0, 80, ""},
        LookupCase{"missing key", MISC, "Misc", "Mono", 0, 80, ""},
        LookupCase{"first occurrence of the section", "[A]\r\nK=1\r\n[A]\r\nK=2\r\n", "A", "K", 0, 80, "1"},
        LookupCase{"list line by position", "[L]\r\none\r\n\r\n;c\r\n  two  \r\n", "L", "", 2, 80, "two  "},
        LookupCase{"line 3 of two lines", "[L]\r\none\r\ntwo\r\n", "L", "", 3, 80, ""},
        LookupCase{"value cut at maxLen - 1", "[A]\r\nK=abcdefghij\r\n", "A", "K", 0, 5, "abcd"},
        LookupCase{"list line cut at maxLen - 1", "[L]\r\nabcdefghij\r\n", "L", "", 1, 4, "abc"},
        LookupCase{"maxLen 1 gives nothing", "[A]\r\nK=abc\r\n", "A", "K", 0, 1, ""},
        // Files edited here end lines in LF alone; the last line may end in nothing.
        LookupCase{"LF-only list line keeps its last character", "[L]\nalpha\nbeta\n", "L", "", 1, 80, "alpha"},
        LookupCase{"last list line without a line end", "[L]\r\nalpha\r\nbeta", "L", "", 2, 80, "beta"},
        LookupCase{"last value without a line end", "[A]\r\nK=value", "A", "K", 0, 80, "value"},
        LookupCase{"no line ends at all", "[Misc] mono=ON", "Misc", "mono", 0, 80, "ON"},
        LookupCase{"NUL bytes do not end the text", "[A]\0\0\r\nX=\0\r\nK=1\r\n"s, "A", "K", 0, 80,
                   "1"},
        LookupCase{"Nicknames and NickNames are one section", "[NickNames]\r\nSRV=\\\\BIG\r\n", "Nicknames", "SRV", 0,
                   80, "\\\\BIG"}));

TEST(ConfigGet, BinaryGarbageNeverRunsOff) {
  // Every byte value, many times over, with section-like pieces in between.
  std::string text;
  // A fixed seed, with unsigned arithmetic that wraps in a defined way, gives the same garbage on
  // each run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int i = 0; i < 65000; ++i) {
    seed = seed * 1103515245 + 12345;
    text += static_cast<char>(seed >> 16);
    // Puts in 66 section heads (i = 0, 997, 1994 and so on), so that look-ups get past the section
    // search and into the garbage.
    if (i % 997 == 0) text += "[Misc]";
  }
  std::string out;
  for (int line = 1; line < 50; ++line) {
    ConfigGet(text, "Misc", "", out, 300, line);
    EXPECT_LT(out.size(), 300u);
  }
  ConfigGet(text, "Misc", "mono", out, 20, 0);
  EXPECT_LT(out.size(), 20u);
  // Garbage could spell out a setting by chance, so only the range of the result is checked.
  const int sw = ConfigGetSwitch(text, "Misc", "mono");
  EXPECT_TRUE(sw == SWITCH_UNSET || sw == SWITCH_ON || sw == SWITCH_OFF);
}

// The whole value has to match, in any case of letters: "f" begins with ON but runs on, so it
// counts as unset. Empty values, missing keys and an empty text give SWITCH_UNSET too, which keeps
// "not said" apart from "off".
TEST(ConfigGetSwitch, OnYesOffNoAndAnythingElse) {
  const std::string text =
      "[S]\r\na=on\r\nb=Yes\r\nc=OFF\r\nd=no\r\ne=maybe\r\nf=ONONONONONONONONONON\r\ng=\r\n";
  EXPECT_EQ(ConfigGetSwitch(text, "S", "a"), SWITCH_ON);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "b"), SWITCH_ON);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "c"), SWITCH_OFF);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "d"), SWITCH_OFF);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "e"), SWITCH_UNSET);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "f"), SWITCH_UNSET);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "g"), SWITCH_UNSET);
  EXPECT_EQ(ConfigGetSwitch(text, "S", "missing"), SWITCH_UNSET);
  EXPECT_EQ(ConfigGetSwitch("", "S", "a"), SWITCH_UNSET);
}

class ConfigTextTest : public ::testing::Test {
 protected:
  // ConfigText is global and would otherwise carry one test's entries into the next.
  void TearDown() override { ConfigText.clear(); }
};

// Entries are in seconds and results in milliseconds, so "Files=3" gives 3000. The third argument
// is already in milliseconds and is handed back unscaled when the key is missing, as for
// "Connections".
TEST_F(ConfigTextTest, RefreshIntervalInMilliseconds) {
  ConfigText = "[Refresh]\r\nFiles=3\r\nJobs = 0\r\nQueues=abc\r\nShares=-5\r\nSessions=99999999999999\r\n";
  uint32_t ms = 7;
  RefreshInterval("Files", ms, 10000);
  EXPECT_EQ(ms, 3000u);
  EXPECT_EQ(CurrentRefreshInterval, 3000u);
  RefreshInterval("Jobs", ms, 10000);
  EXPECT_EQ(ms, 0u);
  RefreshInterval("Connections", ms, 10000);
  EXPECT_EQ(ms, 10000u);
  // Not a number: no refresh rather than a wild one.
  RefreshInterval("Queues", ms, 15000);
  // The 15000 stands in only for a missing key, not for one whose value is unusable.
  EXPECT_EQ(ms, 0u);
  RefreshInterval("Shares", ms, 15000);
  EXPECT_EQ(ms, 0u);
  // With a default of 0, a result above 0 can only come from the entry itself, although its number
  // is far too large for 32 bits.
  RefreshInterval("Sessions", ms, 0);
  EXPECT_GT(ms, 0u);
  // Still whole seconds: a product that had wrapped at 2^32 would in general not divide by 1000.
  EXPECT_EQ(ms % 1000, 0u);
}

TEST_F(ConfigTextTest, NicknameReplacesTheName) {
  ConfigText = "[Nicknames]\r\nSRV = BIGSERVER01234567\r\nEMPTY=\r\n";
  std::string name = "srv";
  // 0 means the name was replaced, 1 that it was left as it was. The limit of 15 is the full
  // length here, with no place kept for a terminator, so the 17 characters of the nickname lose
  // their last two.
  EXPECT_EQ(NicknameFor(name, 15), 0);
  EXPECT_EQ(name, "BIGSERVER012345");
  name = "OTHER";
  EXPECT_EQ(NicknameFor(name, 15), 1);
  EXPECT_EQ(name, "OTHER");
  name = "EMPTY";
  EXPECT_EQ(NicknameFor(name, 15), 1);
  EXPECT_EQ(name, "EMPTY");
  name = "";
  EXPECT_EQ(NicknameFor(name, 15), 1);
}

TEST(GetEnvValue, NameIsExact) {
  ::setenv("KELDAR_TEST_VALUE", "abc=def", 1);
  std::string out;
  EXPECT_EQ(GetEnvValue("KELDAR_TEST_VALUE", out), NO_ERROR);
  // The value itself holds a '=', so only the first one may separate name from value.
  EXPECT_EQ(out, "abc=def");
  out = "kept";
  EXPECT_NE(GetEnvValue("keldar_test_value", out), NO_ERROR);
  // A failed look-up leaves the output alone, unlike ConfigGet, which clears it.
  EXPECT_EQ(out, "kept");
  ::unsetenv("KELDAR_TEST_VALUE");
}

TEST(BootDrive, IsADriveNumber) {
  const uint32_t drive = BootDrive();
  // Drives count from 1 for A: up to 26 for Z:.
  EXPECT_GE(drive, 1u);
  EXPECT_LE(drive, 26u);
}

}  // namespace
