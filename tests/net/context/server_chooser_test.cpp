// The server lists of F2 and F4: the [Servers] lines of QEV.INI, the
// servers of the logon domain and the [Domains] lines, what the chooser
// hands back; and Who am I, reached through the panel's Net hook.
#include "core/panel/panel_commands_hooks.h"
#include "net/net_dispatch.h"
#include "net/net_register.h"
#include "net/server_chooser.h"
#include "net_context_fixture.h"

namespace {

using ServerChooserTest = NetContextTest;

std::vector<std::string> Lines(const std::vector<ServerEntry>& entries) {
  std::vector<std::string> out;
  for (const ServerEntry& e : entries) out.push_back(e.type + "|" + e.domain + "|" + e.name + "|" + e.comment);
  return out;
}

TEST_F(ServerChooserTest, ServersLinesGiveNameAndCommentInTheFilesOrder) {
  ConfigText =
      "[Servers]\nZED, last one, more text\n  ALPHA ,  first  \nNOCOMMA\n[Other]\nX, y\n";
  EXPECT_EQ(Lines(ServerChooserEntries(SERVERS_KNOWN)),
            (std::vector<std::string>{"||ZED|last one", "||ALPHA|first", "||NOCOMMA|"}));
  ConfigText.clear();
  EXPECT_TRUE(ServerChooserEntries(SERVERS_KNOWN).empty());
}

TEST_F(ServerChooserTest, DomainsAreVisitedOnceAndOnlyAMissingControllerPassesQuietly) {
  // The logon domain again in other letters, and a domain nobody serves.
  ConfigText = "[Domains]\ntestdom\nNOSUCH\n";
  PushCode(KEY_ENTER);  // would be taken by any box
  std::vector<ServerEntry> entries = ServerChooserEntries(SERVERS_OF_DOMAINS);
  EXPECT_TRUE(KeyAvailable());
  FlushKeys();
  EXPECT_EQ(Lines(entries), (std::vector<std::string>{" DC|TESTDOM|SRV1|Domain controller"}));
  // Without a logon the workstation has no logon domain: the lines alone.
  ASSERT_EQ(Logoff(*a), 0u);
  EXPECT_EQ(Lines(ServerChooserEntries(SERVERS_OF_DOMAINS)),
            (std::vector<std::string>{" DC|TESTDOM|SRV1|Domain controller"}));
  ConfigText.clear();
  EXPECT_TRUE(ServerChooserEntries(SERVERS_OF_DOMAINS).empty());
  // A controller look-up that fails otherwise is reported with the domain.
  LanSetBackends({});
  ConfigText = "[Domains]\nTESTDOM\n";
  std::vector<ServerEntry> none;
  {
    ScreenWatch watch("TESTDOM", [] {}, {KEY_ENTER});
    none = ServerChooserEntries(SERVERS_OF_DOMAINS);
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_TRUE(none.empty());
}

TEST_F(ServerChooserTest, ChooserStartsOnTheGivenNameAndHandsBackTheChosenOne) {
  ConfigText = "[Servers]\nSRV1, one\nSRV2, two\nSRV1, again\nABCDEFGHIJKLMNOPQ, too long\n";
  std::string text = "SRV1";
  int cursorAt = -1;
  {
    // The cursor starts on the last entry of that name: the third.
    ScreenWatch watch("Server:   3/4", [&cursorAt] { cursorAt = 3; }, {KEY_UP, KEY_ENTER});
    EXPECT_EQ(ServerChooser(text, SERVERS_KNOWN), 0);
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_EQ(cursorAt, 3);
  EXPECT_EQ(text, "SRV2           ");

  // A name too long for a server is refused, never cut; Esc then leaves.
  text = "ABCDEFGHIJKLMNOPQ";
  {
    ScreenWatch refused("The computer name is not valid.", [] {}, {KEY_ENTER, KEY_ESC});
    PushCode(KEY_ENTER);
    EXPECT_EQ(ServerChooser(text, SERVERS_KNOWN), 1);
    EXPECT_TRUE(refused.Seen());
  }
  EXPECT_EQ(text, "ABCDEFGHIJKLMNOPQ");
}

TEST_F(ServerChooserTest, EmptyListSaysSoAndChoosesNothing) {
  std::string text = "SRV1";
  {
    ScreenWatch watch("No list entries available", [] {}, {KEY_ENTER});
    EXPECT_EQ(ServerChooser(text, SERVERS_KNOWN), 1);
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_EQ(text, "SRV1           ");
}

using WhoAmITest = NetContextTest;

TEST_F(WhoAmITest, PanelNetKeyShowsWorkstationUserAndDomainPadded) {
  PanelCommandHooks saved = PanelHooks();
  RegisterNet();
  std::vector<std::string> rows;
  {
    ScreenWatch watch("Workstation  :", [&rows] {
      for (const char* label : {"Workstation  :", "User ID      :", "Logon Domain :"}) {
        int r, c;
        if (FindOnScreen(label, r, c)) rows.push_back(RowText(r, c, 27));
      }
    }, {KEY_ENTER});
    RunNetCommand(KEY_NET_WHO_AM_I, "");
    EXPECT_TRUE(watch.Seen());
  }
  SetPanelCommandHooks(saved);
  EXPECT_EQ(rows, (std::vector<std::string>{"Workstation  : SRV1        ", "User ID      : ADMIN       ",
                                            "Logon Domain : TESTDOM     "}));
}

TEST_F(WhoAmITest, LongValuesAreShownWholeAndAFailureIsReported) {
  auto b = OpenAs("WORKSTATION0015");
  ASSERT_TRUE(b);
  ASSERT_EQ(Logon(*b, "ADMIN", ADMIN_PW), 0u);
  LanSetBackends({b});
  bool whole = false;
  {
    ScreenWatch watch("Workstation  :", [&whole] { whole = OnScreen("Workstation  : WORKSTATION0015"); }, {KEY_ENTER});
    ShowWhoAmI();
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_TRUE(whole);
  LanSetBackends({});
  {
    ScreenWatch watch("The network path was not found.", [] {}, {KEY_ENTER});
    ShowWhoAmI();
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_FALSE(OnScreen("Workstation  :"));
}

}  // namespace
