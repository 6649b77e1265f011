// The Net menu's dispatcher: every Net command of the file panel and the
// directory tree (Alt-F1 to Alt-F12 and the menu's Who am I, Logon and
// Logoff) comes here with the path of the entry under the cursor.
//
// The Manage commands (Groups, Aliased Resources, Shared Netnames,
// Applications, Open Files, Sessions, Queues) ask for a server and run
// their registered screen with it until the prompt is left with Esc.  The
// commands with a flow of their own (Local Connections, Users, Access &
// Size Control, Execute Net Admin, Logon, Logoff) run what registered for
// them.  A command whose screen has not registered shows a box saying so.
#pragma once

#include <string_view>

// Runs one Net command; the screen is saved before and restored after.
// Codes that are not Net commands do nothing.
void NetDispatch(int command, std::string_view entryPath);

// "Who am I": this workstation, its user and logon domain in an OK box.
void ShowWhoAmI();
// The popup of further options (Wide Userlist, Queue Summary, ACLs of
// special resources, Server Accounts, Change Password, NetBIOS Status).
void MoreOptionsPopup();
// The box of a command whose screen is not there: its name and that it is
// not available.
void NetNotAvailable(std::string_view what);
