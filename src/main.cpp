// The composition root: every subsystem registers its hooks here, then the
// start-up sequence runs the program.
//
// A subsystem above the file panel (fileops, tree, inspect, system, net
// and the Net screens) offers one registration function that fills its
// entry points of the panel's hooks (core/panel/panel_commands_hooks.h)
// and any hooks of the subsystems below it; it is called here, lowest
// layer first.  Registrations that need an open service go into
// StartupHooks and run once start-up has opened it.
#include "core/startup/startup.h"
#include "fileops/fileops_register.h"
#include "fileops/net_hooks.h"
#include "inspect/archive_ea_commands.h"
#include "inspect/viewer.h"
#include "net/access/access_register.h"
#include "net/accounts/accounts_register.h"
#include "net/accounts/logon_register.h"
#include "net/accounts/user_details.h"
#include "net/net_register.h"
#include "net/netbios/netbios_status.h"
#include "net/resources/alias_app_register.h"
#include "net/resources/apps_register.h"
#include "net/resources/print_queues.h"
#include "net/resources/resources_register.h"
#include "system/system_register.h"
#include "tree/tree_commands.h"

int main(int argc, char** argv) {
  RegisterFileops();
  RegisterTreeCommands();
  RegisterInspectCommands();
  RegisterEaArchiveCommands();
  RegisterSystemCommands();
  RegisterNet();
  RegisterAccountScreens();
  RegisterAccountDetailScreens();
  RegisterLogonScreens();
  RegisterResourceScreens();
  RegisterQueueScreens();
  RegisterNetbiosScreens();
  RegisterAccessScreens();
  RegisterAliasAppScreens();
  RegisterApplicationScreens();

  StartupHooks hooks;
  // The copy engine's ACL and size-limit copying and the file list's
  // directory sizes come from the LAN server.
  hooks.domainStarted = &RegisterNetHooks;
  return KeldarMain(argc, argv, hooks);
}
