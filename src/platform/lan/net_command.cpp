// The NET command language over a NetBackend.
#include "platform/lan/net_command.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "platform/lan/domain_db.h"
#include "platform/lan/lan_access.h"   // ---- Access control
#include "platform/msg/msg.h"

namespace {

// Turns one NET command, already split into words, into calls on a NetBackend and appends readable
// text to an output string. NetCommandSplit cuts a line into words; NetCommandRun sorts them into
// positions and switches, picks the server and hands over to one handler per command. The handlers
// share a Ctx with the backend, the I/O hooks, the output and the target server. A handler checks
// its syntax, makes its calls, and ends through Usage, Fail or Done or with a line of its own, so
// text and return code are produced together. ALIAS, APP, ACCESS, PRINT and DASD are passed on to
// other runners.
constexpr uint32_t ALL = 0xFFFFFFFFu;   // a buffer that holds everything

// The words of a command after parsing. Because sw is a map, a switch given twice keeps its last
// value, and loops over it run in name order, not in the order typed. Handlers compare sw.size()
// with the switches they accept to reject extra ones.
struct Args {
  std::vector<std::string> pos;                 // words that are no switches
  std::map<std::string, std::string> sw;        // "/NAME" or "/NAME:value", name upper case
  bool Has(const char* n) const { return sw.count(n) != 0; }
  // An absent switch and a switch without a value both give an empty string; call Has where the
  // difference matters.
  std::string Get(const char* n) const {
    auto it = sw.find(n);
    return it == sw.end() ? std::string() : it->second;
  }
};

// Lives for one NetCommandRun call and mostly holds references, so nothing may keep it longer.
// NetCommandRun can replace server with the domain controller before a handler starts. The name is
// stored without leading backslashes, which are added again for display.
struct Ctx {
  NetBackend& b;
  NetCommandIo& io;
  std::string& out;
  std::string server;   // bare
};

void Line(Ctx& c, const std::string& text) { c.out += text + "\n"; }

// "\\NAME" of the server the command works on.
std::string ServerLabel(Ctx& c) {
  // With no server named, the label comes from the local workstation's computer name, and falls
  // back to fixed words if that call fails, so a heading can still be printed.
  if (!c.server.empty()) return "\\\\" + c.server;
  WKSTA_INFO_10 w;
  uint32_t avail = 0;
  if (c.b.NetWkstaGetInfo("", 0xFFFFFFFFu, w, avail) == NO_ERROR) return "\\\\" + w.wki10_computername;
  return "this workstation";
}

// Only lengthens: text that already fills the width is returned uncut, so a long name pushes later
// columns to the right instead of losing characters.
std::string Pad(std::string s, size_t w) {
  if (s.size() < w) s.append(w - s.size(), ' ');
  return s;
}

// Prints the error and hands the same code back, which lets callers write "return Fail(c, rc)".
// The network message table is asked first and the system table second; if neither knows the code,
// only its number is shown.
APIRET Fail(Ctx& c, APIRET rc) {
  const char* t = NetMessageText(rc);
  if (t == nullptr) t = SystemMessageText(rc);
  // UPM codes are printed relative to UPM_BASE, so UPM_BASE + 5 reads as "UPM error 5". This range
  // never uses the text looked up above.
  if (rc >= UPM_BASE && rc <= UPM_BASE + 0xFF) {
    Line(c, "UPM error " + std::to_string(rc - UPM_BASE) + " has occurred.");
  } else {
    Line(c, "Error " + std::to_string(rc) + (t ? std::string(": ") + t : std::string(" has occurred.")));
  }
  return rc;
}

// The return value is always ERROR_INVALID_PARAMETER, so a syntax error can be reported and
// returned in one statement, also from the switch helpers, whose callers must then return without
// printing again.
APIRET Usage(Ctx& c, const char* text) {
  Line(c, std::string("The syntax of this command is:\n\n") + text);
  return ERROR_INVALID_PARAMETER;
}

APIRET Done(Ctx& c) {
  Line(c, "The command completed successfully.");
  return NO_ERROR;
}

// A password argument: "*" asks for it without echo.
bool PasswordArg(Ctx& c, const std::string& arg, const std::string& prompt, std::string& pw) {
  // Anything but "*" is taken literally, including an empty string. pw is the caller's string, and
  // wiping it after use is the caller's job.
  if (arg != "*") {
    pw = arg;
    return true;
  }
  // The hook is optional. Without it a "*" cannot be answered, so the user is told why before the
  // command is refused.
  if (!c.io.readPassword) {
    Line(c, "A password cannot be asked for here; give it on the command line.");
    return false;
  }
  return c.io.readPassword(prompt, pw);
}

// Returns whether the word was understood; the answer itself goes to out, which stays unchanged
// when the result is false. Case does not matter.
bool YesNo(const std::string& v, bool& out) {
  std::string u = DomainUpper(v);
  if (u == "YES" || u == "Y") { out = true; return true; }
  if (u == "NO" || u == "N") { out = false; return true; }
  return false;
}

// Zero and negative times read as "Never". Other values are shown in the local time zone, the same
// zone ParseDate uses, so a date typed as 2030-01-15 is shown again as 2030-01-15 00:00.
std::string TimeText(int64_t t) {
  if (t <= 0) return "Never";
  time_t tt = static_cast<time_t>(t);
  tm local{};
  localtime_r(&tt, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
  return buf;
}

// Gives -1 for NEVER, otherwise the second at which the day begins in local time. Callers must not
// use out when the result is false.
bool ParseDate(const std::string& v, int32_t& out) {
  if (DomainUpper(v) == "NEVER") { out = -1; return true; }
  int y = 0, m = 0, d = 0;
  char extra = 0;
  // The trailing %c detects leftovers: "2030-01-15" converts three items and passes, while
  // "2030-01-15x" converts four and is refused. The limit of 2037 keeps the result inside int32_t,
  // whose range ends in January 2038.
  if (std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3 || m < 1 || m > 12 || d < 1 || d > 31 || y < 1970 ||
      y > 2037)
    return false;
  tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  // A value of -1 makes mktime work out whether daylight saving applies on that day. With 0, a
  // summer date could come out an hour off midnight.
  t.tm_isdst = -1;
  out = static_cast<int32_t>(mktime(&t));
  return true;
}

// The position of a letter is its bit number: R is 1, W is 2, C is 4, X is 8, D is 16, A is 32 and
// P is 64. So 0x0B, which is 1 + 2 + 8, gives "RWX". No bits at all gives "N". RightsBits uses the
// same order, and the two strings must stay in step.
std::string RightsText(uint16_t p) {
  static const char letters[] = "RWCXDAP";
  std::string s;
  for (int i = 0; i < 7; ++i)
    if (p & (1 << i)) s += letters[i];
  return s.empty() ? "N" : s;
}
// The reverse of RightsText, accepting letters in either case and in free order, with repeats
// harmless. "rx" gives 1 | 8 = 9, and an empty string gives 0.
bool RightsBits(const std::string& v, uint16_t& out) {
  static const std::string letters = "RWCXDAP";
  out = 0;
  for (char ch : DomainUpper(v)) {
    // N means no rights: it clears what earlier letters set and ends the scan, so letters after it
    // are not looked at.
    if (ch == 'N') { out = 0; return true; }
    size_t i = letters.find(ch);
    if (i == std::string::npos) return false;
    out = static_cast<uint16_t>(out | (1 << i));
  }
  return true;
}

// ---- NET USER ---------------------------------------------------------------------

constexpr const char* USER_USAGE =
    "NET USER [username [password | *] [options]] [/DOMAIN]\n"
    "         username {password | *} /ADD [options] [/DOMAIN]\n"
    "         username [/DELETE] [/DOMAIN]\n"
    "options: /COMMENT:\"text\" /USERCOMMENT:\"text\" /FULLNAME:\"name\" /HOMEDIR:path /SCRIPTPATH:path\n"
    "         /ACTIVE:YES|NO /PASSWORDREQ:YES|NO /PASSWORDCHG:YES|NO /EXPIRED\n"
    "         /PRIVILEGE:GUEST|USER|ADMIN /OPERATOR:PRINT,COMM,SERVER,ACCOUNTS|NONE\n"
    "         /EXPIRES:NEVER|YYYY-MM-DD /WORKSTATIONS:name,...|* /MAXSTORAGE:KB|UNLIMITED";

// Lays the switches over a user record that the caller has prepared: a blank one for /ADD, the
// stored one for a change. Fields without a switch keep their value. On an error the usage text is
// already printed and u may be half changed, so the caller must return at once and not send it.
APIRET ApplyUserSwitches(Ctx& c, const Args& a, USER_INFO_2& u) {
  bool flag = false;
  for (const auto& [name, value] : a.sw) {
    // These four steer CmdUser or NetCommandRun and change no field here, but they must be skipped
    // or they would end up as unknown options. /EXPIRED is carried out by a separate call after
    // the record has been written.
    if (name == "/ADD" || name == "/DELETE" || name == "/DOMAIN" || name == "/EXPIRED") continue;
    if (name == "/COMMENT") u.usri2_comment = value;
    else if (name == "/USERCOMMENT") u.usri2_usr_comment = value;
    else if (name == "/FULLNAME") u.usri2_full_name = value;
    else if (name == "/HOMEDIR") u.usri2_home_dir = value;
    else if (name == "/SCRIPTPATH") u.usri2_script_path = value;
    else if (name == "/ACTIVE" || name == "/PASSWORDREQ" || name == "/PASSWORDCHG") {
      if (!YesNo(value, flag)) return Usage(c, USER_USAGE);
      uint16_t bit = name == "/ACTIVE" ? UF_ACCOUNTDISABLE : name == "/PASSWORDREQ" ? UF_PASSWD_NOTREQD : UF_PASSWD_CANT_CHANGE;
      // The stored flags are negative while the switches are positive. /ACTIVE:YES gives flag =
      // true and set = false, which clears UF_ACCOUNTDISABLE; /ACTIVE:NO sets it.
      bool set = !flag;   // each switch names the opposite of its flag
      u.usri2_flags = static_cast<uint16_t>(set ? (u.usri2_flags | bit) : (u.usri2_flags & ~bit));
    } else if (name == "/PRIVILEGE") {
      std::string v = DomainUpper(value);
      if (v == "GUEST") u.usri2_priv = USER_PRIV_GUEST;
      else if (v == "USER") u.usri2_priv = USER_PRIV_USER;
      else if (v == "ADMIN") u.usri2_priv = USER_PRIV_ADMIN;
      else return Usage(c, USER_USAGE);
    } else if (name == "/OPERATOR") {
      uint32_t f = 0;
      std::string v = DomainUpper(value);
      if (v != "NONE") {
        size_t i = 0;
        // The test is <= so that the piece after the last comma is also checked. For "PRINT,COMM"
        // of length 10, the first pass ends at 5 and moves i to 6, the second ends at 10 and moves
        // i to 11, which stops the loop. An empty piece, as in "PRINT,", matches no name and is a
        // syntax error.
        while (i <= v.size()) {
          size_t j = v.find(',', i);
          if (j == std::string::npos) j = v.size();
          std::string w = v.substr(i, j - i);
          if (w == "PRINT") f |= AF_OP_PRINT;
          else if (w == "COMM") f |= AF_OP_COMM;
          else if (w == "SERVER") f |= AF_OP_SERVER;
          else if (w == "ACCOUNTS") f |= AF_OP_ACCOUNTS;
          else return Usage(c, USER_USAGE);
          i = j + 1;
        }
      }
      // The whole set is replaced, not added to: /OPERATOR:PRINT drops the other operator rights,
      // and NONE leaves zero.
      u.usri2_auth_flags = f;
    } else if (name == "/EXPIRES") {
      if (!ParseDate(value, u.usri2_acct_expires)) return Usage(c, USER_USAGE);
    } else if (name == "/WORKSTATIONS") {
      // An empty list stands for all workstations, which is how the display in CmdUser reads it,
      // so "*" is stored as an empty string. The names are kept separated by spaces: "ws1,ws2"
      // becomes "WS1 WS2".
      std::string v = value == "*" ? std::string() : DomainUpper(value);
      for (char& ch : v)
        if (ch == ',') ch = ' ';
      u.usri2_workstations = v;
    } else if (name == "/MAXSTORAGE") {
      if (DomainUpper(value) == "UNLIMITED") {
        // -1 is the mark for no limit and is tested again in the display. Typed numbers must be at
        // least 1, so they cannot collide with it.
        u.usri2_max_storage = -1;
      } else {
        char* end = nullptr;
        long v = std::strtol(value.c_str(), &end, 10);
        // The test on *end refuses trailing characters, so "100KB" is a syntax error and not 100.
        if (value.empty() || *end != 0 || v < 1) return Usage(c, USER_USAGE);
        u.usri2_max_storage = static_cast<int32_t>(v);
      }
    } else {
      Line(c, "The option " + name + " is unknown.");
      return Usage(c, USER_USAGE);
    }
  }
  return NO_ERROR;
}

// The form is chosen in a fixed order: no name lists accounts, then /DELETE, then /ADD; what
// remains shows one account if there is nothing to change, or else updates it.
APIRET CmdUser(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    // Only /DOMAIN may accompany the plain list. The same count, one if /DOMAIN is present and
    // zero otherwise, is used below to tell a display from a change.
    if (a.sw.size() > (a.Has("/DOMAIN") ? 1u : 0u)) return Usage(c, USER_USAGE);
    std::vector<USER_INFO_10> users;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetUserEnum(c.server, ALL, users, read, total)) return Fail(c, rc);
    Line(c, "User accounts for " + ServerLabel(c));
    Line(c, "");
    for (auto& u : users) Line(c, Pad(u.usri10_name, 22) + u.usri10_full_name);
    return Done(c);
  }
  if (a.pos.size() > 2) return Usage(c, USER_USAGE);
  std::string name = a.pos[0];
  // Deletion is settled before the password is read, so no prompt can appear for it. A second word
  // or /ADD beside it is a syntax error.
  if (a.Has("/DELETE")) {
    if (a.pos.size() != 1 || a.Has("/ADD")) return Usage(c, USER_USAGE);
    if (APIRET rc = c.b.NetUserDel(c.server, name)) return Fail(c, rc);
    return Done(c);
  }
  std::string pw;
  bool havePw = a.pos.size() == 2;
  if (havePw && !PasswordArg(c, a.pos[1], "Type a password for the user: ", pw)) return ERROR_INVALID_PASSWORD;
  if (a.Has("/ADD")) {
    USER_INFO_2 u;
    u.usri2_name = name;
    u.usri2_password = havePw ? pw : std::string();
    if (APIRET rc = ApplyUserSwitches(c, a, u)) return rc;
    APIRET rc = c.b.NetUserAdd(c.server, u, ALL);
    // Both copies of the password are cleared before rc is examined, so the wipe happens whether
    // the call worked or failed.
    DomainWipe(pw);
    DomainWipe(u.usri2_password);
    if (rc) return Fail(c, rc);
    // Marking the password as expired needs its own call, and the account must exist by then. If
    // this call fails, the account stays created although an error is reported.
    if (a.Has("/EXPIRED") && (rc = c.b.NetUserSetInfo(c.server, name, USER_PASSWORD_EXPIRED_PARMNUM, 1))) return Fail(c, rc);
    return Done(c);
  }
  USER_INFO_2 u;
  uint32_t avail = 0;
  // One read serves two purposes: it fills the display, and it is the base for a change, because
  // the update below writes the complete record back.
  if (APIRET rc = c.b.NetUserGetInfo(c.server, name, ALL, u, avail)) return Fail(c, rc);
  if (!havePw && a.sw.size() == (a.Has("/DOMAIN") ? 1u : 0u)) {
    static const char* privs[] = {"Guest", "User", "Administrator"};
    Line(c, Pad("User name", 29) + u.usri2_name);
    Line(c, Pad("Full Name", 29) + u.usri2_full_name);
    Line(c, Pad("Comment", 29) + u.usri2_comment);
    Line(c, Pad("User's comment", 29) + u.usri2_usr_comment);
    // The privilege value is used as an array index, so values above 2 are mapped to entry 0 to
    // stay within the three names.
    Line(c, Pad("Privilege level", 29) + privs[u.usri2_priv > 2 ? 0 : u.usri2_priv]);
    std::string ops;
    if (u.usri2_auth_flags & AF_OP_PRINT) ops += "Print ";
    if (u.usri2_auth_flags & AF_OP_COMM) ops += "Comm ";
    if (u.usri2_auth_flags & AF_OP_SERVER) ops += "Server ";
    if (u.usri2_auth_flags & AF_OP_ACCOUNTS) ops += "Accounts ";
    Line(c, Pad("Operator privileges", 29) + (ops.empty() ? "None" : ops));
    Line(c, Pad("Account active", 29) + ((u.usri2_flags & UF_ACCOUNTDISABLE) ? "No" : "Yes"));
    Line(c, Pad("Account expires", 29) + (u.usri2_acct_expires == -1 ? std::string("Never") : TimeText(u.usri2_acct_expires)));
    Line(c, Pad("Password required", 29) + ((u.usri2_flags & UF_PASSWD_NOTREQD) ? "No" : "Yes"));
    Line(c, Pad("User may change password", 29) + ((u.usri2_flags & UF_PASSWD_CANT_CHANGE) ? "No" : "Yes"));
    Line(c, Pad("Workstations allowed", 29) + (u.usri2_workstations.empty() ? std::string("All") : u.usri2_workstations));
    Line(c, Pad("Home directory", 29) + u.usri2_home_dir);
    Line(c, Pad("Maximum disk space", 29) +
                (u.usri2_max_storage == -1 ? std::string("Unlimited") : std::to_string(u.usri2_max_storage) + " KB"));
    Line(c, Pad("Last logon", 29) + TimeText(u.usri2_last_logon));
    Line(c, Pad("Bad password count", 29) + std::to_string(u.usri2_bad_pw_count));
    std::vector<GROUP_INFO_0> groups;
    uint32_t read = 0, total = 0;
    // The membership line is an extra: if the groups cannot be read, the line is left out and the
    // display still ends as a success.
    if (c.b.NetUserGetGroups(c.server, name, ALL, groups, read, total) == NO_ERROR) {
      std::string g;
      for (auto& x : groups) g += "*" + x.grpi0_name + " ";
      Line(c, Pad("Group memberships", 29) + g);
    }
    return Done(c);
  }
  // PARMNUM_ALL sends the password field along with the rest. Without a new password, the field
  // must carry USER_PASSWORD_KEEP, or the update would submit whatever the read left there.
  u.usri2_password = havePw ? pw : std::string(USER_PASSWORD_KEEP);
  DomainWipe(pw);
  if (APIRET rc = ApplyUserSwitches(c, a, u)) return rc;
  APIRET rc = c.b.NetUserSetInfo(c.server, name, u, ALL, PARMNUM_ALL);
  DomainWipe(u.usri2_password);
  if (rc) return Fail(c, rc);
  if (a.Has("/EXPIRED") && (rc = c.b.NetUserSetInfo(c.server, name, USER_PASSWORD_EXPIRED_PARMNUM, 1))) return Fail(c, rc);
  return Done(c);
}

