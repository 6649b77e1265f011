/*
 * Runs the logon dialog and the list of active logons over two systems: the requester's own logon
 * through NetWkstaSetUID2, and User Profile Management through the Upm calls. LogonDialog stores
 * the typed id and domain in the shared LogonMemory and hands a copy of the password to LmLogon or
 * UpmLogonOnce, which both retry through NewPassword when it has expired. LogonDataList gets its
 * rows from ReadLogons and sends its logoff keys to LogOff, after which the list is read again or
 * closed.
 */
#include "net/accounts/logon.h"

#include <vector>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/screen.h"
#include "net/accounts/logon_text.h"

namespace {

constexpr int MSG_LOGON_OK = 2101;
constexpr int MSG_LOGOFF_OK = 2102;
constexpr int UPM_MSG_PASSWORD_EXPIRED = 23;
constexpr uint32_t LOGON_BUFFER = 4096;
constexpr uint32_t LIST_BUFFER = 65000;
constexpr size_t USER_FIELD = 20, PASSWORD_FIELD = 14, DOMAIN_FIELD = 15;
constexpr int BOX_WIDTH = 41, BOX_HEIGHT = 16;

// Cuts or fills to exactly the field's width: "ANN" at width 5 becomes "ANN" and two blanks.
std::string Padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// Whether this workstation has network uses that a forced logoff ends.
bool UsesOpen() {
  std::vector<USE_INFO_1> uses;
  uint32_t read = 0, total = 0;
  APIRET rc = NetUseEnum("", LIST_BUFFER, uses, read, total);
  // A list cut short by ERROR_MORE_DATA still proves that a use is open. Any other error counts as
  // no uses, so no question is asked.
  return (rc == NO_ERROR || rc == ERROR_MORE_DATA) && !uses.empty();
}

// A logoff that would end the uses of this workstation is asked first.
bool ForceAgreed(std::string_view who) {
  if (!UsesOpen()) return true;
  std::string text = std::string(who) + "||This workstation has network uses open.|Logging off ends them.||Continue ?";
  return MessageBox(text, 'N', BoxColour, 4) == 'Y';
}

// The lm tick chooses between the two logon systems; local and noVerify are read only for User
// Profile Management. The ticks last from one round of the box to the next.
struct LogonFields {
  std::string lm = " ", local = " ", noVerify = " ";
  std::string user, password, domain;
};

// Runs the box once: the key that ended it; the fields hold what was typed.
int RunLogonBox(LogonFields& f, bool again) {
  ScreenBuffer saved;
  SaveScreen(saved);
  BoxRect r = MessageFrame("", BoxColour, BOX_WIDTH, BOX_HEIGHT);
  const std::string title = " LOGON ";
  LogonLabel(title, r.top, r.left + (r.right - r.left + 1 - static_cast<int>(title.size())) / 2);
  ButtonList buttons = AskExecuteCancel(r.bottom - 2, r.left + 1);
  DialogBegin(DialogFieldColour(), DialogActiveColour(), buttons.get(), nullptr);
  const int c = r.left + 8;
  int row = r.top + 2;
  LogonLabel("  LM Logon ( )", row, c);
  DialogField(f.lm, row, c + 12, "@L@!$ X");
  row += 2;
  LogonLabel("  UserId : ", row, c);
  int userField = DialogField(f.user, row, c + 11, "@!@C@B@S16");
  row += 2;
  LogonLabel("Password : ", row, c);
  // Blanked at each showing, so a repeated box never starts with the previous password.
  f.password.assign(PASSWORD_FIELD, ' ');
  int passwordField = DialogField(f.password, row, c + 11, "@H@!@C@B@S16");
  row += 2;
  LogonLabel("  Domain : ", row, c);
  DialogField(f.domain, row, c + 11, "@!@C@B@S16");
  row += 3;
  LogonLabel("Local ( )", row, r.left + 3);
  DialogField(f.local, row, r.left + 10, "@L@!$ X");
  LogonLabel("No Verification ( )", row, r.left + 17);
  DialogField(f.noVerify, row, r.left + 34, "@L@!$ X");
  // On a repeat the id and domain are already filled in, so the cursor starts in the password
  // field.
  int key = DialogRun(again ? passwordField : userField);
  DialogEnd();
  FreeButtons(buttons);
  RestoreScreen(saved);
  return key;
}

// The "Password expired" dialog: true with the new password in place of
// the old one (which is wiped either way).
bool NewPassword(const std::string& user, std::string& password, const std::string& domain) {
  std::string id = user, fresh;
  int changed = ChangePasswordDialog(id, fresh, domain, PASSWORD_EXPIRED);
  // Wiped before the assignment, because assigning a shorter string may leave old characters in
  // the buffer.
  WipeText(password);
  password = fresh;
  WipeText(fresh);
  return changed == 0;
}

// The requester's own logon: true when the dialog ends.
bool LmLogon(const std::string& user, std::string& password, const std::string& domain) {
  // An empty user id turns the same call into a logoff, which also changes the messages below.
  const bool logoff = user.empty();
  std::string current;
  QueryWkstaString("", WKSTA_USER_NAME, current);
  // Asks only if somebody is logged on and would be displaced: at a logoff, or at a logon under
  // another id. Ids are compared in upper case, so "ann" over "ANN" asks nothing. A refusal
  // returns false and brings the box back.
  if (!current.empty() && (logoff || NetUpper(current) != NetUpper(user)) && !ForceAgreed(current)) return false;
  for (;;) {
    PleaseWait(logoff ? "LOGOFF" : "LOGON at Domain: " + domain, BoxColour);
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    APIRET rc = NetWkstaSetUID2("", domain, user, password, "", WKSTA_LOTS_OF_FORCE, 1, LOGON_BUFFER, info, avail);
    if (rc == NO_ERROR) {
      ShowMessage(logoff ? MSG_LOGOFF_OK : MSG_LOGON_OK, "", BoxColour);
      return true;
    }
    // The expiry can arrive as the return code or inside the logon info. Either way a new password
    // leads to another round of the loop with it.
    if (!logoff && (rc == NERR_PasswordExpired || info.usrlog1_code == NERR_PasswordExpired)) {
      if (NewPassword(user, password, domain)) continue;
      return false;
    }
    if (logoff) {
      ReportError(rc, "Logoff failed");
      return false;
    }
    // An error code alone does not settle the outcome, so the requester is asked who is logged on
    // now. With a user there, the code is shown and the dialog ends; with nobody, the box comes
    // back.
    std::string now;
    QueryWkstaString("", WKSTA_USER_NAME, now);
    if (!now.empty()) {
      ReportError(rc, "");
      return true;
    }
    ReportError(rc, "Logon failed");
    return false;
  }
}

// Reports its own outcome and returns nothing, so LogonDialog closes after it whether the logon
// worked or not.
void UpmLogonOnce(const std::string& user, std::string& password, std::string& domain, bool local, bool noVerify) {
  // The domain is a reference to the remembered one, so clearing it here makes the next dialog ask
  // the workstation for its domain again.
  if (local || noVerify) domain.clear();
  const uint16_t type = local ? UPM_LOCAL : UPM_DOMAIN;
  // With both boxes ticked, no verification wins in the flags while the type stays UPM_LOCAL.
  const uint16_t flags = noVerify ? UPM_FL_NOVER : local ? UPM_FL_LOCVER : UPM_FL_DOMVER;
  for (;;) {
    PleaseWait(user.empty() ? "LOGOFF" : local ? "Local LOGON" : "LOGON at Domain: " + domain, BoxColour);
    APIRET rc = UpmLogon(user, password, domain, type, flags);
    if (rc == NO_ERROR) {
      ShowMessage(MSG_LOGON_OK, "", BoxColour);
      return;
    }
    if (UpmMessageNumber(rc) == UPM_MSG_PASSWORD_EXPIRED) {
      if (NewPassword(user, password, domain)) continue;
      return;
    }
    if (UpmMessageNumber(rc) != 0) ShowUpmError(rc, "Logon failed");
    else ReportError(rc, "");
    return;
  }
}

// ---- The Logon Data list -----------------------------------------------------------
struct LogonRow {
  // The raw remoteType is kept beside its text because LogOff has to pass it back to UpmLogoff.
  uint16_t id = 0;
  std::string user, remote, type;
  uint16_t remoteType = 0;
  bool requester = false;   // the requester's own logon ("OTHER")
};
using LogonScreen = NetScreen<LogonRow>;

std::string TypeText(uint16_t type) {
  switch (type) {
    case UPM_LOCAL: return "LOCAL";
    case UPM_DNODE: return "REMOTE NODE";
    case UPM_DOMAIN: return "LS DOMAIN";
    case UPM_LOCAL_HPFS: return "LOCAL HPFS";
    default: return "UNKNOWN";
  }
}

struct LogonListState {
  bool upmFailed = false;
};

// Lists the UPM logons and looks for the requester's own only when there are none. A UPM error is
// shown here and flagged in st, with 0 returned so that it is not handled as a read error as well;
// other codes go back to the caller.
APIRET ReadLogons(std::vector<LogonRow>& rows, LogonListState& st) {
  std::vector<UPM_USER_LOGON> logons;
  uint32_t count = 0, avail = 0;
  APIRET rc = UpmGetLogons("", UPM_ACTIVE_QUERY, LIST_BUFFER, logons, count, avail);
  if (rc != NO_ERROR && rc != UPM_MORE_DATA) {
    if (UpmMessageNumber(rc) != 0) {
      ShowUpmError(rc, "");
      st.upmFailed = true;
      return 0;
    }
    return rc;
  }
  for (const UPM_USER_LOGON& e : logons) {
    LogonRow r;
    r.id = e.sessionid;
    r.user = e.userid;
    r.remote = e.remotename;
    r.remoteType = e.remotetype;
    r.type = TypeText(e.remotetype);
    rows.push_back(std::move(r));
  }
  if (!rows.empty()) return 0;
  WKSTA_INFO_10 w;
  uint32_t wavail = 0;
  if (NetWkstaGetInfo("", 10, LIST_BUFFER, w, wavail) == NO_ERROR && !w.wki10_username.empty()) {
    LogonRow r;
    r.user = w.wki10_username;
    // The logon domain, or the workstation's group when that is empty. LogOff later uses this
    // value as the domain.
    r.remote = w.wki10_logon_domain.empty() ? w.wki10_langroup : w.wki10_logon_domain;
    r.type = "OTHER";
    r.requester = true;
    rows.push_back(std::move(r));
  }
  return 0;
}

// Logs the row's user off: true on success.
bool LogOff(const LogonRow& row, bool forced, bool onlyLine) {
  // Only a forced logoff asks: for the requester's row when network uses are open, for a UPM row
  // when it is the only one listed.
  if (forced && row.requester && !ForceAgreed("Forced Logoff of " + row.user)) return false;
  if (forced && onlyLine && !row.requester &&
      MessageBox("Forced Logoff of " + row.user + "||This is the only logon.||Continue ?", 'N', BoxColour, 4) != 'Y')
    return false;
  APIRET rc = NO_ERROR;
  // The requester's row takes two steps: the network logon is ended first, and only if that works
  // is the same name logged off from UPM.
  if (row.requester) {
    USER_LOGON_INFO_1 info;
    uint32_t avail = 0;
    rc = NetWkstaSetUID2("", row.remote, "", "", "", forced ? WKSTA_LOTS_OF_FORCE : WKSTA_NOFORCE, 1, LOGON_BUFFER,
                         info, avail);
    if (rc != NO_ERROR) {
      ReportError(rc, "");
      return false;
    }
    rc = UpmLogoff(row.user, row.remote, UPM_DOMAIN_MAX_FORCE);
  } else {
    // Force changes the type for domain logons only; the other types make the same call either
    // way.
    uint16_t type = forced && row.remoteType == UPM_DOMAIN ? UPM_DOMAIN_MAX_FORCE : row.remoteType;
    rc = UpmLogoff(row.user, row.remote, type);
  }
  if (rc != NO_ERROR) {
    if (UpmMessageNumber(rc) != 0) ShowUpmError(rc, "");
    else ReportError(rc, "");
    return false;
  }
  ShowMessage(MSG_LOGOFF_OK, "", BoxColour);
  return true;
}

}  // namespace

