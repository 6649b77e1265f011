// The Net context every administration screen shares: the server the user
// last confirmed, its NET API form, the server of the list screen opened
// last, and the table through which the Net screens of the subsystems
// above register with the Net menu's dispatcher.
#pragma once

#include <string>

// The bare server name the user last confirmed at a server prompt (no
// leading backslashes, at most 15 characters); empty means this
// workstation.  Main thread only, alive for the run.
extern std::string CurrentServer;

// The server of the Net list screen opened most recently, in its NET API
// form; sub-screens that are not given a server read it.  Main thread.
extern std::string ActiveTarget;

// The NET API form of a bare server name: "\\" + name, or "" for this
// workstation.  The form of CurrentServer when called without an argument.
std::string TargetName();
std::string TargetName(const std::string& bareName);

// The items of the More Options popup, registered like the menu's
// commands: the Wide Userlist as a Manage screen, the others as commands
// (their entry path is empty).
constexpr int NET_WIDE_USERLIST = 1120;
constexpr int NET_QUEUE_SUMMARY = 1121;
constexpr int NET_SPECIAL_ACLS = 1122;
constexpr int NET_SERVER_ACCOUNTS = 1123;
constexpr int NET_CHANGE_PASSWORD = 1124;
constexpr int NET_NETBIOS_STATUS = 1125;

// A Net command that runs its own flow (the Users command with its Retrieve
// dialog, Logon, ...): entryPath is the path of the panel or tree entry
// under the cursor.
using NetCommandFn = void (*)(const std::string& entryPath);
// A Manage screen, run by the dispatcher's server-prompt loop with the
// confirmed server in its NET API form.
using NetManageFn = void (*)(const std::string& target, const std::string& entryPath);

// Registration by the subsystems' registration functions (called from
// main.cpp); a later registration for a command replaces an earlier one.
void NetRegisterCommand(int command, NetCommandFn fn);
void NetRegisterManageScreen(int command, NetManageFn fn);
// nullptr when nothing is registered for the command.
NetCommandFn NetCommandFor(int command);
NetManageFn NetManageScreenFor(int command);
// Forgets every registration (fixtures).
void NetResetRegistrations();
