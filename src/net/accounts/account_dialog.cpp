// The account dialog (add and edit the basic account) and the Edit Mode
// menu that leads to every editor of one account.
#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/net_query.h"
#include "net/accounts/account_queries.h"
#include "net/accounts/user_accounts.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

// Adds or edits one account through a full-screen box and routes a menu choice to the editors for
// its other parts. AccountDialog fills AccountFields from the server's level-2 record or from
// defaults, shows them with RunAccountBox and writes the answers into a copy of that record, which
// it sends to the server; a rejected attempt reopens the box. EditModeMenu calls it for the basic
// account, and finds five of the other editors in the table behind AccountEditorHooks, which has
// to be filled before they can be chosen with effect.
constexpr uint32_t USER_2_BUFFER = 8192;
constexpr int MSG_PASSWORD_MISMATCH = 2125;
constexpr int NODELETE_VERSION = 4;

// The dialog's fields, kept over a reopening so nothing typed is lost.
struct AccountFields {
  // Text fields are kept padded with blanks to their full length for the dialog and trimmed when
  // read back. A check box is one character, "X" or a blank.
  std::string id = std::string(UNLEN, ' ');
  std::string priv = "U";
  std::string comment = std::string(MAXCOMMENTSZ, ' ');
  std::string password, verify;
  std::string expired = " ", disabled = " ", noDelete = " ", optional = " ", cantChange = " ", clear = " ";
  std::string opPrint = " ", opAccounts = " ", opServer = " ", opComm = " ";
};

void Check(std::string& box, bool on) { box = on ? "X" : " "; }

// PrivLetter and PrivOf are inverses for the three known levels. Anything else falls back to an
// ordinary user in both directions.
char PrivLetter(uint16_t priv) { return priv == USER_PRIV_GUEST ? 'G' : priv == USER_PRIV_ADMIN ? 'A' : 'U'; }
uint16_t PrivOf(const std::string& letter) {
  return letter == "G" ? USER_PRIV_GUEST : letter == "A" ? USER_PRIV_ADMIN : USER_PRIV_USER;
}

void Label(std::string_view text, int row, int col) {
  uint8_t old = SetAttr(BoxColour);
  WriteStrAt(text, row, col);
  SetAttr(old);
}

// One check box "Label( )" with its field in the blank.
void CheckField(std::string& box, std::string_view label, int row, int col) {
  Label(std::string(label) + "( )", row, col);
  // The extra 1 steps over the opening parenthesis: for "Print: ", seven characters long, the
  // field lies eight columns after the label's start.
  DialogField(box, row, col + static_cast<int>(label.size()) + 1, "@L@!$ X");
}

// Runs the box once: the key that ended it.
int RunAccountBox(AccountFields& f, bool add, bool noDeleteEditable) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, 77, 18);
  std::string title = std::string(add ? " Add" : " Edit") + " User Account ";
  Label(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  int c = r.left + 2;
  int row = r.top + 2;
  Label("UserId  :", row, c);
  // The user ID can be typed for a new account only; on an edit it is plain text, and the name
  // sent is the caller's.
  if (add) DialogField(f.id, row, c + 10, "@!@B");
  else Label(TrimRight(f.id), row, c + 10);
  Label("Privilege:", row, c + 33);
  DialogField(f.priv, row, c + 44, "@!@B$GUA");
  Label("(G)uest (U)SER (A)DMIN", row, c + 46);
  row += 2;
  Label("Comment :", row, c);
  DialogField(f.comment, row, c + 10, "");
  row += 2;
  // Both password fields start blank on each opening, so after an error they must be typed again
  // while the other fields keep their contents.
  f.password.assign(PWLEN, ' ');
  f.verify.assign(PWLEN, ' ');
  Label("Password:", row, c);
  DialogField(f.password, row, c + 10, "@H@!@C@B");
  Label("Verification:", row, c + 26);
  DialogField(f.verify, row, c + 40, "@H@!@C@B");
  CheckField(f.expired, "Expired: ", row, c + 58);
  row += 2;
  CheckField(f.disabled, "Disabled: ", row, c);
  // Where the box cannot be edited its state is still shown, and the unchanged value goes back to
  // the server with the other flags.
  if (noDeleteEditable) CheckField(f.noDelete, "Account cannot be deleted: ", row, c + 26);
  else Label("Account cannot be deleted: (" + f.noDelete + ")", row, c + 26);
  row += 2;
  CheckField(f.optional, "Password Optional:", row, c);
  CheckField(f.cantChange, "User can't change Password:", row, c + 24);
  if (!add) CheckField(f.clear, "Clear Password:", row, c + 55);
  row += 2;
  Label("Operator Rights => ", row, c);
  CheckField(f.opPrint, "Print: ", row, c + 19);
  CheckField(f.opAccounts, "Accounts: ", row, c + 31);
  CheckField(f.opServer, "Server: ", row, c + 46);
  CheckField(f.opComm, "Comm: ", row, c + 59);
  int key = DialogRun(1);
  FreeButtons(buttons);
  // Restoring the screen here means that messages shown after the box has closed do not lie on top
  // of it.
  RestoreScreen(saved);
  return key;
}