// ---- NET GROUP ------------------------------------------------------------------------

constexpr const char* GROUP_USAGE =
    "NET GROUP [groupname [/COMMENT:\"text\"]] [/DOMAIN]\n"
    "          groupname {/ADD [/COMMENT:\"text\"] | /DELETE} [/DOMAIN]\n"
    "          groupname username [...] {/ADD | /DELETE} [/DOMAIN]";

// The number of words decides what /ADD and /DELETE act on: with a group name alone they create or
// delete the group, with further words they add or remove those users. Without either switch,
// /COMMENT changes the comment, and a bare name shows the group and its members.
APIRET CmdGroup(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    std::vector<GROUP_INFO_1> groups;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetGroupEnum(c.server, ALL, groups, read, total)) return Fail(c, rc);
    Line(c, "Group Accounts for " + ServerLabel(c));
    Line(c, "");
    for (auto& g : groups) Line(c, "*" + Pad(g.grpi1_name, 22) + g.grpi1_comment);
    return Done(c);
  }
  std::string group = a.pos[0];
  bool add = a.Has("/ADD"), del = a.Has("/DELETE");
  if (add && del) return Usage(c, GROUP_USAGE);
  if (a.pos.size() > 1) {
    if (!add && !del) return Usage(c, GROUP_USAGE);
    // Users are handled one call at a time and the first failure ends the loop. With A B C, where
    // B fails, A stays changed and C is not tried.
    for (size_t i = 1; i < a.pos.size(); ++i) {
      APIRET rc = add ? c.b.NetGroupAddUser(c.server, group, a.pos[i]) : c.b.NetGroupDelUser(c.server, group, a.pos[i]);
      if (rc) return Fail(c, rc);
    }
    return Done(c);
  }
  if (add) {
    GROUP_INFO_1 g{group, a.Get("/COMMENT")};
    if (APIRET rc = c.b.NetGroupAdd(c.server, g, ALL)) return Fail(c, rc);
    return Done(c);
  }
  if (del) {
    if (APIRET rc = c.b.NetGroupDel(c.server, group)) return Fail(c, rc);
    return Done(c);
  }
  if (a.Has("/COMMENT")) {
    GROUP_INFO_1 g{group, a.Get("/COMMENT")};
    if (APIRET rc = c.b.NetGroupSetInfo(c.server, group, g, ALL, PARMNUM_ALL)) return Fail(c, rc);
    return Done(c);
  }
  GROUP_INFO_1 g;
  uint32_t avail = 0, read = 0, total = 0;
  // Both reads are finished before the first line is printed, so a failure gives only the error
  // and no half display.
  if (APIRET rc = c.b.NetGroupGetInfo(c.server, group, ALL, g, avail)) return Fail(c, rc);
  std::vector<USER_INFO_0> users;
  if (APIRET rc = c.b.NetGroupGetUsers(c.server, group, ALL, users, read, total)) return Fail(c, rc);
  Line(c, Pad("Group name", 16) + g.grpi1_name);
  Line(c, Pad("Comment", 16) + g.grpi1_comment);
  Line(c, "");
  Line(c, "Members");
  Line(c, "");
  for (auto& u : users) Line(c, u.usri0_name);
  return Done(c);
}

