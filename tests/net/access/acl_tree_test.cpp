// ACL-Tree on a real domain: copying an ACL into a subtree (with and
// without the files' own ACLs), the entry operations, links and failures
// on the way, and the print of a tree.
#include "access_fixture.h"
#include "platform/dos/dos_testing.h"
#include "ui/boxes.h"

namespace {

// Walks an ACL operation over a small directory tree on the embedded domain and reads the stored
// ACLs back. The fixture builds the tree with ACLs on its top and on two files, and leaves the
// directories between without one. Walk fills in a request for C:\DATA and hands it to
// AclTreeWalk, whose result gives the return code, the failures and where it stopped. Rights tells
// two cases apart: "-" is no ACL at all, "" is an ACL without that name.
constexpr const char* SRV = "\\\\SRV1";

// The tests change the same tree several times, so the order of the walks inside a test matters.
class AclTreeTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    // JOE has to exist before the ACL that names him is stored, as an unknown user is refused with
    // NERR_UserNotFound.
    AddUser("JOE", "PW1");
    MakeDirs({"data/sub/deep", "data/two"});
    MakeFile("data/f.txt");
    MakeFile("data/sub/g.txt");
    Put(Acl("C:\\DATA", {{"USERS", ACCESS_READ}, {"JOE", ACCESS_READ | ACCESS_WRITE}}, 0x0011));
    Put(Acl("C:\\DATA\\F.TXT", {{"ADMINS", 0x7F}}));
    Put(Acl("C:\\DATA\\SUB\\G.TXT", {{"ADMINS", 0x7F}}));
  }
  void TearDown() override {
    // Faults are registered outside the fixture, so one left in place could reach a later test.
    DosTestClearFaults();
    AccessTest::TearDown();
  }
  AclTreeResult Walk(uint16_t op, bool exclude = false, const std::string& name = "", uint16_t access = 0,
                     const AclTreeProgress& progress = {}) {
    AclTreeRequest r;
    r.server = SRV;
    r.resource = "C:\\DATA";
    r.cls = AclClass::FileTree;
    r.operation = op;
    r.name = name;
    r.access = access;
    r.excludeFiles = exclude;
    // A copy needs the ACL to hand down, read at the moment of the walk so that it includes what
    // the test stored before. The entry operations work from name and access instead.
    if (op == ACL_TREE_COPY) {
      EXPECT_EQ(Get("C:\\DATA", r.source), 0u);
    }
    return AclTreeWalk(r, progress);
  }
};

TEST_F(AclTreeTest, CopyGivesEveryDirectoryTheSourceAndExcludeKeepsTheFilesOwn) {
  // Excluding comes first. The other pass overwrites the files' own ACLs, after which nothing
  // would be left to show that they had been kept.
  for (bool exclude : {true, false}) {
    AclTreeResult r = Walk(ACL_TREE_COPY, exclude);
    EXPECT_EQ(r.rc, 0u);
    EXPECT_EQ(r.failures, 0u);
    for (const char* d : {"C:\\DATA\\SUB", "C:\\DATA\\SUB\\DEEP", "C:\\DATA\\TWO"}) {
      ACCESS_INFO_1 acl;
      ASSERT_EQ(Get(d, acl), 0u) << d;
      EXPECT_EQ(acl.acc1_attr, 0x0011) << d;
      EXPECT_EQ(Rights(d, "JOE"), "RW") << d;
    }
    const char* fileRights = exclude ? "" : "RW";
    EXPECT_EQ(Rights("C:\\DATA\\F.TXT", "JOE"), fileRights) << exclude;
    EXPECT_EQ(Rights("C:\\DATA\\SUB\\G.TXT", "JOE"), fileRights) << exclude;
    // A file without an ACL of its own never gets one.
    ACCESS_INFO_1 none;
    EXPECT_EQ(Get("C:\\DATA\\SUB\\DEEP\\NONE.TXT", none), NERR_ACFNotFound);
  }
}

