#include "net/access/access_register.h"

#include "core/runtime/keys.h"
#include "net/access/acl.h"
#include "net/net_context.h"

namespace {

// The dispatcher hands the entry path in the program's forms ("\" in
// front of a relative one); the screen resolves it to its server.
void AccessCommand(const std::string& entryPath) { AclEditScreen("", entryPath); }

void SpecialObjectsCommand(const std::string&) { SpecialAclObjectsScreen(); }

}  // namespace

void RegisterAccessScreens() {
  NetRegisterCommand(KEY_ALT_F9, &AccessCommand);
  NetRegisterCommand(NET_SPECIAL_ACLS, &SpecialObjectsCommand);
}
