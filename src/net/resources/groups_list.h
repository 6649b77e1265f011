// The group manager of a server: the groups with their comments, adding,
// editing and deleting them, and their members.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/net_screen.h"
#include "platform/lan/lan.h"

// The account lists the member keys need, supplied by the account
// screens.  Empty: the keys say they are not available.
struct GroupUserHooks {
  // "V": the members of the group as a Users list titled `title`.
  void (*viewMembers)(const std::string& server, const std::string& group, const std::string& title) = nullptr;
  // "S": every account listed with the group's `members` marked; 0 after
  // Enter with members the marked accounts, CANCELLED after Esc or when no
  // account was listed, else a code (already reported).
  int (*chooseMembers)(const std::string& server, const std::string& group, std::vector<std::string>& members) = nullptr;
};
GroupUserHooks& GroupHooks();

struct GroupsScreen : NetScreen<GROUP_INFO_1> {};
void GroupsSetUp(GroupsScreen& s, std::string_view server);
bool GroupsOpen(GroupsScreen& s);
APIRET GroupsList(std::string_view server);
// 0, CANCELLED or a NET code.  The dialog opens again with the values
// typed after a failure.
APIRET GroupDialog(std::string_view server, std::string_view group, std::string_view comment, bool add);
// Reads the members, lets the user choose and stores exactly the chosen
// accounts.  Nothing is stored when the members could not all be read.
APIRET SelectGroupMembers(std::string_view server, std::string_view group);
