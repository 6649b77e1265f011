#include "net/resources/resources_register.h"

#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/groups_list.h"
#include "net/resources/local_connections.h"
#include "net/resources/sessions_list.h"
#include "net/resources/shares_list.h"

void RegisterResourceScreens() {
  NetRegisterCommand(KEY_ALT_F1, [](const std::string&) { LocalConnections(); });
  NetRegisterManageScreen(KEY_ALT_F3, [](const std::string& target, const std::string&) { GroupsList(target); });
  NetRegisterManageScreen(KEY_ALT_F5,
                          [](const std::string& target, const std::string& entry) { SharesList(target, entry); });
  NetRegisterManageScreen(KEY_ALT_F7,
                          [](const std::string& target, const std::string&) { OpenFilesList(target, "", ""); });
  NetRegisterManageScreen(KEY_ALT_F8, [](const std::string& target, const std::string&) { SessionsList(target); });
}
