// NET SHARE: the shares of a server.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* SHARE_USAGE =
    "NET SHARE [sharename]\n"
    "          sharename=drive:path [/REMARK:\"text\"] [/USERS:number | /UNLIMITED] [/PERMISSIONS:RWCXDAP]\n"
    "                               [/PASSWORD:*]\n"
    "          sharename [/REMARK:\"text\"] [/USERS:number | /UNLIMITED] [/PERMISSIONS:RWCXDAP]\n"
    "          sharename /DELETE";

// Applies the switches to a record the caller supplies: a fresh one when a share is added, the
// server's current one when it is changed, so fields without a switch keep their values. CmdShare
// returns a nonzero result as it is, without Fail.
APIRET ShareSwitches(Ctx& c, const Args& a, SHARE_INFO_2& s, std::string& pw) {
  for (const auto& [name, value] : a.sw) {
    if (name == "/REMARK") s.shi2_remark = value;
    else if (name == "/UNLIMITED") s.shi2_max_uses = -1;
    else if (name == "/USERS") {
      char* end = nullptr;
      long v = std::strtol(value.c_str(), &end, 10);
      // The end pointer must reach the terminating null, so 12x is refused. 32767 is the largest
      // value the signed 16-bit field holds; -1 is reserved for /UNLIMITED.
      if (value.empty() || *end != 0 || v < 1 || v > 32767) return Usage(c, SHARE_USAGE);
      s.shi2_max_uses = static_cast<int16_t>(v);
    } else if (name == "/PERMISSIONS") {
      if (!RightsBits(value, s.shi2_permissions)) return Usage(c, SHARE_USAGE);
    } else if (name == "/PASSWORD") {
      if (!PasswordArg(c, value.empty() ? "*" : value, "Type a password for the share: ", pw)) return ERROR_INVALID_PASSWORD;
      // From here the password exists twice, in pw and in the record, and CmdShare wipes both
      // after the add.
      s.shi2_passwd = pw;
    } else if (name != "/DELETE") {
      Line(c, "The option " + name + " is unknown.");
      return Usage(c, SHARE_USAGE);
    }
  }
  return NO_ERROR;
}

APIRET CmdShare(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    if (!a.sw.empty()) return Usage(c, SHARE_USAGE);
    std::vector<SHARE_INFO_2> shares;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetShareEnum(c.server, ALL, shares, read, total)) return Fail(c, rc);
    if (Scripted(c)) {
      Table t{{"name", "path", "remark", "type", "permissions", "max_uses", "current_uses"}, {}};
      for (auto& s : shares)
        t.rows.push_back({s.shi2_netname, s.shi2_path, s.shi2_remark, std::to_string(s.shi2_type), RightsText(s.shi2_permissions),
                          std::to_string(s.shi2_max_uses), std::to_string(s.shi2_current_uses)});
      return Emit(c, t);
    }
    Line(c, Pad("Share name", 14) + Pad("Resource", 32) + "Remark");
    Line(c, std::string(72, '-'));
    for (auto& s : shares) Row(c, {{s.shi2_netname, 14}, {s.shi2_path, 32}, {s.shi2_remark, 0}});
    return Done(c);
  }
  if (a.pos.size() != 1) return Usage(c, SHARE_USAGE);
  std::string word = a.pos[0];
  size_t eq = word.find('=');
  std::string pw;
  // An equals sign marks the add form. The word is split at the first one: DOCS=C:\DATA gives the
  // name DOCS and the path C:\DATA, and a further equals sign stays in the path.
  if (eq != std::string::npos) {
    if (a.Has("/DELETE")) return Usage(c, SHARE_USAGE);
    SHARE_INFO_2 s;
    s.shi2_netname = word.substr(0, eq);
    s.shi2_path = word.substr(eq + 1);
    if (APIRET rc = ShareSwitches(c, a, s, pw)) return rc;
    APIRET rc = c.b.NetShareAdd(c.server, s, ALL);
    // Wiped before the result is looked at, so a failed add clears these two strings as well.
    NetWipe(pw);
    NetWipe(s.shi2_passwd);
    if (rc) return Fail(c, rc);
    Line(c, s.shi2_netname + " was shared successfully.");
    return NO_ERROR;
  }
  if (a.Has("/DELETE")) {
    if (a.sw.size() != 1) return Usage(c, SHARE_USAGE);
    if (APIRET rc = c.b.NetShareDel(c.server, word, 0)) return Fail(c, rc);
    Line(c, word + " was deleted successfully.");
    return NO_ERROR;
  }
  // Showing and changing both start from the server's record. A change depends on this because
  // NetShareSetInfo gets the whole record with PARMNUM_ALL: fields that no switch touched go back
  // as they were read.
  SHARE_INFO_2 s;
  uint32_t avail = 0;
  if (APIRET rc = c.b.NetShareGetInfo(c.server, word, ALL, s, avail)) return Fail(c, rc);
  if (a.sw.empty()) {
    Line(c, Pad("Share name", 20) + s.shi2_netname);
    Line(c, Pad("Path", 20) + s.shi2_path);
    Line(c, Pad("Remark", 20) + s.shi2_remark);
    Line(c, Pad("Maximum users", 20) + (s.shi2_max_uses < 0 ? std::string("No limit") : std::to_string(s.shi2_max_uses)));
    Line(c, Pad("Users", 20) + std::to_string(s.shi2_current_uses));
    Line(c, Pad("Permissions", 20) + RightsText(s.shi2_permissions));
    return Done(c);
  }
  // A password is accepted just when a share is added, so pw stays empty on this path.
  if (a.Has("/PASSWORD")) return Usage(c, SHARE_USAGE);
  if (APIRET rc = ShareSwitches(c, a, s, pw)) return rc;
  if (APIRET rc = c.b.NetShareSetInfo(c.server, word, s, ALL, PARMNUM_ALL)) return Fail(c, rc);
  return Done(c);
}

// An equals sign means an add, which changes the server even without a switch, so that form has to
// be ruled out separately.
bool ShareReads(const Args& a) { return OnlyThese(a, 1, "") && (a.pos.empty() || a.pos[0].find('=') == std::string::npos); }

}  // namespace

extern const Verb SHARE_VERB = {"SHARE", {}, SHARE_USAGE, &CmdShare, false,
                                "/DELETE /PASSWORD /PERMISSIONS /REMARK /UNLIMITED /USERS", &ShareReads};

}  // namespace netcmd
