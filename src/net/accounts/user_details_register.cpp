// The registration of the account detail screens: the editors the Users
// lists and the Edit Mode menu reach through their hooks, and the More
// Options items of the Net menu.
#include <string>

#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "net/net_context.h"
#include "net/net_query.h"

namespace {

int CloneHook(std::string_view server, std::string_view user) {
  std::string comment;
  QueryUserComment(server, user, comment);
  return CloneUser(server, user, comment);
}

void WideUserListScreen(const std::string& target, const std::string&) { WideUserList(target); }

}  // namespace

void RegisterAccountDetailScreens() {
  AccountEditors& e = AccountEditorHooks();
  e.details = &UserDetails;
  e.clone = &CloneHook;
  e.restrictions = &RestrictionsDialog;
  e.hours = &LogonHoursEditor;
  NetRegisterManageScreen(NET_WIDE_USERLIST, &WideUserListScreen);
  NetRegisterCommand(NET_SERVER_ACCOUNTS, &ServerAccounts);
}
