// Access control lists: storing, reading, enumerating, the rights they
// give, and their enforcement through the file service's network paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/embedded/domain_fixture.h"
#include "platform/lan/lan_access.h"

namespace {

// The name inside the record is separate from the one passed to NetAccessSetInfo, so callers that
// change an ACL give it twice.
ACCESS_INFO_1 Acl(const std::string& resource, std::vector<ACCESS_LIST> entries, uint16_t audit = 0) {
  ACCESS_INFO_1 r;
  r.acc1_resource_name = resource;
  r.acc1_attr = audit;
  r.acc1_list = std::move(entries);
  return r;
}

class AccessTest : public DomainTest {
 protected:
  // The base class has to be set up first, because the access interface is taken from its backend
  // a. A null one fails the ASSERT, and the test body is then not run.
  void SetUp() override {
    DomainTest::SetUp();
    acc = a->Access();
    ASSERT_NE(acc, nullptr);
  }
  NetAccessBackend* acc = nullptr;
};

TEST_F(AccessTest, NoAclIs2222AndAnAddedAclReadsBackWithGroupBitsSetByTheStore) {
  ACCESS_INFO_1 info;
  uint32_t avail = 0;
  EXPECT_EQ(acc->NetAccessGetInfo("", "C:\\DATA", 65000, info, avail), NERR_ACFNotFound);
  // Setting does not create: a resource without an ACL is refused even when the record itself is
  // valid.
  EXPECT_EQ(acc->NetAccessSetInfo("", "C:\\DATA", Acl("C:\\DATA", {}), 65000, 0), NERR_ACFNotFound);
  EXPECT_EQ(acc->NetAccessDel("", "C:\\DATA"), NERR_ACFNotFound);
  // The program's rights letters never carry the group bit: the store sets it.
  ASSERT_EQ(acc->NetAccessAdd("", Acl("c:\\data", {{"USERS", ACCESS_READ}, {"admin", 0x7F}}, 0x0011), 4096), 0u);
  // Added above in lower case, the name counts as the same resource in capitals.
  EXPECT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {}), 4096), NERR_ResourceExists);
  // The backslash at the end is ignored in the lookup and is missing from the name returned.
  ASSERT_EQ(acc->NetAccessGetInfo("", "C:\\DATA\\", 65000, info, avail), 0u);
  EXPECT_EQ(info.acc1_resource_name, "C:\\DATA");
  EXPECT_EQ(info.acc1_attr, 0x0011);
  ASSERT_EQ(info.acc1_list.size(), 2u);
  EXPECT_EQ(info.acc1_list[0].acl_ugname, "USERS");
  EXPECT_EQ(info.acc1_list[0].acl_access, ACCESS_READ | ACCESS_GROUP);
  // The name was given as "admin" and found all the same; a user's entry keeps its rights without
  // the group bit.
  EXPECT_EQ(info.acc1_list[1].acl_access, 0x7F);
  // The fixed part, two entries and the name with its zero.
  EXPECT_EQ(avail, 8u + 2 * 24 + 8);
  // The size needed is 8 + 48 + 8 = 64 bytes, so 63 is the largest buffer that must fail.
  EXPECT_EQ(acc->NetAccessGetInfo("", "C:\\DATA", avail - 1, info, avail), NERR_BufTooSmall);
  // An empty ACL is valid; deleting removes it.
  ASSERT_EQ(acc->NetAccessSetInfo("", "C:\\DATA", Acl("C:\\DATA", {}), 8, 0), 0u);
  // An ACL with no entries is still found, unlike a resource that has no ACL.
  ASSERT_EQ(acc->NetAccessGetInfo("", "C:\\DATA", 65000, info, avail), 0u);
  EXPECT_TRUE(info.acc1_list.empty());
  EXPECT_EQ(acc->NetAccessDel("", "C:\\DATA"), 0u);
  EXPECT_EQ(acc->NetAccessGetInfo("", "C:\\DATA", 65000, info, avail), NERR_ACFNotFound);
}

