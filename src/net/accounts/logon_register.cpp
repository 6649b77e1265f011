/*
 * Puts small adapters between the menu's dispatcher and the screens, because its handlers take a
 * string that these screens ignore. Net Admin gets CurrentServer by reference, so a server typed
 * there becomes the current one.
 */
#include "net/accounts/logon_register.h"

#include <string>

#include "core/runtime/keys.h"
#include "net/accounts/logon.h"
#include "net/accounts/net_admin.h"
#include "net/net_context.h"

namespace {

void Logon(const std::string&) { LogonDialog(); }
void Logoff(const std::string&) { LogonDataList(); }
void Password(const std::string&) { ChangeOwnPassword(); }
void NetAdmin(const std::string&) { NetAdminCommand(CurrentServer); }

}  // namespace

void RegisterLogonScreens() {
  NetRegisterCommand(KEY_NET_LOGON, &Logon);
  NetRegisterCommand(KEY_NET_LOGOFF, &Logoff);
  NetRegisterCommand(NET_CHANGE_PASSWORD, &Password);
  NetRegisterCommand(KEY_ALT_F10, &NetAdmin);
}
