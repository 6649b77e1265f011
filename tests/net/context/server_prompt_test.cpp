// The server prompt and the Manage loop of the Net menu: what the user
// types becomes CurrentServer and the target of the screen, nicknames,
// Esc, F2 and F4 with their lists, names that cannot be servers, the
// commands without a registered screen and the More Options popup.
#include "net/net_dispatch.h"
#include "net/server_prompt.h"
#include "net_context_fixture.h"
#include "ui/boxes.h"

namespace {

using ServerPromptTest = NetContextTest;

TEST_F(ServerPromptTest, TypedServerBecomesTheTargetOfTheScreen) {
  struct Case {
    const char* before;   // CurrentServer when the command starts
    const char* typed;    // then Enter
    const char* target;   // what the Manage screen receives
    const char* current;  // CurrentServer afterwards
  } cases[] = {
      {"", "", "", ""},                          // this workstation
      {"", "srv1", "\\\\SRV1", "SRV1"},          // upper-cased by the field
      {"OLD", "", "\\\\OLD", "OLD"},             // the last server is offered again
      {"", "\\\\srv1", "\\\\SRV1", "SRV1"},      // the NET API form typed in
      {"", "  ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "' over '" + c.before + "'");
    CurrentServer = c.before;
    Calls().clear();
    NetRegisterManageScreen(KEY_ALT_F3, RecordManage);
    if (*c.typed != '\0') {
      PushCode(KEY_END);  // keeps the offered text: the field's first key would clear it
      for (size_t i = 0; i < std::string(c.before).size(); ++i) PushCode(KEY_BACKSPACE);
      PushText(c.typed);
    }
    PushCodes({KEY_ENTER, KEY_ESC});  // confirm; Esc at the prompt that comes back
    NetDispatch(KEY_ALT_F3, "C:\\X");
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], std::string(c.target) + "|C:\\X");
    EXPECT_EQ(CurrentServer, c.current);
  }
}

TEST_F(ServerPromptTest, PromptShowsTitleLabelFieldAndButtons) {
  CurrentServer = "SRV1";
  std::vector<std::string> rows;
  {
    ScreenWatch watch("Server:", [&rows] { for (int r = 0; r < 25; ++r) rows.push_back(RowText(r, 0, 80)); },
                      {KEY_ESC});
    EXPECT_EQ(ServerPrompt("Manage Groups"), CANCELLED);
    ASSERT_TRUE(watch.Seen());
  }
  std::string all;
  for (const std::string& r : rows) all += r + "\n";
  EXPECT_NE(all.find("Manage Groups"), std::string::npos) << all;
  EXPECT_NE(all.find("Server: SRV1           "), std::string::npos) << all;
  for (const char* b : {"Execute", "F2 List", "F4 Retrieve Servers", "Cancel"})
    EXPECT_NE(all.find(b), std::string::npos) << b << "\n" << all;
}

TEST_F(ServerPromptTest, EscEndsTheCommandAndKeepsTheTypedText) {
  NetRegisterManageScreen(KEY_ALT_F8, RecordManage);
  PushText("new  ");
  PushCode(KEY_ESC);
  NetDispatch(KEY_ALT_F8, "");
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(CurrentServer, "NEW");
}

