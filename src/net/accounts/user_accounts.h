// The user account manager: the Retrieve Users dialog and its record, the
// Users list with its commands, the user chooser of the group and
// application screens, the Edit Mode menu, the account dialog and the
// home directory dialog.  Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

// ---- The Retrieve Users record ----------------------------------------------------
// The last criteria, offered again by the next Users command.  Texts are
// trimmed outside the dialog; check boxes hold " " or "X".
struct UserQuery {
  std::string server;        // bare while edited; the target ("\\NAME" or "") after the dialog
  std::string groups[4];     // "In Group:" and its three "or" groups, at most 20 characters
  std::string application;   // at most 8 characters
  std::string alias;         // at most 8 characters
  std::string appNotUsed = " ";
  std::string aliasNotUsed = " ";
};

// ---- Run-wide state of the account screens ----------------------------------------
// Main thread.  Reset by ResetAccountState (fixtures).
struct AccountState {
  UserQuery query;
  uint16_t sortMode = 0;     // 0 user ID, 6 comment, 7 mark status (7.12 uses 0 to 5)
  std::string cursorUser;    // the next users list puts its cursor here, then clears it
  std::string homeDrive;     // the drive last used in the home directory dialog
};
extern AccountState Accounts;
void ResetAccountState();

constexpr uint16_t USERS_SORT_ID = 0;
constexpr uint16_t USERS_SORT_COMMENT = 6;
constexpr uint16_t USERS_SORT_MARKED = 7;

// ---- Screens ------------------------------------------------------------------------
// Empties every field and sets both check boxes to " ".
void ClearUserQuery(UserQuery& q);
// 0 (the criteria confirmed; q.server is the target, CurrentServer the bare
// name) or CANCELLED.
int RetrieveUsersDialog(UserQuery& q);
// The Users list of the criteria; returns when the user leaves it.
void UsersList(UserQuery& q);
// The Net menu's Users command: the dialog, then the list, until Esc.
void UsersCommand(const std::string& entryPath);

// UserChooser flags.
constexpr int CHOOSE_GROUP = 2;     // restrict to (or, with CHOOSE_SELECT, mark) the group's members
constexpr int CHOOSE_SELECT = 4;    // list every account, members marked
constexpr int CHOOSE_ASSIGN = 8;    // "Mark Users to Assign Public Applications"
constexpr int CHOOSE_REMOVE = 16;   // "Mark Users to Remove Public Applications"

// What the chooser gives back: one entry per listed account in list order.
struct UserChoice {
  bool marked = false;
  std::string user;
};
struct UserChooserResult {
  size_t marked = 0;
  size_t listed = 0;
  int key = 0;                      // KEY_ENTER or KEY_ESC
  std::vector<UserChoice> users;
};
// With result: the chooser (Enter or Esc closes it; result filled).
// Without: the full Users list of the group's members (F5, add, edit, ...).
// The result holds every listed account, however many there are.
void UserChooser(std::string_view server, std::string_view group, UserChooserResult* result, int flags);

// Edit Mode menu choices.
constexpr int EDIT_MENU = 0;
constexpr int EDIT_BASIC = 1;
constexpr int EDIT_GROUPS = 2;
constexpr int EDIT_HOME = 3;
constexpr int EDIT_ALIASES = 4;
constexpr int EDIT_APPS = 5;
constexpr int EDIT_RESTRICTIONS = 6;
constexpr int EDIT_HOURS = 7;
// The editor's result (0 when something was changed), CANCELLED after Esc.
int EditModeMenu(std::string_view server, std::string_view user, int choice);
// Editors of other screens reached from the Edit Mode menu, set by their
// registrations; an empty one answers with a box that it is not available.
using AccountEditorFn = int (*)(std::string_view server, std::string_view user);
struct AccountEditors {
  AccountEditorFn groups = nullptr, aliases = nullptr, apps = nullptr, restrictions = nullptr, hours = nullptr;
  AccountEditorFn details = nullptr, clone = nullptr;   // "V" and "C" of the users lists
};
AccountEditors& AccountEditorHooks();

// 0, CANCELLED or the failing NET code (already reported).
int AccountDialog(std::string_view server, std::string_view user, std::string_view group, bool add);
int HomeDirectoryDialog(std::string_view server, std::string_view user);

// ---- The groups and users chooser ---------------------------------------------------
constexpr int GUC_USERS = 1;
constexpr int GUC_GROUPS = 2;
// The closing key (KEY_ENTER when a name was chosen into out).
int GroupUserChooser(std::string_view server, std::string& out, int flags);

// ---- Choosers of other screens ------------------------------------------------------
// The pick-lists the Retrieve Users dialog offers on F2/F4, set by the
// registrations of the screens that own them; an empty one answers with a
// box that the list is not available.
struct AccountChoosers {
  // Mode 0 the known servers, 1 the servers of the domains: 0 when one was
  // chosen into text (bare name).
  int (*server)(int mode, std::string& text) = nullptr;
  // The closing key (KEY_ENTER when a name was chosen into name).
  int (*application)(std::string_view target, std::string& name) = nullptr;
  int (*alias)(std::string_view target, std::string& name) = nullptr;
};
AccountChoosers& AccountChooserHooks();