TEST_F(AclTreeTest, ARecordOfManyEntriesIsCopiedWhole) {
  std::vector<ACCESS_LIST> many;
  for (int i = 0; i < 70; ++i) {
    std::string g = "G" + std::to_string(i);
    AddGroup(g);
    // The remainder keeps the access within the seven rights bits, from 1 to 127.
    many.push_back({g, static_cast<uint16_t>(1 + i % 0x7F)});
  }
  ASSERT_EQ(NetAccessSetInfo("", "C:\\DATA", 1, Acl("C:\\DATA", many), 65000, 0), 0u);
  EXPECT_EQ(Walk(ACL_TREE_COPY).rc, 0u);
  ACCESS_INFO_1 acl;
  ASSERT_EQ(Get("C:\\DATA\\SUB\\DEEP", acl), 0u);
  // The copy carries the name of the directory it was stored for, not that of its source.
  EXPECT_EQ(acl.acc1_resource_name, "C:\\DATA\\SUB\\DEEP");
  ASSERT_EQ(acl.acc1_list.size(), 70u);
  EXPECT_EQ(acl.acc1_list[69].acl_ugname, "G69");
  // The entries were stored without the group flag and come back with it. G69 has 1 + 69 = 70 as
  // its rights.
  EXPECT_EQ(acl.acc1_list[69].acl_access, (1 + 69 % 0x7F) | ACCESS_GROUP);
}

TEST_F(AclTreeTest, EntryOperationsReachDirectoriesAndFilesWithAcls) {
  // JOE already has RW on C:\DATA. Adding him again leaves R, so an add sets the rights of an
  // existing entry and does not merge them.
  EXPECT_EQ(Walk(ACL_TREE_ADD, false, "JOE", ACCESS_READ).rc, 0u);
  for (const char* r : {"C:\\DATA", "C:\\DATA\\SUB\\DEEP", "C:\\DATA\\F.TXT", "C:\\DATA\\SUB\\G.TXT"})
    EXPECT_EQ(Rights(r, "JOE"), "R") << r;
  EXPECT_EQ(Walk(ACL_TREE_REPLACE, false, "JOE", ACCESS_READ | ACCESS_EXEC).rc, 0u);
  EXPECT_EQ(Rights("C:\\DATA\\SUB", "JOE"), "RX");
  EXPECT_EQ(Walk(ACL_TREE_DELETE, false, "JOE").rc, 0u);
  // The empty text, not "-", shows that the ACLs themselves remain after JOE's entry is gone.
  for (const char* r : {"C:\\DATA", "C:\\DATA\\SUB", "C:\\DATA\\F.TXT"}) EXPECT_EQ(Rights(r, "JOE"), "") << r;
}

TEST_F(AclTreeTest, LinksAreNeverFollowed) {
  MakeDirs({"outside/inner"});
  // The link sits inside the tree and points to a directory beside it. Both the path through the
  // link and the target's own path are checked, and TWO shows that the walk still covered the
  // rest.
  std::filesystem::create_directory_symlink(dir + "/c/outside", dir + "/c/data/link");
  EXPECT_EQ(Walk(ACL_TREE_ADD, false, "JOE", ACCESS_READ).rc, 0u);
  ACCESS_INFO_1 acl;
  for (const char* r : {"C:\\DATA\\LINK", "C:\\DATA\\LINK\\INNER", "C:\\OUTSIDE", "C:\\OUTSIDE\\INNER"})
    EXPECT_EQ(Get(r, acl), NERR_ACFNotFound) << r;
  EXPECT_EQ(Rights("C:\\DATA\\TWO", "JOE"), "R");
}

