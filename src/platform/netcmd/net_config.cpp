// NET CONFIG: the workstation's and the server's settings.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* CONFIG_USAGE = "NET CONFIG [WORKSTATION | SERVER]";

// Without a word both parts are shown, the workstation first.
APIRET CmdConfig(Ctx& c, const Args& a) {
  if (a.pos.size() > 1 || !a.sw.empty()) return Usage(c, CONFIG_USAGE);
  std::string what = a.pos.empty() ? "" : NetUpper(a.pos[0]);
  if (what.empty() || what == "WORKSTATION") {
    WKSTA_INFO_10 w;
    uint32_t avail = 0;
    // The empty name asks this workstation, whatever server the command was pointed at; the server
    // part below uses c.server.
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
    if (rc == NO_ERROR) {
      Line(c, Pad("Server name", 30) + "\\\\" + s.sv2_name);
      Line(c, Pad("Server comment", 30) + s.sv2_comment);
      Line(c, Pad("Domain controller", 30) + ((s.sv2_type & SV_TYPE_DOMAIN_CTRL) ? "Yes" : "No"));
    } else if (!what.empty()) {
      // Reached only for NET CONFIG SERVER. When both parts were asked for by default, a server
      // that does not answer is left out and the command still succeeds.
      return Fail(c, rc);
    }
  }
  // Any other word has skipped both blocks, so nothing was written before the usage.
  if (what != "" && what != "WORKSTATION" && what != "SERVER") return Usage(c, CONFIG_USAGE);
  return Done(c);
}

// No form of this command changes a setting, so the words need no look.
bool ConfigReads(const Args&) { return true; }

}  // namespace

extern const Verb CONFIG_VERB = {"CONFIG", {}, CONFIG_USAGE, &CmdConfig, false, "", &ConfigReads};

}  // namespace netcmd
