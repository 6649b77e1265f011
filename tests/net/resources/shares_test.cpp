// The shares screen against the embedded domain: every column, unlimited
// and zero values, adding a share from a panel entry (the path as its
// server names it), bad netnames and paths, and stopping a share that is
// in use.
#include "net/resources/resources_common.h"
#include "net/resources/shares_list.h"
#include "net/resources/resources_fixture.h"

namespace {

class SharesTest : public ResourceTest {
 protected:
  // The screen is closed before the base class takes its own state down, since it was opened on
  // that state. The null check covers a test that ended before the list had a window.
  void TearDown() override {
    if (list.window != nullptr) NetScreenClose(list);
    ResourceTest::TearDown();
  }
  // A failed lookup is only recorded, because EXPECT does not end a function that returns a value.
  // The caller still gets the structure back, so its own checks may fail as well.
  SHARE_INFO_2 Share(const std::string& name) {
    SHARE_INFO_2 s;
    uint32_t avail = 0;
    EXPECT_EQ(NetShareGetInfo("", name, 4096, s, avail), 0u) << name;
    return s;
  }
  // Any error code counts as absent, not just the one for an unknown netname.
  bool Exists(const std::string& name) {
    SHARE_INFO_2 s;
    uint32_t avail = 0;
    return NetShareGetInfo("", name, 4096, s, avail) == 0;
  }
  // Returns the window's entry index of the first exact match, or -1. It reads list.window without
  // a check, so SharesOpen must have succeeded first.
  int RowOf(const std::string& netname) {
    for (int i = 0; i < list.window->entryCount; ++i)
      if (list.columns.RowAt(list.window, i)->netname == netname) return i;
    return -1;
  }
  SharesScreen list;
};

TEST_F(SharesTest, EveryColumnWithUnlimitedUsesAndNoRights) {
  SHARE_INFO_2 pub;
  pub.shi2_netname = "PUB";
  pub.shi2_path = "C:\\DATA\\SUB";
  pub.shi2_remark = "public files";
  pub.shi2_permissions = 0;
  pub.shi2_max_uses = -1;
  // The share is added before the list is opened, so the first reading already contains it.
  ASSERT_EQ(a->NetShareAdd("", pub, 4096), 0u);
  auto wks = Workstation("WKS2");
  std::string root;
  // Resolving the path from a second workstation puts DATA in use, which the row below shows as 1
  // under Uses.
  ASSERT_EQ(wks->ResolveUnc("SRV1", "DATA", root), 0u);

  SharesSetUp(list, "", "");
  ASSERT_TRUE(SharesOpen(list));
  int key = 0;
  SKeys({KEY_DOWN, KEY_ESC});
  RunScripted(list.window, &key);
  EXPECT_EQ(ScreenText(0, 0, 20), "This Machine  Shares");
  EXPECT_EQ(TrimRight(ScreenText(2, 0, 70)), "Netname      Type  Uses (Max) Rights  Path/Queue                    Re");
  int data = RowOf("DATA"), p = RowOf("PUB");
  ASSERT_GE(data, 0);
  ASSERT_GE(p, 0);
  EXPECT_EQ(Row(list.window, data), "DATA         DISK     1    -1 RWC     C:\\DATA");
  // The remark starts at column 68, so a cut at 72 leaves the first four letters of "public
  // files". Permissions of 0 show as N.
  EXPECT_EQ(Row(list.window, p, 72), "PUB          DISK     0    -1 N       C:\\DATA\\SUB                   publ");
  EXPECT_EQ(TrimRight(ScreenText(list.window->hBarRow + 1, 0, 20)), " Auto Refresh: No");
  // The full path is the last column, out to the right.
  EXPECT_EQ(list.columns.RowAt(list.window, p)->path, "C:\\DATA\\SUB");
}

TEST_F(SharesTest, AddedFromAPanelEntryWithTheServersOwnPathAndEveryRight) {
  SharesSetUp(list, "\\\\SRV1", "\\\\SRV1\\DATA\\SUB");
  ASSERT_TRUE(SharesOpen(list));
  std::string offered;
  ResourceAnswers answers({{" Add Share ", Typed("subs", {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_F6, KEY_ENTER}), [&] {
                      int r = 0, c = 0;
                      // "Resource:" is nine characters long, so c + 10 skips the label and one
                      // blank.
                      if (FindOnScreen("Resource:", r, c)) offered = TrimRight(ScreenText(r, c + 10, 40));
                    }}});
  SKeys({'A', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(offered, "C:\\DATA\\SUB");
  // The name was typed as "subs" and is looked up in capitals.
  SHARE_INFO_2 s = Share("SUBS");
  EXPECT_EQ(s.shi2_path, "C:\\DATA\\SUB");
  EXPECT_EQ(s.shi2_type, STYPE_DISKTREE);
  EXPECT_EQ(s.shi2_max_uses, -1);
  // Seven bits are set, matching the seven letters RWCXDAP in the row.
  EXPECT_EQ(s.shi2_permissions, 0x7F);
  int row = RowOf("SUBS");
  ASSERT_GE(row, 0);
  EXPECT_EQ(list.window->cursor, row);
  EXPECT_EQ(Row(list.window, row), "SUBS         DISK     0    -1 RWCXDAP C:\\DATA\\SUB");
}

TEST_F(SharesTest, BadNetnamesAndAVanishedPathAreRefusedAndTheDialogOpensAgain) {
  SharesSetUp(list, "", "");
  ASSERT_TRUE(SharesOpen(list));
  ResourceAnswers answers({
      {" Add Share ", Typed("a\\b", {KEY_ENTER})},
      {"A netname has", {KEY_ENTER}},
      // The dialog again: now the name is good and the path is not there.
      {"( 1=DISK", Typed("gone\t\tc:\\gone", {KEY_ENTER})},
      {" 02116", {KEY_ENTER}},
      {"( 1=DISK", {KEY_ESC}},
  });
  SKeys({'A', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_FALSE(Exists("GONE"));
  EXPECT_EQ(list.window->entryCount, 3);   // C$, DATA, IBMLAN$
}

TEST_F(SharesTest, StoppingAShareInUseSaysConnectionsArePendingAndOnlyYesStopsIt) {
  auto wks = Workstation("WKS2");
  std::string root;
  ASSERT_EQ(wks->ResolveUnc("SRV1", "DATA", root), 0u);
  SharesSetUp(list, "", "");
  ASSERT_TRUE(SharesOpen(list));
  // D acts on the entry under the cursor, so DATA is selected before the keys run.
  list.window->cursor = static_cast<int16_t>(RowOf("DATA"));
  ResourceAnswers answers({{"Connection(s) pending for Netname: DATA", {'N'}},
                   {"Connection(s) pending for Netname: DATA", {'Y'}}});
  // The first D is answered N and the second Y. The second question can only name DATA again if
  // the N left it shared.
  SKeys({'D', 'D', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_FALSE(Exists("DATA"));
  EXPECT_EQ(RowOf("DATA"), -1);
}

// The length limit is tested on both sides: twelve characters pass, thirteen do not.
TEST(NetnameRules, WhatAServerTakes) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"DATA", true}, {"IBMLAN$", true}, {"ABCDEFGHIJKL", true}, {"", false}, {"ABCDEFGHIJKLM", false},
               {"A B", false}, {"A\\B", false}, {"A\tB", false}, {"A\x7F", false}, {"A/B", false}, {"A:B", false}};
  for (const Case& c : cases) EXPECT_EQ(ValidNetname(c.name), c.ok) << c.name;
}

}  // namespace
