// NET ADMIN: runs a command on a server through the remote admin command.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* ADMIN_USAGE = "NET ADMIN \\\\computername /COMMAND \"command\"";

// The command text is the second plain word, not the switch's value: \\SRV /COMMAND "NET SHARE"
// gives two words and one switch.
APIRET CmdAdmin(Ctx& c, const Args& a) {
  // A line that arrived through remote admin may not start another one.
  if (c.io.remote) {
    Line(c, "NET ADMIN cannot be run through NET ADMIN.");
    return ERROR_INVALID_PARAMETER;
  }
  if (a.pos.size() != 2 || a.pos[0].rfind("\\\\", 0) != 0 || !(a.Has("/COMMAND") || a.Has("/C")) || a.sw.size() != 1)
    return Usage(c, ADMIN_USAGE);
  uint16_t result = 0;
  std::string output;
  uint32_t outLen = 0, totalLen = 0;
  APIRET rc = c.b.NetServerAdminCommand(NetBareServer(a.pos[0]), a.pos[1], result, 64999, output, outLen, totalLen);
  // Too much data still brings output, so it is printed first and the failure reported after it.
  if (rc != NO_ERROR && rc != NERR_TooMuchData) return Fail(c, rc);
  std::string text;
  for (size_t i = 0; i < output.size(); ++i) {
    // CR LF becomes LF; a CR on its own stays.
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    text += output[i];
  }
  c.out += text;
  if (rc == NERR_TooMuchData) return Fail(c, rc);
  // The remote command's own code becomes this command's result.
  return result;
}

}  // namespace

extern const Verb ADMIN_VERB = {"ADMIN", {}, ADMIN_USAGE, &CmdAdmin, false, "/C /COMMAND"};

}  // namespace netcmd
