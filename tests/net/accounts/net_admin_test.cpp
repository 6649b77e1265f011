// Execute Net Admin: the output's lines and column title, and the command
// run on the embedded domain's NET command language.
#include <gtest/gtest.h>

#include <filesystem>

#include "accounts_fixture.h"
#include "core/runtime/config.h"
#include "net/accounts/net_admin.h"

namespace {

// A CR ends a line and an LF right behind it goes with it, so CR LF counts once while two CRs in a
// row leave an empty line between them. A final CR opens no further line, and empty output gives
// no lines rather than one empty line.
TEST(NetAdminOutput, SplitsAtCarriageReturns) {
  const struct {
    std::string in;
    std::vector<std::string> lines;
  } cases[] = {
      {"ONE\r\nTWO\r\n", {"ONE", "TWO"}},
      {"ONE\r\nTWO", {"ONE", "TWO"}},           // no final CR: the rest is the last line
      {"ONE\nTWO\r\n", {"ONE\nTWO"}},           // a lone LF stays in its line
      {"ONE\r\rTWO", {"ONE", "", "TWO"}},
      {"ONE\r\n\r\nTWO\r\n", {"ONE", "", "TWO"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitAdminOutput(c.in), c.lines) << c.in;
}

// The longer command has 11 + 100 + 8 = 119 characters. Cut to 79 with five for " ... ", it keeps
// 74 of its own, shared between beginning and end.
TEST(NetAdminOutput, LongCommandTitleKeepsItsBeginningAndEnd) {
  const std::string exact(79, 'A');
  EXPECT_EQ(AdminColumnTitle(exact), exact);
  std::string longer = "USER BEGIN " + std::string(100, 'x') + " THE END";
  std::string title = AdminColumnTitle(longer);
  EXPECT_EQ(title.size(), 79u);
  EXPECT_EQ(title.rfind("USER BEGIN ", 0), 0u);
  EXPECT_NE(title.find(" ... "), std::string::npos);
  EXPECT_EQ(title.substr(title.size() - 8), " THE END");
}

class NetAdminTest : public AccountsTest {
 protected:
  // The last command and the configuration text outlive a test. TearDown leaves the last command
  // as it is, so it has to be cleared here or the dialog would start with the previous test's
  // command.
  void SetUp() override {
    AccountsTest::SetUp();
    NetAdminLastCommand().clear();
    ConfigText.clear();
  }
  void TearDown() override {
    ConfigText.clear();
    AccountsTest::TearDown();
  }
};

TEST_F(NetAdminTest, UserCommandListsTheAccountsAndTheDialogComesBackWithIt) {
  AddUser("BOB", "BOBPW1");
  std::string server = "SRV1";
  // KEY_DOWN leaves the server field first, so the letters land in the command and the server is
  // still SRV1 at the end.
  Answers answers({{"NET ADMIN", {KEY_DOWN, 'U', 'S', 'E', 'R', KEY_ENTER}},
                   {"Line:", {KEY_ESC}},
                   {"NET ADMIN", {KEY_ESC}}});
  NetAdminCommand(server);
  ASSERT_EQ(answers.Seen(), 3);
  const std::string& out = answers.ScreenAt(1);
  EXPECT_NE(out.find("ADMIN"), std::string::npos);
  EXPECT_NE(out.find("BOB"), std::string::npos);
  EXPECT_NE(out.find("\\\\SRV1"), std::string::npos);
  EXPECT_NE(answers.ScreenAt(2).find("USER"), std::string::npos);
  EXPECT_EQ(NetAdminLastCommand(), "USER");
  EXPECT_EQ(server, "SRV1");
}

TEST_F(NetAdminTest, PreparedCommandsComeFromTheNetAdminSection) {
  // The second line of the section is picked and the dialog then left with Esc, so the pick itself
  // must store the command.
  ConfigText = "[NetAdmin]\nGROUP\nUSER BOB\n";
  std::string server;
  Answers answers({{"NET ADMIN", {KEY_DOWN, KEY_F2}},
                   {"Commands", {KEY_DOWN, KEY_ENTER}},
                   {"NET ADMIN", {KEY_ESC}}});
  NetAdminCommand(server);
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_EQ(NetAdminLastCommand(), "USER BOB");
}

TEST_F(NetAdminTest, AnythingButTheNetLanguageIsRefusedAndNoShellRuns) {
  std::string server;
  const std::string file = dir + "/c/PWNED.TXT";
  // Both halves aim at the same file, the redirection by its C: path and the touch by its host
  // path.
  NetAdminLastCommand() = "ECHO X > C:\\PWNED.TXT & touch " + file;
  Answers answers({{"NET ADMIN", {KEY_ENTER}}, {"Line:", {KEY_ESC}}, {"NET ADMIN", {KEY_ESC}}});
  NetAdminCommand(server);
  EXPECT_GE(answers.Seen(), 2);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(dir + "/c/PWNED.TXT"));
}

TEST_F(NetAdminTest, OutputBeyondTheListsCapacityIsCutWithANote) {
  std::string output;
  for (int i = 0; i < 20000; ++i) output += "L" + std::to_string(i) + "\r\n";
  Answers answers({{"list truncated", {KEY_CTRL_END, KEY_ESC}}});
  // An empty server name stands for the local machine, which the screen calls "This Machine".
  NetAdminShowOutput("", "BIG", output);
  ASSERT_EQ(answers.Seen(), 1);
  EXPECT_NE(answers.ScreenAt(0).find("This Machine"), std::string::npos);
}

TEST_F(NetAdminTest, UnknownServerIsReportedWithTheTargetAndShowsNoOutput) {
  std::string server = "NOSUCH";
  NetAdminLastCommand() = "USER";
  Answers answers({{"NET ADMIN", {KEY_ENTER}}, {"\\\\NOSUCH", {KEY_ENTER}}, {"NET ADMIN", {KEY_ESC}}});
  NetAdminCommand(server);
  EXPECT_EQ(answers.Seen(), 3);
  // Screen 1 is the error box; "Line:" there would mean that an output list had opened.
  EXPECT_EQ(answers.ScreenAt(1).find("Line:"), std::string::npos);
}

}  // namespace