TEST_F(AccessTest, BadRecordsAreRefusedAndNothingChanges) {
  // For a name that does not exist, the group bit of the entry chooses the code: with it the group
  // is reported missing, without it the user.
  struct Case {
    const char* what;
    ACCESS_INFO_1 rec;
    APIRET rc;
  } cases[] = {
      {"unknown user", Acl("C:\\DATA", {{"NOBODY", 1}}), NERR_UserNotFound},
      {"unknown group", Acl("C:\\DATA", {{"NOGROUP", ACCESS_GROUP | 1}}), NERR_GroupNotFound},
      {"bad rights bits", Acl("C:\\DATA", {{"USERS", 0x0100}}), ERROR_INVALID_PARAMETER},
      {"bad audit bits", Acl("C:\\DATA", {}, 0x1000), ERROR_INVALID_PARAMETER},
      {"dot-dot", Acl("C:\\DATA\\..\\X", {}), ERROR_INVALID_PARAMETER},
      {"no drive", Acl("DATA", {}), ERROR_INVALID_PARAMETER},
      {"control char", Acl("C:\\DA\nTA", {}), ERROR_INVALID_PARAMETER},
      {"name with blank", Acl("C:\\DATA", {{"A B", 1}}), ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) EXPECT_EQ(acc->NetAccessAdd("", c.rec, 65000), c.rc) << c.what;
  std::vector<ACCESS_INFO_1> all;
  uint32_t read = 0, total = 0;
  // An empty base with recursion covers the whole store, so a total of 0 shows that no refused
  // record was kept in part.
  ASSERT_EQ(acc->NetAccessEnum("", "", true, 65000, all, read, total), 0u);
  EXPECT_EQ(total, 0u);
}

TEST_F(AccessTest, ARecordOfManyEntriesKeepsItsNameAndEveryEntry) {
  // More entries than would fit before byte 1568 of a fixed buffer.
  std::vector<ACCESS_LIST> entries;
  // Each group must exist before an entry can name it. With 70 entries the name starts after 8 +
  // 70 * 24 = 1688 bytes, and the rights run from 0 to 69, below 0x80.
  for (int i = 0; i < 70; ++i) {
    std::string g = "G" + std::to_string(i);
    ASSERT_EQ(a->NetGroupAdd("", GROUP_INFO_1{g, ""}, 4096), 0u);
    entries.push_back({g, static_cast<uint16_t>(i % 0x80)});
  }
  std::string name = "C:\\DATA\\SUB";
  ASSERT_EQ(acc->NetAccessAdd("", Acl(name, entries), 65000), 0u);
  ACCESS_INFO_1 info;
  uint32_t avail = 0;
  ASSERT_EQ(acc->NetAccessGetInfo("", name, 65000, info, avail), 0u);
  EXPECT_EQ(info.acc1_resource_name, name);
  ASSERT_EQ(info.acc1_list.size(), 70u);
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(info.acc1_list[i].acl_ugname, "G" + std::to_string(i));
    // Entry 0 carries no rights at all and must still be kept, with only the group bit added.
    EXPECT_EQ(info.acc1_list[i].acl_access, (i % 0x80) | ACCESS_GROUP);
  }
}

