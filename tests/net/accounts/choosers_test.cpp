// The groups-and-users chooser and the Retrieve Users dialog with the Users
// command as the Net menu runs it.
#include "accounts_fixture.h"
#include "core/runtime/keys.h"
#include "net/accounts/accounts_register.h"
#include "ui/boxes.h"

namespace {

// The rows of a screen text (as Answers took it).
std::vector<std::string> Rows(const std::string& screenText) {
  // A row ends at its newline and text after the last one is dropped. Answers ends each screen row
  // with a newline, so nothing is lost and the index here equals the screen row.
  std::vector<std::string> rows;
  size_t at = 0;
  for (size_t nl; (nl = screenText.find('\n', at)) != std::string::npos; at = nl + 1) rows.push_back(screenText.substr(at, nl - at));
  return rows;
}
// Returns the first row holding the text, or -1, so the text must be specific: a bare "ADMIN"
// would already match the "*ADMINS" row above the users.
int RowOf(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The name SALES exists both as a group and as a user, so the list must keep the two apart by
// their prefix while the result carries no prefix at all.
TEST_F(AccountsTest, GroupsComeBeforeUsersAndTheChoiceIsTheBareName) {
  AddUser("SALES", "PW1234");
  AddUser("ANN", "PW1234");
  AddGroup("SALES");
  AddGroup("ZOO");
  std::string out;
  Answers look({{"Groups and Users", {KEY_ESC}}});
  EXPECT_EQ(GroupUserChooser("", out, GUC_GROUPS | GUC_USERS), KEY_ESC);
  EXPECT_EQ(out, "");
  std::vector<std::string> rows = Rows(look.ScreenAt(0));
  const std::string user = "\xff";
  int top = RowOf(rows, "*ADMINS"), group = RowOf(rows, "*SALES"), zoo = RowOf(rows, "*ZOO");
  int firstUser = RowOf(rows, user + "ADMIN"), userSales = RowOf(rows, user + "SALES");
  // These are assertions because the row differences below become key counts; a missing row, -1,
  // would make them meaningless.
  ASSERT_GE(top, 0);
  ASSERT_GT(group, top);
  EXPECT_LT(zoo, firstUser);
  EXPECT_LT(firstUser, userSales);

  // The cursor starts on the first entry and each entry takes one row, so the distance between
  // rows is the number of Down keys: ADMINS on row 5 and SALES on row 7 would need two.
  struct Case {
    int flags;
    int downs;
    const char* chosen;
    const char* title;
  } cases[] = {
      {GUC_GROUPS | GUC_USERS, group - top, "SALES", "Groups and Users"},
      {GUC_GROUPS | GUC_USERS, userSales - top, "SALES", "Groups and Users"},
      {GUC_USERS, 0, "ADMIN", "Users"},
      {GUC_GROUPS, 0, "ADMINS", "Groups"},
  };
  for (const Case& c : cases) {
    std::vector<int> keys(static_cast<size_t>(c.downs), KEY_DOWN);
    keys.push_back(KEY_ENTER);
    Answers answers({{c.title, keys}});
    // The first two cases both expect SALES, so a result left from the first would hide a chooser
    // that wrote nothing in the second.
    out.clear();
    EXPECT_EQ(GroupUserChooser("", out, c.flags), KEY_ENTER);
    EXPECT_EQ(out, c.chosen) << c.title << " " << c.downs;
    EXPECT_EQ(answers.Seen(), 1);
  }
}

TEST_F(AccountsTest, UsersCommandRunsTheDialogAndTheListUntilEsc) {
  NetResetRegistrations();
  RegisterAccountScreens();
  NetCommandFn users = NetCommandFor(KEY_ALT_F2);
  ASSERT_NE(users, nullptr);
  AddUser("ANN", "PW1234");
  AddGroup("LAB");
  Join("LAB", "ANN");
  // Server SRV1 and group LAB; the list shows ANN alone; Esc goes back to
  // the dialog, which offers the criteria again; Esc there ends.
  std::vector<int> first = {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, 'L', 'A', 'B', KEY_ENTER};
  // A step's text is typed before its keys: SRV1 lands in the server field where the cursor
  // starts, then five Tabs lead to the first group field.
  Answers answers({{"Retrieve Users", first, "SRV1"}, {"User:   1/1", {KEY_ESC}}, {"Retrieve Users", {KEY_ESC}}});
  users("");
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_NE(answers.ScreenAt(1).find("SRV1"), std::string::npos);
  EXPECT_NE(answers.ScreenAt(1).find("ANN"), std::string::npos);
  // ADMIN exists in the domain but is not in LAB, so its absence shows that the group criterion
  // was applied.
  EXPECT_EQ(answers.ScreenAt(1).find("ADMIN"), std::string::npos);
  EXPECT_NE(answers.ScreenAt(2).find("LAB"), std::string::npos);
  EXPECT_EQ(CurrentServer, "SRV1");
  EXPECT_EQ(ActiveTarget, "\\\\SRV1");
  EXPECT_EQ(Accounts.query.groups[0], "LAB");
}

}  // namespace

namespace {

TEST_F(AccountsTest, F2OnAGroupFieldOfTheRetrieveDialogPutsTheChosenGroupThere) {
  UserQuery q;
  q.groups[0] = "OLD";
  q.application = "WP";
  q.appNotUsed = "X";
  Answers answers({{"Retrieve Users", {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_F2}},
                   {"Groups", {KEY_ENTER}},
                   {"Retrieve Users", {KEY_ENTER}}});
  // F2 replaces only the field under the cursor: Enter in the chooser takes its first group,
  // ADMINS, over OLD, while the application criteria must survive the trip through the second box.
  ASSERT_EQ(RetrieveUsersDialog(q), 0);
  EXPECT_EQ(answers.Seen(), 3);
  EXPECT_EQ(q.groups[0], "ADMINS");
  EXPECT_EQ(q.application, "WP");
  EXPECT_EQ(q.appNotUsed, "X");
  EXPECT_EQ(q.server, "");
  // Esc keeps nothing of what was typed.
  Answers esc({{"Retrieve Users", {KEY_ESC}, "SRV1"}});
  EXPECT_EQ(RetrieveUsersDialog(q), CANCELLED);
  EXPECT_EQ(q.server, "");
}

}  // namespace
