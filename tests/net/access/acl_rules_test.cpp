// The rights letters, the classes of resources, the size area's units and
// the limit of the size-limit dialog's fields.
#include <gtest/gtest.h>

#include "net/access/acl.h"

namespace {

// Tables of inputs and expected results for the access control helpers that need neither a domain
// nor a screen. They cover rights as letters and bits, the class of a resource and what follows
// from it, the size figures, and the printed form of an ACL. Every failure message carries the
// input or the audit value, so the table row can be found.
TEST(AclRules, RightsLettersBothWays) {
  struct Case {
    // The group flag is no right and shows no letter: alone it gives N, and with 0x11 it leaves R
    // (0x01) and D (0x10).
    uint16_t access;
    const char* text;
  } shown[] = {{0, "N"}, {ACCESS_GROUP, "N"}, {0x7F, "RWCXDAP"}, {ACCESS_GROUP | 0x11, "RD"}, {0x42, "WP"}};
  for (const Case& c : shown) EXPECT_EQ(RightsText(c.access), c.text) << c.access;
  struct Parse {
    const char* text;
    uint16_t bits;
  } parsed[] = {{"WR", 0x0003}, {"N", 0}, {"RN", 0}, {"RWCXDAP", 0x007F}, {" R  X", 0x0009}, {"", 0}};
  // The order of the letters is free and blanks are skipped, but an N cancels the others: "RN"
  // gives 0.
  for (const Parse& p : parsed) EXPECT_EQ(RightsBits(p.text), p.bits) << p.text;
  // What a rights field may be stored from: lower case would silently
  // give no rights, so it is refused like any unknown letter.
  for (const char* ok : {"RWCXDAP", "N", "R W", ""}) EXPECT_TRUE(RightsTextValid(ok)) << ok;
  for (const char* bad : {"rw", "RZ", "R,W", "R\t"}) EXPECT_FALSE(RightsTextValid(bad)) << bad;
}

TEST(AclRules, ClassesDecideWhereAclTreeIsOffered) {
  struct Case {
    const char* resource;
    AclClass cls;
    bool tree;
  } cases[] = {
      {"C:", AclClass::Drive, false},           {"C:\\DATA", AclClass::FileTree, true},
      {"\\PRINT", AclClass::SpecialRoot, true}, {"\\PIPE", AclClass::SpecialRoot, true},
      {"\\COMM", AclClass::SpecialRoot, true},  {"\\PRINT\\QUEUE1", AclClass::SpecialObject, false},
      {"\\print", AclClass::File, false},       {"\\DATA\\F.TXT", AclClass::File, false},
  };
  // The tree goes with the class: file trees and special roots have it. The special names are
  // matched by case, so "\print" is a plain file.
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyResource(c.resource), c.cls) << c.resource;
    EXPECT_EQ(AclTreeOffered(ClassifyResource(c.resource)), c.tree) << c.resource;
  }
  EXPECT_EQ(AclSearchPath("\\\\SRV", "C:\\DATA"), "\\\\SRV\\C$\\DATA");
  EXPECT_EQ(AclSearchPath("", "C:\\DATA"), "C:\\DATA");
}

TEST(AclRules, SizeAreaSwitchesToMegabytesAbove999Mb) {
  // Both figures share one unit. 999 * 1024 = 1022976 is the last value in KB, and one more
  // switches both to MB. Without a limit the used size decides: 2000000 / 1024 is cut to 1953. A
  // limit of 0 is never reached.
  struct Case {
    uint32_t limit, used;
    const char* shownLimit;
    const char* shownUsed;
    bool reached;
  } cases[] = {
      {2048, 100, " 2.048 KB", "   100 KB", false},
      {1022976, 0, "1.022.976 KB", "     0 KB", false},   // exactly 999 MB: still KB
      {1022977, 0, "   999 MB", "     0 MB", false},
      {0, 2000000, " - NONE -  ", " 1.953 MB", false},
      {4096, 4096, " 4.096 KB", " 4.096 KB", true},
      {0xFFFFFFFFu, 5000, "4.194.303 MB", "     4 MB", false},
  };
  for (const Case& c : cases) {
    SizeArea a = FormatSizeArea(c.limit, c.used);
    EXPECT_EQ(a.limit, c.shownLimit) << c.limit;
    EXPECT_EQ(a.used, c.shownUsed) << c.used;
    EXPECT_EQ(a.reached, c.reached) << c.limit;
  }
}

TEST(AclRules, SizeLimitFieldsMbWinsAndNothingWraps) {
  struct Case {
    uint32_t kb, mb;
    bool ok;
    uint32_t limit;
  } cases[] = {
      {1500, 0, true, 1500},        {0, 2, true, 2048},
      {1500, 3, true, 3072},        {0, 0, true, 0},
      {0, 4194303, true, 4294966272u},
      {0, 4194304, false, 0},       // would wrap to 0 and remove the limit
      {0, 99999999, false, 0},
  };
  for (const Case& c : cases) {
    // None of the cases expects 77, so a result that was not written shows up.
    uint32_t kb = 77;
    EXPECT_EQ(SizeLimitKb(c.kb, c.mb, kb), c.ok) << c.mb;
    // Megabytes win when both are given. 4194303 * 1024 = 4294966272 still fits in 32 bits; one
    // megabyte more is exactly 2 to the 32nd.
    if (c.ok) {
      EXPECT_EQ(kb, c.limit) << c.mb;
    }
  }
}

TEST(AclRules, PrintedAclNamesTheAuditEventsAndEveryEntry) {
  ACCESS_INFO_1 acl;
  acl.acc1_list = {{"ADMINS", ACCESS_GROUP | 0x7F}, {"JOE", 0}};
  struct Case {
    uint16_t audit;
    const char* line;
  } cases[] = {
      {0, " Audit Events: ( None )"},
      {0x0001 | 0x0010, " Audit Events: ( All )"},
      {0x0010 | 0x0040 | 0x0800, " Audit Events: ( Success: Open;Delete   Failure: ACL )"},
      {0x0100, " Audit Events: ( Success:   Failure: Open )"},
  };
  for (const Case& c : cases) {
    acl.acc1_attr = c.audit;
    std::vector<std::string> lines = AclPrintLines(acl, "C:\\DATA");
    // One line for the resource, one for auditing and one per entry; the count is asserted before
    // the lines are indexed.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "C:\\DATA");
    EXPECT_EQ(lines[1], c.line);
    EXPECT_EQ(lines[2], " *ADMINS:RWCXDAP");
    EXPECT_EQ(lines[3], " JOE:N");
  }
}

}  // namespace
