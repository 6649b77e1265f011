// NET USER: the accounts of the domain.
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Ignores case. On other text it returns false and leaves out untouched, so callers must test the
// result before using the value.
bool YesNo(const std::string& v, bool& out) {
  std::string u = NetUpper(v);
  if (u == "YES" || u == "Y") { out = true; return true; }
  if (u == "NO" || u == "N") { out = false; return true; }
  return false;
}

// The record's times are unsigned 32-bit seconds (0xFFFFFFFF never), so
// dates past 2038 arrive as negative values of the signed field.
std::string TimeText(int64_t t) {
  // A zero time also shows as Never, not as the start of 1970.
  if (t == 0 || t == -1) return "Never";
  // The step through uint32_t undoes the sign extension: -2147483648 becomes 2147483648, a moment
  // in January 2038 instead of one in 1901.
  time_t tt = static_cast<time_t>(static_cast<uint32_t>(t));
  tm local{};
  localtime_r(&tt, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
  return buf;
}

// Turns YYYY-MM-DD into local midnight at the start of that day, or NEVER into -1, which TimeText
// shows as Never. When it returns false, out is untouched.
bool ParseDate(const std::string& v, int32_t& out) {
  if (NetUpper(v) == "NEVER") { out = -1; return true; }
  int y = 0, m = 0, d = 0;
  char extra = 0;
  // The trailing %c catches leftover text: 2030-05-01 converts three items, 2030-05-01x converts
  // four and is refused. Years stop at 2037 because signed 32-bit seconds run out in January 2038.
  if (std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3 || m < 1 || m > 12 || d < 1 || d > 31 || y < 1970 ||
      y > 2037)
    return false;
  tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  // A negative value makes mktime work out whether daylight saving applies on that date; a fixed 0
  // would shift summer dates by the saving.
  t.tm_isdst = -1;
  out = static_cast<int32_t>(mktime(&t));
  return true;
}

constexpr const char* USER_USAGE =
    "NET USER [username [password | *] [options]] [/DOMAIN]\n"
    "         username {password | *} /ADD [options] [/DOMAIN]\n"
    "         username [/DELETE] [/DOMAIN]\n"
    "         /IMPORT:file   (one account a line: name<TAB>password|*<TAB>comment<TAB>group,...)\n"
    "options: /COMMENT:\"text\" /USERCOMMENT:\"text\" /FULLNAME:\"name\" /HOMEDIR:path /SCRIPTPATH:path\n"
    "         /ACTIVE:YES|NO /PASSWORDREQ:YES|NO /PASSWORDCHG:YES|NO /EXPIRED\n"
    "         /PRIVILEGE:GUEST|USER|ADMIN /OPERATOR:PRINT,COMM,SERVER,ACCOUNTS|NONE\n"
    "         /EXPIRES:NEVER|YYYY-MM-DD /WORKSTATIONS:name,...|* /MAXSTORAGE:KB|UNLIMITED";

// Shared by add and change: CmdUser passes a new record or the one read from the server, and just
// the fields named by a switch are altered. An error can come after other switches were applied,
// so on a nonzero result the record is half changed and must not be sent.
APIRET ApplyUserSwitches(Ctx& c, const Args& a, USER_INFO_2& u) {
  bool flag = false;
  for (const auto& [name, value] : a.sw) {
    // CmdUser acts on these itself; without this line they would reach the unknown option branch
    // at the end.
    if (name == "/ADD" || name == "/DELETE" || name == "/DOMAIN" || name == "/EXPIRED") continue;
    if (name == "/COMMENT") u.usri2_comment = value;
    else if (name == "/USERCOMMENT") u.usri2_usr_comment = value;
    else if (name == "/FULLNAME") u.usri2_full_name = value;
    else if (name == "/HOMEDIR") u.usri2_home_dir = value;
    else if (name == "/SCRIPTPATH") u.usri2_script_path = value;
    else if (name == "/ACTIVE" || name == "/PASSWORDREQ" || name == "/PASSWORDCHG") {
      if (!YesNo(value, flag)) return Usage(c, USER_USAGE);
      // /ACTIVE:NO gives flag false and set true, so UF_ACCOUNTDISABLE is turned on; /ACTIVE:YES
      // clears it. The other bits are kept.
      uint16_t bit = name == "/ACTIVE" ? UF_ACCOUNTDISABLE : name == "/PASSWORDREQ" ? UF_PASSWD_NOTREQD : UF_PASSWD_CANT_CHANGE;
      bool set = !flag;   // each switch names the opposite of its flag
      u.usri2_flags = static_cast<uint16_t>(set ? (u.usri2_flags | bit) : (u.usri2_flags & ~bit));
    } else if (name == "/PRIVILEGE") {
      std::string v = NetUpper(value);
      if (v == "GUEST") u.usri2_priv = USER_PRIV_GUEST;
      else if (v == "USER") u.usri2_priv = USER_PRIV_USER;
      else if (v == "ADMIN") u.usri2_priv = USER_PRIV_ADMIN;
      else return Usage(c, USER_USAGE);
    } else if (name == "/OPERATOR") {
      // The list replaces the earlier operator rights instead of adding to them; NONE leaves f at
      // 0.
      uint32_t f = 0;
      std::string v = NetUpper(value);
      if (v != "NONE") {
        size_t i = 0;
        // The bound is <= so that an empty last item is still examined: PRINT,COMM yields two
        // words, while a trailing comma or an empty value yields an empty word, which is refused.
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
      u.usri2_auth_flags = f;
    } else if (name == "/EXPIRES") {
      if (!ParseDate(value, u.usri2_acct_expires)) return Usage(c, USER_USAGE);
    } else if (name == "/WORKSTATIONS") {
      // The record separates names by spaces, and an empty list stands for all workstations, as
      // the display in CmdUser shows it. PC1,pc2 becomes PC1 PC2.
      std::string v = value == "*" ? std::string() : NetUpper(value);
      for (char& ch : v)
        if (ch == ',') ch = ' ';
      u.usri2_workstations = v;
    } else if (name == "/MAXSTORAGE") {
      if (NetUpper(value) == "UNLIMITED") {
        u.usri2_max_storage = -1;
      } else {
        char* end = nullptr;
        long v = std::strtol(value.c_str(), &end, 10);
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

// USER /IMPORT:FILE: one account a line, tab-separated: name, password
// ("*" or empty: none, set at the first logon), comment, groups (comma-
// separated).  Blank lines and lines starting with '#' are skipped.  All
// accounts or none.
APIRET ImportUsers(Ctx& c, const std::string& file) {
  // The path would be opened by the process that runs this code, so remote use is refused before
  // the file is touched.
  if (c.io.remote) {
    Line(c, "NET USER /IMPORT cannot be used through the admin command.");
    return ERROR_ACCESS_DENIED;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Line(c, "The file " + file + " cannot be read.");
    return ERROR_FILE_NOT_FOUND;
  }
  std::vector<USER_INFO_2> users;
  std::vector<std::vector<std::string>> groups;
  std::vector<size_t> lineOf;
  std::string line;
  for (size_t n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    // Empty fields are kept, so two tabs in a row leave the middle field empty and the later ones
    // stay in place. A line without tabs is a name alone.
    for (size_t i = 0;;) {
      size_t tab = line.find('\t', i);
      f.push_back(line.substr(i, tab == std::string::npos ? std::string::npos : tab - i));
      if (tab == std::string::npos) break;
      i = tab + 1;
    }
    if (f.size() > 4 || f[0].empty()) {
      Line(c, file + ", line " + std::to_string(n) + ": not name, password, comment and groups separated by tabs.");
      return ERROR_INVALID_PARAMETER;
    }
    for (const std::string& v : f)
      if (!NetCleanUtf8(v)) {
        Line(c, file + ", line " + std::to_string(n) + ": control characters or no UTF-8 text.");
        return ERROR_INVALID_PARAMETER;
      }
    USER_INFO_2 u;
    u.usri2_name = f[0];
    u.usri2_password = f.size() > 1 && f[1] != "*" ? f[1] : std::string();
    u.usri2_comment = f.size() > 2 ? f[2] : std::string();
    u.usri2_priv = USER_PRIV_USER;
    std::vector<std::string> g;
    if (f.size() > 3)
      for (size_t i = 0; i <= f[3].size();) {
        size_t comma = f[3].find(',', i);
        if (comma == std::string::npos) comma = f[3].size();
        // Empty items are dropped here, unlike in /OPERATOR: staff,,print gives two groups.
        if (comma > i) g.push_back(f[3].substr(i, comma - i));
        i = comma + 1;
      }
    users.push_back(std::move(u));
    groups.push_back(std::move(g));
    lineOf.push_back(n);
    // The line and its fields still hold the password as text; the copy in users has to stay until
    // NetUserAddMany has run.
    NetWipe(line);
    for (std::string& v : f) NetWipe(v);
  }
  // Starting at the size, which is no valid index, lets the message below tell a failure tied to
  // one account from a general one.
  size_t failed = users.size();
  APIRET rc = c.b.NetUserAddMany(c.server, users, groups, failed);
  for (USER_INFO_2& u : users) NetWipe(u.usri2_password);
  if (rc) {
    if (failed < users.size())
      Line(c, file + ", line " + std::to_string(lineOf[failed]) + " (" + NetUpper(users[failed].usri2_name) +
                  "): no account was added.");
    else
      Line(c, "No account was added.");
    return Fail(c, rc);
  }
  Line(c, std::to_string(users.size()) + " accounts were added.");
  return Done(c);
}

// The form is decided in this order: import, list, delete, add, then show or change. Each path
// returns, so the later ones can rely on the earlier conditions being false.
APIRET CmdUser(Ctx& c, const Args& a) {
  if (a.Has("/IMPORT")) {
    if (!a.pos.empty() || a.sw.size() != 1 || a.Get("/IMPORT").empty()) return Usage(c, USER_USAGE);
    return ImportUsers(c, a.Get("/IMPORT"));
  }
  if (a.pos.empty()) {
    if (a.sw.size() > (a.Has("/DOMAIN") ? 1u : 0u)) return Usage(c, USER_USAGE);
    std::vector<USER_INFO_10> users;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetUserEnum(c.server, ALL, users, read, total)) return Fail(c, rc);
    if (Scripted(c)) {
      Table t{{"name", "full_name", "comment", "user_comment"}, {}};
      for (auto& u : users) t.rows.push_back({u.usri10_name, u.usri10_full_name, u.usri10_comment, u.usri10_usr_comment});
      return Emit(c, t);
    }
    Line(c, "User accounts for " + ServerLabel(c));
    Line(c, "");
    for (auto& u : users) Line(c, Pad(u.usri10_name, 22) + u.usri10_full_name);
    return Done(c);
  }
  if (a.pos.size() > 2) return Usage(c, USER_USAGE);
  std::string name = a.pos[0];
  if (a.Has("/DELETE")) {
    if (a.pos.size() != 1 || a.Has("/ADD")) return Usage(c, USER_USAGE);
    if (APIRET rc = c.b.NetUserDel(c.server, name)) return Fail(c, rc);
    return Done(c);
  }
  std::string pw;
  // When passwords come from the input, /ADD without a password word still reads one, as if * had
  // been typed. A change without that word does not, so setting a comment alone does not wait for
  // a password.
  bool havePw = a.pos.size() == 2 || (c.io.passwordsFromInput && a.Has("/ADD"));
  if (havePw && !PasswordArg(c, a.pos.size() == 2 ? a.pos[1] : "*", "Type a password for the user: ", pw))
    return ERROR_INVALID_PASSWORD;
  if (a.Has("/ADD")) {
    USER_INFO_2 u;
    u.usri2_name = name;
    u.usri2_password = havePw ? pw : std::string();
    if (APIRET rc = ApplyUserSwitches(c, a, u)) return rc;
    APIRET rc = c.b.NetUserAdd(c.server, u, ALL);
    NetWipe(pw);
    NetWipe(u.usri2_password);
    if (rc) return Fail(c, rc);
    // ApplyUserSwitches skips /EXPIRED, so it takes a call of its own, which has to follow
    // NetUserAdd because the account must exist first.
    if (a.Has("/EXPIRED") && (rc = c.b.NetUserSetInfo(c.server, name, USER_PASSWORD_EXPIRED_PARMNUM, 1))) return Fail(c, rc);
    return Done(c);
  }
  USER_INFO_2 u;
  uint32_t avail = 0;
  if (APIRET rc = c.b.NetUserGetInfo(c.server, name, ALL, u, avail)) return Fail(c, rc);
  // With no password and no switch besides /DOMAIN there is nothing to change, so the record is
  // shown.
  if (!havePw && a.sw.size() == (a.Has("/DOMAIN") ? 1u : 0u)) {
    static const char* privs[] = {"Guest", "User", "Administrator"};
    Line(c, Pad("User name", 29) + u.usri2_name);
    Line(c, Pad("Full Name", 29) + u.usri2_full_name);
    Line(c, Pad("Comment", 29) + u.usri2_comment);
    Line(c, Pad("User's comment", 29) + u.usri2_usr_comment);
    Line(c, Pad("Privilege level", 29) + privs[u.usri2_priv > 2 ? 0 : u.usri2_priv]);
    std::string ops;
    if (u.usri2_auth_flags & AF_OP_PRINT) ops += "Print ";
    if (u.usri2_auth_flags & AF_OP_COMM) ops += "Comm ";
    if (u.usri2_auth_flags & AF_OP_SERVER) ops += "Server ";
    if (u.usri2_auth_flags & AF_OP_ACCOUNTS) ops += "Accounts ";
    Line(c, Pad("Operator privileges", 29) + (ops.empty() ? "None" : ops));
    // The flags record the negative, so a set bit prints No.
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
    // A failed group query just leaves out this line; the display still ends through Done.
    if (c.b.NetUserGetGroups(c.server, name, ALL, groups, read, total) == NO_ERROR) {
      std::string g;
      for (auto& x : groups) g += "*" + x.grpi0_name + " ";
      Line(c, Pad("Group memberships", 29) + g);
    }
    return Done(c);
  }
  // The whole record is sent back, so without a new password this field carries USER_PASSWORD_KEEP
  // in place of one.
  u.usri2_password = havePw ? pw : std::string(USER_PASSWORD_KEEP);
  NetWipe(pw);
  if (APIRET rc = ApplyUserSwitches(c, a, u)) return rc;
  APIRET rc = c.b.NetUserSetInfo(c.server, name, u, ALL, PARMNUM_ALL);
  NetWipe(u.usri2_password);
  if (rc) return Fail(c, rc);
  if (a.Has("/EXPIRED") && (rc = c.b.NetUserSetInfo(c.server, name, USER_PASSWORD_EXPIRED_PARMNUM, 1))) return Fail(c, rc);
  return Done(c);
}

// One name with no switch but /DOMAIN ends in the listing or the display of CmdUser; a second word
// would set a password.
bool UserReads(const Args& a) { return OnlyThese(a, 1, "/DOMAIN"); }

}  // namespace

extern const Verb USER_VERB = {"USER", {"USERS"}, USER_USAGE, &CmdUser, true,
                               "/ACTIVE /ADD /COMMENT /DELETE /EXPIRED /EXPIRES /IMPORT /FULLNAME /HOMEDIR /MAXSTORAGE /OPERATOR "
                               "/PASSWORDCHG /PASSWORDREQ /PRIVILEGE /SCRIPTPATH /USERCOMMENT /WORKSTATIONS",
                               &UserReads};

}  // namespace netcmd
