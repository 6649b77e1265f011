// A fresh embedded domain in a temporary directory: server SRV1 (this
// machine, drive C: = the directory's "c" folder) with its administrator
// ADMIN, whose first password the fixture sets and logs on with.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/embedded/embedded_domain.h"
#include "platform/embedded/embedded_switches.h"
#include "platform/netbios/modules.h"

// Builds a new domain for each test and removes it afterwards. SetUp resets the process-wide
// switches, creates the directory, opens the domain as SRV1 and leaves a logged on as ADMIN. The
// helpers AddUser and AddShare work through that logon, while OpenAs gives a test further
// instances on the same database file.
class DomainTest : public ::testing::Test {
 protected:
  static constexpr const char* ADMIN_PW = "ADM1NPW";
  void SetUp() override {
    EmbeddedResetSwitches();
    EmbeddedTestSwitches().logonFailureDelayMs = 0;   // tests make many failed logons
    DosResetEntrySwitches();
    UseEmbeddedDomain();
    // mkdtemp writes the unique name into this array, so it must be a writable copy and not a
    // pointer to the literal.
    char tmpl[] = "/tmp/keldar-lan-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/c/data/sub");
    db = dir + "/domain.db";
    a = OpenAs("SRV1");
    ASSERT_TRUE(a);
    // Has to come before the logon: the new administrator's empty password counts as expired.
    ASSERT_EQ(a->NetUserPasswordSet("", "ADMIN", "", ADMIN_PW), 0u);
    ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  }
  void TearDown() override {
    EmbeddedResetSwitches();
    DosResetEntrySwitches();
    std::filesystem::remove_all(dir);
  }

  std::shared_ptr<EmbeddedDomain> OpenAs(const std::string& computer) {
    DomainOpenConfig cfg;
    cfg.database = db;
    cfg.computerName = computer;
    cfg.loginUser = "admin";
    cfg.domainName = "TESTDOM";
    cfg.drives = {{'C', dir + "/c"}};
    APIRET rc = 0;
    std::string msg;
    auto d = EmbeddedDomain::Open(cfg, rc, msg);
    // Only EXPECT is possible in a function that returns a value, so after a failure the caller
    // gets a null pointer.
    EXPECT_TRUE(d) << msg << " rc " << rc;
    return d;
  }
  static APIRET Logon(EmbeddedDomain& d, const std::string& user, const std::string& pw) {
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    // WKSTA_FORCE lets a logon replace the one already there.
    return d.NetWkstaSetUID2("", user, pw, WKSTA_FORCE, 4096, info, avail);
  }
  static APIRET Logoff(EmbeddedDomain& d) {
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    // An empty user name means log off.
    return d.NetWkstaSetUID2("", "", "", WKSTA_NOFORCE, 4096, info, avail);
  }
  // Adds an account with a password (as the administrator on a).
  void AddUser(const std::string& name, const std::string& pw, uint16_t priv = USER_PRIV_USER, uint32_t auth = 0) {
    USER_INFO_2 u;
    u.usri2_name = name;
    u.usri2_password = pw;
    u.usri2_priv = priv;
    u.usri2_auth_flags = auth;
    // A failed ASSERT leaves only this helper; the test itself goes on.
    ASSERT_EQ(a->NetUserAdd("", u, 4096), 0u) << name;
  }
  void AddShare(const std::string& name, const std::string& path, uint16_t perms = 0) {
    SHARE_INFO_2 s;
    s.shi2_netname = name;
    s.shi2_path = path;
    s.shi2_permissions = perms;
    ASSERT_EQ(a->NetShareAdd("", s, 4096), 0u) << name;
  }
  std::string FileBytes() {
    std::string all;
    // SQLite's write-ahead files are read too; one that does not exist adds nothing.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::ifstream in(db + suffix, std::ios::binary);
      all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return all;
  }

  std::string dir, db;
  std::shared_ptr<EmbeddedDomain> a;
};
