// The application screens against a fresh embedded domain (server SRV1,
// this machine) on a memory screen of 25 rows: a files alias TOOLS on
// C:\DATA that programs live on, and the account JOE.  Typed() and
// ResourceAnswers come from the resource screens' fixture.
#pragma once

#include <string>
#include <vector>

#include "../accounts/accounts_fixture.h"
#include "resources_fixture.h"
#include "net/accounts/user_apps.h"
#include "net/resources/apps.h"

class AppScreenTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    AddAlias("TOOLS", ALIAS_TYPE_FILE);
    AddUser("JOE", "PW1234");
  }
  void TearDown() override {
    ApplicationScreenClose(apps);
    AccountsTest::TearDown();
  }
  void AddAlias(const std::string& name, uint16_t type) {
    ALIAS_INFO_2 r;
    r.ai2_name = name;
    r.ai2_remark = "Alias " + name;
    r.ai2_type = type;
    r.ai2_server = "\\\\SRV1";
    r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    if (type == ALIAS_TYPE_FILE) r.ai2_path = "C:\\DATA";
    if (type == ALIAS_TYPE_PRINTER) r.ai2_queue = name;
    if (type == ALIAS_TYPE_SERIAL) r.ai2_device_pool = "COM1";
    ASSERT_EQ(NetAliasAdd("", 2, r, ALIAS_INFO_2_SIZE), 0u) << name;
  }
  APP_INFO_3 GetApp(const std::string& id, APIRET expect = 0) {
    APP_INFO_3 r;
    uint32_t avail = 0;
    EXPECT_EQ(NetAppGetInfo("", "", id, 3, 65000, r, avail), expect) << id;
    return r;
  }
  std::vector<std::string> UserApps(const std::string& user) {
    std::vector<USER_APP> list;
    EXPECT_EQ(FetchUserApps("", user, USER_APPS_LEVEL, USER_APPS_KIND, list, 65000, true), 0u);
    std::vector<std::string> ids;
    for (const USER_APP& u : list) ids.push_back(u.ua_id);
    return ids;
  }
  bool Open(const std::string& user = "") {
    ApplicationScreenSetUp(apps, "", user);
    return ApplicationScreenOpen(apps);
  }
  // Runs the open list with scripted keys, reading it again as the
  // screen's own loop does until the keys are used.
  void Run(std::initializer_list<int> keys) {
    for (int k : keys) SKey(k);
    for (;;) {
      int key = 0;
      RunScripted(apps.s.window, &key);
      if (apps.s.window->runState != LW_REFILL) break;
      ASSERT_TRUE(ApplicationScreenRefill(apps));
    }
  }
  std::vector<std::string> Rows(bool markedOnly = false) {
    std::vector<std::string> out;
    ListWindow* w = apps.s.window;
    for (int i = 0; i < w->entryCount; ++i)
      if (!markedOnly || ListWindowIsMarked(w, i)) out.push_back(apps.s.columns.RowAt(w, i)->id);
    return out;
  }
  ApplicationScreen apps;
};
