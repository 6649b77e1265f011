// Logon, logoff and the password dialog against a real embedded domain
// (SRV1, this machine, ADMIN logged on by the requester's own logon).
#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "net/accounts/logon.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"

namespace {

// Keys from text and codes in order.
struct K {
  std::vector<int> v;
  // Both methods return the object so that text and key codes can be chained in typing order. The
  // cast keeps characters above 0x7F from becoming negative codes.
  K& t(const std::string& s) {
    for (char c : s) v.push_back(static_cast<uint8_t>(c));
    return *this;
  }
  K& k(int code) {
    v.push_back(code);
    return *this;
  }
  // Lets a chain stand directly where an AnswerStep expects its key vector.
  operator std::vector<int>() const { return v; }
};

class LogonTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // The dialog remembers the last user and domain between calls. The key sequences below assume
    // empty fields, so what an earlier test left must go first.
    ResetLogonMemory();
  }
  // The user logged on at this workstation; an empty string means that nobody is.
  std::string WkstaUser() {
    WKSTA_INFO_10 w;
    uint32_t avail = 0;
    EXPECT_EQ(NetWkstaGetInfo("", 10, 4096, w, avail), 0u);
    return w.wki10_username;
  }
  std::vector<UPM_USER_LOGON> UpmLogons() {
    std::vector<UPM_USER_LOGON> out;
    uint32_t count = 0, avail = 0;
    EXPECT_EQ(UpmGetLogons("", UPM_ACTIVE_QUERY, 65000, out, count, avail), 0u);
    return out;
  }
  // Tries the password with a local logon and ends that logon at once, so a success leaves no
  // entry behind. When the logon fails, the logoff is skipped.
  bool PasswordWorks(const std::string& user, const std::string& pw) {
    return UpmLogon(user, pw, "", UPM_LOCAL, UPM_FL_LOCVER) == 0 && UpmLogoff(user, "", UPM_LOCAL) == 0;
  }
};

// The message number is the low byte of a code whose high byte is 0xFB: 0xFB17 gives 0x17, which
// is 23. Zero means no UPM message, so 0xFB00 gives the same result as codes outside the range.
TEST(UpmCodes, OnlyTheUpmRangeIsAUpmMessage) {
  const struct {
    APIRET rc;
    int number;
  } cases[] = {{0xFB01, 1}, {0xFB17, 23}, {0xFBFF, 255}, {0xFB00, 0}, {0xFC00, 0},
               {2242, 0},   {2048, 0},    {0x8000, 0},   {86, 0},     {53, 0}};
  for (const auto& c : cases) EXPECT_EQ(UpmMessageNumber(c.rc), c.number) << c.rc;
}

TEST_F(LogonTest, LmLogonWithEmptyUserLogsTheCurrentUserOff) {
  ASSERT_EQ(WkstaUser(), "ADMIN");
  // The cursor starts in the user field. Up reaches the LM choice above it and X selects it; Enter
  // with the user still empty then asks for a logoff.
  Answers answers({{"LM Logon", K().k(KEY_UP).t("X").k(KEY_ENTER)}, {"Logoff successful", {KEY_ENTER}}});
  LogonDialog();
  EXPECT_EQ(answers.Seen(), 2);
  EXPECT_EQ(WkstaUser(), "");
}

TEST_F(LogonTest, LocalLogonVerifiesLocallyWithAnEmptyRemoteName) {
  // From the password, two Downs reach the local choice, which X selects. The tests of a local
  // logon below depend on this same field order.
  Answers answers({{"LM Logon", K().t("ADMIN").k(KEY_DOWN).t(ADMIN_PW).k(KEY_DOWN).k(KEY_DOWN).t("X").k(KEY_ENTER)},
                   {"Logon successful", {KEY_ENTER}}});
  LogonDialog();
  ASSERT_EQ(answers.Seen(), 2);
  auto logons = UpmLogons();
  ASSERT_EQ(logons.size(), 1u);
  EXPECT_EQ(logons[0].userid, "ADMIN");
  EXPECT_EQ(logons[0].remotetype, UPM_LOCAL);
  EXPECT_EQ(logons[0].remotename, "");
  // The remembered domain is emptied by a local logon.
  EXPECT_EQ(LogonRemembered().domain, "");
}

