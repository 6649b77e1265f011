// NET LOGON: logs a user on to this workstation.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* LOGON_USAGE = "NET LOGON username [password | *] [/DOMAIN:name]";

APIRET CmdLogon(Ctx& c, const Args& a) {
  if (a.pos.empty() || a.pos.size() > 2 || a.sw.size() > (a.Has("/DOMAIN") ? 1u : 0u)) return Usage(c, LOGON_USAGE);
  if (c.io.remote) {
    Line(c, "NET LOGON cannot be run on a server.");
    return ERROR_INVALID_PARAMETER;
  }
  const std::string user = a.pos[0];
  std::string domain = a.Get("/DOMAIN");
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  std::string pw;
  APIRET rc;
  if (a.pos.size() == 2 && a.pos[1] != "*") {
    pw = a.pos[1];
    rc = c.b.NetWkstaSetUID2(domain, user, pw, WKSTA_FORCE, ALL, info, avail);
  } else {
    // An account that has no password yet (a new administrator) logs on
    // with none: then only the new one is asked for.  An empty password
    // is no guess, so this try counts as no failure.
    rc = c.b.NetWkstaSetUID2(domain, user, "", WKSTA_FORCE, ALL, info, avail);
    if (rc == ERROR_INVALID_PASSWORD) {
      if (!PasswordArg(c, "*", "Type your password: ", pw)) return ERROR_INVALID_PASSWORD;
      rc = c.b.NetWkstaSetUID2(domain, user, pw, WKSTA_FORCE, ALL, info, avail);
    }
  }
  if (rc == NERR_PasswordExpired) {
    Line(c, pw.empty() ? "The account " + NetUpper(user) + " has no password yet: choose one."
                       : "The password of " + NetUpper(user) + " has expired and must be changed.");
    std::string fresh;
    rc = ChangePassword(c, "", user, pw, &fresh);
    NetWipe(pw);
    if (rc) return rc;
    rc = c.b.NetWkstaSetUID2(domain, user, fresh, WKSTA_FORCE, ALL, info, avail);
    NetWipe(fresh);
  }
  NetWipe(pw);
  if (rc) return Fail(c, rc);
  Line(c, info.usrlog1_eff_name + " was logged on successfully.");
  return NO_ERROR;
}

}  // namespace

extern const Verb LOGON_VERB = {"LOGON", {}, LOGON_USAGE, &CmdLogon, false, "/DOMAIN"};

}  // namespace netcmd
