// NET USE: this workstation's uses of shares.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* USE_USAGE =
    "NET USE [devicename] [\\\\computername\\sharename [password | *]]\n"
    "        {devicename | \\\\computername\\sharename} /DELETE";

APIRET CmdUse(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    if (!a.sw.empty()) return Usage(c, USE_USAGE);
    std::vector<USE_INFO_1> uses;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetUseEnum("", ALL, uses, read, total)) return Fail(c, rc);
    // Indexed by ui1_status. Values above 5 go to slot 4, so a status such as 9 prints as a
    // question mark instead of reading past the array.
    static const char* st[] = {"OK", "Paused", "Disconnected", "Error", "?", "Reconnecting"};
    if (Scripted(c)) {
      Table t{{"local", "remote", "status"}, {}};
      for (auto& u : uses) t.rows.push_back({u.ui1_local, u.ui1_remote, st[u.ui1_status > 5 ? 4 : u.ui1_status]});
      return Emit(c, t);
    }
    Line(c, Pad("Status", 14) + Pad("Local", 10) + "Remote");
    Line(c, std::string(72, '-'));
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
  if (a.pos[0].rfind("\\\\", 0) != 0) u.ui1_local = NetUpper(a.pos[i++]);
  if (i >= a.pos.size() || a.pos[i].rfind("\\\\", 0) != 0) return Usage(c, USE_USAGE);
  u.ui1_remote = a.pos[i++];
  std::string pw;
  // Without a password word none is asked for, unless passwords come from the input; then
  // PasswordArg is called as if * had been typed.
  if ((i < a.pos.size() || c.io.passwordsFromInput) &&
      !PasswordArg(c, i < a.pos.size() ? a.pos[i] : "*", "Type the password for " + u.ui1_remote + ": ", pw))
    return ERROR_INVALID_PASSWORD;
  // Three words are valid just when the first is a device name: \\SRV\PRN secret more stops here
  // with i at 1.
  if (i + 1 < a.pos.size()) return Usage(c, USE_USAGE);
  u.ui1_password = pw;
  if (u.ui1_local.size() > 1 && (u.ui1_local.rfind("LPT", 0) == 0)) u.ui1_asg_type = USE_SPOOLDEV;
  else if (u.ui1_local.rfind("COM", 0) == 0) u.ui1_asg_type = USE_CHARDEV;
  APIRET rc = c.b.NetUseAdd("", u, ALL);
  // Both copies are wiped before the result is examined, so a failed add clears them too.
  NetWipe(pw);
  NetWipe(u.ui1_password);
  if (rc) return Fail(c, rc);
  return Done(c);
}

// Any word on the line adds or deletes a use, so the limit passed is zero words.
bool UseReads(const Args& a) { return OnlyThese(a, 0, ""); }

}  // namespace

extern const Verb USE_VERB = {"USE", {}, USE_USAGE, &CmdUse, false, "/DELETE", &UseReads};

}  // namespace netcmd
