// The access control screens against a fresh embedded domain (server SRV1,
// this machine; drive C: its "c" folder with DATA\SUB) on a memory screen
// of 25 rows, the LAN service open as the program opens it, ADMIN logged on.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounts_fixture.h"
#include "net/access/acl.h"
#include "net/net_context.h"
#include "platform/lan/lan_access.h"

inline ACCESS_INFO_1 Acl(const std::string& resource, std::vector<ACCESS_LIST> entries, uint16_t audit = 0) {
  ACCESS_INFO_1 r;
  r.acc1_resource_name = resource;
  r.acc1_attr = audit;
  r.acc1_list = std::move(entries);
  return r;
}

class AccessTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    VioOpenMemory(25);
    ReadScreenGeometry();
    SetupPalette(false);
    ClearScreen(PanelColour);
    FlushKeys();
    FlushMouse();
    ResetUiSwitches();
    CurrentServer.clear();
    ActiveTarget.clear();
    LanConfig cfg{db, "SRV1", {{'C', dir + "/c"}}};
    std::string msg;
    ASSERT_EQ(LanInitialise(cfg, msg), 0u) << msg;
  }
  void TearDown() override {
    LanShutdown();
    FlushKeys();
    DomainTest::TearDown();
  }
  void AddGroup(const std::string& name, const std::string& comment = "") {
    ASSERT_EQ(a->NetGroupAdd("", GROUP_INFO_1{name, comment}, 4096), 0u) << name;
  }
  void Put(const ACCESS_INFO_1& acl) { ASSERT_EQ(NetAccessAdd("", 1, acl, 65000), 0u) << acl.acc1_resource_name; }
  // The ACL of a resource, or rc when there is none.
  APIRET Get(const std::string& resource, ACCESS_INFO_1& acl) { return AclRead("", resource, 65000, acl); }
  std::string Rights(const std::string& resource, const std::string& name) {
    ACCESS_INFO_1 acl;
    if (Get(resource, acl) != 0) return "-";
    for (const ACCESS_LIST& e : acl.acc1_list)
      if (e.acl_ugname == name) return RightsText(e.acl_access);
    return "";
  }
  void MakeDirs(std::initializer_list<const char*> rels) {
    for (const char* r : rels) std::filesystem::create_directories(dir + "/c/" + r);
  }
  void MakeFile(const std::string& rel) { std::ofstream(dir + "/c/" + rel) << "x"; }
  static std::string Screen() {
    std::string all;
    for (int r = 0; r < ScreenRows; ++r) all += RowText(r, 0, ScreenCols) + "\n";
    return all;
  }
};