// One object, created on first use, shared by every dialog and holding no password.
LogonMemory& LogonRemembered() {
  static LogonMemory m;
  return m;
}
void ResetLogonMemory() { LogonRemembered() = LogonMemory{}; }

int UpmMessageNumber(APIRET rc) {
  // Accepts the 255 codes just above the base: 0xFB17 gives 0x17 = 23, the number tested for an
  // expired password. The base itself gives 0, which means "not a UPM code".
  return rc > UPM_BASE && rc <= UPM_BASE + 0xFF ? static_cast<int>(rc - UPM_BASE) : 0;
}

void ShowUpmError(APIRET rc, std::string_view context) {
  const int number = UpmMessageNumber(rc);
  std::string text;
  if (number != 0 && GetOwnMessage(number, text, 512, MSG_FILE_UPM) == NO_ERROR && !text.empty()) {
    // Leading blanks are cut for the box; a text of nothing but blanks is shown as it is.
    size_t start = text.find_first_not_of(' ');
    OkBox(start == std::string::npos ? text : text.substr(start), BoxColour);
    return;
  }
  ReportError(number != 0 ? static_cast<APIRET>(number) : rc, context);
}

void LogonDialog() {
  LogonMemory& m = LogonRemembered();
  // The workstation is asked only while no domain is remembered, so a typed one is offered again.
  if (m.domain.empty()) QueryWkstaString("", WKSTA_LAN_GROUP, m.domain);
  LogonFields f;
  bool again = false;
  for (;;) {
    f.user = Padded(m.user, USER_FIELD);
    f.domain = Padded(m.domain, DOMAIN_FIELD);
    int key = RunLogonBox(f, again);
    again = true;
    if (key == KEY_ESC) {
      WipeText(f.password);
      return;
    }
    m.user = FieldText(f.user);
    m.domain = FieldText(f.domain);
    // The field is wiped as soon as the trimmed copy exists, and the copy is wiped after the logon
    // on either path, before the loop can return or repeat.
    std::string password = TrimRight(f.password);
    WipeText(f.password);
    bool done = true;
    if (IsChecked(f.lm)) {
      done = LmLogon(m.user, password, m.domain);
    } else {
      UpmLogonOnce(m.user, password, m.domain, IsChecked(f.local), IsChecked(f.noVerify));
    }
    WipeText(password);
    if (done) return;
  }
}

