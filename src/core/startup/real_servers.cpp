#include "core/startup/real_servers.h"

#include <thread>

#include "core/runtime/config.h"
#include "core/runtime/input.h"
#include "platform/lan/lan_util.h"
#include "platform/samba/samba_backend.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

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

// The thread the screens run on: the only one that draws the box and
// takes Esc from the keys typed.
std::thread::id screenThread;

// The box of the request that is running, with the screen it covers.
struct WaitBox {
  bool shown = false;
  std::string text;
  ScreenBuffer under;
};
WaitBox waitBox;

std::string WaitText(const SambaWait& w) {
  std::string text = "Waiting for \\\\" + w.server + "||";
  text += w.records == UINT64_MAX ? "" : "Entries read: " + std::to_string(w.records);
  return text + "||Esc ends the request";
}

}  // namespace

bool ShowRealServerWait(const SambaWait& wait) {
  if (screenThread != std::thread::id() && std::this_thread::get_id() != screenThread) return true;
  WaitBox& box = waitBox;
  if (wait.done) {
    if (box.shown) RestoreScreen(box.under);
    box = WaitBox{};
    return true;
  }
  if (wait.waitedMs >= REAL_SERVER_BOX_MS) {
    std::string text = WaitText(wait);
    if (!box.shown) {
      SaveScreen(box.under);
      box.shown = true;
    }
    if (text != box.text) {
      // Drawn afresh over what it covers, so a shorter line leaves nothing
      // of the longer one.
      RestoreScreenRaw(box.under);
      InfoBox(text, BoxColour, REAL_SERVER_BOX_WIDTH, REAL_SERVER_BOX_HEIGHT);
      box.text = std::move(text);
    }
  }
  // Alt-X or a signal ends the program: the request ends first.
  return ProgramRunning.load() != 0 && !EscPending();
}

void StartRealServers(std::string_view configText, std::string& message) {
  SambaConfig config;
  SambaReadConfig([&](int n, std::string& line) { return !ConfigGet(configText, "RealServers", "", line, 1024, n); }, config,
                  message);
  if (config.servers.empty()) return;
  std::string refused = SambaCheckCredentials(config);
  if (!refused.empty()) message += (message.empty() ? "" : "\n") + refused;
  SambaSetPasswordPrompt(&AskPassword);
  screenThread = std::this_thread::get_id();
  SambaSetProgress(&ShowRealServerWait);
  UseSambaServers(config);
}