// Changes the one bit and keeps the others, so flags that have no check box survive an edit. The
// casts bring the promoted int back to 16 bits.
void SetFlag(uint16_t& flags, uint16_t bit, const std::string& box) {
  flags = IsChecked(box) ? static_cast<uint16_t>(flags | bit) : static_cast<uint16_t>(flags & ~bit);
}
void SetAuth(uint32_t& flags, uint32_t bit, const std::string& box) { flags = IsChecked(box) ? flags | bit : flags & ~bit; }

}  // namespace

// Returns 0 on success, CANCELLED when the user leaves, or the error code when the account cannot
// be read at the start. Errors from later writes are reported and lead back to the box. The group
// matters only when adding: it presets the privilege and may receive the new member.
int AccountDialog(std::string_view server, std::string_view user, std::string_view group, bool add) {
  USER_INFO_2 rec;
  AccountFields f;
  if (!add) {
    uint32_t avail = 0;
    if (APIRET rc = NetUserGetInfo(server, user, USER_2_BUFFER, rec, avail)) {
      ReportError(rc, user);
      return static_cast<int>(rc);
    }
    f.id = PadRight(rec.usri2_name, UNLEN);
    f.priv = std::string(1, PrivLetter(rec.usri2_priv));
    f.comment = PadRight(rec.usri2_usr_comment, MAXCOMMENTSZ);
    Check(f.disabled, rec.usri2_flags & UF_ACCOUNTDISABLE);
    Check(f.noDelete, rec.usri2_flags & UF_NODELETE);
    Check(f.optional, rec.usri2_flags & UF_PASSWD_NOTREQD);
    Check(f.cantChange, rec.usri2_flags & UF_PASSWD_CANT_CHANGE);
    Check(f.opPrint, rec.usri2_auth_flags & AF_OP_PRINT);
    Check(f.opComm, rec.usri2_auth_flags & AF_OP_COMM);
    Check(f.opServer, rec.usri2_auth_flags & AF_OP_SERVER);
    Check(f.opAccounts, rec.usri2_auth_flags & AF_OP_ACCOUNTS);
  } else {
    rec.usri2_password.clear();
    // A new account starts with its password marked as expired, so the user has to choose another
    // one at logon unless the box is cleared.
    f.expired = "X";
    f.priv = group == "ADMINS" ? "A" : "U";
  }
  int major = 0, minor = 0;
  // The major version decides whether the "cannot be deleted" box is editable, from version 4 on.
  // Starting at 0 keeps it read-only if the query sets nothing.
  QueryRequesterVersion(server, major, minor);
  for (;;) {
    int key = RunAccountBox(f, add, major >= NODELETE_VERSION);
    if (key != KEY_ENTER) {
      WipeText(f.password);
      WipeText(f.verify);
      return CANCELLED;
    }
    std::string id = TrimRight(f.id), pw = TrimRight(f.password), verify = TrimRight(f.verify);
    // The fields are wiped as soon as the trimmed copies exist. Those copies are wiped in turn,
    // after a mismatch or once the password is in the record to be sent.
    WipeText(f.password);
    WipeText(f.verify);
    if (pw != verify) {
      WipeText(pw);
      WipeText(verify);
      ShowMessage(MSG_PASSWORD_MISMATCH, "", 0);
      continue;
    }
    // Each attempt starts from a new copy of rec, so nothing from a rejected one carries over
    // except what is in the fields.
    USER_INFO_2 send = rec;
    // A blank entry leaves the password as it stands in rec. Clear is applied afterwards and
    // therefore wins over a typed password.
    if (!pw.empty()) send.usri2_password = pw;
    if (!add && IsChecked(f.clear)) send.usri2_password.clear();
    WipeText(pw);
    WipeText(verify);
    send.usri2_usr_comment = TrimRight(f.comment);
    send.usri2_name = add ? id : std::string(user);
    send.usri2_priv = PrivOf(f.priv);
    // This flag is set on adding and editing alike, whatever the record held before.
    send.usri2_flags = static_cast<uint16_t>(send.usri2_flags | UF_SCRIPT);
    SetFlag(send.usri2_flags, UF_ACCOUNTDISABLE, f.disabled);
    SetFlag(send.usri2_flags, UF_PASSWD_NOTREQD, f.optional);
    SetFlag(send.usri2_flags, UF_PASSWD_CANT_CHANGE, f.cantChange);
    SetFlag(send.usri2_flags, UF_NODELETE, f.noDelete);
    SetAuth(send.usri2_auth_flags, AF_OP_PRINT, f.opPrint);
    SetAuth(send.usri2_auth_flags, AF_OP_COMM, f.opComm);
    SetAuth(send.usri2_auth_flags, AF_OP_SERVER, f.opServer);
    SetAuth(send.usri2_auth_flags, AF_OP_ACCOUNTS, f.opAccounts);
    APIRET rc;
    if (add) {
      // For both values -1 means no limit: the account does not expire and its storage is not
      // restricted.
      send.usri2_acct_expires = -1;
      send.usri2_max_storage = -1;
      rc = NetUserAdd(server, send, USER_INFO_2_SIZE);
      // Wiped before the result is examined, so the failing path is covered as well.
      NetWipe(send.usri2_password);
      if (rc != 0) {
        ReportError(rc, id);
        continue;
      }
      Accounts.cursorUser = id;
      // LAN Manager derives membership of ADMINS and USERS from the privilege, so just other
      // groups need a call. If it fails the error is reported, but the account stays and the
      // dialog goes on.
      if (!group.empty() && group != "ADMINS" && group != "USERS") {
        if (APIRET g = NetGroupAddUser(server, group, id)) ReportError(g, group);
      }
    } else {
      rc = NetUserSetInfo(server, user, send, USER_INFO_2_SIZE, PARMNUM_ALL);
      NetWipe(send.usri2_password);
      if (rc != 0) {
        ReportError(rc, user);
        continue;
      }
    }
    // Expiry is set by a call of its own, which needs the account to exist and so comes after the
    // write. A blank box sends nothing; it does not lift an expiry already in force.
    if (IsChecked(f.expired)) {
      rc = NetUserSetInfo(server, send.usri2_name, USER_PASSWORD_EXPIRED_PARMNUM, 1);
      if (rc != 0) {
        ReportError(rc, send.usri2_name);
        // The account exists now: a second try edits it instead of adding it again.
        if (add) {
          add = false;
          uint32_t avail = 0;
          NetUserGetInfo(server, send.usri2_name, USER_2_BUFFER, rec, avail);
        }
        continue;
      }
    }
    return 0;
  }
}

