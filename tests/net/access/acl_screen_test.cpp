// The ACL screen driven on the memory screen against a real domain: what
// it shows, its commands, the rights it stores enforced through a share,
// and the size-limit dialog.
#include "access_fixture.h"
#include "core/runtime/keys.h"
#include "platform/netbios/modules.h"
#include "net/access/access_register.h"
#include "ui/boxes.h"

namespace {

constexpr const char* SRV = "\\\\SRV1";

class AclScreenTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    LanSetBackends({a});
    AddUser("JOE", "PW1");
    AddGroup("STAFF", "The staff");
  }
  static bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }
  // The row of the screen text that holds text, "" when none does.
  static std::string RowWith(const std::string& screen, const std::string& text) {
    size_t at = screen.find(text);
    if (at == std::string::npos) return "";
    size_t start = screen.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return screen.substr(start, screen.find('\n', at) - start);
  }
  static APIRET Create(const std::string& path) {
    HFILE h = 0;
    uint32_t action = 0;
    APIRET rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == 0) DosClose(h);
    return rc;
  }
};

TEST_F(AclScreenTest, EntriesShowTheirRightsGroupsFirstWithAuditAndSizeArea) {
  Put(Acl("C:\\DATA", {{"JOE", 0}, {"STAFF", 0}, {"ADMINS", 0x7F}}, 0x0010 | 0x0800));
  Answers look({{"ACL-Entry:", {KEY_ESC}}});
  AclEditScreen(SRV, "C:\\DATA");
  const std::string& s = look.ScreenAt(0);
  ASSERT_EQ(look.Seen(), 1);
  // A user with access 0 and a group without rights both show "N".
  std::string joe = RowWith(s, " JOE"), staff = RowWith(s, "*STAFF");
  EXPECT_NE(joe.find(" N "), std::string::npos) << joe;
  EXPECT_NE(staff.find(" N "), std::string::npos) << staff;
  EXPECT_TRUE(Has(staff, "The staff"));
  EXPECT_LT(s.find("*ADMINS"), s.find("*STAFF"));
  EXPECT_LT(s.find("*STAFF"), s.find(" JOE"));
  EXPECT_TRUE(Has(s, "ACL-Tree"));
  EXPECT_TRUE(Has(s, "Size"));
  EXPECT_TRUE(Has(s, "Size Limit:  - NONE -"));
  EXPECT_TRUE(Has(RowWith(s, "Size Limit:"), "ACL-Entry:1/3"));
  // Success Open under "Open", failure ACL under "ACL".
  std::string head = RowWith(s, "Audit-> All"), success = RowWith(s, "Success"), failure = RowWith(s, "Failure");
  auto under = [&](const std::string& row, const char* word) { return row.substr(head.find(word), std::string(word).size()); };
  EXPECT_EQ(under(success, "Open"), "  X ");
  EXPECT_EQ(under(failure, "ACL"), " X ");
  EXPECT_EQ(under(failure, "Open"), "    ");
  EXPECT_EQ(under(success, "All"), "   ");
}

TEST_F(AclScreenTest, WhatIsOfferedDependsOnTheResource) {
  struct Case {
    const char* resource;
    bool tree;
  } cases[] = {{"C:", false}, {"\\PRINT\\QUEUE1", false}, {"C:\\DATA", true}, {"\\PRINT", true}};
  for (const Case& c : cases) {
    // T opens the tree operations only where they are offered.
    std::vector<int> keys = {'T', KEY_ESC};
    if (c.tree) keys.push_back(KEY_ESC);
    Answers look({{"No ACL-Resource", keys}});
    AclEditScreen(SRV, c.resource);
    ASSERT_EQ(look.Seen(), 1) << c.resource;
    EXPECT_EQ(Has(look.ScreenAt(0), "ACL-Tree"), c.tree) << c.resource;
  }
  // One size-limit function missing: no Size key and no size area.
  DosSetEntryAbsent("NETAPI", "NETDASDENUM", true);
  Answers look({{"No ACL-Resource", {'S', KEY_ESC}}});
  AclEditScreen(SRV, "C:\\DATA");
  EXPECT_FALSE(Has(look.ScreenAt(0), "~Size") || Has(RowWith(look.ScreenAt(0), "F5"), "Size"));
  EXPECT_TRUE(Has(look.ScreenAt(0), "Size Limit: No Support"));
  // A path that does not exist opens no screen.
  Answers missing({{"00003", {KEY_ENTER}}});
  AclEditScreen(SRV, "C:\\NOWHERE");
  EXPECT_EQ(missing.Seen(), 1);
}

