// Storing a user's logon assignments with the LIST.U the requester reads.
#include "net/accounts/user_apps.h"
#include "net/resources/aliases.h"

// Stores the assignments in the account first and then writes the same list as LIST.U in the
// user's directory. Each step runs only when the one before it returned 0, and the failing code is
// returned.
APIRET StoreUserAliasAssignments(std::string_view domain, std::string_view user, uint32_t level,
                                 const std::vector<LOGON_ASN>& list) {
  if (APIRET rc = EnsureUserDirectory(domain, user, true)) return rc;
  const auto count = static_cast<uint32_t>(list.size());
  if (APIRET rc = NetUserSetLogonAsn(domain, user, level, list, count * ASN_ENTRY_SIZE + ASN_LIST_HEADER, count))
    return rc;
  std::string dir;
  if (APIRET rc = UserDcdbDirectory(domain, user, dir)) return rc;
  return DcdbWriteFile(dir + "\\LIST.U", DcdbListUText(list));
}
