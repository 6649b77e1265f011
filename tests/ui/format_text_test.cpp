// Number, path and text formatters, character classes and case mapping.
#include <gtest/gtest.h>

#include "ui/screen.h"

namespace {

// Pins the exact output of the text helpers: number fields, shortened paths, padding and trimming,
// case mapping, character classes and hex digits. The tests share no state and call each helper
// directly, mostly with literal inputs and expected texts. Case mapping is also run over all 256
// byte values, so a stray mapping outside the listed pairs shows up.
TEST(FormatNumber, Table) {
  struct Case {
    int64_t value;
    int width;
    int flags;
    const char* text;
  };
  // The width counts digits and sign but not the separators, which come on top: 1000 in width 4
  // gives five characters. Where no separator is needed its place is a blank, so 999 gets two
  // leading blanks and still lines up. Zero filling goes between the sign and the digits, and
  // FMT_TRIM drops the padding.
  const Case cases[] = {
      {42, 6, 0, "    42"},
      {42, 6, FMT_ZERO, "000042"},
      {42, 6, FMT_TRIM, "42"},
      {1234567, 10, FMT_GROUP, "    1.234.567"},
      {1234567, 10, FMT_GROUP | FMT_TRIM, "1.234.567"},
      {123, 10, FMT_GROUP, "          123"},
      {1000, 4, FMT_GROUP, "1.000"},
      {999, 4, FMT_GROUP, "  999"},
      {0, 3, 0, "  0"},
      {1234567, 3, 0, "1234567"},  // wider than the field: nothing is lost
      {-1234567, 10, FMT_GROUP, "   -1.234.567"},
      {-123456, 10, FMT_GROUP, "     -123.456"},
      {-42, 5, FMT_ZERO, "-0042"},
      {5000000000LL, 13, FMT_GROUP, "    5.000.000.000"},
      {7, 6, FMT_ZERO | FMT_GROUP, "000.007"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumber(c.value, c.width, c.flags), c.text) << c.value << " " << c.width;
  // Grouping grows the text by (width - 1) / 3.
  for (int width = 1; width <= 16; ++width)
    EXPECT_EQ(FormatNumber(5, width, FMT_GROUP).size(), static_cast<size_t>(width + (width - 1) / 3));
}

TEST(FitPath, FitsOrKeepsHeadAndTail) {
  const std::string path = "C:\\" + std::string(30, 'A') + "\\" + std::string(36, 'B');  // 70
  ASSERT_EQ(path.size(), 70u);
  // The five-character gap leaves 59 - 5 = 54 characters, split into 29 for the head and 25 for
  // the tail. The tail therefore starts at 70 - 25 = 45.
  const std::string fitted = FitPath(path, 59);
  EXPECT_EQ(fitted.size(), 59u);
  EXPECT_EQ(fitted.substr(0, 29), path.substr(0, 29));
  EXPECT_EQ(fitted.substr(29, 5), " ... ");
  EXPECT_EQ(fitted.substr(34), path.substr(70 - 25));
  EXPECT_EQ(FitPath("C:\\SHORT", 59), "C:\\SHORT");
  EXPECT_EQ(FitPath(path, 70), path);
  EXPECT_EQ(FitPath(path, 4), "C:\\A");  // too narrow for the gap: cut
  EXPECT_EQ(FitPath(path, 0), "");
}

TEST(TextHelpers, PadTrimFill) {
  EXPECT_EQ(PadRight("AB", 5), "AB   ");
  // Padding only lengthens: a text wider than the field comes back whole, not cut.
  EXPECT_EQ(PadRight("ABCDEF", 3), "ABCDEF");
  EXPECT_EQ(TrimRight("  AB  "), "  AB");
  EXPECT_EQ(TrimLeft("  AB  "), "AB  ");
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimLeft(""), "");
  EXPECT_EQ(FillChars('-', 4), "----");
  EXPECT_EQ(FillChars('-', -1), "");
}

TEST(CaseMapping, AsciiAndTheCodePageLetters) {
  // Each pair is lower case, then upper case, and is checked in both directions.
  const uint8_t pairs[][2] = {{'a', 'A'}, {'z', 'Z'}, {129, 154}, {132, 142}, {148, 153}};
  for (const auto& p : pairs) {
    EXPECT_EQ(UpperChar(p[0]), p[1]);
    EXPECT_EQ(LowerChar(p[1]), p[0]);
  }
  // Everything else maps to itself, both ways.
  for (int ch = 0; ch < 256; ++ch) {
    // Must list both sides of every pair above; a new pair missing here would fail the identity
    // check below.
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == 129 ||
                        ch == 132 || ch == 148 || ch == 154 || ch == 142 || ch == 153;
    if (!letter) {
      EXPECT_EQ(UpperChar(static_cast<uint8_t>(ch)), ch);
      EXPECT_EQ(LowerChar(static_cast<uint8_t>(ch)), ch);
    }
  }
  EXPECT_EQ(UpperStr("m\x81nchen.txt"), "M\x9AN" "CHEN.TXT");
  EXPECT_EQ(LowerStr("\x8E" "RGER"), "\x84rger");
}

TEST(CharacterClasses, LettersAndDigits) {
  // 225 counts as a letter although it has no case partner: the test above requires it to map to
  // itself.
  for (uint8_t ch : {uint8_t('a'), uint8_t('Z'), uint8_t(129), uint8_t(142), uint8_t(153), uint8_t(154), uint8_t(225)})
    EXPECT_TRUE(IsLetter(ch)) << int(ch);
  for (uint8_t ch : {uint8_t('0'), uint8_t('_'), uint8_t(' '), uint8_t(130), uint8_t(200)}) EXPECT_FALSE(IsLetter(ch)) << int(ch);
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
}

TEST(Hex, BytesAsUpperCaseDigits) {
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexByte(0xFF), "FF");
  const uint8_t data[] = {0x41, 0x42, 0x43};
  // Blanks stand between bytes only, with none after the last.
  EXPECT_EQ(HexBytes(data, 3), "41 42 43");
  EXPECT_EQ(HexBytes(data, 0), "");
}

}  // namespace
