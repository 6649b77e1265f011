// The restrictions dialog and the logon hours editor against a real
// domain: expiry round trips (never, past 2038, a stored value left
// alone), storage limits, the eighth workstation, bad input, and the hour
// grid with keys, clicks and the hours of another account.
#include "accounts_fixture.h"
#include "net/accounts/user_details.h"
#include "platform/netcmd/net_command.h"
#include "ui/boxes.h"

namespace {

constexpr int TAB = KEY_TAB;
constexpr uint32_t JUNE_2040_NOON = 2222164800u;

class RestrictionsTest : public AccountsTest {
 protected:
  void Change(const std::string& user, void (*edit)(USER_INFO_2&)) {
    USER_INFO_2 u = Read(user);
    edit(u);
    ASSERT_EQ(NetUserSetInfo("", user, u, 4096, PARMNUM_ALL), 0u);
  }
  std::string NetUser(const std::string& user) {
    std::vector<std::string> words = {"USER", user};
    NetCommandIo io;
    std::string out;
    EXPECT_EQ(NetCommandRun(*a, words, io, out), 0u);
    return out;
  }
  static std::vector<int> Typed(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }
};

TEST_F(RestrictionsTest, ExpiryRoundTrips) {
  AddUser("JOE", "PW1234");
  // Never: a blank date and midnight; Execute keeps never and unlimited.
  Answers never({{" Account Restrictions ", {KEY_ENTER}}});
  EXPECT_EQ(RestrictionsDialog("", "JOE"), 0);
  EXPECT_NE(never.ScreenAt(0).find("Expiration Date:   .  .   00.00.00"), std::string::npos);
  EXPECT_NE(never.ScreenAt(0).find("Max. Storage:    0          (KB)"), std::string::npos);
  EXPECT_EQ(Read("JOE").usri2_acct_expires, NET_TIME_NEVER);
  EXPECT_EQ(Read("JOE").usri2_max_storage, -1);

  // A date past 2038 typed in the dialog is stored and read back as such.
  std::vector<int> keys = Typed("010640");
  keys.push_back(TAB);
  for (int k : Typed("120000")) keys.push_back(k);
  keys.push_back(KEY_ENTER);
  Answers y2040({{" Account Restrictions ", keys}});
  EXPECT_EQ(RestrictionsDialog("", "JOE"), 0);
  y2040.Join();
  EXPECT_EQ(static_cast<uint32_t>(Read("JOE").usri2_acct_expires), JUNE_2040_NOON);
  EXPECT_NE(NetUser("JOE").find("2040-06-01"), std::string::npos) << NetUser("JOE");
  // Shown again as it was stored.
  Answers shown({{" Account Restrictions ", {KEY_ESC}}});
  EXPECT_EQ(RestrictionsDialog("", "JOE"), CANCELLED);
  EXPECT_NE(shown.ScreenAt(0).find("Expiration Date:  1.06.40 12.00.00"), std::string::npos);

  // A stored value that does not format back (0, the first second of
  // 1970) is written back unchanged when the fields are left alone, never
  // turned into 2070.
  Change("JOE", [](USER_INFO_2& u) { u.usri2_acct_expires = 0; });
  Answers zero({{" Account Restrictions ", {KEY_ENTER}}});
  EXPECT_EQ(RestrictionsDialog("", "JOE"), 0);
  zero.Join();
  EXPECT_EQ(Read("JOE").usri2_acct_expires, 0);
}

TEST_F(RestrictionsTest, StorageAndWorkstations) {
  AddUser("JOE", "PW1234");
  // Eight names, the fourth field left blank: joined by single blanks.
  std::vector<int> keys = {TAB, TAB};
  for (int k : Typed("500")) keys.push_back(k);
  for (const char* name : {"WS1", "WS2", "WS3", "", "WS5", "WS6", "WS7", "WS8"}) {
    keys.push_back(TAB);
    for (int k : Typed(name)) keys.push_back(k);
  }
  keys.push_back(KEY_ENTER);
  Answers eight({{" Account Restrictions ", keys}});
  EXPECT_EQ(RestrictionsDialog("", "JOE"), 0);
  eight.Join();
  USER_INFO_2 u = Read("JOE");
  EXPECT_EQ(u.usri2_workstations, "WS1 WS2 WS3 WS5 WS6 WS7 WS8");
  EXPECT_EQ(u.usri2_max_storage, 500);

  // The names come back one a field, the eighth in the last one; 0 is
  // stored as unlimited.
  Change("JOE", [](USER_INFO_2& r) { r.usri2_workstations = "WS1 WS2 WS3 WS4 WS5 WS6 WS7 LAST8"; });
  Answers zero({{" Account Restrictions ", {TAB, TAB, '0', KEY_ENTER}}});
  EXPECT_EQ(RestrictionsDialog("", "JOE"), 0);
  EXPECT_NE(zero.ScreenAt(0).find("WS5              WS6              WS7              LAST8"), std::string::npos)
      << zero.ScreenAt(0);
  u = Read("JOE");
  EXPECT_EQ(u.usri2_max_storage, -1);
  EXPECT_EQ(u.usri2_workstations, "WS1 WS2 WS3 WS4 WS5 WS6 WS7 LAST8");
}

TEST_F(RestrictionsTest, BadInputShowsWhyAndTheDialogAgain) {
  AddUser("JOE", "PW1234");
  Change("JOE", [](USER_INFO_2& u) { u.usri2_max_storage = 700; });
  struct Case {
    std::vector<int> keys;
    const char* message;
  } cases[] = {
      {Typed("310225"), "Invalid date or time"},
      {{TAB, TAB, '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}, "Max. Storage is larger than"},
  };
  for (Case& c : cases) {
    c.keys.push_back(KEY_ENTER);
    Answers bad({{" Account Restrictions ", c.keys}, {c.message, {KEY_ENTER}}, {" Account Restrictions ", {KEY_ESC}}});
    EXPECT_EQ(RestrictionsDialog("", "JOE"), CANCELLED) << c.message;
    EXPECT_EQ(bad.Seen(), 3) << c.message;
    USER_INFO_2 u = Read("JOE");
    EXPECT_EQ(u.usri2_acct_expires, NET_TIME_NEVER);
    EXPECT_EQ(u.usri2_max_storage, 700);
  }
  // An account that is gone: the domain's code, no dialog.
  Answers gone({{"2221", {KEY_ENTER}}});
  EXPECT_EQ(RestrictionsDialog("", "NOBODY"), static_cast<int>(NERR_UserNotFound));
  EXPECT_EQ(gone.Seen(), 1);
}

// Clicks on the grid, found by the day names on the screen.
void ClickAt(int row, int col) {
  Click(row, col);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

TEST_F(RestrictionsTest, LogonHoursKeysAndBitOrder) {
  AddUser("JOE", "PW1234");
  // Clear all, Sunday 00:00 from Home, Saturday 23:00 from End.
  Answers keys({{"Logon Hours for: JOE ", {'-', KEY_HOME, KEY_RIGHT, ' ', KEY_END, KEY_UP, ' ', KEY_ENTER}}});
  EXPECT_EQ(LogonHoursEditor("", "JOE"), 0);
  keys.Join();
  std::string bits = Read("JOE").usri2_logon_hours;
  ASSERT_EQ(bits.size(), LOGON_HOURS_BYTES);
  EXPECT_EQ(static_cast<uint8_t>(bits[0]), 0x01);
  EXPECT_EQ(static_cast<uint8_t>(bits[20]), 0x80);
  for (size_t i = 1; i < 20; ++i) EXPECT_EQ(bits[i], '\0') << i;

  // Esc changes nothing.
  Answers esc({{"Logon Hours for: JOE ", {'+', KEY_ESC}}});
  EXPECT_EQ(LogonHoursEditor("", "JOE"), CANCELLED);
  esc.Join();
  EXPECT_EQ(Read("JOE").usri2_logon_hours, bits);
}

TEST_F(RestrictionsTest, LogonHoursClicksOnDayAndHourMarks) {
  AddUser("JOE", "PW1234");
  // Cleared, then the "+" of Tuesday.
  {
    ScreenWatch w("Logon Hours for: JOE ", [] {
      PushCode('-');
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int row = 0, col = 0;
      if (FindOnScreen("Tuesday", row, col)) ClickAt(row, col + 11);
    }, {KEY_ENTER});
    EXPECT_EQ(LogonHoursEditor("", "JOE"), 0);
    EXPECT_TRUE(w.Seen());
  }
  std::string bits = LogonHoursOf(Read("JOE").usri2_logon_hours);
  for (int d = 0; d < 7; ++d)
    for (int h = 0; h < 24; ++h) EXPECT_EQ(HourAllowed(bits, d, h), d == 2) << d << " " << h;

  // All set, then the "-" under hour 12.
  {
    ScreenWatch w("Logon Hours for: JOE ", [] {
      PushCode('+');
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int row = 0, col = 0;
      if (FindOnScreen("Saturday", row, col)) ClickAt(row + 1, col + 15 + 2 * 12);
    }, {KEY_ENTER});
    EXPECT_EQ(LogonHoursEditor("", "JOE"), 0);
    EXPECT_TRUE(w.Seen());
  }
  bits = LogonHoursOf(Read("JOE").usri2_logon_hours);
  for (int d = 0; d < 7; ++d)
    for (int h = 0; h < 24; ++h) EXPECT_EQ(HourAllowed(bits, d, h), h != 12) << d << " " << h;
}

TEST_F(RestrictionsTest, AnAccountDeletedWhileItsHoursAreEditedIsReported) {
  AddUser("JOE", "PW1234");
  ScreenWatch deleted("Logon Hours for: JOE ", [] { NetUserDel("", "JOE"); }, {'-', KEY_ENTER});
  ScreenWatch report("2221", [] {}, {KEY_ENTER});
  EXPECT_EQ(LogonHoursEditor("", "JOE"), static_cast<int>(NERR_UserNotFound));
  EXPECT_TRUE(deleted.Seen());
  EXPECT_TRUE(report.Seen());
  USER_INFO_10 info;
  uint32_t avail = 0;
  EXPECT_EQ(NetUserGetInfo("", "JOE", 4096, info, avail), NERR_UserNotFound);
}

TEST_F(RestrictionsTest, LikeUserIdCopiesOrReportsAndKeepsTheCells) {
  AddUser("JOE", "PW1234");
  AddUser("ANN", "PW1234");
  Change("ANN", [](USER_INFO_2& u) { u.usri2_logon_hours = std::string(LOGON_HOURS_BYTES, '\x0F'); });
  // A user that does not exist: the error, the cells as they were.
  std::vector<int> nobody = {TAB};
  for (int k : Typed("NOBODY")) nobody.push_back(k);
  nobody.push_back(KEY_ENTER);
  Answers missing({{"Logon Hours for: JOE ", {'L'}}, {"Sample UserId", nobody}, {"2221", {KEY_ENTER}},
                   {"Logon Hours for: JOE ", {KEY_ENTER}}});
  EXPECT_EQ(LogonHoursEditor("", "JOE"), 0);
  EXPECT_EQ(missing.Seen(), 4);
  EXPECT_TRUE(AllHoursAllowed(LogonHoursOf(Read("JOE").usri2_logon_hours)));

  std::vector<int> ann = {TAB};
  for (int k : Typed("ANN")) ann.push_back(k);
  ann.push_back(KEY_ENTER);
  Answers like({{"Logon Hours for: JOE ", {'L'}}, {"Sample UserId", ann}, {"Logon Hours for: JOE ", {KEY_ENTER}}});
  EXPECT_EQ(LogonHoursEditor("", "JOE"), 0);
  like.Join();
  EXPECT_EQ(Read("JOE").usri2_logon_hours, std::string(LOGON_HOURS_BYTES, '\x0F'));
}

}  // namespace