// ---- NET SHARE ---------------------------------------------------------------------------

constexpr const char* SHARE_USAGE =
    "NET SHARE [sharename]\n"
    "          sharename=drive:path [/REMARK:\"text\"] [/USERS:number | /UNLIMITED] [/PERMISSIONS:RWCXDAP]\n"
    "                               [/PASSWORD:*]\n"
    "          sharename [/REMARK:\"text\"] [/USERS:number | /UNLIMITED] [/PERMISSIONS:RWCXDAP]\n"
    "          sharename /DELETE";

// Fills the record for both creating and changing a share. As the switches come in name order,
// /UNLIMITED is applied before /USERS, so the number wins if both are given. A return other than
// NO_ERROR has to be passed straight on by the caller.
APIRET ShareSwitches(Ctx& c, const Args& a, SHARE_INFO_2& s, std::string& pw) {
  for (const auto& [name, value] : a.sw) {
    if (name == "/REMARK") s.shi2_remark = value;
    else if (name == "/UNLIMITED") s.shi2_max_uses = -1;
    else if (name == "/USERS") {
      char* end = nullptr;
      long v = std::strtol(value.c_str(), &end, 10);
      // The upper limit of 32767 is the largest int16_t, the type of the field, so the cast cannot
      // change the number. Zero is refused, and negative values are left to mean no limit.
      if (value.empty() || *end != 0 || v < 1 || v > 32767) return Usage(c, SHARE_USAGE);
      s.shi2_max_uses = static_cast<int16_t>(v);
    } else if (name == "/PERMISSIONS") {
      if (!RightsBits(value, s.shi2_permissions)) return Usage(c, SHARE_USAGE);
    } else if (name == "/PASSWORD") {
      // A bare /PASSWORD counts as /PASSWORD:* and prompts.
      if (!PasswordArg(c, value.empty() ? "*" : value, "Type a password for the share: ", pw)) return ERROR_INVALID_PASSWORD;
      s.shi2_passwd = pw;
    } else if (name != "/DELETE") {
      Line(c, "The option " + name + " is unknown.");
      return Usage(c, SHARE_USAGE);
    }
  }
  return NO_ERROR;
}

