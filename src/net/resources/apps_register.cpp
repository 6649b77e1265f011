/*
 * Connects the application screens to their callers by storing function pointers: one for a key
 * registered as a manage screen, one in the account chooser's hooks and one in the account
 * editor's hooks.
 */
#include "net/resources/apps_register.h"

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "net/resources/apps.h"

namespace {

// The empty user selects the public list; the screen's result is dropped.
void ApplicationsManage(const std::string& target, const std::string&) { ApplicationList(target, ""); }

int ChooseApplication(std::string_view target, std::string& name) { return ApplicationChooser(target, name); }

// The Edit Mode menu's "Public Applications": the user's selection.
int SelectUserApplications(std::string_view server, std::string_view user) { return ApplicationList(server, user); }

}  // namespace

void RegisterApplicationScreens() {
  NetRegisterManageScreen(KEY_ALT_F6, &ApplicationsManage);
  AccountChooserHooks().application = &ChooseApplication;
  AccountEditorHooks().apps = &SelectUserApplications;
}