TEST_F(AclTreeTest, AFailureIsReportedWithItsResourceAndStopsOrGoesOnAsAnswered) {
  // A user who does not exist: every store fails.
  std::vector<std::string> seen;
  AclTreeProgress stop;
  // Returning false from the callback ends the walk. The top of the tree is handled first, so it
  // is the one resource reported and nothing has been changed.
  stop.failed = [&](const std::string& res, APIRET rc) {
    seen.push_back(res + " " + std::to_string(rc));
    return false;
  };
  AclTreeResult r = Walk(ACL_TREE_ADD, false, "NOBODY", ACCESS_READ, stop);
  EXPECT_EQ(r.rc, NERR_UserNotFound);
  EXPECT_EQ(r.stoppedAt, "C:\\DATA");
  EXPECT_EQ(r.changed, 0u);
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\DATA 2221"}));

  // A directory that cannot be read half-way: the walk says where, and a
  // continued walk still counts the failure.
  DosFault f;
  f.call = DosFaultCall::DirRead;
  // The walk reads directories through the server's drive share, so the fault has to name that
  // form of the path and not C:\DATA\SUB.
  f.path = "\\\\SRV1\\C$\\DATA\\SUB";
  // With 0 the fault is not used up by the first walk; the one that goes on meets it again.
  f.times = 0;
  DosTestAddFault(f);
  r = Walk(ACL_TREE_ADD, false, "JOE", ACCESS_READ, stop);
  EXPECT_NE(r.rc, 0u);
  EXPECT_EQ(r.stoppedAt, "C:\\DATA\\sub");   // the directory's name as the host has it
  EXPECT_EQ(Rights("C:\\DATA\\SUB\\DEEP", "JOE"), "-");
  AclTreeProgress goOn;
  goOn.failed = [](const std::string&, APIRET) { return true; };
  // X differs from the R of the walk before, so finding it on TWO proves that this walk got past
  // the failure. The return code is 0 all the same, and the failure shows in the count.
  r = Walk(ACL_TREE_ADD, false, "JOE", ACCESS_EXEC, goOn);
  EXPECT_EQ(r.rc, 0u);
  EXPECT_GE(r.failures, 1u);
  EXPECT_EQ(Rights("C:\\DATA\\TWO", "JOE"), "X");

  AclTreeProgress cancel;
  cancel.cancelled = [] { return true; };
  r = Walk(ACL_TREE_DELETE, false, "JOE", 0, cancel);
  EXPECT_EQ(r.rc, static_cast<APIRET>(CANCELLED));
  // Cancelling is noticed at the top of the tree already, which is named as the place where the
  // walk stopped.
  EXPECT_EQ(r.stoppedAt, "C:\\DATA");
}

TEST_F(AclTreeTest, SpecialRootWalksWhatIsBelowIt) {
  Put(Acl("\\PRINT", {{"USERS", ACCESS_READ}}));
  Put(Acl("\\PRINT\\Q1", {{"ADMINS", 0x7F}}));
  // Walk is tied to C:\DATA, so this request is filled in by hand, its source included. The copy
  // replaces the queue's ACL as a whole: USERS arrives and ADMINS is gone.
  AclTreeRequest r;
  r.server = SRV;
  r.resource = "\\PRINT";
  r.cls = AclClass::SpecialRoot;
  r.operation = ACL_TREE_COPY;
  ASSERT_EQ(Get("\\PRINT", r.source), 0u);
  EXPECT_EQ(AclTreeWalk(r, {}).rc, 0u);
  EXPECT_EQ(Rights("\\PRINT\\Q1", "USERS"), "R");
  EXPECT_EQ(Rights("\\PRINT\\Q1", "ADMINS"), "");
}

TEST_F(AclTreeTest, PrintListsEveryAclOfTheTree) {
  Put(Acl("C:\\DATA\\SUB\\DEEP", {{"JOE", 0}}));
  std::vector<std::string> lines;
  EXPECT_EQ(AclTreePrint(SRV, "C:\\DATA", AclClass::FileTree, {},
                         [&](std::string_view l) { return lines.emplace_back(l), APIRET{0}; }),
            0u);
  // SUB and TWO have no ACL and are left out. Subdirectories come before the files of a directory,
  // so F.TXT is last. Directory names appear as the host has them, file names in the upper case of
  // their ACLs.
  std::vector<std::string> want = {"C:\\DATA",           " Audit Events: ( All )",
                                   " *USERS:R",          " JOE:RW",
                                   "C:\\DATA\\sub\\deep", " Audit Events: ( None )",
                                   " JOE:N",             "C:\\DATA\\sub\\G.TXT",
                                   " Audit Events: ( None )", " *ADMINS:RWCXDAP",
                                   "C:\\DATA\\F.TXT",    " Audit Events: ( None )",
                                   " *ADMINS:RWCXDAP"};
  EXPECT_EQ(lines, want);
}

}  // namespace
