// A user's list of public applications and the user's files of the domain
// control database (DCDB): "\\" + the server's computer name +
// "\IBMLAN$\DCDB\USERS\" + the user ID holds USER.S (the selector) and
// LIST.S (the DOS applications as a menu text).  The list is read and
// stored through the selector calls of the NET extensions; when the read
// answers that the selector is not available (6273), USER.S is read
// instead.  Every store rewrites LIST.S.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/lan/lan_alias.h"

// The buffer sizes of the callers.
constexpr uint32_t USER_APPS_CHECK_BUFFER = 8192;
constexpr uint32_t USER_APPS_ADD_BUFFER = 65000;
constexpr uint32_t USER_APPS_REMOVE_BUFFER = 16384;
// The level and kind the program asks for.
constexpr uint32_t USER_APPS_LEVEL = 1;
constexpr uint16_t USER_APPS_KIND = APP_TYPE_BOTH;

// The user's DCDB directory on target ("\\SRV\IBMLAN$\DCDB\USERS\JOE"); 0
// or the code of the computer-name query.
APIRET UserDcdbDirectory(std::string_view target, std::string_view user, std::string& dir);

// Makes sure USER.S exists: a missing file or directory has the user's DCDB
// entry initialised.  67 (network name not found) is returned without a
// report; other failures are reported (context: the user ID) unless quiet.
APIRET EnsureUserDirectory(std::string_view target, std::string_view user, bool quiet);

// The user's application list.  The byte size of the list (6 + 14 per
// entry) never exceeds size: a list that does not fit is ERROR_MORE_DATA
// with the entries that fit, never a shorter list passed off as whole.
// From USER.S, applications the domain no longer has are dropped; one
// whose look-up failed otherwise makes the read fail with that code (the
// caller must not store such a list back).
APIRET FetchUserApps(std::string_view target, std::string_view user, uint32_t level, uint16_t kind,
                     std::vector<USER_APP>& out, uint32_t size, bool quiet);

// Stores the list and rewrites LIST.S.  A refused store is tried once more
// without the applications the domain does not know (those whose look-up
// failed for another reason are kept).  A LIST.S that cannot be written
// shows message 2105.  Failures are reported (context: the user ID).
APIRET StoreUserApps(std::string_view target, std::string_view user, uint32_t level, const std::vector<USER_APP>& list);

// Adds the applications the user does not have yet; stores only when
// something was added.  A list that cannot be read is not replaced.
APIRET AddUserApps(std::string_view target, std::string_view user, const std::vector<USER_APP>& add);
// Removes the named applications; stores only when something was removed.
APIRET RemoveUserApps(std::string_view target, std::string_view user, const std::vector<std::string>& remove);

// True when the user's list (level 1, kind 3, 8192 bytes, quiet) could be
// read and names the application exactly.
bool UserHasApp(std::string_view target, std::string_view user, std::string_view app);
