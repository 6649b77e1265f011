// The details page of an account against a real domain: the lines and
// their columns, the logon hours grid and "ALL", times past 2038, and Enter
// on a line opening its section's editor.
#include "accounts_fixture.h"
#include "net/accounts/user_details.h"
#include "ui/boxes.h"

namespace {

class UserDetailsTest : public AccountsTest {
 protected:
  // A failed build is recorded but does not stop the test; the caller then works on whatever lines
  // were collected.
  std::vector<DetailLine> Lines(const std::string& user) {
    std::vector<DetailLine> lines;
    EXPECT_EQ(BuildUserDetails("", user, lines), 0u);
    return lines;
  }
  // The first line that begins with the prefix wins, so a prefix must be long enough to tell its
  // line from those above it.
  static int IndexOf(const std::vector<DetailLine>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
  }
  // A missing line and a blank one both give an empty string; where the difference matters, use
  // IndexOf and check for -1.
  static std::string Text(const std::vector<DetailLine>& lines, const std::string& prefix) {
    int i = IndexOf(lines, prefix);
    return i < 0 ? std::string() : TrimRight(lines[static_cast<size_t>(i)].text);
  }
  // The whole record is read, changed and written back, so fields the edit leaves alone keep their
  // values. The edit is a plain function pointer, which rules out lambdas with captures. A failed
  // assert leaves this helper but not the calling test.
  void Change(const std::string& user, void (*edit)(USER_INFO_2&)) {
    USER_INFO_2 u = Read(user);
    edit(u);
    ASSERT_EQ(NetUserSetInfo("", user, u, 4096, PARMNUM_ALL), 0u);
  }
};

TEST_F(UserDetailsTest, LinesShowTheAccountAtTheirColumns) {
  AddUser("JOE", "PW1234", USER_PRIV_ADMIN, AF_OP_PRINT | AF_OP_COMM | AF_OP_ACCOUNTS);
  AddGroup("SALES");
  GROUP_INFO_1 g;
  g.grpi1_name = "SALES";
  g.grpi1_comment = "Sales people";
  ASSERT_EQ(NetGroupSetInfo("", "SALES", g, 4096, PARMNUM_ALL), 0u);
  Join("SALES", "JOE");
  Change("JOE", [](USER_INFO_2& u) {
    u.usri2_full_name = "Joe Average";
    u.usri2_usr_comment = "";
    u.usri2_max_storage = 1234567;
    u.usri2_flags = static_cast<uint16_t>(u.usri2_flags | UF_ACCOUNTDISABLE | UF_PASSWD_CANT_CHANGE);
    // 1 June 2040 12:00: past the signed 32-bit range.
    u.usri2_acct_expires = static_cast<int32_t>(static_cast<uint32_t>(2222164800u));
  });
  std::vector<DetailLine> lines = Lines("JOE");
  EXPECT_EQ(Text(lines, "UserID"), "UserID       : JOE                                        Privilege: ADMIN");
  // A blank user comment shows the full name instead.
  EXPECT_EQ(Text(lines, "Full Name"), "Full Name    : Joe Average");
  EXPECT_EQ(IndexOf(lines, "Comment"), -1);
  // The order of the operator rights is the page's own, not that of the flags given to AddUser.
  EXPECT_EQ(Text(lines, "Operator"), "Operator     : PRINT ACCOUNTS COMM");
  EXPECT_EQ(Text(lines, "Account"), "Account      : Disabled          Can be deleted : YES");
  // The 72 characters end exactly with the label "Age in days:", so the number after it is not
  // compared.
  EXPECT_EQ(Text(lines, "Password").substr(0, 72), "Password     : Required          User can change: NO        Age in days:");
  // 2222164800 is above 2147483647 and sits in the signed field as -2072802496; the page has to
  // take it as unsigned to arrive at 2040.
  EXPECT_EQ(Text(lines, "Expires"), "Expires      :  1.06.40 12:00:00");
  EXPECT_EQ(Text(lines, "Max. Storage"), "Max. Storage : 1.234.567 (KB)");
  EXPECT_EQ(Text(lines, "Logon Hours"), "Logon Hours  : ALL");
  EXPECT_EQ(Text(lines, "SALES"), "SALES                Sales people");
  // The section of a line decides which editor Enter opens on it, so it is checked apart from the
  // text.
  EXPECT_EQ(lines[static_cast<size_t>(IndexOf(lines, "SALES"))].section, EDIT_GROUPS);
  EXPECT_EQ(lines[static_cast<size_t>(IndexOf(lines, "Expires"))].section, EDIT_RESTRICTIONS);
  EXPECT_EQ(Text(lines, "Last Logon").size(), 0u);  // no label: the text is at column 15
  EXPECT_EQ(TrimRight(lines.back().text), std::string(80, '*'));

  // A comment shows as the comment; an account that never expires, "Never".
  Change("JOE", [](USER_INFO_2& u) {
    u.usri2_usr_comment = "Head of sales";
    u.usri2_acct_expires = NET_TIME_NEVER;
  });
  lines = Lines("JOE");
  EXPECT_EQ(Text(lines, "Comment"), "Comment      : Head of sales");
  EXPECT_EQ(Text(lines, "Expires"), "Expires      : Never");
}

TEST_F(UserDetailsTest, OneHourDeniedShowsTheWeekGrid) {
  AddUser("JOE", "PW1234");
  // Hours are bits counted from Sunday 00:00, lowest bit first in a byte. Clearing bit 0 of byte 0
  // denies hour 0, and clearing bit 7 of byte 20 denies hour 20 * 8 + 7 = 167, which is 6 * 24 +
  // 23, the last of Saturday.
  Change("JOE", [](USER_INFO_2& u) {
    u.usri2_logon_hours = std::string(LOGON_HOURS_BYTES, '\xFF');
    u.usri2_logon_hours[0] = '\xFE';   // Sunday 00:00 to 01:00
    u.usri2_logon_hours[20] = '\x7F';  // Saturday 23:00 to 24:00
  });
  std::vector<DetailLine> lines = Lines("JOE");
  int at = IndexOf(lines, "Logon Hours");
  ASSERT_GE(at, 0);
  EXPECT_EQ(TrimRight(lines[static_cast<size_t>(at)].text),
            "Logon Hours  : 00:00      5:00     10:00     15:00     20:00");
  // The days start two lines below the label, so Saturday, day 6, is at 2 + 6 = 8.
  const std::string sunday = lines[static_cast<size_t>(at + 2)].text;
  const std::string saturday = lines[static_cast<size_t>(at + 8)].text;
  EXPECT_EQ(sunday.substr(0, 14), "Sunday       :");
  // Hour h has its mark at column 17 + 2 * h, an X if allowed and a blank if denied. Here hour 0
  // is blank and hour 1, two columns on, has its X; hour 23 is at column 63.
  EXPECT_EQ(sunday.substr(17, 4), "  X ");
  EXPECT_EQ(sunday[17 + 2 * 23], 'X');
  EXPECT_EQ(saturday.substr(0, 8), "Saturday");
  EXPECT_EQ(saturday[17], 'X');
  EXPECT_EQ(saturday[17 + 2 * 23], ' ');
  EXPECT_EQ(lines[static_cast<size_t>(at + 8)].section, EDIT_HOURS);
}

// The hook is a plain function and cannot capture, so it reports through this variable; -1 means
// it was called for the wrong user.
int editedSection = 0;
int RecordGroups(std::string_view, std::string_view user) {
  editedSection = user == "JOE" ? EDIT_GROUPS : -1;
  return CANCELLED;
}

TEST_F(UserDetailsTest, EnterOpensTheEditorOfTheLinesSection) {
  AddUser("JOE", "PW1234");
  AddGroup("SALES");
  Join("SALES", "JOE");
  RegisterAccountDetailScreens();
  // The recorder is set after the registration, so that it is the hook in place when the page
  // opens.
  AccountEditorHooks().groups = &RecordGroups;
  std::vector<DetailLine> lines = Lines("JOE");
  const int expires = IndexOf(lines, "Expires"), group = IndexOf(lines, "SALES");
  // The difference is cast to size_t below, where a negative one would become a huge count of
  // keys.
  ASSERT_GT(group, expires);
  std::vector<int> toExpires(static_cast<size_t>(expires), KEY_DOWN);
  toExpires.push_back(KEY_ENTER);
  // The count starts from the Expires line, because the cursor must still be there when the
  // restrictions dialog closes.
  std::vector<int> toGroup(static_cast<size_t>(group - expires), KEY_DOWN);
  toGroup.insert(toGroup.end(), {KEY_ENTER, KEY_ESC});
  Answers answers({{"Details for User: JOE", toExpires},
                   {" Account Restrictions ", {KEY_ESC}},
                   {"Line:", toGroup}});
  EXPECT_EQ(UserDetails("", "JOE"), 0);
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_NE(answers.ScreenAt(0).find("ACL-Check:OFF"), std::string::npos);
  EXPECT_EQ(editedSection, EDIT_GROUPS);

  // An account that cannot be read ends the screen after the report.
  Answers missing({{"2221", {KEY_ENTER}}});
  EXPECT_EQ(UserDetails("", "NOBODY"), static_cast<int>(NERR_UserNotFound));
  EXPECT_EQ(missing.Seen(), 1);
}

}  // namespace
