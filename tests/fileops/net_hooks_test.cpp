// The LAN server's services of the file list and the copy engine, on a
// fresh embedded domain whose server SRV1 (this machine) serves drive D:.
#include "fileops/net_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "core/filelist/file_list_fixture.h"
#include "fileops/copy_engine.h"
#include "fileops/fileops_hooks.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/lan/lan_access.h"
#include "platform/netbios/modules.h"

namespace {

// Runs the hooks set by RegisterNetHooks against an embedded domain whose database lies in a
// temporary directory. SetUp opens the domain, logs ADMIN on and starts the LAN layer on the same
// database, so the hooks and the tests work on the same ACLs and limits. The tests prepare shares,
// ACLs and limits through domain and access, call a hook or a file operation that uses it, and
// read the outcome back through access or the file list. Entry points can be marked absent by
// name, after which RegisterNetHooks is called again before the effect is checked.
const char* const SIZE_LIMIT_FUNCTIONS[] = {"NETDASDGETINFO", "NETDASDSETINFO", "NETDASDADD",
                                            "NETDASDDEL",     "NETDASDCHECK",   "NETDASDENUM"};

class NetHooksTest : public DriveDTest {
 protected:
  void SetUp() override {
    DriveDTest::SetUp();
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/keldar-nethooks-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dbDir = tmpl;
    const std::string db = dbDir + "/domain.db";
    DomainOpenConfig cfg;
    cfg.database = db;
    cfg.computerName = "SRV1";
    cfg.loginUser = "admin";
    cfg.domainName = "TESTDOM";
    cfg.drives = {{'D', root}};
    APIRET rc = 0;
    std::string msg;
    domain = EmbeddedDomain::Open(cfg, rc, msg);
    ASSERT_TRUE(domain) << msg << " rc " << rc;
    // The password has to be set before the logon below, which uses it.
    ASSERT_EQ(domain->NetUserPasswordSet("", "ADMIN", "", "ADM1NPW"), 0u);
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    ASSERT_EQ(domain->NetWkstaSetUID2("", "ADMIN", "ADM1NPW", WKSTA_FORCE, 4096, info, avail), 0u);
    access = domain->Access();
    ASSERT_NE(access, nullptr);
    UseEmbeddedDomain();
    ASSERT_EQ(LanInitialise(LanConfig{db, "SRV1", {{'D', root}}}, msg), 0u) << msg;
    RegisterNetHooks();
  }
  // Hooks, switches and the LAN layer are global and would leak into the next test. The LAN layer
  // is shut down before the domain is released, and the database directory goes only after both.
  void TearDown() override {
    LanShutdown();
    SetDirLimitFunctions(nullptr, nullptr);
    SetFileopsNetHooks({});
    // A test that stops at a failed ASSERT leaves its entry point marked absent, so they are all
    // restored here.
    DosSetEntryAbsent("NETAPI", "", false);
    for (const char* name : SIZE_LIMIT_FUNCTIONS) DosSetEntryAbsent("NETAPI", name, false);
    ListSwitch.showDirSize = false;
    // This plain pointer came from the domain and must not be used once the domain is released.
    access = nullptr;
    domain.reset();
    // With an error code remove_all reports a failure without throwing, so the base TearDown still
    // runs.
    std::error_code ec;
    std::filesystem::remove_all(dbDir, ec);
    DriveDTest::TearDown();
  }