APIRET CmdShare(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    if (!a.sw.empty()) return Usage(c, SHARE_USAGE);
    std::vector<SHARE_INFO_2> shares;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetShareEnum(c.server, ALL, shares, read, total)) return Fail(c, rc);
    Line(c, Pad("Share name", 14) + Pad("Resource", 32) + "Remark");
    Line(c, std::string(72, '-'));
    for (auto& s : shares) Line(c, Pad(s.shi2_netname, 14) + Pad(s.shi2_path, 32) + s.shi2_remark);
    return Done(c);
  }
  if (a.pos.size() != 1) return Usage(c, SHARE_USAGE);
  std::string word = a.pos[0];
  // The first "=" separates name and path and also selects the form: "DOCS=C:\docs" creates a
  // share, while "DOCS" alone shows, changes or deletes one. Later "=" characters stay part of the
  // path.
  size_t eq = word.find('=');
  std::string pw;
  if (eq != std::string::npos) {
    if (a.Has("/DELETE")) return Usage(c, SHARE_USAGE);
    SHARE_INFO_2 s;
    s.shi2_netname = word.substr(0, eq);
    s.shi2_path = word.substr(eq + 1);
    if (APIRET rc = ShareSwitches(c, a, s, pw)) return rc;
    APIRET rc = c.b.NetShareAdd(c.server, s, ALL);
    // Wiped ahead of the error check so that neither copy outlives a failed call.
    DomainWipe(pw);
    DomainWipe(s.shi2_passwd);
    if (rc) return Fail(c, rc);
    Line(c, s.shi2_netname + " was shared successfully.");
    return NO_ERROR;
  }
  if (a.Has("/DELETE")) {
    // /DELETE must be the only switch; this also keeps it away from ShareSwitches, which passes
    // over it without a word.
    if (a.sw.size() != 1) return Usage(c, SHARE_USAGE);
    if (APIRET rc = c.b.NetShareDel(c.server, word, 0)) return Fail(c, rc);
    Line(c, word + " was deleted successfully.");
    return NO_ERROR;
  }
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  // The current settings are read first because the change below writes the whole record with
  // PARMNUM_ALL; switches not given therefore keep their present values.
  if (APIRET rc = c.b.NetShareGetInfo(c.server, word, ALL, s, avail)) return Fail(c, rc);
  if (a.sw.empty()) {
    Line(c, Pad("Share name", 20) + s.shi2_netname);
    Line(c, Pad("Path", 20) + s.shi2_path);
    Line(c, Pad("Remark", 20) + s.shi2_remark);
    Line(c, Pad("Maximum users", 20) + (s.shi2_max_uses < 0 ? std::string("No limit") : std::to_string(s.shi2_max_uses)));
    Line(c, Pad("Users", 20) + std::to_string(s.shi2_current_uses));
    Line(c, Pad("Permissions", 20) + RightsText(s.shi2_permissions));
    return Done(c);
  }
  // A password can only be given when the share is created. For an existing share the switch is
  // refused before ShareSwitches could prompt for it.
  if (a.Has("/PASSWORD")) return Usage(c, SHARE_USAGE);
  if (APIRET rc = ShareSwitches(c, a, s, pw)) return rc;
  if (APIRET rc = c.b.NetShareSetInfo(c.server, word, s, ALL, PARMNUM_ALL)) return Fail(c, rc);
  return Done(c);
}

// ---- NET USE ---------------------------------------------------------------------------------

constexpr const char* USE_USAGE =
    "NET USE [devicename] [\\\\computername\\sharename [password | *]]\n"
    "        {devicename | \\\\computername\\sharename} /DELETE";

