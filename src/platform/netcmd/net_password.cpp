// NET PASSWORD: changes a password.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Changes a user's password on the server of the context, a named computer or a domain controller.
// Old and new password come from the command line or are asked for.
constexpr const char* PASSWORD_USAGE = "NET PASSWORD [\\\\computername | /DOMAIN[:name]] username [oldpassword newpassword]";

APIRET CmdPassword(Ctx& c, const Args& a) {
  std::vector<std::string> pos = a.pos;
  std::string server = c.server;
  if (!pos.empty() && pos[0].rfind("\\\\", 0) == 0) {
    server = NetBareServer(pos[0]);
    pos.erase(pos.begin());
  }
  if ((pos.size() != 1 && pos.size() != 3) || a.sw.size() > (a.Has("/DOMAIN") ? 1u : 0u)) return Usage(c, PASSWORD_USAGE);
  // The domain controller replaces a computer named as the first word, so /DOMAIN wins when both
  // are given.
  if (a.Has("/DOMAIN")) {
    std::string dc;
    if (APIRET rc = c.b.NetGetDCName("", a.Get("/DOMAIN"), ALL, dc)) return Fail(c, rc);
    server = NetBareServer(dc);
  }
  if (pos.size() == 3) {
    if (APIRET rc = c.b.NetUserPasswordSet(server, pos[0], pos[1], pos[2])) return Fail(c, rc);
    return Done(c);
  }
  std::string old;
  if (!PasswordArg(c, "*", "Type the old password: ", old)) return ERROR_INVALID_PASSWORD;
  // ChangePassword has written the error line already, so Fail is not called here.
  if (APIRET rc = ChangePassword(c, server, pos[0], old)) return rc;
  return Done(c);
}

}  // namespace

extern const Verb PASSWORD_VERB = {"PASSWORD", {}, PASSWORD_USAGE, &CmdPassword, false, "/DOMAIN"};

}  // namespace netcmd
