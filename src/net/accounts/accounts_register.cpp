#include "net/accounts/accounts_register.h"

#include <string>

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "net/server_chooser.h"

namespace {

// F2/F4 on the server field: the server lists of the Net context, which
// hand back the name blank-padded to 15.
int ChooseServer(int mode, std::string& text) {
  std::string padded = text;
  if (ServerChooser(padded, mode) != 0) return 1;
  const size_t end = padded.find_last_not_of(' ');
  text = end == std::string::npos ? std::string() : padded.substr(0, end + 1);
  return 0;
}

}  // namespace

void RegisterAccountScreens() {
  NetRegisterCommand(KEY_ALT_F2, &UsersCommand);
  AccountChooserHooks().server = &ChooseServer;
}