// Lists, deletes or makes connections. The use calls pass an empty server name and not c.server,
// so a server chosen for the command has no effect here.
APIRET CmdUse(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    if (!a.sw.empty()) return Usage(c, USE_USAGE);
    std::vector<USE_INFO_1> uses;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetUseEnum("", ALL, uses, read, total)) return Fail(c, rc);
    static const char* st[] = {"OK", "Paused", "Disconnected", "Error", "?", "Reconnecting"};
    Line(c, Pad("Status", 14) + Pad("Local", 10) + "Remote");
    Line(c, std::string(72, '-'));
    // The status indexes st, so values above 5 are sent to entry 4, the "?".
    for (auto& u : uses) Line(c, Pad(st[u.ui1_status > 5 ? 4 : u.ui1_status], 14) + Pad(u.ui1_local, 10) + u.ui1_remote);
    return Done(c);
  }
  if (a.Has("/DELETE")) {
    if (a.pos.size() != 1 || a.sw.size() != 1) return Usage(c, USE_USAGE);
    if (APIRET rc = c.b.NetUseDel("", a.pos[0], USE_LOTS_OF_FORCE)) return Fail(c, rc);
    Line(c, a.pos[0] + " was deleted successfully.");
    return NO_ERROR;
  }
  if (!a.sw.empty() || a.pos.size() > 3) return Usage(c, USE_USAGE);
  USE_INFO_1 u;
  size_t i = 0;
  // i walks over the words, as the device name is optional. "x: \\SRV\DATA pw" sets the local name
  // X:, takes the remote name at 1 and the password at 2. "\\SRV\DATA pw" leaves the local name
  // empty and starts with the remote name at 0.
  if (a.pos[0].rfind("\\\\", 0) != 0) u.ui1_local = DomainUpper(a.pos[i++]);
  if (i >= a.pos.size() || a.pos[i].rfind("\\\\", 0) != 0) return Usage(c, USE_USAGE);
  u.ui1_remote = a.pos[i++];
  std::string pw;
  if (i < a.pos.size() && !PasswordArg(c, a.pos[i], "Type the password for " + u.ui1_remote + ": ", pw))
    return ERROR_INVALID_PASSWORD;
  // At this point i is the place of an optional password, so a word beyond it is one too many.
  // This catches "\\SRV\DATA pw more", whose three words pass the earlier limit meant for the form
  // with a device.
  if (i + 1 < a.pos.size()) return Usage(c, USE_USAGE);
  u.ui1_password = pw;
  // The device name decides the type: LPT names become spool devices and COM names character
  // devices. Other names, and connections without a device, keep the type that USE_INFO_1 starts
  // with.
  if (u.ui1_local.size() > 1 && (u.ui1_local.rfind("LPT", 0) == 0)) u.ui1_asg_type = USE_SPOOLDEV;
  else if (u.ui1_local.rfind("COM", 0) == 0) u.ui1_asg_type = USE_CHARDEV;
  APIRET rc = c.b.NetUseAdd("", u, ALL);
  DomainWipe(pw);
  DomainWipe(u.ui1_password);
  if (rc) return Fail(c, rc);
  return Done(c);
}

// ---- NET SESSION / NET FILE ---------------------------------------------------------------

std::string Duration(uint32_t s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

// Without a computer name it lists the sessions; with one it lists that computer's connections to
// shares, from a different call. /DELETE insists on a name, so all sessions cannot be ended by
// leaving it out.
APIRET CmdSession(Ctx& c, const Args& a) {
  constexpr const char* usage = "NET SESSION [\\\\computername] [/DELETE]";
  if (a.pos.size() > 1 || (a.sw.size() > (a.Has("/DELETE") ? 1u : 0u))) return Usage(c, usage);
  if (a.Has("/DELETE")) {
    if (a.pos.empty()) return Usage(c, usage);
    if (APIRET rc = c.b.NetSessionDel(c.server, a.pos[0], 0)) return Fail(c, rc);
    return Done(c);
  }
  if (a.pos.empty()) {
    std::vector<SESSION_INFO_2> ss;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetSessionEnum(c.server, ALL, ss, read, total)) return Fail(c, rc);
    Line(c, Pad("Computer", 18) + Pad("User name", 22) + Pad("Opens", 7) + "Idle time");
    Line(c, std::string(72, '-'));
    for (auto& s : ss)
      Line(c, Pad("\\\\" + s.sesi2_cname, 18) + Pad(s.sesi2_username, 22) + Pad(std::to_string(s.sesi2_num_opens), 7) +
                  Duration(s.sesi2_idle_time));
    return Done(c);
  }
  std::vector<CONNECTION_INFO_1> cs;
  uint32_t read = 0, total = 0;
  if (APIRET rc = c.b.NetConnectionEnum(c.server, a.pos[0], ALL, cs, read, total)) return Fail(c, rc);
  Line(c, Pad("Share name", 14) + Pad("User name", 22) + Pad("Opens", 7) + "Time");
  for (auto& x : cs)
    Line(c, Pad(x.coni1_netname, 14) + Pad(x.coni1_username, 22) + Pad(std::to_string(x.coni1_num_opens), 7) +
                Duration(x.coni1_time));
  return Done(c);
}

// Lists the open files, shows one by its number, or closes it with /CLOSE.
APIRET CmdFile(Ctx& c, const Args& a) {
  constexpr const char* usage = "NET FILE [id [/CLOSE]]";
  if (a.pos.size() > 1 || a.sw.size() > (a.Has("/CLOSE") ? 1u : 0u)) return Usage(c, usage);
  if (a.pos.empty()) {
    if (!a.sw.empty()) return Usage(c, usage);
    std::vector<FILE_INFO_2> ids;
    uint32_t read = 0, total = 0;
    FRK key;
    if (APIRET rc = c.b.NetFileEnum2(c.server, "", "", ALL, ids, read, total, key)) return Fail(c, rc);
    Line(c, Pad("ID", 8) + Pad("Path", 44) + Pad("User name", 22) + "Locks");
    Line(c, std::string(79, '-'));
    for (auto& f : ids) {
      FILE_INFO_3 fi;
      uint32_t avail = 0;
      // The list call supplies the ids and a second call the details. A file whose details cannot
      // be read, for instance because it was closed in between, is skipped and the list goes on.
      if (c.b.NetFileGetInfo2(c.server, f.fi2_id, ALL, fi, avail) != NO_ERROR) continue;
      Line(c, Pad(std::to_string(fi.fi3_id), 8) + Pad(fi.fi3_pathname, 44) + Pad(fi.fi3_username, 22) +
                  std::to_string(fi.fi3_num_locks));
    }
    return Done(c);
  }
  char* end = nullptr;
  unsigned long id = std::strtoul(a.pos[0].c_str(), &end, 10);
  // The id must be a whole decimal number that fits 32 bits. The range test is needed because
  // unsigned long can be 64 bits wide, and the casts below would otherwise cut a large number down
  // to some other file's id.
  if (a.pos[0].empty() || *end != 0 || id > 0xFFFFFFFFul) return Usage(c, usage);
  if (a.Has("/CLOSE")) {
    if (APIRET rc = c.b.NetFileClose2(c.server, static_cast<uint32_t>(id))) return Fail(c, rc);
    return Done(c);
  }
  FILE_INFO_3 fi;
  uint32_t avail = 0;
  if (APIRET rc = c.b.NetFileGetInfo2(c.server, static_cast<uint32_t>(id), ALL, fi, avail)) return Fail(c, rc);
  Line(c, Pad("File ID", 20) + std::to_string(fi.fi3_id));
  Line(c, Pad("User name", 20) + fi.fi3_username);
  Line(c, Pad("Locks", 20) + std::to_string(fi.fi3_num_locks));
  Line(c, Pad("Path", 20) + fi.fi3_pathname);
  std::string perms;
  if (fi.fi3_permissions & PERM_FILE_READ) perms += "Read ";
  if (fi.fi3_permissions & PERM_FILE_WRITE) perms += "Write ";
  if (fi.fi3_permissions & PERM_FILE_CREATE) perms += "Create ";
  Line(c, Pad("Permissions", 20) + perms);
  return Done(c);
}