TEST_F(LogonTest, WrongUpmPasswordShowsItsLogonMessageAndCountsAsTheDomainDoes) {
  AddUser("BOB", "RIGHT1");
  Answers answers({{"LM Logon", K().t("BOB").k(KEY_DOWN).t("WRONG").k(KEY_DOWN).k(KEY_DOWN).t("X").k(KEY_ENTER)},
                   {"failed security clearance", {KEY_ENTER}}});
  LogonDialog();
  EXPECT_EQ(answers.Seen(), 2);
  // A refused logon must leave no entry, while the domain's count of bad passwords for BOB still
  // goes up by one.
  EXPECT_TRUE(UpmLogons().empty());
  EXPECT_EQ(Read("BOB").usri2_bad_pw_count, 1);
}

TEST_F(LogonTest, WrongLmPasswordReportsLogonFailedAndReopensTheDialog) {
  AddUser("BOB", "RIGHT1");
  // ADMIN is logged off first, so that the empty workstation user checked afterwards shows that
  // the failed attempt logged nobody on.
  ASSERT_EQ(Logoff(*a), 0u);
  Answers answers({{"LM Logon", K().k(KEY_UP).t("X").k(KEY_DOWN).t("BOB").k(KEY_DOWN).t("WRONG").k(KEY_ENTER)},
                   {"Logon failed", {KEY_ENTER}},
                   {"LM Logon", {KEY_ESC}}});
  LogonDialog();
  EXPECT_EQ(answers.Seen(), 3);
  // The box shows the return code padded to five digits: 86, the invalid password error, appears
  // as 00086. It lies outside the UPM range, so no UPM message replaces it.
  EXPECT_NE(answers.ScreenAt(1).find("00086"), std::string::npos) << answers.ScreenAt(1);
  EXPECT_EQ(WkstaUser(), "");
  // The failed attempt leaves nobody logged on, so ADMIN logs on again before the account is read.
  ASSERT_EQ(Logon(*a, "ADMIN", ADMIN_PW), 0u);
  EXPECT_EQ(Read("BOB").usri2_bad_pw_count, 1);
  // The user is remembered although the logon failed.
  EXPECT_EQ(LogonRemembered().user, "BOB");
}

TEST_F(LogonTest, ExpiredPasswordIsChangedAndTheLogonTriedAgain) {
  AddUser("BOB", "OLDPW1");
  // Marks the password as expired without changing it, so the logon gets past the password check
  // and stops at the expiry.
  ASSERT_EQ(a->NetUserSetInfo("", "BOB", USER_PASSWORD_EXPIRED_PARMNUM, 1), 0u);
  // Three boxes make one logon: the dialog, the password change that the expiry brings up, and the
  // success message. The logon dialog does not open again; the retry uses the new password.
  Answers answers({{"LM Logon", K().k(KEY_UP).t("X").k(KEY_DOWN).t("BOB").k(KEY_DOWN).t("OLDPW1").k(KEY_ENTER)},
                   {"Password expired", K().t("OLDPW1").k(KEY_DOWN).t("NEWPW2").k(KEY_DOWN).t("NEWPW2").k(KEY_ENTER)},
                   {"Logon successful", {KEY_ENTER}}});
  LogonDialog();
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_EQ(WkstaUser(), "BOB");
  EXPECT_FALSE(PasswordWorks("BOB", "OLDPW1"));
  EXPECT_TRUE(PasswordWorks("BOB", "NEWPW2"));
  // No password is ever drawn.
  EXPECT_EQ(answers.ScreenAt(1).find("OLDPW1"), std::string::npos);
}

