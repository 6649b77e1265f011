// The details page of one account: every line belongs to the section whose
// editor Enter opens through the Edit Mode menu.
#include "net/accounts/user_details.h"

#include <algorithm>

#include "core/runtime/keys.h"
#include "core/runtime/messages.h"
#include "core/runtime/switches.h"
#include "net/accounts/account_windows.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_apps.h"
#include "net/net_context.h"
#include "net/net_query.h"
#include "net/net_screen.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_alias.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Builds the details of one account as text lines, each tagged with an Edit Mode section, and
// shows them in a scrolling list. BuildUserDetails reads the account record first, then appends
// the groups, applications and aliases, each from its own queries. Enter passes the section of the
// current line to EditModeMenu, and an editor that returns 0 has the whole page built again. The
// helpers for logon hours and net times are not private to this page; they share one bit layout
// and one unsigned reading of 32-bit times.
constexpr uint32_t DETAILS_BUFFER = 65000;
constexpr uint32_t APP_INFO_BUFFER = 4096;
constexpr uint32_t NT_SERVER = 0x1000;
constexpr size_t LINE_WIDTH = 255;
constexpr int SORT_PREFIX = 28;

// Indexed by the day number of the logon hours bits, so Sunday must stay first.
const char* const DAYS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A blank line with pieces written at fixed columns.
class Line {
 public:
  explicit Line(int section) : section_(section), text_(LINE_WIDTH, ' ') {}
  // Overwrites in place, so the line keeps its 255 characters. What would pass the end is cut: ten
  // characters at column 250 leave five. Returns the line itself so that calls can be chained.
  Line& At(size_t col, std::string_view piece) {
    if (col < LINE_WIDTH) text_.replace(col, std::min(piece.size(), LINE_WIDTH - col), piece.substr(0, LINE_WIDTH - col));
    return *this;
  }
  // The label at column 0, ":" at 13 and the value from 15.
  Line& Labelled(std::string_view label, std::string_view value) { return At(0, label).At(13, ":").At(15, value); }
  DetailLine Done() const { return {text_, section_}; }

 private:
  int section_;
  std::string text_;
};

// Neither 0 nor NET_TIME_NEVER is a real moment here, so neither is formatted as a date.
std::string TimeOrUnknown(int32_t t) { return t == 0 || t == NET_TIME_NEVER ? "Unknown" : NetTimeText(t); }

// The explanation of a list that could not be read.
std::string ReadFailure(std::string_view server, APIRET rc) {
  int major = 0, minor = 0;
  uint32_t type = 0;
  std::string text;
  // The friendlier text needs both a version query that worked and the server type bit; otherwise
  // the plain text of rc is used.
  if (QueryServerVersion(server, major, minor, type, &text) == 0 && (type & NT_SERVER))
    return "Not supported on NT-Machine " + text;
  return ErrorText(rc);
}

// Compares only the first 28 columns, without regard to case. For applications that is the type,
// then the ID at column 10; for aliases the type, the device at 12 and the start of the alias at
// 22. Remarks begin later and do not affect the order.
bool ByText(const DetailLine& a, const DetailLine& b) {
  return UpperStr(a.text.substr(0, SORT_PREFIX)) < UpperStr(b.text.substr(0, SORT_PREFIX));
}

// The heading and its rule carry the section too, so Enter on them opens the same editor as the
// lines below.
void AddRule(std::vector<DetailLine>& lines, int section, std::string_view heading) {
  lines.push_back(Line(section).At(0, heading).Done());
  lines.push_back(Line(section).At(0, std::string(80, '-')).Done());
}