// ---- Logon, logoff, password ------------------------------------------------------------------

APIRET ChangePassword(Ctx& c, const std::string& server, const std::string& user, std::string oldPw) {
  std::string n1, n2;
  if (!c.io.readPassword) {
    Line(c, "A password cannot be asked for here.");
    return ERROR_INVALID_PASSWORD;
  }
  if (!c.io.readPassword("Type a new password for " + DomainUpper(user) + ": ", n1) ||
      !c.io.readPassword("Retype the new password: ", n2))
    return ERROR_INVALID_PASSWORD;
  if (n1 != n2) {
    DomainWipe(n1);
    DomainWipe(n2);
    Line(c, "The passwords do not match.");
    return ERROR_INVALID_PASSWORD;
  }
  APIRET rc = c.b.NetUserPasswordSet(server, user, oldPw, n1);
  DomainWipe(oldPw);
  DomainWipe(n1);
  DomainWipe(n2);
  return rc;
}

APIRET CmdLogon(Ctx& c, const Args& a) {
  constexpr const char* usage = "NET LOGON username [password | *] [/DOMAIN:name]";
  if (a.pos.empty() || a.pos.size() > 2 || a.sw.size() > (a.Has("/DOMAIN") ? 1u : 0u)) return Usage(c, usage);
  // A command running for a remote caller must not change who is logged on at the server, so it is
  // refused before a password is read. CmdLogoff does the same.
  if (c.io.remote) {
    Line(c, "NET LOGON cannot be run on a server.");
    return ERROR_INVALID_PARAMETER;
  }
  std::string pw;
  // With no password word, "*" is put in its place, so leaving it out leads to the prompt.
  if (!PasswordArg(c, a.pos.size() == 2 ? a.pos[1] : "*", "Type your password: ", pw)) return ERROR_INVALID_PASSWORD;
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  std::string domain = a.Get("/DOMAIN");
  APIRET rc = c.b.NetWkstaSetUID2(domain, a.pos[0], pw, WKSTA_FORCE, ALL, info, avail);
  // An expired password does not end the command: the user sets a new one, with the password just
  // typed serving as the old one, and the logon is tried once more. The second result replaces rc
  // and is judged by the common check below.
  if (rc == NERR_PasswordExpired) {
    Line(c, "The password of " + DomainUpper(a.pos[0]) + " has expired and must be changed.");
    rc = ChangePassword(c, "", a.pos[0], pw);
    if (rc) {
      DomainWipe(pw);
      return Fail(c, rc);
    }
    if (!c.io.readPassword) return ERROR_INVALID_PASSWORD;
    std::string again;
    c.io.readPassword("Type your new password to log on: ", again);
    rc = c.b.NetWkstaSetUID2(domain, a.pos[0], again, WKSTA_FORCE, ALL, info, avail);
    DomainWipe(again);
  }
  DomainWipe(pw);
  if (rc) return Fail(c, rc);
  Line(c, info.usrlog1_eff_name + " was logged on successfully.");
  return NO_ERROR;
}

APIRET CmdLogoff(Ctx& c, const Args& a) {
  if (!a.pos.empty() || a.sw.size() > (a.Has("/YES") ? 1u : 0u)) return Usage(c, "NET LOGOFF [/YES]");
  if (c.io.remote) {
    Line(c, "NET LOGOFF cannot be run on a server.");
    return ERROR_INVALID_PARAMETER;
  }
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  // Logging off is done with the logon call, given empty domain, user and password and the
  // stronger force level.
  if (APIRET rc = c.b.NetWkstaSetUID2("", "", "", WKSTA_LOTS_OF_FORCE, ALL, info, avail)) return Fail(c, rc);
  Line(c, info.usrlog1_eff_name + " was logged off successfully.");
  return NO_ERROR;
}

APIRET CmdPassword(Ctx& c, const Args& a) {
  constexpr const char* usage = "NET PASSWORD [\\\\computername | /DOMAIN[:name]] username [oldpassword newpassword]";
  // Works on a copy of the words because a leading \\computername is taken off, after which the
  // user name is at position 0 in every form.
  std::vector<std::string> pos = a.pos;
  std::string server = c.server;
  if (!pos.empty() && pos[0].rfind("\\\\", 0) == 0) {
    server = DomainBareServer(pos[0]);
    pos.erase(pos.begin());
  }
  // Either the user name alone, which leads to prompts, or the name with both passwords. Two words
  // would leave the new password out and are refused.
  if ((pos.size() != 1 && pos.size() != 3) || a.sw.size() > (a.Has("/DOMAIN") ? 1u : 0u)) return Usage(c, usage);
  // NetCommandRun does not resolve /DOMAIN for this command, so it is done here. The controller
  // found replaces a \\computername given as well.
  if (a.Has("/DOMAIN")) {
    std::string dc;
    if (APIRET rc = c.b.NetGetDCName("", a.Get("/DOMAIN"), ALL, dc)) return Fail(c, rc);
    server = DomainBareServer(dc);
  }
  APIRET rc;
  if (pos.size() == 3) {
    rc = c.b.NetUserPasswordSet(server, pos[0], pos[1], pos[2]);
  } else {
    std::string old;
    if (!PasswordArg(c, "*", "Type the old password: ", old)) return ERROR_INVALID_PASSWORD;
    rc = ChangePassword(c, server, pos[0], old);
  }
  if (rc) return Fail(c, rc);
  return Done(c);
}

// ---- NET CONFIG, NET WHO, NET ADMIN, OPEN ------------------------------------------------------

