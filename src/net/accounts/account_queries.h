// The complete level-10 list of a server's accounts, which the account
// screens share; it reports its failures as the users lists do.  The
// workstation and version queries are the Net context's (net/net_query.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/lan/lan.h"

// Every account of target at level 10.  An enumeration that does not fit
// its 65,000 bytes is completed: all names at level 0 (in a buffer grown
// to the total the server reports, so no account is left out), then one
// level-10 query for each account not yet received; a failed query asks
// "Continue ?" and ends the read on anything but Yes.  Failures are
// reported (context: the server for the enumerations, the user ID for a
// query); the accounts read before a failure stay in out.
// Makes every missing directory of \\server\dollarPath (the path in the
// form of the administrative shares, "C$\DIR\SUB"); a failure is reported
// with the directory and returned.
APIRET MakeServerDirectory(const std::string& server, const std::string& dollarPath);

APIRET ReadAllAccounts(std::string_view target, std::vector<USER_INFO_10>& out);
