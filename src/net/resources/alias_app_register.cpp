/*
 * Connects the alias screens to the Net menu and the account screens by storing function pointers
 * in their hooks, so the links exist only after the registration function has run.
 */
#include "net/resources/alias_app_register.h"

#include "core/panel/panel_commands_hooks.h"
#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "net/net_dispatch.h"
#include "net/resources/aliases.h"

namespace {

void AliasManage(const std::string& target, const std::string&) { AliasList(target); }

int ChooseAlias(std::string_view target, std::string& name) { return AliasChooser(target, name, ALIAS_TYPE_ALL); }

// External alias definitions open in the editor the system tools run for
// the panel's Edit file.
void EditWithPanelEditor(const std::string& file) {
  // The panel's hook may be unset; the user then gets a notice instead of a call through a null
  // pointer.
  if (PanelHooks().editFile != nullptr) PanelHooks().editFile(file, 0);
  else NetNotAvailable("Editor");
}

}  // namespace

void RegisterAliasAppScreens() {
  NetRegisterManageScreen(KEY_ALT_F4, &AliasManage);
  AccountChooserHooks().alias = &ChooseAlias;
  AccountEditorHooks().aliases = &UserAliasAssignments;
  AliasEditorHook() = &EditWithPanelEditor;
}