APIRET CmdConfig(Ctx& c, const Args& a) {
  if (a.pos.size() > 1 || !a.sw.empty()) return Usage(c, "NET CONFIG [WORKSTATION | SERVER]");
  std::string what = a.pos.empty() ? "" : DomainUpper(a.pos[0]);
  if (what.empty() || what == "WORKSTATION") {
    WKSTA_INFO_10 w;
    uint32_t avail = 0;
    if (APIRET rc = c.b.NetWkstaGetInfo("", ALL, w, avail)) return Fail(c, rc);
    Line(c, Pad("Computer name", 30) + "\\\\" + w.wki10_computername);
    Line(c, Pad("User name", 30) + w.wki10_username);
    Line(c, Pad("Software version", 30) + std::to_string(w.wki10_ver_major) + "." + std::to_string(w.wki10_ver_minor));
    Line(c, Pad("Workstation domain", 30) + w.wki10_langroup);
    Line(c, Pad("Logon domain", 30) + w.wki10_logon_domain);
  }
  if (what.empty() || what == "SERVER") {
    SERVER_INFO_2 s;
    uint32_t avail = 0;
    APIRET rc = c.b.NetServerGetInfo(c.server, ALL, s, avail);
    // A failure to read the server part counts only if SERVER was asked for by name. Plain NET
    // CONFIG then shows the workstation part alone and still succeeds.
    if (rc == NO_ERROR) {
      Line(c, Pad("Server name", 30) + "\\\\" + s.sv2_name);
      Line(c, Pad("Server comment", 30) + s.sv2_comment);
      Line(c, Pad("Domain controller", 30) + ((s.sv2_type & SV_TYPE_DOMAIN_CTRL) ? "Yes" : "No"));
    } else if (!what.empty()) {
      return Fail(c, rc);
    }
  }
  // An unknown word matches neither block above, so nothing has been printed by the time the usage
  // text appears.
  if (what != "" && what != "WORKSTATION" && what != "SERVER") return Usage(c, "NET CONFIG [WORKSTATION | SERVER]");
  return Done(c);
}

APIRET CmdWho(Ctx& c, const Args& a) {
  if (!a.pos.empty() || !a.sw.empty()) return Usage(c, "NET WHO");
  std::vector<UPM_USER_LOGON> logons;
  uint32_t count = 0, avail = 0;
  WKSTA_INFO_10 w;
  uint32_t wa = 0;
  if (APIRET rc = c.b.NetWkstaGetInfo("", ALL, w, wa)) return Fail(c, rc);
  Line(c, Pad("Workstation", 18) + "\\\\" + w.wki10_computername);
  Line(c, Pad("User ID", 18) + (w.wki10_username.empty() ? std::string("(guest)") : w.wki10_username));
  Line(c, Pad("Logon domain", 18) + w.wki10_logon_domain);
  // The list of logons is additional: if the query fails or finds none, the command still succeeds
  // with the workstation lines.
  if (c.b.UpmGetLogons(UPM_ACTIVE_QUERY, ALL, logons, count, avail) == NO_ERROR && !logons.empty()) {
    Line(c, "");
    for (auto& l : logons)
      Line(c, Pad(std::to_string(l.sessionid), 5) + Pad(l.userid, 12) + Pad(l.remotename, 18) +
                  (l.remotetype == UPM_LOCAL ? "LOCAL" : l.remotetype == UPM_DOMAIN ? "LS DOMAIN" : "UNKNOWN"));
  }
  return Done(c);
}

// Runs a command on another server and returns that command's own result code. The command must be
// a single word, so one with spaces needs quotes on the line.
APIRET CmdAdmin(Ctx& c, const Args& a) {
  constexpr const char* usage = "NET ADMIN \\\\computername /COMMAND \"command\"";
  // Refusing this when the command itself came from remote stops one server from being used to
  // pass commands on to the next.
  if (c.io.remote) {
    Line(c, "NET ADMIN cannot be run through NET ADMIN.");
    return ERROR_INVALID_PARAMETER;
  }
  if (a.pos.size() != 2 || a.pos[0].rfind("\\\\", 0) != 0 || !(a.Has("/COMMAND") || a.Has("/C")) || a.sw.size() != 1)
    return Usage(c, usage);
  uint16_t result = 0;
  std::string output;
  uint32_t outLen = 0, totalLen = 0;
  APIRET rc = c.b.NetServerAdminCommand(DomainBareServer(a.pos[0]), a.pos[1], result, 64999, output, outLen, totalLen);
  // NERR_TooMuchData still comes with output, so it is let through here, the text received is
  // printed, and the error follows after it.
  if (rc != NO_ERROR && rc != NERR_TooMuchData) return Fail(c, rc);
  std::string text;
  for (size_t i = 0; i < output.size(); ++i) {
    // Drops the \r of each \r\n pair so that the text matches the plain \n endings of this output.
    // A \r standing alone is kept.
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    text += output[i];
  }
  c.out += text;
  if (rc == NERR_TooMuchData) return Fail(c, rc);
  return result;
}

// Registers an open file, keeps it while the holdOpenFile hook runs, and then removes it. It needs
// that hook, so it is refused where none is supplied.
APIRET CmdOpen(Ctx& c, const Args& a) {
  constexpr const char* usage = "OPEN \\\\computername\\sharename\\path [/WRITE]";
  if (!c.io.holdOpenFile || c.io.remote) {
    Line(c, "OPEN is a command of keldar-net only.");
    return ERROR_INVALID_PARAMETER;
  }
  if (a.pos.size() != 1 || a.sw.size() > (a.Has("/WRITE") ? 1u : 0u)) return Usage(c, usage);
  const std::string& p = a.pos[0];
  if (p.rfind("\\\\", 0) != 0) return Usage(c, usage);
  size_t s1 = p.find('\\', 2);
  // The npos case must be caught first: npos + 1 wraps to 0, and the search would then find the
  // leading backslash and accept a path without a share.
  size_t s2 = s1 == std::string::npos ? s1 : p.find('\\', s1 + 1);
  if (s2 == std::string::npos) return Usage(c, usage);
  // For "\\SRV\DATA\dir\f", s1 is 5 and s2 is 10, giving server "SRV", share "DATA" and the rest
  // "dir\f".
  std::string server = p.substr(2, s1 - 2), share = p.substr(s1 + 1, s2 - s1 - 1), rest = p.substr(s2 + 1);
  uint16_t perms = static_cast<uint16_t>(PERM_FILE_READ | (a.Has("/WRITE") ? PERM_FILE_WRITE : 0));
  uint32_t id = 0;
  if (APIRET rc = c.b.OpenFileAdd(server, share, rest, perms, id)) return Fail(c, rc);
  Line(c, "File " + std::to_string(id) + " is open.");
  APIRET rc = c.io.holdOpenFile(id);
  // The server may have closed the file while the hook was running, so the entry is removed only
  // if it is still there. The return code is the hook's in both cases.
  if (c.b.OpenFileStillOpen(server, id)) {
    c.b.OpenFileRemove(server, id);
    Line(c, "File " + std::to_string(id) + " was closed.");
  } else {
    Line(c, "File " + std::to_string(id) + " was closed by the server.");
  }
  return rc;
}

