// The alias screens against a fresh embedded domain (server SRV1, this
// machine) on a memory screen of 25 rows.
#pragma once

#include <string>
#include <vector>

#include "../accounts/accounts_fixture.h"
#include "net/resources/aliases.h"

class AliasScreenTest : public AccountsTest {
 protected:
  void TearDown() override {
    if (aliases.s.window != nullptr) NetScreenClose(aliases.s);
    AccountsTest::TearDown();
  }
  static ALIAS_INFO_2 Files(const std::string& name, const std::string& path, const std::string& server = "\\\\SRV1") {
    ALIAS_INFO_2 r;
    r.ai2_name = name;
    r.ai2_remark = "Files of " + name;
    r.ai2_type = ALIAS_TYPE_FILE;
    r.ai2_server = server;
    r.ai2_path = path;
    r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    return r;
  }
  void Add(const ALIAS_INFO_2& r) { ASSERT_EQ(NetAliasAdd("", 2, r, ALIAS_INFO_2_SIZE), 0u) << r.ai2_name; }
  ALIAS_INFO_2 Get(const std::string& name, APIRET expect = 0) {
    ALIAS_INFO_2 r;
    uint32_t avail = 0;
    EXPECT_EQ(NetAliasGetInfo("", name, 2, 8192, r, avail), expect) << name;
    return r;
  }
  bool Open() {
    AliasScreenSetUp(aliases, "");
    return NetScreenOpen(aliases.s);
  }
  void Run(std::initializer_list<int> keys) {
    for (int k : keys) SKey(k);
    // A refill ends a run of the window: the loop goes on as the screen's
    // own loop does until the keys are used.
    for (;;) {
      int key = 0;
      RunScripted(aliases.s.window, &key);
      if (aliases.s.window->runState != LW_REFILL) break;
      NetScreenFill(aliases.s);
    }
  }
  std::vector<std::string> Rows(std::string AliasEntry::*member) {
    std::vector<std::string> out;
    for (int i = 0; i < aliases.s.window->entryCount; ++i) out.push_back(aliases.s.columns.RowAt(aliases.s.window, i)->*member);
    return out;
  }
  // Keys of a text, each character one key.
  static std::vector<int> Typed(std::string_view text, std::vector<int> after = {}) {
    std::vector<int> keys;
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
    keys.insert(keys.end(), after.begin(), after.end());
    return keys;
  }
  AliasScreen aliases;
};