void LogonDataList() {
  LogonScreen s;
  LogonListState st;
  s.look.server = "";
  s.look.title = "Logon Data";
  s.look.boxTitle = " Logon Data";
  s.look.keys = {{"~Logoff", 'L'}, {"~Forced Logoff", 'F'}, {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "";
  s.look.box = NetScreenBox{5, 12, static_cast<uint16_t>(ScreenRows - 5), 67, 6, 8,
                            static_cast<uint16_t>(ScreenRows - 7)};
  s.columns.Short(&LogonRow::id, " ID", 3)
      .Text(&LogonRow::user, "Userid", 11).Gap(1)
      .Text(&LogonRow::remote, "Remote Name / Group", 18).Gap(1)
      .Text(&LogonRow::type, "Type", 12).Gap(1);
  s.build = [&st](std::vector<LogonRow>& rows) { return ReadLogons(rows, st); };
  s.less = [](const LogonRow& a, const LogonRow& b) { return a.user < b.user; };
  // One user can have several rows, so the id and remote name are part of the key, as in
  // "3|ANN|SRV1".
  s.keyOf = [](const LogonRow& r) { return std::to_string(r.id) + "|" + r.user + "|" + r.remote; };
  s.onKey = [](LogonScreen& screen, int key, const LogonRow* row) {
    if ((key == 'L' || key == 'l' || key == 'F' || key == 'f') && row != nullptr) {
      const bool only = screen.window->entryCount == 1;
      const bool ok = LogOff(*row, key == 'F' || key == 'f', only);
      // Ending the only logon closes the list, as its one row is gone. After a refusal, a failure
      // or one logoff among several it is read again.
      return ok && only ? NetKey::End : NetKey::Refill;
    }
    return NetKey::Ignored;
  };
  if (!NetScreenOpen(s)) return;
  // If ReadLogons has already shown a UPM error, the loop is skipped, but the opened screen still
  // has to be closed.
  if (!st.upmFailed) NetScreenLoop(s);
  NetScreenClose(s);
}