TEST_F(AccessTest, EnumGivesNamesRelativeToTheBaseRecursiveOrOneLevel) {
  for (const char* r : {"C:", "C:\\DATA", "C:\\DATA\\SUB", "C:\\DATA\\SUB\\F.TXT", "C:\\OTHER", "\\PRINT", "\\PRINT\\Q1",
                        "\\COMM\\COM1"})
    ASSERT_EQ(acc->NetAccessAdd("", Acl(r, {{"USERS", 1}}), 4096), 0u) << r;
  // Returns just the names, in the order the store gives them; the comparisons below depend on
  // that order.
  auto names = [&](const char* base, bool rec) {
    std::vector<ACCESS_INFO_1> out;
    uint32_t read = 0, total = 0;
    EXPECT_EQ(acc->NetAccessEnum("", base, rec, 65000, out, read, total), 0u);
    std::vector<std::string> n;
    for (auto& e : out) n.push_back(e.acc1_resource_name);
    return n;
  };
  // The base's own ACL comes back with an empty name, and C:\OTHER lies outside the base.
  EXPECT_EQ(names("C:\\DATA", true), (std::vector<std::string>{"", "\\SUB", "\\SUB\\F.TXT"}));
  // One level means the base and its direct children, so \SUB\F.TXT drops out.
  EXPECT_EQ(names("C:\\DATA", false), (std::vector<std::string>{"", "\\SUB"}));
  EXPECT_EQ(names("\\PRINT", true), (std::vector<std::string>{"", "\\Q1"}));
  // \COMM has no ACL of its own here, so no empty name appears.
  EXPECT_EQ(names("\\COMM", true), (std::vector<std::string>{"\\COM1"}));
  // 234 with whole records and the true total.
  std::vector<ACCESS_INFO_1> out;
  uint32_t read = 0, total = 0;
  // The buffer is 74 bytes. The record of C: takes 8 + 24 + 1 = 33 and that of \DATA 8 + 24 + 6 =
  // 38, together 71; the 3 bytes left cannot hold a third.
  EXPECT_EQ(acc->NetAccessEnum("", "C:", true, 8 + 24 + 1 + 8 + 24 + 9, out, read, total), ERROR_MORE_DATA);
  EXPECT_EQ(read, 2u);
  // The total counts the five resources on C: whether or not they fitted, but not those under
  // \PRINT and \COMM.
  EXPECT_EQ(total, 5u);
}

TEST_F(AccessTest, UserPermsComeFromOwnEntryElseTheUnionOfGroupsOnTheNearestAcl) {
  AddUser("JOE", "PW1");
  AddUser("ANN", "PW2");
  ASSERT_EQ(a->NetGroupAdd("", GROUP_INFO_1{"STAFF", ""}, 4096), 0u);
  ASSERT_EQ(a->NetGroupAddUser("", "STAFF", "JOE"), 0u);
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {{"USERS", ACCESS_READ}, {"STAFF", ACCESS_WRITE}, {"ANN", ACCESS_EXEC}}), 4096), 0u);
  uint16_t p = 0;
  EXPECT_EQ(acc->NetAccessGetUserPerms("", "JOE", "C:\\DATA\\SUB\\FILE", p), 0u);
  // JOE has no entry of his own, so read from USERS and write from STAFF are joined. The file has
  // no ACL, nor has SUB, so the one two levels up applies.
  EXPECT_EQ(p, ACCESS_READ | ACCESS_WRITE);
  EXPECT_EQ(acc->NetAccessGetUserPerms("", "ANN", "C:\\DATA", p), 0u);
  // ANN's own entry stands alone: the read right of USERS is not added to it.
  EXPECT_EQ(p, ACCESS_EXEC);
  EXPECT_EQ(acc->NetAccessGetUserPerms("", "JOE", "C:\\ELSEWHERE", p), 0u);
  // Where neither the path nor anything above it has an ACL, the call succeeds and gives no
  // rights.
  EXPECT_EQ(p, 0u);
  EXPECT_EQ(acc->NetAccessGetUserPerms("", "NOBODY", "C:\\DATA", p), NERR_UserNotFound);
  // A deleted account leaves no entry behind.
  ASSERT_EQ(a->NetUserDel("", "ANN"), 0u);
  ACCESS_INFO_1 info;
  uint32_t avail = 0;
  ASSERT_EQ(acc->NetAccessGetInfo("", "C:\\DATA", 65000, info, avail), 0u);
  EXPECT_EQ(info.acc1_list.size(), 2u);
  // Users ask only about themselves.
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  EXPECT_EQ(acc->NetAccessGetUserPerms("", "JOE", "C:\\DATA", p), 0u);
  EXPECT_EQ(acc->NetAccessGetUserPerms("", "ADMIN", "C:\\DATA", p), ERROR_ACCESS_DENIED);
}