// The present settings are read in all cases, since they are either shown or used as the base for
// the change: NetUserModalsSet gets the whole structure, and a limit not named on the line must go
// back unchanged.
APIRET CmdAccounts(Ctx& c, const Args& a) {
  constexpr const char* usage = "NET ACCOUNTS [/MINPWLEN:length] [/MAXPWAGE:days | /MAXPWAGE:UNLIMITED] [/DOMAIN]";
  if (!a.pos.empty()) return Usage(c, usage);
  USER_MODALS_INFO_0 m;
  uint32_t avail = 0;
  if (APIRET rc = c.b.NetUserModalsGet(c.server, ALL, m, avail)) return Fail(c, rc);
  bool change = false;
  for (const auto& [name, value] : a.sw) {
    char* end = nullptr;
    if (name == "/MINPWLEN") {
      long v = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != 0 || v < 0 || v > static_cast<long>(PWLEN)) return Usage(c, usage);
      m.usrmod0_min_passwd_len = static_cast<uint16_t>(v);
      change = true;
    } else if (name == "/MAXPWAGE") {
      if (DomainUpper(value) == "UNLIMITED") {
        m.usrmod0_max_passwd_age = TIMEQ_FOREVER;
      } else {
        long v = std::strtol(value.c_str(), &end, 10);
        // The age is stored in seconds in 32 bits. 49710 days are 4294944000 seconds and still fit
        // below 4294967296; 49711 days would wrap to a very short age.
        if (value.empty() || *end != 0 || v < 1 || v > 49710) return Usage(c, usage);
        m.usrmod0_max_passwd_age = static_cast<uint32_t>(v) * 86400u;
      }
      change = true;
    } else if (name != "/DOMAIN") {
      return Usage(c, usage);
    }
  }
  if (change) {
    if (APIRET rc = c.b.NetUserModalsSet(c.server, m, ALL)) return Fail(c, rc);
    return Done(c);
  }
  Line(c, Pad("Minimum password length", 40) + std::to_string(m.usrmod0_min_passwd_len));
  // TIMEQ_FOREVER has to be tested before dividing, or it would be shown as a number of days.
  // Other ages are rounded down to whole days.
  Line(c, Pad("Maximum password age (days)", 40) +
              (m.usrmod0_max_passwd_age == TIMEQ_FOREVER ? std::string("Unlimited")
                                                         : std::to_string(m.usrmod0_max_passwd_age / 86400)));
  return Done(c);
}

constexpr const char* HELP =
    "The syntax of this command is:\n\n"
    "NET [ ACCESS | ACCOUNTS | ADMIN | ALIAS | APP | CONFIG | DASD | FILE | GROUP |\n"
    "      HELP | LOGOFF | LOGON | OPEN | PASSWORD | PRINT | SESSION | SHARE | USE |\n"
    "      USER | WHO ]";

}  // namespace

// Splits at spaces and tabs outside double quotes. The quotes are removed but may begin in
// mid-word: /COMMENT:"two words" becomes the single word /COMMENT:two words. There is no way to
// write a quote character itself. It returns false for an unclosed quote, and words then holds
// only the part split so far.
bool NetCommandSplit(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::string cur;
  bool in = false, quoted = false;
  for (char ch : line) {
    if (ch == '"') {
      // A quote also marks a word as begun, so "" gives an empty word instead of vanishing. That
      // allows an empty password or comment to be passed.
      quoted = !quoted;
      in = true;
      continue;
    }
    if ((ch == ' ' || ch == '\t') && !quoted) {
      if (in) words.push_back(cur);
      cur.clear();
      in = false;
      continue;
    }
    cur += ch;
    in = true;
  }
  if (quoted) return false;
  // The last word has no blank after it to end it, so it is added here.
  if (in) words.push_back(cur);
  return true;
}

// The leading NET is optional, and command and switch names are matched without regard to case,
// while values and positional words keep theirs. Nothing is sent to the backend until the words
// have been sorted.
APIRET NetCommandRun(NetBackend& backend, const std::vector<std::string>& words, NetCommandIo& io, std::string& out) {
  Ctx c{backend, io, out, DomainBareServer(io.server)};
  size_t first = 0;
  if (first < words.size() && DomainUpper(words[first]) == "NET") ++first;
  if (first >= words.size()) {
    Line(c, HELP);
    return ERROR_INVALID_PARAMETER;
  }
  std::string cmd = DomainUpper(words[first]);
  Args a;
  for (size_t i = first + 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The characters are read as unsigned because a signed char makes bytes from 0x80 up negative,
    // and accented letters would then be refused as control characters.
    for (unsigned char ch : w) {
      if (ch < 0x20 || ch == 0x7F) {
        Line(c, "The command line contains control characters.");
        return ERROR_INVALID_PARAMETER;
      }
    }
    if (w.size() > 1 && w[0] == '/') {
      size_t colon = w.find(':');
      std::string name = DomainUpper(w.substr(0, colon));
      a.sw[name] = colon == std::string::npos ? std::string() : w.substr(colon + 1);
    } else {
      a.pos.push_back(w);
    }
  }
  // /DOMAIN sends the domain commands to the domain controller.
  if (a.Has("/DOMAIN") && (cmd == "USER" || cmd == "USERS" || cmd == "GROUP" || cmd == "GROUPS" || cmd == "ACCOUNTS")) {
    std::string dc;
    if (APIRET rc = backend.NetGetDCName("", a.Get("/DOMAIN"), ALL, dc)) return Fail(c, rc);
    c.server = DomainBareServer(dc);
  }
  if (cmd == "USER" || cmd == "USERS") return CmdUser(c, a);
  if (cmd == "GROUP" || cmd == "GROUPS") return CmdGroup(c, a);
  if (cmd == "SHARE") return CmdShare(c, a);
  if (cmd == "USE") return CmdUse(c, a);
  if (cmd == "SESSION" || cmd == "SESSIONS" || cmd == "SESS") return CmdSession(c, a);
  if (cmd == "FILE" || cmd == "FILES") return CmdFile(c, a);
  if (cmd == "LOGON") return CmdLogon(c, a);
  if (cmd == "LOGOFF") return CmdLogoff(c, a);
  if (cmd == "PASSWORD") return CmdPassword(c, a);
  if (cmd == "CONFIG") return CmdConfig(c, a);
  if (cmd == "WHO") return CmdWho(c, a);
  if (cmd == "ADMIN") return CmdAdmin(c, a);
  if (cmd == "OPEN") return CmdOpen(c, a);
  if (cmd == "HELP" || cmd == "/?" || cmd == "/HELP") {
    Line(c, HELP);
    return NO_ERROR;
  }
  if (cmd == "ACCOUNTS") return CmdAccounts(c, a);
  // ---- Aliases and applications
  if (cmd == "ALIAS" || cmd == "APP") {
    // The alias runner gets the raw words after the command name, not the sorted Args, so it does
    // its own parsing of switches.
    std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(first) + 1, words.end());
    return NetCommandAliasRun(backend, cmd, rest, io, out);
  }
  // ---- Access control, size limits and printing
  if (cmd == "ACCESS" || cmd == "PRINT" || cmd == "DASD") {
    // This runner does take the sorted words and switches, copied into its own structure along
    // with the bare server name and whether the command came from remote.
    NetAccessCommand ac{cmd, a.pos, {a.sw.begin(), a.sw.end()}, c.server, io.remote};
    return NetCommandAccessRun(c.b, ac, out);
  }
  Line(c, "The command NET " + cmd + " is unknown.");
  Line(c, HELP);
  return ERROR_INVALID_PARAMETER;
}
