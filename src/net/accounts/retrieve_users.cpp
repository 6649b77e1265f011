// The Retrieve Users dialog and the Users command of the Net menu.
#include "core/runtime/config.h"
#include "core/runtime/keys.h"
#include "net/accounts/account_windows.h"
#include "net/accounts/user_accounts.h"
#include "net/net_context.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"
#include "ui/dialog.h"
#include "ui/screen.h"

namespace {

constexpr int SERVER_WIDTH = 15;
constexpr int NAME_WIDTH = 8;
constexpr int GROUP_WIDTH = 20;

// Field numbers in editing order.
constexpr int FIELD_SERVER = 1;
// The gaps are the "Not used" marks: 3 belongs to the application and 5 to the alias, and the four
// groups are 6 to 9. The numbers follow the order of the DialogField calls in RetrieveUsersDialog
// and must change with it.
constexpr int FIELD_APP = 2;
constexpr int FIELD_ALIAS = 4;
constexpr int FIELD_GROUP1 = 6;

// Reads the server field as it stands at this moment, so the choosers list what exists on the
// server being typed and not on the one the dialog opened with.
std::string HookTarget() {
  std::string server;
  DialogFieldText(FIELD_SERVER, server);
  server = TrimRight(server);
  NicknameFor(server, static_cast<int>(CNLEN));
  return TargetName(server);
}

// Keeps the length of text, blanking the old content first so that a shorter choice leaves no
// remains of a longer one.
void PutChoice(std::string& text, const std::string& choice) {
  std::fill(text.begin(), text.end(), ' ');
  OverlayText(text, choice.substr(0, text.size()), 0);
}

int RetrieveHook(int key, std::string& text, int field) {
  if (key != KEY_F2 && key != KEY_F4) return key;
  // F4 has a meaning only in the server field; elsewhere it is swallowed. F2 on a "Not used" mark
  // matches no branch and also ends with 0.
  if (key == KEY_F4 && field != FIELD_SERVER) return 0;
  const AccountChoosers& c = AccountChooserHooks();
  std::string target = HookTarget();
  std::string chosen = TrimRight(text);
  bool picked = false;
  if (field == FIELD_SERVER) {
    // The server chooser reports a choice with 0, the others with KEY_ENTER. A chooser that was
    // not set gives a message instead.
    if (c.server) picked = c.server(key == KEY_F2 ? 0 : 1, chosen) == 0;
    else OkBox("The server list is not available yet", WarnColour);
  } else if (field == FIELD_APP) {
    if (c.application) picked = c.application(target, chosen) == KEY_ENTER;
    else OkBox("The application list is not available yet", WarnColour);
  } else if (field == FIELD_ALIAS) {
    if (c.alias) picked = c.alias(target, chosen) == KEY_ENTER;
    else OkBox("The alias list is not available yet", WarnColour);
  } else if (field >= FIELD_GROUP1) {
    picked = GroupUserChooser(target, chosen, GUC_GROUPS) == KEY_ENTER;
  }
  if (picked) PutChoice(text, TrimRight(chosen));
  return 0;
}

// Gives exactly width characters: "ABCDEFGHIJ" at width 8 becomes "ABCDEFGH", and a shorter text
// is filled with blanks.
std::string Padded(const std::string& s, int width) { return PadRight(s.substr(0, std::min<size_t>(s.size(), width)), width); }

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

}  // namespace

// The hooks are created by the first call and returned by reference, so they can be set at any
// time, even during static initialization.
AccountChoosers& AccountChooserHooks() {
  static AccountChoosers hooks;
  return hooks;
}

void ClearUserQuery(UserQuery& q) { q = UserQuery{}; }

// Works on padded copies of the query and writes q only after Enter; a cancel leaves both q and
// CurrentServer as they were.
int RetrieveUsersDialog(UserQuery& q) {
  ScreenBuffer saved;
  SaveScreen(saved);
  std::string server = Padded(NetBareServer(q.server), SERVER_WIDTH);
  std::string app = Padded(q.application, NAME_WIDTH), alias = Padded(q.alias, NAME_WIDTH);
  std::string appNot = IsChecked(q.appNotUsed) ? "X" : " ", aliasNot = IsChecked(q.aliasNotUsed) ? "X" : " ";
  std::string groups[4];
  for (int i = 0; i < 4; ++i) groups[i] = Padded(q.groups[i], GROUP_WIDTH);

  BoxRect r = MessageFrame("Retrieve Users", BoxColour, 70, 15);
  ButtonList buttons = ServerDialogButtons(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), RetrieveHook);
  int c = r.left + 3;
  int row = r.top + 4;
  Label("Server:", row, c);
  DialogField(server, row, c + 8, "@!@C@B");
  row += 2;
  Label("Application:", row, c);
  DialogField(app, row, c + 13, "@!@C@B");
  Label("Not used( )", row, c + 23);
  DialogField(appNot, row, c + 32, "@L@!$ X");
  Label("Alias:", row, c + 37);
  DialogField(alias, row, c + 44, "@!@C@B");
  Label("Not used( )", row, c + 54);
  DialogField(aliasNot, row, c + 63, "@L@!$ X");
  row += 2;
  Label("In Group:", row, c);
  DialogField(groups[0], row, c + 10, "@!@C@B@S10");
  for (int i = 1; i < 4; ++i) {
    // The groups are 14 columns apart, starting at c + 10: the second is at c + 24 with its "or"
    // at c + 21.
    int at = c + 10 + i * 14;
    Label("or", row, at - 3);
    DialogField(groups[i], row, at, "@!@C@B@S10");
  }
  int key = DialogRun(FIELD_SERVER);
  FreeButtons(buttons);
  RestoreScreen(saved);
  if (key != KEY_ENTER) return CANCELLED;

  server = TrimRight(server);
  NicknameFor(server, static_cast<int>(CNLEN));
  // The global keeps the bare name, after the nickname lookup, while the query gets the form made
  // by TargetName for API calls.
  CurrentServer = server;
  q.server = TargetName(server);
  q.application = TrimRight(app);
  q.alias = TrimRight(alias);
  q.appNotUsed = IsChecked(appNot) ? "X" : " ";
  q.aliasNotUsed = IsChecked(aliasNot) ? "X" : " ";
  for (int i = 0; i < 4; ++i) q.groups[i] = TrimRight(groups[i]);
  return 0;
}

// The query is cleared once per command, not per round, so after the list closes the dialog offers
// the same filters again. The server is taken anew from CurrentServer each time.
void UsersCommand(const std::string&) {
  UserQuery& q = Accounts.query;
  ClearUserQuery(q);
  for (;;) {
    q.server = CurrentServer;
    if (RetrieveUsersDialog(q) != 0) return;
    UsersList(q);
  }
}
