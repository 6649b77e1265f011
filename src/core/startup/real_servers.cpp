#include "core/startup/real_servers.h"

#include "core/runtime/config.h"
#include "core/runtime/input.h"
#include "platform/lan/lan_util.h"
#include "platform/samba/samba_backend.h"
#include "ui/dialog.h"

namespace {

// Asked once per run and server; the backend keeps the answer in memory.
bool AskPassword(const SambaServer& s, std::string& password) {
  std::string buffer(32, ' ');
  int rc = TextDialog(buffer, 32, "@H@C", "Password of " + s.domain + "\\" + s.account + ":",
                      "Logon to \\\\" + s.name);
  if (rc != 0) {
    WipeText(buffer);
    return false;
  }
  password = buffer;
  WipeText(buffer);
  return true;
}

// A request of a real server ends when the user presses Esc.
bool KeepWaiting(uint64_t) { return !EscPending(); }

}  // namespace

void StartRealServers(std::string_view configText, std::string& message) {
  SambaConfig config;
  SambaReadConfig([&](int n, std::string& line) { return !ConfigGet(configText, "RealServers", "", line, 1024, n); }, config,
                  message);
  if (config.servers.empty()) return;
  std::string refused = SambaCheckCredentials(config);
  if (!refused.empty()) message += (message.empty() ? "" : "\n") + refused;
  SambaSetPasswordPrompt(&AskPassword);
  SambaSetProgress(&KeepWaiting);
  UseSambaServers(config);
}