void AddGroups(std::string_view server, std::string_view user, std::vector<DetailLine>& lines) {
  AddRule(lines, EDIT_GROUPS, "Groups");
  std::vector<GROUP_INFO_0> groups;
  uint32_t read = 0, total = 0;
  APIRET rc = NetUserGetGroups(server, user, DETAILS_BUFFER, groups, read, total);
  // With ERROR_MORE_DATA the groups that did arrive are listed; any other failure becomes a line
  // of the page.
  if (rc != 0 && rc != ERROR_MORE_DATA) {
    lines.push_back(Line(EDIT_GROUPS).At(0, ErrorText(rc)).Done());
    return;
  }
  for (const GROUP_INFO_0& g : groups) {
    std::string comment;
    // The result is not checked: the group is listed whether or not its comment could be read.
    QueryGroupComment(server, g.grpi0_name, comment);
    lines.push_back(Line(EDIT_GROUPS).At(0, g.grpi0_name).At(21, comment).Done());
  }
}

void AddApps(std::string_view server, std::string_view user, std::vector<DetailLine>& lines) {
  AddRule(lines, EDIT_APPS, "Applications");
  std::vector<USER_APP> apps;
  // Asked quietly, because a failure is written into the page instead of a message box.
  APIRET rc = FetchUserApps(server, user, USER_APPS_LEVEL, USER_APPS_KIND, apps, DETAILS_BUFFER, true);
  if (rc != 0) {
    lines.push_back(Line(EDIT_APPS).At(0, ReadFailure(server, rc)).Done());
    return;
  }
  std::vector<DetailLine> rows;
  for (const USER_APP& a : apps) {
    APP_INFO_3 info;
    uint32_t avail = 0;
    Line l(EDIT_APPS);
    l.At(10, a.ua_id);
    if (NetAppGetInfo(server, "", a.ua_id, 2, APP_INFO_BUFFER, info, avail) == 0)
      l.At(0, info.app2_app_type == APP_TYPE_DOS ? "DOS" : "OS/2").At(30, info.app2_remark);
    else
      l.At(0, "???").At(30, "-- Application not found --");
    rows.push_back(l.Done());
  }
  std::stable_sort(rows.begin(), rows.end(), ByText);
  lines.insert(lines.end(), rows.begin(), rows.end());
}

void AddAliases(std::string_view server, std::string_view user, std::vector<DetailLine>& lines) {
  AddRule(lines, EDIT_ALIASES, "Alias Assignments");
  // The result is ignored on purpose: if the entry is still unusable, the assignment query below
  // gives the code that is shown.
  EnsureUserDirectory(server, user, true);
  std::vector<LOGON_ASN> asn;
  uint32_t avail = 0;
  APIRET rc = NetUserGetLogonAsn(server, user, 1, ALIAS_TYPE_ALL, DETAILS_BUFFER, asn, avail);
  if (rc != 0) {
    lines.push_back(Line(EDIT_ALIASES).At(0, ReadFailure(server, rc)).Done());
    return;
  }
  std::vector<DetailLine> rows;
  for (const LOGON_ASN& a : asn) {
    ALIAS_INFO_1 info;
    Line l(EDIT_ALIASES);
    l.At(12, a.la_device).At(22, a.la_alias);
    // An alias that cannot be looked up keeps a blank type column and so sorts ahead of the
    // others.
    if (NetAliasGetInfo(server, a.la_alias, 1, ALIAS_INFO_2_MAX, info, avail) == 0)
      l.At(0, info.ai1_type == ALIAS_TYPE_FILE ? "FILE" : info.ai1_type == ALIAS_TYPE_PRINTER ? "PRINT" : "COMM")
          .At(36, info.ai1_remark);
    else
      l.At(36, "-- Not Valid --");
    rows.push_back(l.Done());
  }
  std::stable_sort(rows.begin(), rows.end(), ByText);
  lines.insert(lines.end(), rows.begin(), rows.end());
}

