// The wide user list: every account of a server with its account data in
// one horizontally scrolled list, sorted by the modes the Users list
// shares.
#include <cstring>

#include "core/runtime/keys.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "net/accounts/wide_user_list.h"
#include "net/net_screen.h"
#include "platform/lan/lan.h"
#include "ui/boxes.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace {

// Reads the full record of each account on a server, turns it into display cells plus raw sort
// values, and shows the rows in a wide list. WideUserList sets the screen up, opens it, loops and
// closes it; the frame gets its rows from the build function, which calls ReadWideRows or reuses
// the last rows after a sort. The sort mode is kept in the global Accounts, so WideUserLess and
// the popup work on a value that other lists can change too.
constexpr uint32_t NAMES_BUFFER = 65000;
constexpr uint32_t RECORD_BUFFER = 512;
// Stands in for an expiry of 0 in the raw value, which keeps it apart from never (-1). Both show
// as dashes, and -2 sorts ahead of -1.
constexpr int32_t EXPIRY_ZERO = -2;
constexpr uint32_t RECORD_RETRY_LIMIT = 65000;
constexpr const char* NO_TIME = "--.--.-- --:--:--";

// The cell holds 17 characters and the closing zero, the exact length of both the dashes and
// "DD.MM.YY HH:MM:SS". Longer text would be cut, not written past the end.
void TimeCell(char (&cell)[18], int32_t t) {
  const std::string text = t == 0 || t == NET_TIME_NEVER || t == EXPIRY_ZERO ? std::string(NO_TIME) : NetTimeText(t);
  std::snprintf(cell, sizeof cell, "%s", text.c_str());
}

WideRow RowOf(const USER_INFO_2& u) {
  WideRow r;
  // Each right has its own position in the cell, so the same sign stands in the same column on
  // every row: a disabled account whose password cannot be changed sets positions 0 and 2 and
  // leaves 1 alone.
  if (u.usri2_flags & UF_ACCOUNTDISABLE) r.flags[0] = '*';
  if (u.usri2_flags & UF_PASSWD_NOTREQD) r.flags[1] = '#';
  if (u.usri2_flags & UF_PASSWD_CANT_CHANGE) r.flags[2] = '!';
  std::snprintf(r.priv, sizeof r.priv, "%s",
                u.usri2_priv == USER_PRIV_GUEST ? "GUEST" : u.usri2_priv == USER_PRIV_ADMIN ? "ADMIN" : "USER");
  if (u.usri2_auth_flags & AF_OP_PRINT) r.oper[0] = 'P';
  if (u.usri2_auth_flags & AF_OP_ACCOUNTS) r.oper[1] = 'A';
  if (u.usri2_auth_flags & AF_OP_SERVER) r.oper[2] = 'S';
  if (u.usri2_auth_flags & AF_OP_COMM) r.oper[3] = 'C';
  r.name = u.usri2_name;
  r.comment = u.usri2_usr_comment;
  r.home = u.usri2_home_dir;
  // The raw times are kept beside the texts because the texts do not sort by date: "01.02.30"
  // comes before "31.12.29" as text, though it is the later day.
  r.rawLogoff = u.usri2_last_logoff;
  r.rawExpires = u.usri2_acct_expires == 0 ? EXPIRY_ZERO : u.usri2_acct_expires;
  TimeCell(r.logoff, u.usri2_last_logoff);
  TimeCell(r.logon, u.usri2_last_logon);
  TimeCell(r.expires, r.rawExpires);
  r.logons = u.usri2_num_logons;
  r.badPw = u.usri2_bad_pw_count;
  r.pwAge = u.usri2_password_age;
  return r;
}

// A time as it orders: never and the replaced zero before every date, the
// dates by their unsigned value.
int64_t TimeKey(int32_t t) { return t == NET_TIME_NEVER || t == EXPIRY_ZERO ? t : NetTimeSeconds(t); }

int CompareText(const std::string& a, const std::string& b, size_t n) {
  return UpperStr(a.substr(0, n)).compare(UpperStr(b.substr(0, n)));
}

