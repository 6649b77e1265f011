// Small NET queries the account screens share: strings of a workstation's
// record, the requester version, and the complete
// level-10 list of a server's accounts.  The queries report nothing; the
// account list reports its failures as the users lists do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/lan/lan.h"

// Selectors of AccountWkstaString.
constexpr int WKSTA_USER = 1;
constexpr int WKSTA_COMPUTER = 2;
constexpr int WKSTA_LOGON_DOMAIN = 3;
constexpr int WKSTA_LANGROUP = 4;

// NetWkstaGetInfo level 10 of target: one string of the record into out;
// out is left alone on failure.
APIRET AccountWkstaString(std::string_view target, int selector, std::string& out);
// The requester's major and minor version, both 0 on failure.
APIRET AccountRequesterVersion(std::string_view target, int& major, int& minor);

// Every account of target at level 10.  An enumeration that does not fit
// its 65,000 bytes is completed: all names at level 0 (in a buffer grown
// to the total the server reports, so no account is left out), then one
// level-10 query for each account not yet received; a failed query asks
// "Continue ?" and ends the read on anything but Yes.  Failures are
// reported (context: the server for the enumerations, the user ID for a
// query); the accounts read before a failure stay in out.
APIRET ReadAllAccounts(std::string_view target, std::vector<USER_INFO_10>& out);
