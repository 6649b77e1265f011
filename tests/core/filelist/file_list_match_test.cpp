// Mask matching of names.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/filelist/file_list.h"

namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

// Test names show the mask and the name, not the record's bytes.
std::string Shown(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b >= 0x20 && b < 0x7F) {
      out += *p;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "x%02X", b);
      out += hex;
    }
  }
  return out.empty() ? "(empty)" : out;
}
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << "mask " << Shown(c.mask) << " name " << Shown(c.name) << (c.matches ? " matches" : " differs");
}

class MatchMaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MatchMaskTable, Matches) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(MatchMask(c.name, c.mask), c.matches) << "mask '" << c.mask << "' name '" << c.name << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchMaskTable,
    ::testing::Values(
        MaskCase{"*.TXT", "A.TXT", true}, MaskCase{"*.TXT", "a.txt", true}, MaskCase{"*.TXT", "A.TXT.BAK", false},
        MaskCase{"A?C", "ABC", true}, MaskCase{"A?C", "ABCD", false}, MaskCase{"A?C", "AC", false},
        MaskCase{"*", "anything", true}, MaskCase{"*", "", true}, MaskCase{"*.*", "NODOT", true},
        MaskCase{"*.*", "..", true},
        // Only the whole masks "*" and "*.*" match names without a '.'.
        MaskCase{"A*.*", "A.TXT", true}, MaskCase{"A*.*", "A", false}, MaskCase{"A*.*", "ABC.D", true},
        MaskCase{"*?B", "XYB", true}, MaskCase{"*?B", "B", false},
        // The last segment is tried again further on until it ends with the name.
        MaskCase{"*AB", "XABAB", true}, MaskCase{"*AB", "XABA", false}, MaskCase{"*AB", "AB", true},
        MaskCase{"A*B*C", "AXBYC", true}, MaskCase{"A*B*C", "AXBYCZ", false}, MaskCase{"A*B*", "AXBYZ", true},
        MaskCase{"AB*", "AB", true}, MaskCase{"AB*", "ABCDEF", true}, MaskCase{"AB*", "A", false},
        MaskCase{"*ABC", "XAB", false}, MaskCase{"??", "AB", true}, MaskCase{"??", "A", false},
        MaskCase{"X*", "..", false}, MaskCase{"*.C?P", "x.cpp", true}, MaskCase{"*.C?P", "x.cp", false},
        // Masks are stored upper case; names of the code page's letters fold too.
        MaskCase{"\x8E*", "\x84x", true},  // a-umlaut matches A-umlaut
        MaskCase{"a*", "ABC", true}));

TEST(IsDotEntry, OnlyDotAndDotDot) {
  EXPECT_TRUE(IsDotEntry("."));
  EXPECT_TRUE(IsDotEntry(".."));
  EXPECT_FALSE(IsDotEntry("..."));
  EXPECT_FALSE(IsDotEntry(".profile"));
  EXPECT_FALSE(IsDotEntry(""));
}

TEST(MaskText, StoredForm) {
  EXPECT_EQ(MaskText("*.txt  "), "*.TXT");
  EXPECT_EQ(MaskText("   "), "*");
  EXPECT_EQ(MaskText(std::string(300, 'a')).size(), static_cast<size_t>(MAX_MASK));
}

}  // namespace