void SortPopup() {
  ChoicePopupSpec spec;
  spec.title = " Sort Mode ";
  // The box is 41 columns wide and centred: on 80 columns left is 19 and right is 59.
  spec.left = static_cast<uint16_t>((ScreenCols - 41) / 2);
  spec.right = static_cast<uint16_t>(spec.left + 40);
  spec.items = {"~User ID", "~Privilege", "Logon ~Count", "Last Logo~ff", "E~xpire Date", "~Home Directory"};
  spec.keys = {'U', 'P', 'C', 'F', 'X', 'H'};
  // The mode may come from another list, so a value above the last wide mode puts the cursor on
  // the first item.
  spec.cursor = Accounts.sortMode <= WIDE_SORT_HOME ? Accounts.sortMode : 0;
  spec.tickIndex = spec.cursor;
  const int chosen = ChoicePopup(spec);
  for (size_t i = 0; i < spec.keys.size(); ++i)
    if (spec.keys[i] == chosen) Accounts.sortMode = static_cast<uint16_t>(i);
}

void Legend(ListWindow* w, int*, MOUEVENTINFO*) {
  // The cast holds only for a window whose screenData is a NetScreen of WideRow, so this hook
  // cannot be put on a list with another row type.
  auto& s = *static_cast<NetScreen<WideRow>*>(w->screenData);
  NetScreenShowPosition(w, s.look);
  uint8_t old = SetAttr(static_cast<uint8_t>(w->normalColour | 0x08));
  WriteStrAt("Scroll right for more data !", w->hBarRow + 1, 0);
  SetAttr(old);
  old = SetAttr(w->normalColour);
  WriteStrAt("* = Disabled            Operator Rights", w->hBarRow + 2, 0);
  WriteStrAt("# = Pwd. Optional       (P)rint , (A)ccount", w->hBarRow + 3, 0);
  WriteStrAt("! = Pwd. can't change   (S)erver, (C)omm", w->hBarRow + 4, 0);
  SetAttr(old);
}

}  // namespace


// Each case sets c to -1, 0 or 1 or to the text comparison's result; a tie, or a mode without a
// case, is decided by the user ID. Logon counts 5 and 5 therefore list the accounts by name.
bool WideUserLess(const WideRow& a, const WideRow& b) {
  int c = 0;
  switch (Accounts.sortMode) {
    case WIDE_SORT_PRIV: c = CompareText(a.priv, b.priv, 10); break;
    case WIDE_SORT_LOGONS: c = a.logons < b.logons ? -1 : a.logons > b.logons; break;
    case WIDE_SORT_LOGOFF: {
      int64_t x = TimeKey(a.rawLogoff), y = TimeKey(b.rawLogoff);
      c = x < y ? -1 : x > y;
      break;
    }
    case WIDE_SORT_EXPIRES: {
      int64_t x = TimeKey(a.rawExpires), y = TimeKey(b.rawExpires);
      c = x < y ? -1 : x > y;
      break;
    }
    case WIDE_SORT_HOME: c = CompareText(a.home, b.home, 260); break;
    default: break;
  }
  if (c != 0) return c < 0;
  return CompareText(a.name, b.name, 20) < 0;
}

APIRET ReadWideRows(std::string_view server, std::vector<WideRow>& rows) {
  std::vector<USER_INFO_0> names;
  uint32_t read = 0, total = 0;
  APIRET rc = NetUserEnum(server, NAMES_BUFFER, names, read, total);
  if (rc == ERROR_MORE_DATA) {
    // Every name is listed, however many there are.
    names.clear();
    // The second buffer is sized from the total the first call returned, with one entry to spare.
    rc = NetUserEnum(server, (total + 1) * USER_INFO_0_SIZE, names, read, total);
  }
  if (rc != 0) {
    ReportError(rc, server);
    return rc;
  }
  rows.reserve(names.size());
  for (const USER_INFO_0& n : names) {
    USER_INFO_2 u;
    uint32_t avail = 0;
    APIRET one = NetUserGetInfo(server, n.usri0_name, RECORD_BUFFER, u, avail);
    // A record that does not fit in 512 bytes is read once more with the size the call asked for:
    // avail at 900 leads to a 900-byte read. A size above the limit is not tried, and the first
    // error is reported below.
    if ((one == NERR_BufTooSmall || one == ERROR_MORE_DATA) && avail <= RECORD_RETRY_LIMIT)
      one = NetUserGetInfo(server, n.usri0_name, avail, u, avail);
    if (one == NERR_UserNotFound) continue;   // deleted meanwhile
    if (one != 0) {
      ReportError(one, n.usri0_name);
      // Returning 0 keeps the screen open with a partial list; a code here would make
      // WideScreenOpen close it.
      return 0;   // the accounts read so far are listed
    }
    rows.push_back(RowOf(u));
  }
  return 0;
}

