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
  std::string pw;
  if (!PasswordArg(c, a.pos.size() == 2 ? a.pos[1] : "*", "Type your password: ", pw)) return ERROR_INVALID_PASSWORD;
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  std::string domain = a.Get("/DOMAIN");
  APIRET rc = c.b.NetWkstaSetUID2(domain, a.pos[0], pw, WKSTA_FORCE, ALL, info, avail);
  if (rc == NERR_PasswordExpired) {
    Line(c, "The password of " + NetUpper(a.pos[0]) + " has expired and must be changed.");
    rc = ChangePassword(c, "", a.pos[0], pw);
    if (rc) {
      NetWipe(pw);
      return Fail(c, rc);
    }
    if (!c.io.readPassword) return ERROR_INVALID_PASSWORD;
    std::string again;
    c.io.readPassword("Type your new password to log on: ", again);
    rc = c.b.NetWkstaSetUID2(domain, a.pos[0], again, WKSTA_FORCE, ALL, info, avail);
    NetWipe(again);
  }
  NetWipe(pw);
  if (rc) return Fail(c, rc);
  Line(c, info.usrlog1_eff_name + " was logged on successfully.");
  return NO_ERROR;
}

}  // namespace

extern const Verb LOGON_VERB = {"LOGON", {}, LOGON_USAGE, &CmdLogon};

}  // namespace netcmd
