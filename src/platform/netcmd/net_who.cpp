// NET WHO: who is logged on at this workstation.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* WHO_USAGE = "NET WHO";

// The workstation record is required, so failing to get it ends the command in both output forms,
// while the list of logons is optional.
APIRET CmdWho(Ctx& c, const Args& a) {
  if (!a.pos.empty() || !a.sw.empty()) return Usage(c, WHO_USAGE);
  std::vector<UPM_USER_LOGON> logons;
  uint32_t count = 0, avail = 0;
  WKSTA_INFO_10 w;
  uint32_t wa = 0;
  if (APIRET rc = c.b.NetWkstaGetInfo("", ALL, w, wa)) return Fail(c, rc);
  if (Scripted(c)) {
    Table t{{"session", "user", "remote_name", "remote_type"}, {}};
    // A failed logon query is not reported as an error: the table is emitted without rows.
    if (c.b.UpmGetLogons(UPM_ACTIVE_QUERY, ALL, logons, count, avail) == NO_ERROR)
      for (auto& l : logons)
        t.rows.push_back({std::to_string(l.sessionid), l.userid, l.remotename,
                          l.remotetype == UPM_LOCAL ? "LOCAL" : l.remotetype == UPM_DOMAIN ? "DOMAIN" : "UNKNOWN"});
    return Emit(c, t);
  }
  Line(c, Pad("Workstation", 18) + "\\\\" + w.wki10_computername);
  Line(c, Pad("User ID", 18) + (w.wki10_username.empty() ? std::string("(guest)") : w.wki10_username));
  Line(c, Pad("Logon domain", 18) + w.wki10_logon_domain);
  // The blank line and the list appear just when the query succeeds and finds a logon; otherwise
  // the three workstation lines stand alone.
  if (c.b.UpmGetLogons(UPM_ACTIVE_QUERY, ALL, logons, count, avail) == NO_ERROR && !logons.empty()) {
    Line(c, "");
    for (auto& l : logons)
      Line(c, Pad(std::to_string(l.sessionid), 5) + Pad(l.userid, 12) + Pad(l.remotename, 18) +
                  (l.remotetype == UPM_LOCAL ? "LOCAL" : l.remotetype == UPM_DOMAIN ? "LS DOMAIN" : "UNKNOWN"));
  }
  return Done(c);
}

// The arguments need no look: CmdWho refuses any word or switch and otherwise makes queries alone.
bool WhoReads(const Args&) { return true; }

}  // namespace

extern const Verb WHO_VERB = {"WHO", {}, WHO_USAGE, &CmdWho, false, "", &WhoReads};

}  // namespace netcmd
