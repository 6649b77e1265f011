// The special objects of a server: drives first, then the ACLs below
// \PRINT, \COMM and \PIPE with their summaries; adding and deleting.
#include "access_fixture.h"
#include "core/runtime/keys.h"

namespace {

class SpecialObjectsTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    LanSetBackends({a});
  }
};

TEST_F(SpecialObjectsTest, ListsDrivesFirstThenTheSpecialAclsAndAddsAndDeletes) {
  Put(Acl("\\PRINT\\LASER", {{"USERS", ACCESS_READ}, {"ADMINS", 0x7F}}));
  Put(Acl("\\COMM\\COM1", {}));
  Put(Acl("C:", {{"USERS", ACCESS_READ}}));
  // D on the first special row (\COMM\COM1 sorts before \PRINT\LASER),
  // then A: a pipe ACL named with a leading "\" that is dropped.
  Answers steps({{"Entry:", {KEY_DOWN, 'D'}},
                 {"Delete ACL-Resource ?", {'Y'}},
                 {"Entry:", {'A'}},
                 {"Add ACL-Resource", {'I'}},
                 {"New Pipe Resource ACL", {KEY_ENTER}, "\\SQL\\QUERY"},
                 {"\\PIPE\\SQL\\QUERY", {KEY_ESC}}});
  SpecialAclObjectsList("\\\\SRV1");
  EXPECT_EQ(steps.Seen(), 6);
  const std::string& first = steps.ScreenAt(0);
  size_t drive = first.find("C:"), comm = first.find("\\COMM\\COM1"), laser = first.find("\\PRINT\\LASER");
  ASSERT_NE(drive, std::string::npos);
  ASSERT_NE(laser, std::string::npos);
  EXPECT_LT(drive, comm);
  EXPECT_LT(comm, laser);
  EXPECT_NE(first.find("(USERS,R) (ADMINS,RWCXDAP)"), std::string::npos);
  EXPECT_NE(first.find("DRIVE"), std::string::npos);
  ACCESS_INFO_1 acl;
  EXPECT_EQ(Get("\\COMM\\COM1", acl), NERR_ACFNotFound);
  ASSERT_EQ(Get("\\PIPE\\SQL\\QUERY", acl), 0u);
  EXPECT_TRUE(acl.acc1_list.empty());
  EXPECT_EQ(Get("\\PRINT\\LASER", acl), 0u);
}

TEST(AclSummary, SummaryTextOfEntriesNoAclAndFailure) {
  // Without a domain every read fails: the summary says so, count 0.
  std::string text;
  EXPECT_EQ(AclSummaryText("\\\\NOWHERE", "C:", text), 0);
  EXPECT_EQ(text.rfind("Error: ", 0), 0u) << text;
}

}  // namespace
