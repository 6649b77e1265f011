// NET SESSION: the sessions of a server and their connections.
#include <cstdio>

#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Splits the seconds by integer division, so 3725 gives 01:02:05. Hours are not wrapped at a day:
// 90000 prints as 25:00:00. The largest 32-bit value needs seven digits of hours, which still fits
// the buffer.
std::string Duration(uint32_t s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

constexpr const char* SESSION_USAGE = "NET SESSION [\\\\computername] [/DELETE]";

// The arguments pick one of three paths: no name lists the sessions, a name lists that computer's
// connections, and a name with /DELETE ends its session.
APIRET CmdSession(Ctx& c, const Args& a) {
  // One switch is allowed when /DELETE is present and none otherwise, so an unknown switch is
  // refused even next to /DELETE.
  if (a.pos.size() > 1 || (a.sw.size() > (a.Has("/DELETE") ? 1u : 0u))) return Usage(c, SESSION_USAGE);
  if (a.Has("/DELETE")) {
    if (a.pos.empty()) return Usage(c, SESSION_USAGE);
    if (APIRET rc = c.b.NetSessionDel(c.server, a.pos[0], 0)) return Fail(c, rc);
    return Done(c);
  }
  if (a.pos.empty()) {
    std::vector<SESSION_INFO_2> ss;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetSessionEnum(c.server, ALL, ss, read, total)) return Fail(c, rc);
    if (Scripted(c)) {
      Table t{{"computer", "user", "opens", "idle_seconds", "seconds"}, {}};
      for (auto& s : ss)
        t.rows.push_back({s.sesi2_cname, s.sesi2_username, std::to_string(s.sesi2_num_opens), std::to_string(s.sesi2_idle_time),
                          std::to_string(s.sesi2_time)});
      return Emit(c, t);
    }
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
  if (Scripted(c)) {
    Table t{{"share", "user", "opens", "seconds"}, {}};
    for (auto& x : cs)
      t.rows.push_back({x.coni1_netname, x.coni1_username, std::to_string(x.coni1_num_opens), std::to_string(x.coni1_time)});
    return Emit(c, t);
  }
  Line(c, Pad("Share name", 14) + Pad("User name", 22) + Pad("Opens", 7) + "Time");
  for (auto& x : cs)
    Line(c, Pad(x.coni1_netname, 14) + Pad(x.coni1_username, 22) + Pad(std::to_string(x.coni1_num_opens), 7) +
                Duration(x.coni1_time));
  return Done(c);
}

// Meant for the two listing forms: /DELETE, the one switch that makes CmdSession change something,
// is not in the list given here.
bool SessionReads(const Args& a) { return OnlyThese(a, 1, ""); }

}  // namespace

// A const at namespace scope has internal linkage by default; extern makes this entry visible to
// other source files.
extern const Verb SESSION_VERB = {"SESSION", {"SESSIONS", "SESS"}, SESSION_USAGE, &CmdSession, false, "/DELETE",
                                  &SessionReads};

}  // namespace netcmd
