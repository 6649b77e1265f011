// NET GROUP: the groups of the domain and their members.
#include <algorithm>

#include "platform/netcmd/net_kit.h"

namespace netcmd {

namespace {

// Lists groups, shows one with its members, and adds, deletes or changes groups and memberships.
// CmdGroup goes by the number of words first: none lists, one concerns the group itself, and more
// name users, which go to ChangeMembers. That function checks the users before it changes anything
// and undoes its own changes when one fails, so a command with several users is meant to take
// effect as a whole.
constexpr const char* GROUP_USAGE =
    "NET GROUP [groupname [/COMMENT:\"text\"]] [/DOMAIN]\n"
    "          groupname {/ADD [/COMMENT:\"text\"] | /DELETE} [/DOMAIN]\n"
    "          groupname username [...] {/ADD | /DELETE} [/DOMAIN]";

// Adds (or removes) every user named, or none: the names are checked
// first, and the error names the one at fault.  A change that fails
// midway (a user in the group already, another administrator at work)
// takes back the ones made before it.
APIRET ChangeMembers(Ctx& c, const std::string& group, std::vector<std::string> users, bool add) {
  // The upper case name is for the messages; the backend calls get the group as it was typed.
  const std::string g = NetUpper(group);
  const std::string verb = add ? " cannot be added to " : " cannot be removed from ";
  std::vector<std::string> todo;
  for (std::string& u : users) {
    u = NetUpper(u);
    // Names are compared in upper case, so "anna ANNA" is one user. Without this the second change
    // could fail because of the first and take it back.
    if (std::find(todo.begin(), todo.end(), u) != todo.end()) continue;   // named twice
    USER_INFO_10 info;
    uint32_t avail = 0;
    if (APIRET rc = c.b.NetUserGetInfo(c.server, u, ALL, info, avail)) {
      Line(c, "The user " + u + verb + g + "; no user was.");
      return Fail(c, rc);
    }
    todo.push_back(u);
  }
  // From here on the server is changed. If the third of three users fails, i is 2 and the loop
  // over j takes back users 0 and 1; the failed one itself was not changed.
  for (size_t i = 0; i < todo.size(); ++i) {
    APIRET rc = add ? c.b.NetGroupAddUser(c.server, group, todo[i]) : c.b.NetGroupDelUser(c.server, group, todo[i]);
    if (rc == NO_ERROR) continue;
    for (size_t j = 0; j < i; ++j) {
      // The results of the undo calls are not looked at: the caller gets the code of the change
      // that failed, not one from the undoing.
      if (add) c.b.NetGroupDelUser(c.server, group, todo[j]);
      else c.b.NetGroupAddUser(c.server, group, todo[j]);
    }
    // The group itself refused (none, special, no right): no user is to blame.
    bool groupAtFault = rc == NERR_GroupNotFound || rc == NERR_SpeGroupOp || rc == ERROR_ACCESS_DENIED;
    if (!groupAtFault) Line(c, "The user " + todo[i] + verb + g + "; no user was.");
    return Fail(c, rc);
  }
  return Done(c);
}

APIRET CmdGroup(Ctx& c, const Args& a) {
  if (a.pos.empty()) {
    std::vector<GROUP_INFO_1> groups;
    uint32_t read = 0, total = 0;
    if (APIRET rc = c.b.NetGroupEnum(c.server, ALL, groups, read, total)) return Fail(c, rc);
    if (Scripted(c)) {
      Table t{{"name", "comment"}, {}};
      for (auto& g : groups) t.rows.push_back({g.grpi1_name, g.grpi1_comment});
      return Emit(c, t);
    }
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
    // The first word is the group, so the users start at the second.
    return ChangeMembers(c, group, {a.pos.begin() + 1, a.pos.end()}, add);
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
  // Reached only without /ADD and /DELETE, so /COMMENT here changes a group that exists; with /ADD
  // it is the comment of the new one.
  if (a.Has("/COMMENT")) {
    GROUP_INFO_1 g{group, a.Get("/COMMENT")};
    if (APIRET rc = c.b.NetGroupSetInfo(c.server, group, g, ALL, PARMNUM_ALL)) return Fail(c, rc);
    return Done(c);
  }
  GROUP_INFO_1 g;
  uint32_t avail = 0, read = 0, total = 0;
  if (APIRET rc = c.b.NetGroupGetInfo(c.server, group, ALL, g, avail)) return Fail(c, rc);
  std::vector<USER_INFO_0> users;
  // Both queries are made before the first line is written, so a failure leaves no half listing.
  if (APIRET rc = c.b.NetGroupGetUsers(c.server, group, ALL, users, read, total)) return Fail(c, rc);
  // Scripts get the member names only; group name and comment appear in the text form alone.
  if (Scripted(c)) {
    Table t{{"member"}, {}};
    for (auto& u : users) t.rows.push_back({u.usri0_name});
    return Emit(c, t);
  }
  Line(c, Pad("Group name", 16) + g.grpi1_name);
  Line(c, Pad("Comment", 16) + g.grpi1_comment);
  Line(c, "");
  Line(c, "Members");
  Line(c, "");
  for (auto& u : users) Line(c, u.usri0_name);
  return Done(c);
}

// /COMMENT is not among the switches named, so changing a comment counts as writing, although
// neither /ADD nor /DELETE is given.
bool GroupReads(const Args& a) { return OnlyThese(a, 1, "/DOMAIN"); }

}  // namespace

extern const Verb GROUP_VERB = {"GROUP", {"GROUPS"}, GROUP_USAGE, &CmdGroup, true, "/ADD /COMMENT /DELETE", &GroupReads};

}  // namespace netcmd
