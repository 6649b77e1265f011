// A read-only list of a server's user accounts (NetUserEnum, level 10):
// user ID, full name and comment, sorted by user ID, with find, print and
// F5.  A small screen on the Net screen frame; the Net menu does not offer
// it (the Users screens with their commands are their own).
#pragma once

#include <string_view>

#include "net/net_screen.h"
#include "platform/dos/dos.h"
#include "platform/lan/lan.h"

using NetUserList = NetScreen<USER_INFO_10>;

// Sets the list up for a target ("\\NAME" or "").
void NetUserListSetUp(NetUserList& s, std::string_view server);
// Runs the list; the last enumeration's code.
APIRET NetUserListRun(std::string_view server);
