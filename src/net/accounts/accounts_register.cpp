#include "net/accounts/accounts_register.h"

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"

void RegisterAccountScreens() { NetRegisterCommand(KEY_ALT_F2, &UsersCommand); }
