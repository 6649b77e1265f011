// NET GROUP: the groups of the domain and their members.
#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

constexpr const char* GROUP_USAGE =
    "NET GROUP [groupname [/COMMENT:\"text\"]] [/DOMAIN]\n"
    "          groupname {/ADD [/COMMENT:\"text\"] | /DELETE} [/DOMAIN]\n"
    "          groupname username [...] {/ADD | /DELETE} [/DOMAIN]";

APIRET CmdGroup(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    std::vector<GROUP_INFO_1> groups;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetGroupEnum(c.server, ALL, groups, read, total)) return Fail(c, rc);
    Line(c, "Group Accounts for " + ServerLabel(c));
    Line(c, "");
    for (auto& g : groups) Line(c, "*" + Pad(g.grpi1_name, 22) + g.grpi1_comment);
    return Done(c);
  }
  std::string group = a.pos[0];
  bool add = a.Has("/ADD"), del = a.Has("/DELETE");
  if (add && del) return Usage(c, GROUP_USAGE);
  if (a.pos.size() > 1) {
    if (!add && !del) return Usage(c, GROUP_USAGE);
    for (size_t i = 1; i < a.pos.size(); ++i) {
      APIRET rc = add ? c.b.NetGroupAddUser(c.server, group, a.pos[i]) : c.b.NetGroupDelUser(c.server, group, a.pos[i]);
      if (rc) return Fail(c, rc);
    }
    return Done(c);
  }
  if (add) {
    GROUP_INFO_1 g{group, a.Get("/COMMENT")};
    if (APIRET rc = c.b.NetGroupAdd(c.server, g, ALL)) return Fail(c, rc);
    return Done(c);
  }
  if (del) {
    if (APIRET rc = c.b.NetGroupDel(c.server, group)) return Fail(c, rc);
    return Done(c);
  }
  if (a.Has("/COMMENT")) {
    GROUP_INFO_1 g{group, a.Get("/COMMENT")};
    if (APIRET rc = c.b.NetGroupSetInfo(c.server, group, g, ALL, PARMNUM_ALL)) return Fail(c, rc);
    return Done(c);
  }
  GROUP_INFO_1 g;
  uint32_t avail = 0, read = 0, total = 0;
  if (APIRET rc = c.b.NetGroupGetInfo(c.server, group, ALL, g, avail)) return Fail(c, rc);
  std::vector<USER_INFO_0> users;
  if (APIRET rc = c.b.NetGroupGetUsers(c.server, group, ALL, users, read, total)) return Fail(c, rc);
  Line(c, Pad("Group name", 16) + g.grpi1_name);
  Line(c, Pad("Comment", 16) + g.grpi1_comment);
  Line(c, "");
  Line(c, "Members");
  Line(c, "");
  for (auto& u : users) Line(c, u.usri0_name);
  return Done(c);
}

bool GroupReads(const Args& a) { return OnlyThese(a, 1, "/DOMAIN"); }

}  // namespace

extern const Verb GROUP_VERB = {"GROUP", {"GROUPS"}, GROUP_USAGE, &CmdGroup, true, "/ADD /COMMENT /DELETE", &GroupReads};

}  // namespace netcmd
