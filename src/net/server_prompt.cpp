/*
 * Shows a one-field dialog for a server name and turns the confirmed name into a target.
 * ServerPrompt copies the shared CurrentServer into the field and writes it back when the dialog
 * ends, and ServerFieldKey can fill the field from the server list meanwhile. PromptForTarget
 * repeats the prompt until the name is accepted or the user gives up.
 */
#include "net/server_prompt.h"

#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/server_chooser.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr int PROMPT_MIN_WIDTH = 70;
constexpr int PROMPT_MIN_HEIGHT = 10;
constexpr int LABEL_ROW = 4;
constexpr int LABEL_COL = 22;

// F2 and F4 in the field: a server picked from the list replaces the
// field and confirms it; Esc in the list leaves the field as it was.
int ServerFieldKey(int key, std::string& text, int) {
  if (key != KEY_F2 && key != KEY_F4) return key;
  // The list works on a copy, because ServerChooser rewrites its argument even when nothing is
  // chosen.
  std::string pick = text;
  if (ServerChooser(pick, key == KEY_F2 ? SERVERS_KNOWN : SERVERS_OF_DOMAINS) != 0) return 0;
  // The pick is brought to the field's own length, so the field keeps its width.
  pick.resize(text.size(), ' ');
  text = pick;
  return KEY_ENTER;
}

}  // namespace

int ServerPrompt(std::string_view title) {
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string field = CurrentServer;
  field.resize(SERVER_NAME_MAX, ' ');
  BoxRect r = MessageFrame(title, BoxColour, PROMPT_MIN_WIDTH, PROMPT_MIN_HEIGHT);
  ButtonList buttons = ButtonsListServers(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), ServerFieldKey);
  const int row = r.top + LABEL_ROW, col = r.left + LABEL_COL;
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt("Server:", row, col);
  SetAttr(old);
  DialogField(field, row, col + 8, "@!@C@B");
  int key = DialogRun(1);
  FreeButtons(buttons);
  CurrentServer = TrimRight(field);
  RestoreScreen(saved);
  return key == KEY_ESC ? CANCELLED : 0;
}

int PromptForTarget(std::string_view title, std::string& target) {
  for (;;) {
    int rc = ServerPrompt(title);
    APIRET named = ApplyServerNickname(CurrentServer, rc == 0);
    if (rc != 0) return CANCELLED;
    if (named == NO_ERROR) {
      target = TargetName();
      return 0;
    }
  }
}