TEST_F(LogonTest, PasswordMismatchChangesNothingAndTheDialogComesBack) {
  std::string user = "ADMIN", fresh;
  // The user and domain are given, so the cursor starts in the old password. After the mismatch
  // that password is typed again, as the reopened dialog does not keep it.
  Answers answers({{"Change Password", K().t(ADMIN_PW).k(KEY_DOWN).t("NEWA1").k(KEY_DOWN).t("NEWB2").k(KEY_ENTER)},
                   {"Password mismatch", {KEY_ENTER}},
                   {"Change Password", K().t(ADMIN_PW).k(KEY_DOWN).t("NEWA1").k(KEY_DOWN).t("NEWA1").k(KEY_ENTER)}});
  EXPECT_EQ(ChangePasswordDialog(user, fresh, "TESTDOM", PASSWORD_CHANGE), 0);
  EXPECT_EQ(answers.Seen(), 3);
  // The domain controller was found: the server shows, the cursor started in the old password.
  EXPECT_NE(answers.ScreenAt(0).find("SRV1"), std::string::npos);
  // The caller receives the accepted password through this argument, which is how a logon can be
  // retried with it.
  EXPECT_EQ(fresh, "NEWA1");
  EXPECT_TRUE(PasswordWorks("ADMIN", "NEWA1"));
}

TEST_F(LogonTest, PasswordDialogRefusesAServerNameThatIsNoneAndEscapeChangesNothing) {
  std::string user = "ADMIN", fresh;
  // Without a domain name the cursor starts one field above the server, so one Down is needed
  // before the server name is typed.
  Answers answers({{"Change Password", K().k(KEY_DOWN).t("BAD.NAME\\X").k(KEY_DOWN).t(ADMIN_PW).k(KEY_DOWN).t("NEWA1")
                                           .k(KEY_DOWN).t("NEWA1").k(KEY_ENTER)},
                   {"not valid", {KEY_ENTER}},
                   {"Change Password", {KEY_ESC}}});
  EXPECT_EQ(ChangePasswordDialog(user, fresh, "", PASSWORD_CHANGE), CANCELLED);
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_TRUE(PasswordWorks("ADMIN", ADMIN_PW));
}

// ---- The Logon Data list --------------------------------------------------------------
TEST_F(LogonTest, RequesterLogonIsOneOtherLineAndItsLogoffClosesTheList) {
  // L logs off the line under the cursor. No third step follows because the list closes by itself
  // once its only line is gone.
  Answers answers({{" Logon Data", {'L'}}, {"Logoff successful", {KEY_ENTER}}});
  LogonDataList();
  ASSERT_EQ(answers.Seen(), 2);
  const std::string& list = answers.ScreenAt(0);
  EXPECT_NE(list.find("ADMIN"), std::string::npos);
  EXPECT_NE(list.find("OTHER"), std::string::npos);
  EXPECT_NE(list.find("TESTDOM"), std::string::npos);
  EXPECT_EQ(WkstaUser(), "");
}

TEST_F(LogonTest, LogoffOfOneOfTwoLinesReadsTheListAgain) {
  AddUser("BOB", "BOBPW1");
  ASSERT_EQ(UpmLogon("ADMIN", ADMIN_PW, "", UPM_LOCAL, UPM_FL_LOCVER), 0u);
  ASSERT_EQ(UpmLogon("BOB", "BOBPW1", "", UPM_LOCAL, UPM_FL_LOCVER), 0u);
  // The list is sorted by user: the cursor starts on ADMIN.
  Answers answers({{" Logon Data", {'L'}}, {"Logoff successful", {KEY_ENTER}}, {"BOB", {KEY_ESC}}});
  LogonDataList();
  EXPECT_EQ(answers.Seen(), 3);
  auto left = UpmLogons();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].userid, "BOB");
}

TEST_F(LogonTest, ForcedLogoffOfTheOnlyLineAsksFirst) {
  ASSERT_EQ(UpmLogon("ADMIN", ADMIN_PW, "", UPM_LOCAL, UPM_FL_LOCVER), 0u);
  // F asks for confirmation when no other logon would remain. N goes back to the open list, and
  // the logon must still be there after Esc.
  Answers answers({{" Logon Data", {'F'}}, {"This is the only logon", {'N'}}, {" Logon Data", {KEY_ESC}}});
  LogonDataList();
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_EQ(UpmLogons().size(), 1u);
}

}  // namespace