void AddHours(const std::string& stored, std::vector<DetailLine>& lines) {
  // Brought to full length first, because HourAllowed indexes the bytes without a check.
  const std::string bits = LogonHoursOf(stored);
  if (AllHoursAllowed(bits)) {
    lines.push_back(Line(EDIT_HOURS).Labelled("Logon Hours", "ALL").Done());
    return;
  }
  lines.push_back(Line(EDIT_HOURS).Labelled("Logon Hours", "").At(15, "00:00      5:00     10:00     15:00     20:00").Done());
  // Two columns per hour, starting at column 17 like the marks below; the two must be changed
  // together.
  const std::string scale = "\xB3 1 2 3 4 \xB3 6 7 8 9 \xB3 1 2 3 4 \xB3 6 7 8 9 \xB3 1 2 3";
  lines.push_back(Line(EDIT_HOURS).At(17, scale).Done());
  for (int d = 0; d < 7; ++d) {
    Line l(EDIT_HOURS);
    l.At(0, DAYS[d]).At(13, ":");
    for (int h = 0; h < 24; ++h)
      if (HourAllowed(bits, d, h)) l.At(static_cast<size_t>(17 + 2 * h), "X");
    lines.push_back(l.Done());
  }
}

// Each name brings its own leading blank. After the ":" at column 13 the first name therefore
// starts at 15, in line with the other values.
std::string Operators(uint32_t auth) {
  std::string s;
  if (auth & AF_OP_PRINT) s += " PRINT";
  if (auth & AF_OP_ACCOUNTS) s += " ACCOUNTS";
  if (auth & AF_OP_SERVER) s += " SERVER";
  if (auth & AF_OP_COMM) s += " COMM";
  return s;
}

// Holds its own copies of the names, since the screen's callbacks refer to them for as long as it
// runs.
struct DetailsScreen {
  std::string server, user;
  NetScreen<DetailLine> s;
};

// Installed as the window's preKey in place of the standard one, which it therefore calls itself
// first. DetailsKey also calls it directly with null pointers, so the last two parameters must
// stay unused.
void ShowAclStatus(ListWindow* w, int*, MOUEVENTINFO*) {
  NetScreenPreKey<DetailLine>(w, nullptr, nullptr);
  uint8_t old = SetAttr(static_cast<uint8_t>(w->normalColour | 0x08));
  // "ON " has a trailing blank so that it covers all of an earlier "OFF".
  WriteStrAt(std::string("ACL-Check:") + (ProgramSwitch.aclCheck ? "ON " : "OFF"), w->hBarRow + 1, 0);
  SetAttr(old);
}

NetKey DetailsKey(DetailsScreen& d, int key, const DetailLine* current) {
  switch (key) {
    case KEY_ALT_A:
      // Flips the program-wide switch, not a setting of this page.
      ProgramSwitch.aclCheck = !ProgramSwitch.aclCheck;
      ShowAclStatus(d.s.window, nullptr, nullptr);
      return NetKey::Done;
    case KEY_ENTER:
      // Without a current line the menu itself opens, as it does on lines tagged EDIT_MENU. Only a
      // result of 0 has the page read again.
      return EditModeMenu(d.server, d.user, current ? current->section : EDIT_MENU) == 0 ? NetKey::Refill : NetKey::Done;
    case 'E':
      return EditModeMenu(d.server, d.user, EDIT_MENU) == 0 ? NetKey::Refill : NetKey::Done;
    case 'C': {
      std::string comment;
      QueryUserComment(d.server, d.user, comment);
      CloneUser(d.server, d.user, comment);
      return NetKey::Done;
    }
    default:
      return NetKey::Ignored;
  }
}

}  // namespace

// The inner cast reads the bits as unsigned before widening, so a wire value of -2147483648 gives
// 2147483648 seconds and not a negative time.
int64_t NetTimeSeconds(int32_t wire) { return static_cast<int64_t>(static_cast<uint32_t>(wire)); }

bool NetTimeFromSeconds(int64_t seconds, int32_t& wire) {
  // The all-ones value is refused as well, so the largest accepted time is 4294967294, stored as
  // -2. wire is left untouched when the answer is false.
  if (seconds < 0 || seconds >= static_cast<int64_t>(UINT32_MAX)) return false;
  wire = static_cast<int32_t>(static_cast<uint32_t>(seconds));
  return true;
}

std::string NetTimeText(int32_t wire) { return FormatDateTime(NetTimeSeconds(wire)); }