  void MakeFileOf(const std::string& rel, size_t bytes) const { MakeFile(rel, std::string(bytes, 'x')); }
  // Entries are numbered from 1. The result points into the list, so look the entry up again after
  // each ReadDirectory; an unknown name gives null.
  const FileEntry* Entry(const FileList& list, std::string_view name) const {
    for (int i = 1; i <= list.count; ++i)
      if (EntryName(list[i]) == name) return &list[i];
    return nullptr;
  }
  void AddShare(const std::string& name, const std::string& path) {
    SHARE_INFO_2 s;
    s.shi2_netname = name;
    s.shi2_path = path;
    ASSERT_EQ(domain->NetShareAdd("", s, 4096), 0u) << name;
  }
  static ACCESS_INFO_1 Acl(const std::string& resource, std::vector<ACCESS_LIST> entries) {
    ACCESS_INFO_1 r;
    r.acc1_resource_name = resource;
    r.acc1_list = std::move(entries);
    return r;
  }
  // The entries of a resource's own ACL as "NAME:access"; "none" without one.
  std::string AclText(const std::string& resource) {
    ACCESS_INFO_1 info;
    uint32_t avail = 0;
    APIRET rc = access->NetAccessGetInfo("", resource, 65000, info, avail);
    // Having no ACL is an expected outcome. Other failures are returned as text, so that the
    // comparison in the test shows their code.
    if (rc == NERR_ACFNotFound) return "none";
    if (rc != 0) return "error " + std::to_string(rc);
    std::string text;
    for (const ACCESS_LIST& e : info.acc1_list) {
      if (!text.empty()) text += ' ';
      text += e.acl_ugname + ":" + std::to_string(e.acl_access);
    }
    return text;
  }
  DASD_INFO_0 LimitOf(const std::string& path) {
    DASD_INFO_0 info;
    uint32_t avail = 0;
    // EXPECT is needed here because a fatal ASSERT can only be used in a function that returns
    // void.
    EXPECT_EQ(access->NetDASDGetInfo("", path, false, 4096, info, avail), 0u) << path;
    return info;
  }

