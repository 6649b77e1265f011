// The password dialog: "Change Password" (the user and the server are
// editable) and "Password expired" (during a logon).
#include <string>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/accounts/logon.h"
#include "net/net_query.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"
#include "net/accounts/logon_text.h"

namespace {

constexpr int MSG_PASSWORD_MISMATCH = 2125;
constexpr uint32_t DC_BUFFER = 256;
constexpr uint32_t WKSTA_BUFFER = 4096;
constexpr size_t USER_FIELD = 20, PASSWORD_FIELD = 14;
// A server name whole: the NET API form "\\" + name is at most 17
// characters, and a shorter field would send the passwords to the server
// whose name is the cut one.
constexpr size_t SERVER_FIELD = SERVER_NAME_MAX;
constexpr int BOX_WIDTH = 41;

// Removes any number of leading backslashes: "\\SRV1" becomes "SRV1", and a name of backslashes
// alone becomes empty.
std::string Bare(const std::string& server) {
  size_t start = server.find_first_not_of('\\');
  return start == std::string::npos ? std::string() : server.substr(start);
}

// The buffers that the dialog edits, padded with blanks. Wipe covers the three passwords only;
// user and server stay filled for the next attempt.
struct PasswordFields {
  std::string user, server, oldPw, newPw, verify;
  void Wipe() {
    WipeText(oldPw);
    WipeText(newPw);
    WipeText(verify);
  }
};

// Builds and runs the box once. The password fields are refilled with blanks on each run, so an
// attempt after an error starts with empty ones, while the user and the server show what was typed
// before.
int RunPasswordBox(PasswordFields& f, int mode, int start) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, BOX_WIDTH, mode == PASSWORD_EXPIRED ? 16 : 18);
  const std::string title = mode == PASSWORD_EXPIRED ? " Password expired " : " Change Password ";
  LogonLabel(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  const int c = r.left + 4;
  int row = r.top + 2;
  int userField = 0, serverField = 0;
  if (mode == PASSWORD_CHANGE) {
    LogonLabel("UserID       : ", row, c);
    userField = DialogField(f.user, row, c + 15, "@!@C@B@S16");
    row += 2;
    LogonLabel("Server       : ", row, c);
    serverField = DialogField(f.server, row, c + 15, "@!@C@B@S16");
    row += 2;
  } else {
    LogonLabel("UserID       : " + TrimRight(f.user), row, c);
    row += 2;
  }
  f.oldPw.assign(PASSWORD_FIELD, ' ');
  f.newPw.assign(PASSWORD_FIELD, ' ');
  f.verify.assign(PASSWORD_FIELD, ' ');
  LogonLabel("Old Password : ", row, c);
  int oldField = DialogField(f.oldPw, row, c + 15, "@H@!@C@B@S16");
  row += 2;
  LogonLabel("New Password : ", row, c);
  DialogField(f.newPw, row, c + 15, "@H@!@C@B@S16");
  row += 2;
  LogonLabel("Verification : ", row, c);
  DialogField(f.verify, row, c + 15, "@H@!@C@B@S16");
  // start is 1 for the user, 2 for the server and otherwise the old password. When the password
  // has expired the first two fields do not exist and their numbers stay 0, so the cursor falls
  // back to the old password.
  int first = start == 1 ? userField : start == 2 ? serverField : oldField;
  int key = DialogRun(first != 0 ? first : oldField);
  DialogEnd();
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

}  // namespace

int ChangePasswordDialog(std::string& user, std::string& newPassword, const std::string& domain, int mode) {
  PasswordFields f;
  f.user = user.substr(0, USER_FIELD);
  f.user.resize(USER_FIELD, ' ');
  f.server.assign(SERVER_FIELD, ' ');
  int start = 3;   // the old password
  // For a change, the domain controller is filled in as the server and the cursor goes to the old
  // password. If it cannot be found the cursor starts on the empty server field, and without a
  // domain on the user.
  if (mode == PASSWORD_CHANGE) {
    start = 1;
    if (!domain.empty()) {
      std::string dc;
      if (NetGetDCName("", domain, DC_BUFFER, dc) == NO_ERROR) {
        f.server = Bare(dc).substr(0, SERVER_FIELD);
        f.server.resize(SERVER_FIELD, ' ');
        start = 3;
      } else {
        start = 2;
      }
    }
  }
  for (;;) {
    int key = RunPasswordBox(f, mode, start);
    if (key == KEY_ESC) {
      f.Wipe();
      return CANCELLED;
    }
    // Only trailing blanks are removed from the passwords, so leading ones count; the user and the
    // server lose both. The field buffers are wiped as soon as the copies exist.
    std::string oldPw = TrimRight(f.oldPw), newPw = TrimRight(f.newPw), verify = TrimRight(f.verify);
    f.Wipe();
    // These local copies must be wiped on each path that leaves this round, so a new continue or
    // return below needs a call to wipe first.
    auto wipe = [&] {
      WipeText(oldPw);
      WipeText(newPw);
      WipeText(verify);
    };
    user = FieldText(f.user);
    // Checked before a server is contacted, so a mistyped verification costs no network call.
    if (newPw != verify) {
      wipe();
      ShowMessage(MSG_PASSWORD_MISMATCH, "", 0);
      continue;
    }
    std::string server;
    if (APIRET rc = NetServerName(FieldText(f.server), server)) {
      wipe();
      ReportError(rc, FieldText(f.server));
      start = 2;
      continue;
    }
    // An empty server field means the domain controller. This is the usual path for an expired
    // password, where the box has no server field and f.server stays blank.
    if (server.empty()) {
      std::string dc;
      if (APIRET rc = NetGetDCName("", domain, DC_BUFFER, dc)) {
        wipe();
        ReportError(rc, "NetGetDCName()");
        continue;
      }
      server = Bare(dc);
    }
    PleaseWait("Changing Password", BoxColour);
    // The prefix is added here, so server must be a bare name; Bare has removed the backslashes
    // that NetGetDCName puts in front.
    APIRET rc = NetUserPasswordSet("\\\\" + server, user, oldPw, newPw);
    if (rc != NO_ERROR) {
      wipe();
      ReportError(rc, "NetUserPasswordSet()");
      start = 3;
      continue;
    }
    // The caller's old text is wiped before the assignment, which might otherwise leave it behind
    // in a released buffer. From here on the caller owns the new password and has to wipe it.
    WipeText(newPassword);
    newPassword = newPw;
    wipe();
    return 0;
  }
}

// Takes the logged-on user and the logon domain from the workstation as starting values. The
// dialog's result is not needed, since it reports its own errors, and fresh is wiped after a
// cancel as well.
void ChangeOwnPassword() {
  WKSTA_INFO_10 w;
  uint32_t avail = 0;
  if (APIRET rc = NetWkstaGetInfo("", 10, WKSTA_BUFFER, w, avail)) {
    ReportError(rc, "");
    return;
  }
  std::string user = w.wki10_username, fresh;
  ChangePasswordDialog(user, fresh, w.wki10_logon_domain, PASSWORD_CHANGE);
  WipeText(fresh);
}