int EditModeMenu(std::string_view server, std::string_view user, int choice) {
  // Any other choice value skips the menu and goes straight to its editor.
  if (choice == EDIT_MENU) {
    ChoicePopupSpec spec;
    spec.title = " Edit Mode ";
    // Centres a popup 33 columns wide: on 80 columns left is 23 and right is 55.
    spec.left = static_cast<uint16_t>((ScreenCols - 33) / 2);
    spec.right = static_cast<uint16_t>(spec.left + 32);
    spec.items = {"~Basic Account", "~Homedirectory", "~Groups", "~Public Applications", "~Aliased Resources",
                  "~Restrictions", "~Logon Hours"};
    spec.keys = {'B', 'H', 'G', 'P', 'A', 'R', 'L'};
    switch (ChoicePopup(spec)) {
      case 'B': choice = EDIT_BASIC; break;
      case 'H': choice = EDIT_HOME; break;
      case 'G': choice = EDIT_GROUPS; break;
      case 'P': choice = EDIT_APPS; break;
      case 'A': choice = EDIT_ALIASES; break;
      case 'R': choice = EDIT_RESTRICTIONS; break;
      case 'L': choice = EDIT_HOURS; break;
      default: return CANCELLED;
    }
  }
  const AccountEditors& e = AccountEditorHooks();
  AccountEditorFn fn = nullptr;
  switch (choice) {
    case EDIT_BASIC: return AccountDialog(server, user, "", false);
    case EDIT_HOME: return HomeDirectoryDialog(server, user);
    case EDIT_GROUPS: fn = e.groups; break;
    case EDIT_APPS: fn = e.apps; break;
    case EDIT_ALIASES: fn = e.aliases; break;
    case EDIT_RESTRICTIONS: fn = e.restrictions; break;
    case EDIT_HOURS: fn = e.hours; break;
    default: return CANCELLED;
  }
  // An editor nobody has registered is a null pointer; it is announced to the user and treated as
  // a cancel.
  if (fn == nullptr) {
    OkBox("This editor is not available yet", WarnColour);
    return CANCELLED;
  }
  return fn(server, user);
}

// The table is created on the first call and shared from then on, so registering code can fill it
// through the reference without depending on the order in which globals are initialised.
AccountEditors& AccountEditorHooks() {
  static AccountEditors hooks;
  return hooks;
}