// An empty string means no limits, so every bit is set. A shorter one is filled with zero bits,
// which makes the hours it does not cover forbidden; a longer one is cut.
std::string LogonHoursOf(const std::string& stored) {
  if (stored.empty()) return std::string(LOGON_HOURS_BYTES, '\xFF');
  std::string bits = stored.substr(0, LOGON_HOURS_BYTES);
  bits.resize(LOGON_HOURS_BYTES, '\0');
  return bits;
}

// Hours are numbered through the week, lowest bit first. Monday 9:00 is 24 * 1 + 9 = 33, which is
// bit 1 of byte 4. day must be 0 to 6 and hour 0 to 23, and bits must already have its full
// length.
bool HourAllowed(const std::string& bits, int day, int hour) {
  const int i = 24 * day + hour;
  return (static_cast<uint8_t>(bits[static_cast<size_t>(i / 8)]) >> (i % 8)) & 1;
}

// Uses the same numbering as HourAllowed and changes one bit only: Saturday 23:00 is 167, bit 7 of
// byte 20.
void SetHour(std::string& bits, int day, int hour, bool allowed) {
  const int i = 24 * day + hour;
  uint8_t b = static_cast<uint8_t>(bits[static_cast<size_t>(i / 8)]);
  const uint8_t mask = static_cast<uint8_t>(1u << (i % 8));
  bits[static_cast<size_t>(i / 8)] = static_cast<char>(allowed ? b | mask : b & ~mask);
}

// Also true for an empty string, which fits the meaning LogonHoursOf gives it.
bool AllHoursAllowed(const std::string& bits) {
  return std::all_of(bits.begin(), bits.end(), [](char c) { return static_cast<uint8_t>(c) == 0xFF; });
}

APIRET BuildUserDetails(std::string_view server, std::string_view user, std::vector<DetailLine>& lines) {
  USER_INFO_2 u;
  uint32_t avail = 0;
  // The only query that fails the whole build, before any line is added. The later sections write
  // their failures into the page and let it go on.
  if (APIRET rc = NetUserGetInfo(server, user, DETAILS_BUFFER, u, avail)) return rc;
  static const char* const PRIV[] = {"GUEST", "USER", "ADMIN"};
  lines.push_back(Line(EDIT_BASIC).Labelled("UserID", u.usri2_name).At(58, "Privilege:")
                      .At(69, u.usri2_priv <= USER_PRIV_ADMIN ? PRIV[u.usri2_priv] : "").Done());
  // The full name appears only when the user comment is blank.
  if (TrimRight(u.usri2_usr_comment).empty())
    lines.push_back(Line(EDIT_BASIC).Labelled("Full Name", u.usri2_full_name).Done());
  else
    lines.push_back(Line(EDIT_BASIC).Labelled("Comment", u.usri2_usr_comment).Done());
  lines.push_back(Line(EDIT_BASIC).At(0, "Operator").At(13, ":" + Operators(u.usri2_auth_flags)).Done());
  lines.push_back(Line(EDIT_BASIC).Done());
  lines.push_back(Line(EDIT_HOME).Labelled("Homedir", u.usri2_home_dir).Done());
  // 0xFFFF stands for a count that is not known, not for 65535 logons.
  lines.push_back(Line(EDIT_BASIC).Labelled("Logon Data", "Logon Count :")
                      .At(29, u.usri2_num_logons == 0xFFFF ? "Unknown" : std::to_string(u.usri2_num_logons)).Done());
  lines.push_back(Line(EDIT_BASIC).At(15, "Last Logon  :").At(29, TimeOrUnknown(u.usri2_last_logon)).Done());
  lines.push_back(Line(EDIT_BASIC).At(15, "Last Logoff :").At(29, TimeOrUnknown(u.usri2_last_logoff)).Done());
  lines.push_back(Line(EDIT_BASIC).Done());
  lines.push_back(Line(EDIT_BASIC).Labelled("Account     ", (u.usri2_flags & UF_ACCOUNTDISABLE) ? "Disabled" : "Enabled")
                      .At(33, "Can be deleted :").At(50, (u.usri2_flags & UF_NODELETE) ? "NO" : "YES").Done());
  // The password age is in seconds and a negative one counts as 0: 200000 / 86400 shows as 2 days.
  lines.push_back(Line(EDIT_BASIC).Labelled("Password", (u.usri2_flags & UF_PASSWD_NOTREQD) ? "NOT Required" : "Required")
                      .At(33, "User can change:").At(50, (u.usri2_flags & UF_PASSWD_CANT_CHANGE) ? "NO" : "YES")
                      .At(60, "Age in days:").At(73, std::to_string(std::max(0, u.usri2_password_age) / 86400)).Done());
  lines.push_back(Line(EDIT_RESTRICTIONS)
                      .Labelled("Expires", u.usri2_acct_expires == NET_TIME_NEVER ? "Never" : NetTimeText(u.usri2_acct_expires))
                      .Done());
  // -1 must be caught before the cast, which would turn it into 4294967295 KB.
  lines.push_back(Line(EDIT_RESTRICTIONS)
                      .Labelled("Max. Storage", u.usri2_max_storage == -1
                                                    ? std::string("Unlimited")
                                                    : FormatNumber(static_cast<uint32_t>(u.usri2_max_storage), 0,
                                                                   FMT_GROUP | FMT_TRIM) + " (KB)")
                      .Done());
  lines.push_back(Line(EDIT_RESTRICTIONS).Labelled("Workstations", u.usri2_workstations).Done());
  lines.push_back(Line(EDIT_RESTRICTIONS).Done());
  AddHours(u.usri2_logon_hours, lines);
  // The separators between the last sections belong to no editor, so Enter on them opens the Edit
  // Mode menu.
  lines.push_back(Line(EDIT_MENU).Done());
  AddGroups(server, user, lines);
  lines.push_back(Line(EDIT_MENU).Done());
  AddApps(server, user, lines);
  lines.push_back(Line(EDIT_MENU).Done());
  AddAliases(server, user, lines);
  lines.push_back(Line(EDIT_ALIASES).Done());
  lines.push_back(Line(EDIT_MENU).At(0, std::string(80, '*')).Done());
  return 0;
}

