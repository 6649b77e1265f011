// Users' application lists and their DCDB files through the domain: the
// first read makes the user's entry, the USER.S fallback of a selector
// that cannot be read, LIST.S after every change, and stores that must
// not happen.
#include <filesystem>

#include "accounts_fixture.h"
#include "net/accounts/user_apps.h"

namespace {

class UserAppsTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    AddUser("JOE", "PW1234");
    AddApp("WP", APP_TYPE_DOS, "Word processing");
    AddApp("EPM", APP_TYPE_OS2, "Editor");
    AddApp("CALC", APP_TYPE_DOS, "Sums");
  }
  std::vector<std::string> Ids(const std::vector<USER_APP>& list) {
    std::vector<std::string> ids;
    for (const USER_APP& a : list) ids.push_back(a.ua_id);
    return ids;
  }
  std::vector<std::string> Fetch(APIRET expect = 0, uint32_t size = USER_APPS_ADD_BUFFER) {
    std::vector<USER_APP> list;
    EXPECT_EQ(FetchUserApps("", "JOE", USER_APPS_LEVEL, USER_APPS_KIND, list, size, true), expect);
    return Ids(list);
  }
  std::string userDir() { return dir + "/c/IBMLAN/DCDB/USERS/JOE"; }
};

TEST_F(UserAppsTest, FirstReadInitialisesTheUsersDirectory) {
  ASSERT_FALSE(std::filesystem::exists(userDir()));
  EXPECT_TRUE(Fetch().empty());
  EXPECT_TRUE(std::filesystem::exists(userDir() + "/USER.S"));
  // A second read finds it.
  EXPECT_EQ(EnsureUserDirectory("", "JOE", false), 0u);
}

TEST_F(UserAppsTest, AddRemoveAndListS) {
  ASSERT_EQ(AddUserApps("", "JOE", {{"WP", APP_TYPE_DOS}, {"EPM", APP_TYPE_OS2}, {"CALC", APP_TYPE_DOS}}), 0u);
  EXPECT_EQ(Fetch(), (std::vector<std::string>{"WP", "EPM", "CALC"}));
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GWP\r\nWord processing\r\nGCALC\r\nSums\r\n");
  // Adding what the user has writes nothing.
  std::filesystem::remove(userDir() + "/LIST.S");
  ASSERT_EQ(AddUserApps("", "JOE", {{"WP", APP_TYPE_DOS}}), 0u);
  EXPECT_FALSE(std::filesystem::exists(userDir() + "/LIST.S"));
  ASSERT_EQ(RemoveUserApps("", "JOE", {"WP", "NOTTHERE"}), 0u);
  EXPECT_EQ(Fetch(), (std::vector<std::string>{"EPM", "CALC"}));
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GCALC\r\nSums\r\n");
  ASSERT_EQ(RemoveUserApps("", "JOE", {"CALC"}), 0u);
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.S"), "");
}

TEST_F(UserAppsTest, UnavailableSelectorReadsUserSWithoutDeletedApplicationsAndWithinTheBuffer) {
  ASSERT_EQ(AddUserApps("", "JOE", {{"WP", APP_TYPE_DOS}, {"EPM", APP_TYPE_OS2}, {"CALC", APP_TYPE_DOS}}), 0u);
  ASSERT_EQ(NetAppDel("", "", "EPM"), 0u);
  NetOemSetSelectorUnavailable(true);
  std::vector<USER_APP> list;
  ASSERT_EQ(FetchUserApps("", "JOE", USER_APPS_LEVEL, USER_APPS_KIND, list, USER_APPS_CHECK_BUFFER, true), 0u);
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"WP", "CALC"}));
  EXPECT_EQ(list[1].ua_type, APP_TYPE_DOS);
  // Room for one entry: the list does not fit, and says so.
  EXPECT_EQ(Fetch(ERROR_MORE_DATA, APP_LIST_HEADER + APP_LIST_ENTRY_SIZE), (std::vector<std::string>{"WP"}));
  // A damaged USER.S is a clear code and an empty list.
  std::ofstream(userDir() + "/USER.S", std::ios::binary | std::ios::trunc) << "short";
  EXPECT_EQ(Fetch(NERR_DcdbDamaged), std::vector<std::string>{});
}

TEST_F(UserAppsTest, ListThatCannotBeReadIsNotReplaced) {
  ASSERT_EQ(AddUserApps("", "JOE", {{"WP", APP_TYPE_DOS}}), 0u);
  NetOemSetSelectorUnavailable(true);
  std::ofstream(userDir() + "/USER.S", std::ios::binary | std::ios::trunc) << "short";
  {
    ScreenWatch box("6276", [] {}, {KEY_ENTER});
    EXPECT_EQ(AddUserApps("", "JOE", {{"CALC", APP_TYPE_DOS}}), NERR_DcdbDamaged);
    EXPECT_TRUE(box.Seen());
  }
  NetOemSetSelectorUnavailable(false);
  EXPECT_EQ(Fetch(), (std::vector<std::string>{"WP"}));
}

TEST_F(UserAppsTest, StoreRetriesWithoutApplicationsTheDomainDoesNotHave) {
  ASSERT_EQ(StoreUserApps("", "JOE", USER_APPS_LEVEL, {{"WP", APP_TYPE_DOS}, {"GONE", APP_TYPE_DOS}}), 0u);
  EXPECT_EQ(Fetch(), (std::vector<std::string>{"WP"}));
  EXPECT_EQ(HostFile("IBMLAN/DCDB/USERS/JOE/LIST.S"), "GWP\r\nWord processing\r\n");
}

}  // namespace