TEST_F(AccessTest, ThePRightGovernsChangingAnAcl) {
  AddUser("JOE", "PW1");
  // Both ACLs have to be stored before JOE logs on, since a is the one session here and JOE could
  // not add them himself.
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {{"JOE", ACCESS_READ}}), 4096), 0u);
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\OWN", {{"JOE", ACCESS_PERM}}), 4096), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  ACCESS_INFO_1 info;
  uint32_t avail = 0;
  EXPECT_EQ(acc->NetAccessSetInfo("", "C:\\DATA", Acl("C:\\DATA", {{"JOE", 0x7F}}), 4096, 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(acc->NetAccessDel("", "C:\\DATA"), ERROR_ACCESS_DENIED);
  // SUB has no ACL yet, so the right to add one is taken from C:\DATA, which gives JOE read only.
  EXPECT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA\\SUB", {{"JOE", 0x7F}}), 4096), ERROR_ACCESS_DENIED);
  // Below an ACL that gives P, the user may create and change ACLs.
  EXPECT_EQ(acc->NetAccessAdd("", Acl("C:\\OWN\\SUB", {{"JOE", ACCESS_READ | ACCESS_PERM}}), 4096), 0u);
  // The new ACL is now the nearest one for SUB. It was stored with the P right for JOE, so he
  // keeps control of it.
  EXPECT_EQ(acc->NetAccessGetInfo("", "C:\\OWN\\SUB", 65000, info, avail), 0u);
  ASSERT_EQ(Logoff(*a), 0u);
  // With nobody logged on, the P right that JOE holds on C:\OWN is of no use.
  EXPECT_EQ(acc->NetAccessAdd("", Acl("C:\\OWN\\X", {}), 4096), ERROR_ACCESS_DENIED);
}

// Through the file service: the LAN service registered as the program
// registers it at start-up.
class AccessFilesTest : public AccessTest {
 protected:
  // The base must come first: the configuration uses its database and its directory, and C: is
  // mapped to the c directory below that.
  void SetUp() override {
    AccessTest::SetUp();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
    // The share is added with ACCESS_READ only, yet the tests below create files through it once
    // the ACL allows that.
    AddShare("DATA", "C:\\DATA", ACCESS_READ);
    AddUser("JOE", "PW1");
  }
  // The LAN service goes down first, while the database and directory it was started with still
  // exist.
  void TearDown() override {
    LanShutdown();
    AccessTest::TearDown();
  }
  // Fails if the file exists, so a result of 0 proves that a new file was made. The handle is
  // closed at once and the file stays; on failure there is no handle to close.
  static APIRET Create(const std::string& path) {
    HFILE h = 0;
    uint32_t action = 0;
    APIRET rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == 0) DosClose(h);
    return rc;
  }
};

TEST_F(AccessFilesTest, CreatingThroughAShareNeedsWriteAndFallsBackToTheParentAcl) {
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {{"JOE", ACCESS_READ | ACCESS_WRITE}}), 4096), 0u);
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA\\SUB", {{"JOE", ACCESS_READ}}), 4096), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  // The ACL of SUB is nearer than that of DATA and gives read only, so the write right further up
  // does not help.
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\SUB\\NEW.TXT"), ERROR_ACCESS_DENIED);
  // Looks on the host directly: a refusal must come before the file is made, not after.
  EXPECT_FALSE(std::filesystem::exists(dir + "/c/data/sub/NEW.TXT"));
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\TOP.TXT"), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir + "/c/data/TOP.TXT"));
  // Without the ACL of SUB, the one of DATA decides.
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(acc->NetAccessDel("", "C:\\DATA\\SUB"), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  // Create refuses existing files, so this also confirms that the first attempt left nothing
  // behind.
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\SUB\\NEW.TXT"), 0u);
  // Deleting and listing need D and R.
  EXPECT_EQ(DosDelete("\\\\SRV1\\DATA\\SUB\\NEW.TXT"), ERROR_ACCESS_DENIED);
  HDIR hd = HDIR_CREATE;
  FILEFINDBUF3 fb;
  uint32_t n = 1;
  EXPECT_EQ(DosFindFirst("\\\\SRV1\\DATA\\*", &hd, FILE_DIRECTORY, fb, &n), 0u);
  DosFindClose(hd);
}

