// A read-only list of a server's user accounts (NetUserEnum, level 10):
// user ID, full name and comment, sorted by user ID, with find, print and
// F5.  A small screen on the Net screen frame; the Net menu does not offer
// it (the Users screens with their commands are their own).
#pragma once

#include <string_view>

#include "platform/dos/dos.h"

// Runs the list for a target ("\\NAME" or ""); the last enumeration's code.
APIRET NetUserListRun(std::string_view server);
