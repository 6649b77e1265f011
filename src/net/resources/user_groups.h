// The group selection of one user: every group a user can be put in, the
// user's groups marked, and the marked groups made the user's groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan.h"
#include "ui/list_columns.h"
#include "ui/list_window.h"

// The groups the server manages itself: never listed for a user.
bool IsServerGroup(std::string_view group);

struct UserGroupsSelection {
  std::string server, user;
  std::vector<GROUP_INFO_1> rows;
  ListColumns<GROUP_INFO_1> columns;
  ListWindow* window = nullptr;
  APIRET lastRc = 0;
};
// Opens the popup and reads the groups and the user's memberships; false
// (after the box) when the groups could not be read.
bool UserGroupsOpen(UserGroupsSelection& s, std::string_view server, std::string_view user);
// Runs the opened popup: 0 after Enter (the marked groups stored), CANCELLED
// after Esc, or the code of a failed store (reported).
APIRET UserGroupsRun(UserGroupsSelection& s);
void UserGroupsClose(UserGroupsSelection& s);
// All three, the screen put back afterwards.
APIRET SelectUserGroups(std::string_view server, std::string_view user);