void WideScreenSetUp(WideScreen& w, std::string_view server) {
  w.target = std::string(server);
  NetScreen<WideRow>& s = w.s;
  s.look.server = w.target;
  s.look.title = "Wide Userlist";
  s.look.keys = {{"~Print", 'P'}, {"~View Details", 'V'}, {"~Sort", 'S'}, {"~Find", 'F'},
                 {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "User:";
  s.look.enterKey = 'V';
  s.look.endOnFailure = true;
  s.columns.Text(&WideRow::flags, "Flags", 5)
      .Text(&WideRow::priv, "Priv", 6).Gap(1)
      .Text(&WideRow::name, "UserId", 12).Gap(1)
      .Text(&WideRow::oper, "Operator", 8).Gap(1).FixedEnd()
      .Text(&WideRow::comment, "Comment", 48).Gap(1)
      .Text(&WideRow::logoff, "  Last Logoff", 17).Gap(1)
      .Text(&WideRow::logon, "  Last Logon", 17).Gap(1)
      .Text(&WideRow::expires, "  Expires", 17).Gap(1)
      .Number(&WideRow::logons, "Logons", 5).Gap(1)
      .Number(&WideRow::badPw, "Pwd Vio.", 5).Gap(1)
      .Days(&WideRow::pwAge, "Pwd.Age", 4).Gap(1)
      .Text(&WideRow::home, "Home directory", 260).Gap(1);
  // The functions set here keep a reference to w, so the WideScreen has to stay in place until the
  // screen is closed. The flag serves one fill only: after a sort has used it, the next refresh
  // reads the server again.
  s.build = [&w](std::vector<WideRow>& rows) -> APIRET {
    if (w.resortOnly) {
      w.resortOnly = false;
      rows = w.lastRows;
      return 0;
    }
    APIRET rc = ReadWideRows(w.target, rows);
    // Copied in the order they were read, so every later sort starts from the complete rows
    // without asking the server.
    w.lastRows = rows;
    return rc;
  };
  s.less = WideUserLess;
  s.keyOf = [](const WideRow& r) { return r.name; };
  s.onKey = [&w](NetScreen<WideRow>&, int key, const WideRow* current) {
    switch (key) {
      case 'V':
        UserDetails(w.target, current->name);
        return NetKey::Done;
      case 'S':
        SortPopup();
        w.resortOnly = true;
        return NetKey::Refill;
      default:
        return NetKey::Ignored;
    }
  };
}

bool WideScreenOpen(WideScreen& w) {
  NetScreen<WideRow>& s = w.s;
  s.window = NetScreenWindow(s.look, &s);
  ListWindow* win = s.window;
  // The list ends higher than usual to make room for the four legend lines under the scroll bar.
  // On 25 rows the list ends at 17, the bar is on 18 and the legend takes 19 to 22. Moving the bar
  // moves the legend with it.
  win->listBottom = static_cast<uint16_t>(ScreenRows - 8);
  win->vBarBottom = win->listBottom;
  win->hBarRow = static_cast<uint16_t>(ScreenRows - 7);
  win->postKey = NetScreenPostKey<WideRow>;
  win->preKey = Legend;
  s.columns.AddTo(win);
  ListWindowAllocate(win);
  NetScreenFill(s);
  // A failed reading was reported by the reading itself.
  if (s.lastRc != 0) {
    // The window is closed here, so a caller that gets false must not close it again; the code
    // stays readable in lastRc. A server without accounts is no failure and opens an empty list.
    NetScreenClose(s);
    return false;
  }
  return true;
}

APIRET WideUserList(std::string_view server) {
  WideScreen w;
  WideScreenSetUp(w, server);
  if (!WideScreenOpen(w)) return w.s.lastRc;
  NetScreenLoop(w.s);
  APIRET rc = w.s.lastRc;
  NetScreenClose(w.s);
  return rc;
}