TEST_F(ServerPromptTest, NicknameStandsForItsServerAndThePromptOffersThatServer) {
  ConfigText = "[Nicknames]\nSALES = \\\\SRV1\\DATA\nHQ = srv1\n";
  NetRegisterManageScreen(KEY_ALT_F11, RecordManage);
  PushText("sales");
  PushCode(KEY_ENTER);
  std::string offered;
  {
    // The screen has run; the prompt is back with the server's name.
    ScreenWatch watch("Manage Queues", [&offered] {
      int r, c;
      if (FindOnScreen("Server:", r, c)) offered = RowText(r, c, 23);
    }, {KEY_ESC});
    NetDispatch(KEY_ALT_F11, "");
    ASSERT_TRUE(watch.Seen());
  }
  EXPECT_EQ(offered, "Server: SRV1           ");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0], "\\\\SRV1|");
  // A bare value works too; Esc still applies the look-up.
  PushText("hq");
  PushCode(KEY_ESC);
  NetDispatch(KEY_ALT_F11, "");
  EXPECT_EQ(CurrentServer, "srv1");
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(ServerPromptTest, NamesThatCannotBeServersAreRefusedAndNeverCut) {
  ConfigText = "[Nicknames]\nBIG = \\\\ABCDEFGHIJKLMNOPQR\\SHARE\nODD = SRV 1\nNONE = \\\\\n";
  NetRegisterManageScreen(KEY_ALT_F3, RecordManage);
  for (const char* typed : {"big", "odd", "none", "a\\b"}) {
    SCOPED_TRACE(typed);
    Calls().clear();
    CurrentServer.clear();
    PushText(typed);
    PushCode(KEY_ENTER);
    {
      ScreenWatch watch("The computer name is not valid.", [] {}, {KEY_ENTER, KEY_ESC});
      NetDispatch(KEY_ALT_F3, "");
      EXPECT_TRUE(watch.Seen());
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(CurrentServer, UpperStr(typed));
  }
}

TEST_F(ServerPromptTest, ListKeysThenEscLeaveTheFieldAndThePromptOpen) {
  ConfigText = "[Servers]\nSRV1, the first\nSRV2\n[Domains]\nTESTDOM\n";
  for (int listKey : {KEY_F2, KEY_F4}) {
    SCOPED_TRACE(listKey);
    CurrentServer = "OLD";
    bool listed = false;
    {
      ScreenWatch watch("Server:   1/", [&listed] { listed = OnScreen("SRV1"); }, {KEY_ESC, KEY_ENTER});
      PushCode(listKey);
      EXPECT_EQ(ServerPrompt("Manage Sessions"), 0);
      EXPECT_TRUE(watch.Seen());
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(CurrentServer, "OLD");
  }
}

TEST_F(ServerPromptTest, ClickOnTheListButtonOpensTheList) {
  ConfigText = "[Servers]\nSRV1, the first\n";
  CurrentServer = "OLD";
  bool clicked = false;
  {
    ScreenWatch click("F2 List", [&clicked] {
      int r, c;
      if (!FindOnScreen("F2 List", r, c)) return;
      MOUEVENTINFO press;
      press.fs = MOUSE_BN1_DOWN;
      press.row = static_cast<int16_t>(r);
      press.col = static_cast<int16_t>(c + 1);
      press.time = 1000;
      PushMouseEvent(press);
      clicked = true;
    }, {});
    ScreenWatch list("Server:   1/1 ", [] {}, {KEY_ENTER});
    EXPECT_EQ(ServerPrompt("Manage Groups"), 0);
    EXPECT_TRUE(list.Seen());
  }
  EXPECT_TRUE(clicked);
  EXPECT_EQ(CurrentServer, "SRV1");
}

TEST_F(ServerPromptTest, ServerPickedFromTheListConfirmsThePrompt) {
  ConfigText = "[Servers]\nSRV1, the first\nSRV2, the second\n";
  CurrentServer = "SRV1";
  {
    // The list opens on the offered server; Down picks the next one.
    ScreenWatch watch("Server:   1/2 ", [] {}, {KEY_DOWN, KEY_ENTER});
    PushCode(KEY_F2);
    EXPECT_EQ(ServerPrompt("Manage Groups"), 0);
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_EQ(CurrentServer, "SRV2");
}

TEST_F(ServerPromptTest, CommandWithoutItsScreenSaysSo) {
  struct Case {
    int command;
    const char* shown;
    bool prompt;  // a Manage command asks for the server first
  } cases[] = {
      {KEY_ALT_F4, "Manage Aliased Resources", true},
      {KEY_ALT_F2, "Users", false},
      {KEY_ALT_F10, "Execute Net Admin", false},
      {KEY_NET_LOGON, "Logon", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    if (c.prompt) PushCode(KEY_ENTER);
    bool named = false;
    {
      ScreenWatch watch("This function is not available yet.", [&] { named = OnScreen(c.shown); },
                        c.prompt ? std::vector<int>{KEY_ENTER, KEY_ESC} : std::vector<int>{KEY_ENTER});
      NetDispatch(c.command, "");
      EXPECT_TRUE(watch.Seen());
    }
    EXPECT_TRUE(named);
    EXPECT_FALSE(KeyAvailable());
  }
}

TEST_F(ServerPromptTest, CommandsGetTheEntryPathAccessControlARootedOne) {
  NetRegisterCommand(KEY_ALT_F9, RecordCommand);
  NetRegisterCommand(KEY_ALT_F2, RecordCommand);
  NetDispatch(KEY_ALT_F9, "DIR\\FILE");
  NetDispatch(KEY_ALT_F9, "C:\\DIR");
  NetDispatch(KEY_ALT_F9, "\\\\SRV1\\DATA");
  NetDispatch(KEY_ALT_F2, "DIR");
  NetDispatch(KEY_ALT_X, "DIR");  // not a Net command
  EXPECT_EQ(Calls(), (std::vector<std::string>{"|\\DIR\\FILE", "|C:\\DIR", "|\\\\SRV1\\DATA", "|DIR"}));
}

}  // namespace

namespace {

TEST_F(ServerPromptTest, MoreOptionsRunWhatRegisteredAndSayWhatDidNot) {
  NetRegisterManageScreen(NET_WIDE_USERLIST, RecordManage);
  NetRegisterCommand(NET_QUEUE_SUMMARY, RecordCommand);
  // Wide Userlist asks for the server as a Manage command does.
  PushCode('U');
  PushText("srv1");
  PushCodes({KEY_ENTER, KEY_ESC});
  NetDispatch(KEY_ALT_F12, "C:\\X");
  PushCode('Q');
  NetDispatch(KEY_ALT_F12, "C:\\X");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"\\\\SRV1|", "|"}));
  for (int letter : {'A', 'S', 'P', 'N'}) {
    PushCode(letter);
    ScreenWatch watch("This function is not available yet.", [] {}, {KEY_ENTER});
    NetDispatch(KEY_ALT_F12, "");
    EXPECT_TRUE(watch.Seen()) << static_cast<char>(letter);
  }
  // Esc closes the popup without action.
  PushCode(KEY_ESC);
  NetDispatch(KEY_ALT_F12, "");
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_FALSE(KeyAvailable());
}

}  // namespace
