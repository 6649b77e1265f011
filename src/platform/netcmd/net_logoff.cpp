// NET LOGOFF: logs the user of this workstation off.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Logs off the user of the local workstation, with an optional /YES, and refuses to run as a
// remote command.
constexpr const char* LOGOFF_USAGE = "NET LOGOFF [/YES]";

APIRET CmdLogoff(Ctx& c, const Args& a) {
  if (!a.pos.empty() || a.sw.size() > (a.Has("/YES") ? 1u : 0u)) return Usage(c, LOGOFF_USAGE);
  if (c.io.remote) {
    Line(c, "NET LOGOFF cannot be run on a server.");
    return ERROR_INVALID_PARAMETER;
  }
  USER_LOGON_INFO_1 info;
  uint32_t avail = 0;
  // The empty user name makes this a logoff; info then supplies the name for the closing message.
  if (APIRET rc = c.b.NetWkstaSetUID2("", "", "", WKSTA_LOTS_OF_FORCE, ALL, info, avail)) return Fail(c, rc);
  Line(c, info.usrlog1_eff_name + " was logged off successfully.");
  return NO_ERROR;
}

}  // namespace

extern const Verb LOGOFF_VERB = {"LOGOFF", {}, LOGOFF_USAGE, &CmdLogoff, false, "/YES"};

}  // namespace netcmd