int UserDetails(std::string_view server, std::string_view user) {
  DetailsScreen d;
  d.server = std::string(server);
  d.user = std::string(user);
  NetScreen<DetailLine>& s = d.s;
  s.look.server = d.server;
  s.look.title = "Details for User: " + d.user;
  s.look.keys = {{"~ALT-A~CL-Check", KEY_ALT_A}, {"~Edit", 'E'}, {"~Clone", 'C'}, {"~Print", 'P'},
                 {"~Find", 'F'}, {"~Next Find", 'N'}, {"~F5~ Refresh", KEY_F5}};
  s.look.positionLabel = "Line:";
  s.look.failureContext = d.user;
  // Pairs with the lastRc test after the first fill, which leaves without entering the key loop.
  s.look.endOnFailure = true;
  s.columns.Text(&DetailLine::text, "", static_cast<int>(LINE_WIDTH));
  s.build = [&d](std::vector<DetailLine>& rows) { return BuildUserDetails(d.server, d.user, rows); };
  s.onKey = [&d](NetScreen<DetailLine>&, int key, const DetailLine* current) { return DetailsKey(d, key, current); };
  // The window is assembled step by step here so that its hooks can be replaced. The hooks and
  // columns are set before it is allocated and filled.
  s.window = NetScreenWindow(s.look, &s);
  s.window->listTop = 3;
  s.window->postKey = NetScreenPostKey<DetailLine>;
  s.window->preKey = ShowAclStatus;
  s.columns.AddTo(s.window);
  ListWindowAllocate(s.window);
  NetScreenFill(s);
  if (s.lastRc != 0) {
    // Copied before the screen is closed, so the return value does not depend on what closing does
    // to s.
    APIRET rc = s.lastRc;
    NetScreenClose(s);
    return static_cast<int>(rc);
  }
  NetScreenLoop(s);
  NetScreenClose(s);
  return 0;
}