  std::string dbDir;
  std::shared_ptr<EmbeddedDomain> domain;
  NetAccessBackend* access = nullptr;
  FileList list;
};

TEST_F(NetHooksTest, ShowDirSizeFillsTheUsedKilobytesOfEachDirectory) {
  MakeDir("big");
  MakeFileOf("big/a.dat", 3000);
  MakeDir("big/inner");
  MakeFileOf("big/inner/b.dat", 2048);
  MakeDir("empty");
  MakeFileOf("plain.txt", 5000);
  ASSERT_TRUE(DirLimitFunctionsAvailable());
  ListSwitch.showDirSize = true;

  // At the root of the drive and in a directory below it.
  QueueEnter();
  // The queued Enter is a probe: a message box would consume it and close, so the test would fail
  // on the check below and not hang.
  ReadDirectory(list, "*", "*");
  EXPECT_TRUE(KeyAvailable());  // no box asked anything
  EXPECT_TRUE(ListSwitch.showDirSize);
  ASSERT_NE(Entry(list, "big"), nullptr);
  // 3000 + 2048 bytes are 4.93 KB and show as 5, so a started kilobyte is not cut off. Without the
  // inner directory the result would be 3.
  EXPECT_EQ(Entry(list, "big")->size, 5u);  // 5048 bytes in the tree
  EXPECT_EQ(Entry(list, "empty")->size, 0u);
  EXPECT_EQ(Entry(list, "plain.txt")->size, 5000u);  // files keep their bytes

  ASSERT_EQ(DosSetCurrentDir("\\big"), NO_ERROR);
  ReadDirectory(list, "*", "*");
  EXPECT_TRUE(KeyAvailable());
  ASSERT_NE(Entry(list, "inner"), nullptr);
  EXPECT_EQ(Entry(list, "inner")->size, 2u);
  // The parent entry stays at 0, although the tree above it holds files.
  EXPECT_EQ(Entry(list, "..")->size, 0u);
}

TEST_F(NetHooksTest, AMissingSizeLimitFunctionTakesEverySizeLimitAway) {
  MakeDir("big");
  MakeFileOf("big/a.dat", 3000);
  ASSERT_TRUE(SizeLimitsAvailable());
  // Each function is taken away alone and put back before the next, so every single one is shown
  // to be enough to switch the limits off.
  for (const char* name : SIZE_LIMIT_FUNCTIONS) {
    DosSetEntryAbsent("NETAPI", name, true);
    RegisterNetHooks();
    EXPECT_FALSE(DirLimitFunctionsAvailable()) << name;
    EXPECT_FALSE(SizeLimitsAvailable()) << name;
    EXPECT_NE(NetHooks().aclCopy, nullptr) << name;  // ACLs are no size-limit function
    DosSetEntryAbsent("NETAPI", name, false);
  }
  DosSetEntryAbsent("NETAPI", "", true);
  RegisterNetHooks();
  EXPECT_FALSE(SizeLimitsAvailable());
  DosSetEntryAbsent("NETAPI", "", false);
  RegisterNetHooks();
  EXPECT_TRUE(SizeLimitsAvailable());
  EXPECT_TRUE(DirLimitFunctionsAvailable());

  // Without the check function the file list stops showing sizes.
  DosSetEntryAbsent("NETAPI", "NETDASDCHECK", true);
  RegisterNetHooks();
  // Reading the list is expected to clear this switch by itself, without a box, and to leave the
  // directory sizes at 0.
  ListSwitch.showDirSize = true;
  QueueEnter();
  ReadDirectory(list, "*", "*");
  EXPECT_TRUE(KeyAvailable());
  EXPECT_FALSE(ListSwitch.showDirSize);
  ASSERT_NE(Entry(list, "big"), nullptr);
  EXPECT_EQ(Entry(list, "big")->size, 0u);
}

TEST_F(NetHooksTest, PathsResolveToTheirServerAndItsOwnPath) {
  MakeDir("data");
  MakeDir("data/sub");
  AddShare("DATA", "D:\\data");
  // The path of this share already ends in a backslash, so \\SRV1\WHOLE\data shows that joining
  // gives D:\data without a doubled separator.
  AddShare("WHOLE", "D:\\");
  struct Case {
    const char* path;
    APIRET rc;
    const char* server;
    const char* serverPath;
  } cases[] = {
      {"D:\\", 0, "", "D:\\"},
      {"D:\\data\\sub\\", 0, "", "D:\\data\\sub"},
      {"d:\\data\\..\\data\\.\\sub", 0, "", "D:\\data\\sub"},
      {"data\\sub", 0, "", "D:\\data\\sub"},  // against the current directory
      {"\\\\SRV1\\DATA", 0, "\\\\SRV1", "D:\\data"},
      {"\\\\SRV1\\DATA\\sub", 0, "\\\\SRV1", "D:\\data\\sub"},
      {"//srv1/data/sub/x", 0, "\\\\srv1", "D:\\data\\sub\\x"},
      {"\\\\SRV1\\WHOLE\\data", 0, "\\\\SRV1", "D:\\data"},
      {"\\\\SRV1\\NOSUCH\\sub", NERR_NetNameNotFound, "", ""},
      {"\\\\NOSERVER\\DATA", ERROR_BAD_NETPATH, "", ""},
  };
  ASSERT_NE(NetHooks().resolveServerPath, nullptr);
  for (const Case& c : cases) {
    // The preset text catches a hook that reports success but leaves an output untouched; for a
    // local path the server must really be emptied. After an error the outputs are not compared.
    std::string server = "old", serverPath = "old";
    EXPECT_EQ(NetHooks().resolveServerPath(c.path, server, serverPath), c.rc) << c.path;
    if (c.rc != 0) continue;
    EXPECT_EQ(server, c.server) << c.path;
    EXPECT_EQ(serverPath, c.serverPath) << c.path;
  }
}

TEST_F(NetHooksTest, AclCopyGivesTheTargetTheEntriesOfTheSource) {
  // The ACLs below name JOE, so the account is created first.
  USER_INFO_2 joe;
  joe.usri2_name = "JOE";
  joe.usri2_password = "JOEPW1";
  joe.usri2_priv = USER_PRIV_USER;
  ASSERT_EQ(domain->NetUserAdd("", joe, 4096), 0u);
  MakeDir("data");
  AddShare("DATA", "D:\\data");
  struct Case {
    const char* what;
    std::vector<ACCESS_LIST> source;  // empty: the source has no ACL
    std::vector<ACCESS_LIST> target;  // empty: the target has no ACL
    const char* targetPath;
    // ACLs are compared as decimal text: USERS with ACCESS_READ (1) reads back with bit 0x8000
    // added, giving 32769, while JOE's 0x07 stays 7.
    const char* expected;
  } cases[] = {
      {"onto a target without an ACL", {{"USERS", ACCESS_READ}, {"JOE", 0x07}}, {}, "D:\\dst",
       "USERS:32769 JOE:7"},
      {"replacing the target's own", {{"JOE", ACCESS_READ}}, {{"USERS", 0x7F}}, "D:\\dst", "JOE:1"},
      {"through a network path", {{"JOE", 0x03}}, {}, "\\\\SRV1\\DATA\\dst", "JOE:3"},
      {"a source without one clears the target", {}, {{"JOE", 0x7F}}, "D:\\dst", "none"},
      {"neither has one", {}, {}, "D:\\dst", "none"},
  };
  for (const Case& c : cases) {
    // All cases use the same names, so the directories and ACLs of the previous case are removed
    // first; otherwise "none" could not be told from a leftover.
    std::filesystem::remove_all(Host("src"));
    std::filesystem::remove_all(Host("dst"));
    std::filesystem::remove_all(Host("data/dst"));
    MakeDir("src");
    MakeDir("dst");
    MakeDir("data/dst");
    // The ACL is looked up under the server's own path in upper case. The share DATA stands for
    // D:\data, so the network target \\SRV1\DATA\dst has the resource D:\DATA\DST.
    const std::string targetResource = std::string(c.targetPath).starts_with("D:") ? "D:\\DST" : "D:\\DATA\\DST";
    // The results are ignored because in the first case there is nothing to delete yet.
    access->NetAccessDel("", "D:\\SRC");
    access->NetAccessDel("", targetResource);
    if (!c.source.empty()) {
      ASSERT_EQ(access->NetAccessAdd("", Acl("D:\\SRC", c.source), 65000), 0u) << c.what;
    }
    if (!c.target.empty()) {
      ASSERT_EQ(access->NetAccessAdd("", Acl(targetResource, c.target), 65000), 0u) << c.what;
    }

    // Taken before the copy to show that the source keeps its ACL, or its lack of one.
    const std::string sourceBefore = AclText("D:\\SRC");
    EXPECT_EQ(NetHooks().aclCopy("D:\\src", c.targetPath), 0u) << c.what;
    EXPECT_EQ(AclText(targetResource), c.expected) << c.what;
    EXPECT_EQ(AclText("D:\\SRC"), sourceBefore) << c.what;
  }
}

TEST_F(NetHooksTest, NewDirectoriesGetTheSourcesAclAndEnforcedLimit) {
  MakeDir("src");
  MakeFileOf("src/a.dat", 8192);
  MakeDir("nolimit");
  ASSERT_EQ(access->NetAccessAdd("", Acl("D:\\SRC", {{"USERS", ACCESS_READ}}), 65000), 0u);
  DASD_INFO_0 limit;
  limit.d0_resource_name = "D:\\SRC";
  limit.d0_max = 4;  // below the 8 KB used: only an enforced limit may be
  limit.d0_flag = 1;
  limit.d0_thresh = 80;
  limit.d0_delta = 5;
  ASSERT_EQ(access->NetDASDAdd("", limit, 4096), 0u);

  CopyStatsReset();
  QueueEnter();
  // Neither new nor deep exists, so the path is built in two steps; the ACL and limit are checked
  // on the last directory.
  EXPECT_EQ(CreateDirPath("D:\\src", "D:\\new\\deep", COPY_DIR_ACL | COPY_DIR_LIMIT), 0u);
  EXPECT_TRUE(KeyAvailable());  // no error box
  EXPECT_EQ(AclText("D:\\NEW\\DEEP"), "USERS:32769");
  DASD_INFO_0 copied = LimitOf("D:\\NEW\\DEEP");
  EXPECT_EQ(copied.d0_max, 4u);
  EXPECT_EQ(copied.d0_flag, 1);
  EXPECT_EQ(copied.d0_thresh, 80);
  EXPECT_EQ(copied.d0_delta, 5);
  EXPECT_TRUE(SizeLimitSwitch);

  // A source without a limit gives none.
  EXPECT_EQ(CreateDirPath("D:\\nolimit", "D:\\other", COPY_DIR_LIMIT), 0u);
  EXPECT_TRUE(KeyAvailable());
  // No limit reads as a maximum of 0 with a successful return code, which LimitOf checks as well.
  EXPECT_EQ(LimitOf("D:\\OTHER").d0_max, 0u);
}

}  // namespace
