/*
 * Ties the resource screens to the Net menu and to each other. RegisterResourceScreens assigns
 * each screen its key, then fills the hooks through which the groups and local connections screens
 * reach the user and server choosers. The small functions above it adapt those choosers to the
 * hooks' signatures and turn a cancelled choice into a result that leaves the caller's data alone.
 */
#include "net/resources/resources_register.h"

#include <string>
#include <vector>

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "net/resources/groups_list.h"
#include "net/resources/local_connections.h"
#include "net/resources/sessions_list.h"
#include "net/resources/shares_list.h"
#include "net/server_chooser.h"
#include "ui/boxes.h"

namespace {

// "V" of Groups: the group's members as a full Users list.
void ViewGroupMembers(const std::string& server, const std::string& group, const std::string&) {
  // No result is asked for, so this call only shows the list.
  UserChooser(server, group, nullptr, CHOOSE_GROUP);
}

// "S" of Groups: every account, the group's members marked; the marked
// accounts come back.
int ChooseGroupMembers(const std::string& server, const std::string& group, std::vector<std::string>& members) {
  UserChooserResult result;
  UserChooser(server, group, &result, CHOOSE_GROUP | CHOOSE_SELECT);
  // Leaves members untouched unless Enter closed a list that had entries. Enter with nothing
  // marked is a valid answer and gives an empty list.
  if (result.key != KEY_ENTER || result.listed == 0) return CANCELLED;
  members.clear();
  for (const UserChoice& u : result.users)
    if (u.marked) members.push_back(u.user);
  return 0;
}

// F2/F4 of the add-connection dialog: the Net context's server lists.
bool ChooseServer(int mode, std::string& name) {
  // The chooser works on a copy, so name keeps its value when the choice is cancelled. The
  // trailing blanks are cut afterwards; a name of blanks only becomes empty.
  std::string padded = name;
  if (ServerChooser(padded, mode) != 0) return false;
  const size_t end = padded.find_last_not_of(' ');
  name = end == std::string::npos ? std::string() : padded.substr(0, end + 1);
  return true;
}

}  // namespace

void RegisterResourceScreens() {
  NetRegisterCommand(KEY_ALT_F1, [](const std::string&) { LocalConnections(); });
  NetRegisterManageScreen(KEY_ALT_F3, [](const std::string& target, const std::string&) { GroupsList(target); });
  NetRegisterManageScreen(KEY_ALT_F5,
                          [](const std::string& target, const std::string& entry) { SharesList(target, entry); });
  NetRegisterManageScreen(KEY_ALT_F7,
                          [](const std::string& target, const std::string&) { OpenFilesList(target, "", ""); });
  NetRegisterManageScreen(KEY_ALT_F8, [](const std::string& target, const std::string&) { SessionsList(target); });
  GroupHooks().viewMembers = &ViewGroupMembers;
  GroupHooks().chooseMembers = &ChooseGroupMembers;
  // The two hooks differ only in the mode passed on to ServerChooser, 0 here and 1 below.
  LocalConnectionHooks().knownServers = [](std::string& name) { return ChooseServer(0, name); };
  LocalConnectionHooks().retrievedServers = [](std::string& name) { return ChooseServer(1, name); };
}