TEST_F(AccessFilesTest, ReadingListingAndDeletingFollowTheRightsAndAdministratorsPass) {
  // Written straight to the host directory, so no ACL is asked and the file is there for the
  // refused calls.
  std::ofstream(dir + "/c/data/f.txt") << "x";
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {{"JOE", ACCESS_WRITE}}), 4096), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  HFILE h = 0;
  uint32_t action = 0;
  EXPECT_EQ(DosOpen("\\\\SRV1\\DATA\\f.txt", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
            ERROR_ACCESS_DENIED);
  HDIR hd = HDIR_CREATE;
  FILEFINDBUF3 fb;
  uint32_t n = 1;
  EXPECT_EQ(DosFindFirst("\\\\SRV1\\DATA\\*", &hd, 0, fb, &n), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("\\\\SRV1\\DATA\\f.txt"), ERROR_ACCESS_DENIED);
  // A change of the ACL is seen at once (the cached answer is renewed).
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(acc->NetAccessSetInfo("", "C:\\DATA", Acl("C:\\DATA", {{"JOE", ACCESS_READ | ACCESS_DELETE}}), 4096, 0), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  ASSERT_EQ(DosOpen("\\\\SRV1\\DATA\\f.txt", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr), 0u);
  DosClose(h);
  // Reading and writing need both rights; the ACL now gives read and delete, so the open is
  // refused as a whole.
  EXPECT_EQ(DosOpen("\\\\SRV1\\DATA\\f.txt", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("\\\\SRV1\\DATA\\f.txt"), 0u);
  // Group membership counts too.
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(a->NetGroupAdd("", GROUP_INFO_1{"WRITERS", ""}, 4096), 0u);
  // Replaces the whole list, so JOE's own entry is gone and only membership of WRITERS can help
  // him.
  ASSERT_EQ(acc->NetAccessSetInfo("", "C:\\DATA", Acl("C:\\DATA", {{"WRITERS", ACCESS_CREATE}}), 4096, 0), 0u);
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\G.TXT"), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  ASSERT_EQ(a->NetGroupAddUser("", "WRITERS", "JOE"), 0u);
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\ADMIN.TXT"), 0u);   // administrators pass
  ASSERT_EQ(Logon(*a, "JOE", "PW1"), 0u);
  // The same call that failed before JOE joined the group. The create right alone is enough,
  // although Create opens for reading and writing.
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\G.TXT"), 0u);
}

}  // namespace

namespace {

// An open file is recorded only after the file service's own check.
TEST_F(AccessTest, OpenFileRecordsNeedTheRightsOfTheirWayOfOpening) {
  std::ofstream(dir + "/c/data/f.txt") << "x";
  AddShare("DATA", "C:\\DATA", ACCESS_READ);
  AddUser("JOE", "PW1");
  ASSERT_EQ(acc->NetAccessAdd("", Acl("C:\\DATA", {{"JOE", ACCESS_READ}}), 4096), 0u);
  // A second session on the same domain: JOE works through ws, while a keeps its own logon for the
  // listing at the end.
  auto ws = OpenAs("WS3");
  ASSERT_EQ(Logon(*ws, "JOE", "PW1"), 0u);
  // JOE holds read only. One bit beyond that refuses the whole request, even when the read bit is
  // set as well.
  struct Case {
    uint16_t perms;
    APIRET rc;
  } cases[] = {
      {PERM_FILE_READ, 0},
      {PERM_FILE_READ | PERM_FILE_WRITE, ERROR_ACCESS_DENIED},
      {PERM_FILE_WRITE, ERROR_ACCESS_DENIED},
      {PERM_FILE_CREATE | PERM_FILE_READ | PERM_FILE_WRITE, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    uint32_t id = 0;
    EXPECT_EQ(ws->OpenFileAdd("SRV1", "DATA", "f.txt", c.perms, id), c.rc) << c.perms;
    if (c.rc == 0) {
      // The id is valid only after success; removing the record here lets the total below be 0.
      EXPECT_EQ(ws->OpenFileRemove("SRV1", id), 0u);
    }
  }
  std::vector<FILE_INFO_2> files;
  uint32_t read = 0, total = 0;
  FRK resume{};
  // Empty filters and a zeroed resume key list from the start. A total of 0 shows that the refused
  // opens recorded nothing.
  ASSERT_EQ(a->NetFileEnum2("", "", "", 65000, files, read, total, resume), 0u);
  EXPECT_EQ(total, 0u);
}

}  // namespace
