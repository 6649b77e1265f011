// The group manager against the embedded domain: adding, editing and
// deleting a group, its members chosen through the account chooser's hook
// (and a clear box while there is none), and a failed add that opens the
// dialog again with what was typed.
#include "net/resources/groups_list.h"
#include "net/resources/user_groups.h"
#include "ui/boxes.h"
#include "net/resources/resources_fixture.h"

namespace {

// Runs the group list and the selection of a user's groups with scripted keys, then checks the
// rows, the screen and what the domain holds. SKeys queues the keys for the list and Drive plays
// them until Esc. Boxes that open meanwhile are answered from the thread of ResourceAnswers, so
// that object has to exist before Drive starts. Offered and Chosen link the tests to the chooser
// hook, which records what it was given in the one and hands back the other.
std::vector<std::string> Offered;
std::vector<std::string> Chosen;
// The list goes both ways: members arrives with the group's present members and leaves with those
// to store. Returning 0 lets the screen go on and store them.
int ChooseMembers(const std::string&, const std::string&, std::vector<std::string>& members) {
  Offered = members;
  members = Chosen;
  return 0;
}

class GroupsTest : public ResourceTest {
 protected:
  void TearDown() override {
    // The screen closes before the base class takes the domain down. The window is null when a
    // test stopped before opening it.
    if (list.window != nullptr) NetScreenClose(list);
    // The hooks are global, so a chooser left here would reach later tests.
    GroupHooks() = {};
    ResourceTest::TearDown();
  }
  // Compares the name exactly, so callers pass it in capitals, as the screen stores it. Gives -1
  // when no row matches.
  int RowOf(const std::string& name) {
    for (int i = 0; i < list.window->entryCount; ++i)
      if (list.columns.RowAt(list.window, i)->grpi1_name == name) return i;
    return -1;
  }
  std::vector<std::string> Members(const std::string& group) {
    std::vector<USER_INFO_0> users;
    uint32_t read = 0, total = 0;
    // EXPECT and not ASSERT, because an ASSERT can't return from a function that has a result.
    EXPECT_EQ(NetGroupGetUsers("", group, 65000, users, read, total), 0u);
    std::vector<std::string> out;
    for (const auto& u : users) out.push_back(u.usri0_name);
    return out;
  }
  GroupsScreen list;
};

TEST_F(GroupsTest, AddEditMembersAndDelete) {
  GroupsSetUp(list, "");
  ASSERT_TRUE(GroupsOpen(list));
  // Empties the comment field before "office" is typed. "the staff" needs nine deletes; the rest
  // find nothing to remove.
  std::vector<int> clear(48, KEY_DEL);
  // The tab moves from the name to the comment, and Enter stores both.
  ResourceAnswers answers({{" Add Group Account ", Typed("staff\tthe staff", {KEY_ENTER})}});
  SKeys({'A', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  int row = RowOf("STAFF");
  ASSERT_GE(row, 0);
  EXPECT_EQ(list.columns.RowAt(list.window, row)->grpi1_comment, "the staff");

  // E, S and D act on the row under the cursor, and the domain has other groups besides STAFF.
  list.window->cursor = static_cast<int16_t>(row);
  clear.insert(clear.end(), {'o', 'f', 'f', 'i', 'c', 'e', KEY_ENTER});
  ResourceAnswers edit({{" Edit Group Account ", clear}});
  SKeys({'E', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(edit.Missed().empty());
  // The cursor is still on STAFF after the edit, so the S keys below need no new placing.
  EXPECT_EQ(list.Current()->grpi1_name, "STAFF");
  EXPECT_EQ(list.Current()->grpi1_comment, "office");

  // Members: without the chooser a box says so and nothing changes; with
  // it the current members are offered and exactly the chosen stored.
  ResourceAnswers none({{"Choosing accounts is not available.", {KEY_ENTER}}});
  SKeys({'S', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(none.Missed().empty());
  GroupHooks().chooseMembers = ChooseMembers;
  Chosen = {"JOE", "ADMIN"};
  SKeys({'S', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(Offered.empty());
  std::vector<std::string> m = Members("STAFF");
  // Sorted, so that the check doesn't depend on the order in which the domain lists members.
  std::sort(m.begin(), m.end());
  EXPECT_EQ(m, (std::vector<std::string>{"ADMIN", "JOE"}));
  // An empty choice counts as a choice: it removes both members.
  Chosen = {};
  SKeys({'S', KEY_ESC});
  Drive(list);
  std::sort(Offered.begin(), Offered.end());
  EXPECT_EQ(Offered, (std::vector<std::string>{"ADMIN", "JOE"}));
  EXPECT_TRUE(Members("STAFF").empty());

  // N keeps the group, so the second D finds it again and Y deletes it.
  ResourceAnswers del({{"Delete GroupId ?", {'N'}}, {"Delete GroupId ?", {'Y'}}});
  SKeys({'D', 'D', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(del.Missed().empty());
  EXPECT_EQ(RowOf("STAFF"), -1);
}

TEST_F(GroupsTest, AFailedAddOpensTheDialogAgainWithTheValuesTyped) {
  GROUP_INFO_1 g;
  g.grpi1_name = "STAFF";
  ASSERT_EQ(a->NetGroupAdd("", g, 26), 0u);
  GroupsSetUp(list, "");
  ASSERT_TRUE(GroupsOpen(list));
  int count = list.window->entryCount;
  std::string again;
  ResourceAnswers answers({{" Add Group Account ", Typed("staff\tsecond", {KEY_ENTER})},
                   {" 02223", {KEY_ENTER}},
                   {" Add Group Account ", {KEY_ESC}, [&] {
                      int r = 0, c = 0;
                      // The label "GroupId :" has 9 characters and a blank follows, so the field
                      // starts at c + 10. This runs on the answering thread while the dialog is
                      // still open; Missed() joins that thread before the test reads the result.
                      if (FindOnScreen("GroupId :", r, c)) again = TrimRight(ScreenText(r, c + 10, 20));
                    }}});
  SKeys({'A', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(again, "STAFF");
  EXPECT_EQ(list.window->entryCount, count);
}

TEST_F(GroupsTest, MembersThatCouldNotBeReadAreNeverStored) {
  GROUP_INFO_1 g;
  g.grpi1_name = "STAFF";
  ASSERT_EQ(a->NetGroupAdd("", g, 26), 0u);
  GroupsSetUp(list, "");
  ASSERT_TRUE(GroupsOpen(list));
  // The list is read while the group exists, so its row can still be selected after the group is
  // deleted.
  list.window->cursor = static_cast<int16_t>(RowOf("STAFF"));
  GroupHooks().chooseMembers = ChooseMembers;
  // A marker that ChooseMembers would overwrite: finding it unchanged at the end proves the
  // chooser wasn't called.
  Offered = {"never asked"};
  ASSERT_EQ(a->NetGroupDel("", "STAFF"), 0u);   // gone before its members are read
  ResourceAnswers answers({{" 02220", {KEY_ENTER}}});
  SKeys({'S', KEY_ESC});
  Drive(list);
  EXPECT_TRUE(answers.Missed().empty());
  EXPECT_EQ(Offered, (std::vector<std::string>{"never asked"}));
}

TEST_F(GroupsTest, AUsersGroupsAreMarkedAndTheMarkedOnesStoredWithoutTheServersGroups) {
  for (const char* name : {"STAFF", "SALES"}) {
    GROUP_INFO_1 g;
    g.grpi1_name = name;
    ASSERT_EQ(a->NetGroupAdd("", g, 26), 0u);
  }
  ASSERT_EQ(a->NetGroupAddUser("", "STAFF", "JOE"), 0u);
  std::vector<GROUP_INFO_0> before;
  uint32_t read = 0, total = 0;
  ASSERT_EQ(NetUserGetGroups("", "JOE", 65000, before, read, total), 0u);
  auto has = [](const std::vector<GROUP_INFO_0>& gs, const std::string& n) {
    return std::any_of(gs.begin(), gs.end(), [&](const GROUP_INFO_0& g) { return g.grpi0_name == n; });
  };
  // Taken as found and compared after storing: the selection doesn't offer USERS, so it must not
  // change that membership either way.
  bool inUsers = has(before, "USERS");

  auto run = [](UserGroupsSelection& sel) {
    // The window's own handler is kept in ScreenPreKey while ScriptPreKey takes its place. The
    // global is cleared after the run, so it doesn't outlast this selection.
    ScreenPreKey() = sel.window->preKey;
    sel.window->preKey = ScriptPreKey;
    APIRET rc = UserGroupsRun(sel);
    ScreenPreKey() = nullptr;
    return rc;
  };
  UserGroupsSelection sel;
  ASSERT_TRUE(UserGroupsOpen(sel, "", "JOE"));
  // USERS, ADMINS and GUESTS are the server's own: not offered.
  ASSERT_EQ(sel.window->entryCount, 3);
  EXPECT_EQ(sel.columns.RowAt(sel.window, 0)->grpi1_name, "SALES");
  EXPECT_EQ(sel.columns.RowAt(sel.window, 1)->grpi1_name, "SERVERS");
  EXPECT_EQ(sel.columns.RowAt(sel.window, 2)->grpi1_name, "STAFF");
  EXPECT_FALSE(ListWindowIsMarked(sel.window, 0));
  EXPECT_TRUE(ListWindowIsMarked(sel.window, 2));
  // Space marks SALES in row 0, and STAFF is marked already, so Enter stores both.
  SKeys({KEY_SPACE, KEY_ENTER});
  EXPECT_EQ(run(sel), 0u);
  UserGroupsClose(sel);
  std::vector<GROUP_INFO_0> after;
  ASSERT_EQ(NetUserGetGroups("", "JOE", 65000, after, read, total), 0u);
  EXPECT_TRUE(has(after, "SALES"));
  EXPECT_TRUE(has(after, "STAFF"));
  EXPECT_EQ(has(after, "USERS"), inUsers);

  // Esc changes nothing; Enter with nothing marked leaves no group that
  // can be listed.
  ASSERT_TRUE(UserGroupsOpen(sel, "", "JOE"));
  EXPECT_EQ(ListWindowCountMarked(sel.window), 2);
  SKeys({'U', KEY_ESC});
  EXPECT_EQ(run(sel), static_cast<APIRET>(CANCELLED));
  UserGroupsClose(sel);
  ASSERT_TRUE(UserGroupsOpen(sel, "", "JOE"));
  // Ctrl-U clears both marks, so Enter stores an empty selection.
  SKeys({KEY_CTRL_U, KEY_ENTER});
  EXPECT_EQ(run(sel), 0u);
  UserGroupsClose(sel);
  ASSERT_EQ(NetUserGetGroups("", "JOE", 65000, after, read, total), 0u);
  EXPECT_FALSE(has(after, "SALES"));
  EXPECT_FALSE(has(after, "STAFF"));
}

}  // namespace