TEST_F(AclScreenTest, RemovingWriteOnTheScreenStopsTheUserCreatingThroughTheShare) {
  AddShare("DATA", "C:\\DATA", ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE);
  Put(Acl("C:\\DATA", {{"JOE", ACCESS_READ | ACCESS_WRITE | ACCESS_CREATE}}));
  // JOE at his own workstation, as keldar-net --computer WS2 would be.
  auto ws = OpenAs("WS2");
  ASSERT_TRUE(ws);
  ASSERT_EQ(Logon(*ws, "JOE", "PW1"), 0u);
  LanSetBackends({ws});
  ASSERT_EQ(Create("\\\\SRV1\\DATA\\BEFORE.TXT"), 0u);
  LanSetBackends({a});

  Answers steps({{"ACL-Entry:", {'E'}}, {"Edit ACL-Entry", {KEY_CTRL_Y, 'r', KEY_ENTER}}, {"ACL-Entry:", {KEY_ESC}}});
  AclEditScreen(SRV, "C:\\DATA");
  EXPECT_EQ(steps.Seen(), 3);
  EXPECT_EQ(Rights("C:\\DATA", "JOE"), "R");
  EXPECT_TRUE(Has(RowWith(steps.ScreenAt(2), " JOE"), " R "));

  LanSetBackends({ws});
  EXPECT_EQ(Create("\\\\SRV1\\DATA\\AFTER.TXT"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(std::filesystem::exists(dir + "/c/data/AFTER.TXT"));
  LanSetBackends({a});
}

TEST_F(AclScreenTest, AddDeleteAndClearTheLastEntry) {
  // Add JOE to a resource without an ACL, then delete him again: the ACL
  // goes with its last entry when it has no audit flags.
  for (uint16_t audit : {uint16_t{0}, uint16_t{0x0020}}) {
    if (audit) Put(Acl("C:\\DATA", {}, audit));
    Answers steps({{audit ? "ACL-Entry:" : "No ACL-Resource", {'A'}},
                   {"Add ACL-Entry", {KEY_TAB, 'R', 'W', KEY_ENTER}, "JOE"},
                   {" JOE", {'D'}},
                   {"Delete Entry ?", {'Y'}},
                   {audit ? "ACL-Entry:" : "No ACL-Resource", {KEY_ESC}}});
    AclEditScreen(SRV, "C:\\DATA");
    EXPECT_EQ(steps.Seen(), 5) << audit;
    EXPECT_TRUE(Has(steps.ScreenAt(2), "RW")) << audit;
    ACCESS_INFO_1 acl;
    if (audit) {
      ASSERT_EQ(Get("C:\\DATA", acl), 0u);
      EXPECT_TRUE(acl.acc1_list.empty());
      EXPECT_EQ(acl.acc1_attr, audit);
    } else {
      EXPECT_EQ(Get("C:\\DATA", acl), NERR_ACFNotFound);
    }
  }
}

TEST_F(AclScreenTest, AuditFlagsOnAResourceWithoutAnAclAndAllWinsOverTheOthers) {
  // All ticked together with two others stores 0x0001 alone; it creates
  // an empty ACL where there was none.
  Answers steps({{"No ACL-Resource", {'F'}},
                 {"Set Audit Flags", {' ', KEY_TAB, KEY_TAB, ' ', KEY_TAB, ' ', KEY_ENTER}},
                 {"ACL-Entry:", {KEY_ESC}}});
  AclEditScreen(SRV, "C:\\DATA");
  EXPECT_EQ(steps.Seen(), 3);
  ACCESS_INFO_1 acl;
  ASSERT_EQ(Get("C:\\DATA", acl), 0u);
  EXPECT_EQ(acl.acc1_attr, ACCESS_AUDIT_ALL);
  EXPECT_TRUE(acl.acc1_list.empty());
}

TEST_F(AclScreenTest, AnAclChangedMeanwhileIsStoredOnlyWhenTheUserSaysSo) {
  Put(Acl("C:\\DATA", {{"JOE", ACCESS_READ}, {"STAFF", ACCESS_READ}}));
  // Another program gives STAFF write while the screen shows the old ACL.
  auto other = [&] { ASSERT_EQ(NetAccessSetInfo("", "C:\\DATA", 1, Acl("C:\\DATA", {{"JOE", 1}, {"STAFF", 3}}), 4096, 0), 0u); };
  for (int answer : {'N', 'Y'}) {
    ClearScreen(PanelColour);   // the change waits for this run's screen, not the last one's
    ASSERT_EQ(NetAccessSetInfo("", "C:\\DATA", 1, Acl("C:\\DATA", {{"JOE", 1}, {"STAFF", 1}}), 4096, 0), 0u);
    int seen = 0;
    std::thread user([&] {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!OnScreen("ACL-Entry:") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      other();
      Answers steps({{"ACL-Entry:", {KEY_DOWN, 'D'}}, {"Delete Entry ?", {'Y'}},
                     {"changed meanwhile", {answer}}, {"ACL-Entry:", {KEY_ESC}}});
      seen = steps.Seen();
    });
    AclEditScreen(SRV, "C:\\DATA");
    user.join();
    EXPECT_EQ(seen, 4) << answer;
    const char* staff = answer == 'N' ? "RW" : "R";
    EXPECT_EQ(Rights("C:\\DATA", "STAFF"), staff) << answer;
    EXPECT_EQ(Rights("C:\\DATA", "JOE"), answer == 'N' ? "R" : "") << answer;
  }
}

TEST_F(AclScreenTest, SizeLimitDialogOpensInTheRightUnitStoresAndRemoves) {
  HMODULE h = 0;
  PFN fn = nullptr;
  ASSERT_EQ(DosQueryModuleHandle("NETAPI", h), 0u);
  ASSERT_EQ(DosQueryProcAddr(h, 0, "NETDASDADD", fn), 0u);
  auto add = reinterpret_cast<NetDASDAddFn>(fn);
  auto limit = [] {
    DASD_INFO_0 info;
    EXPECT_EQ(SizeLimitRead(SRV, "C:\\DATA", info), 0u);
    return info;
  };
  struct Case {
    uint32_t start;
    const char* shown;   // the box as it opens
  } cases[] = {{2048, "       2 MB"}, {1500, "    1500 KB"}};
  for (const Case& c : cases) {
    DASD_INFO_0 rec;
    rec.d0_resource_name = "C:\\DATA";
    rec.d0_max = c.start;
    rec.d0_flag = 1;
    ASSERT_EQ(add(SRV, 0, rec, 4096), 0u);
    Answers look({{"Set Size Limits", {KEY_ESC}}});
    EXPECT_EQ(SizeLimitDialog(SRV, "C:\\DATA"), 1u);
    EXPECT_TRUE(Has(look.ScreenAt(0), c.shown)) << c.start << "\n" << look.ScreenAt(0);
    ASSERT_EQ(NetDASDDel(SRV, "C:\\DATA"), 0u);
  }
  // A new limit (editing starts in the MB field when there is none; MB
  // wins over KB), forced, with threshold and delta.
  Answers set({{"Set Size Limits", {KEY_UP, '7', KEY_TAB, '3', KEY_TAB, '9', '0', KEY_TAB, '5', KEY_ALT_F}}});
  EXPECT_EQ(SizeLimitDialog(SRV, "C:\\DATA"), 0u);
  DASD_INFO_0 now = limit();
  EXPECT_EQ(now.d0_max, 3072u);
  EXPECT_EQ(now.d0_flag, 1u);
  EXPECT_EQ(now.d0_thresh, 90u);
  EXPECT_EQ(now.d0_delta, 5u);
  // 4,194,304 MB does not fit in 32 bits of KB: refused, nothing changes;
  // then 0 and 0 removes the limit.
  Answers big({{"Set Size Limits", {KEY_CTRL_Y, '4', '1', '9', '4', '3', '0', '4', KEY_ENTER}},
               {"too large", {KEY_ENTER}},
               {"Set Size Limits", {KEY_CTRL_Y, '0', KEY_ENTER}}});
  EXPECT_EQ(SizeLimitDialog(SRV, "C:\\DATA"), 0u);
  EXPECT_EQ(big.Seen(), 3);
  EXPECT_EQ(limit().d0_max, 0u);
}

TEST_F(AclScreenTest, AltF9OpensTheScreenOfTheEntryOnItsServer) {
  NetResetRegistrations();
  RegisterAccessScreens();
  ASSERT_NE(NetCommandFor(NET_SPECIAL_ACLS), nullptr);
  NetCommandFn access = NetCommandFor(KEY_ALT_F9);
  ASSERT_NE(access, nullptr);
  AddShare("DATA", "C:\\DATA");
  Put(Acl("C:\\DATA\\SUB", {{"STAFF", ACCESS_READ}}));
  Answers look({{"*STAFF", {KEY_ESC}}});
  access("\\\\SRV1\\DATA\\SUB");
  ASSERT_EQ(look.Seen(), 1);
  EXPECT_TRUE(Has(look.ScreenAt(0), "\\\\SRV1  C:\\DATA\\SUB"));
  NetResetRegistrations();
}

}  // namespace
