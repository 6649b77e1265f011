// NET ACCESS: the access control lists of a server.
#include "platform/netcmd/net_kit.h"
#include "platform/lan/lan_access.h"

namespace netcmd {

namespace {

// Lists, creates, changes and deletes access control lists through the access backend. RunAccess
// turns the words after the resource into entries first, then takes the first form that fits:
// delete, add, change, tree listing or the display of one list. Changes read the current list,
// edit it in memory and write it back whole. Listings go through ShowAcl for people, or as table
// rows when output is scripted, except that a single list is always shown as text.
void ShowAcl(Ctx& c, const std::string& name, const ACCESS_INFO_1& r) {
  Line(c, name + (r.acc1_attr ? "   (audit " + std::to_string(r.acc1_attr) + ")" : ""));
  for (const ACCESS_LIST& e : r.acc1_list)
    Line(c, std::string((e.acl_access & ACCESS_GROUP) ? "   *" : "    ") + e.acl_ugname + ":" + RightsText(e.acl_access));
}

// One row an entry: the resource, the user or group, whether it is a
// group, its rights; an ACL without entries is one row with none.
APIRET EmitAcls(Ctx& c, const std::string& base, const std::vector<ACCESS_INFO_1>& all) {
  Table t{{"resource", "name", "group", "rights", "audit"}, {}};
  for (const ACCESS_INFO_1& r : all) {
    std::string res = base + r.acc1_resource_name;
    if (r.acc1_list.empty()) t.rows.push_back({res, "", "", "", std::to_string(r.acc1_attr)});
    for (const ACCESS_LIST& e : r.acc1_list)
      t.rows.push_back({res, e.acl_ugname, (e.acl_access & ACCESS_GROUP) ? "yes" : "no", RightsText(e.acl_access),
                        std::to_string(r.acc1_attr)});
  }
  return Emit(c, t);
}

constexpr const char* ACCESS_USAGE =
    "NET ACCESS [resource [/TREE]]\n"
    "NET ACCESS resource /ADD [name:rights ...]\n"
    "NET ACCESS resource /GRANT name:rights ... | /REVOKE name ...\n"
    "NET ACCESS resource /AUDIT:ALL|NONE\n"
    "NET ACCESS resource /DELETE\n"
    "  resource: C:, C:\\DIR\\..., \\PRINT\\QUEUE, \\PIPE\\..., \\COMM\\...; rights: RWCXDAP or N";

APIRET RunAccess(Ctx& c, const Args& args, NetAccessBackend& b) {
  const std::string& srv = c.server;
  if (args.pos.empty()) {
    std::vector<ACCESS_INFO_1> all;
    uint32_t r = 0, t = 0;
    if (APIRET rc = b.NetAccessEnum(srv, "", true, ALL, all, r, t)) return Fail(c, rc);
    if (Scripted(c)) return EmitAcls(c, "", all);
    for (const ACCESS_INFO_1& r : all) ShowAcl(c, r.acc1_resource_name, r);
    return Done(c);
  }
  // Further words are entries, which make sense only with these three switches; elsewhere they are
  // refused before the backend is called.
  if (args.pos.size() > 1 && !args.Has("/ADD") && !args.Has("/GRANT") && !args.Has("/REVOKE")) return Usage(c, ACCESS_USAGE);
  std::string res = args.pos[0];
  std::vector<ACCESS_LIST> entries;
  for (size_t i = 1; i < args.pos.size(); ++i) {
    const std::string& w = args.pos[i];
    size_t colon = w.find(':');
    uint16_t rights = 0;
    // A revoke needs names only, so the word is taken whole and its rights stay 0.
    if (args.Has("/REVOKE")) {
      entries.push_back({NetUpper(w), 0});
      continue;
    }
    // The first colon parts name from rights: "bob:RW" becomes BOB with the bits of RW. One bad
    // word ends the command before anything is written.
    if (colon == std::string::npos || !RightsBits(w.substr(colon + 1), rights)) return Usage(c, ACCESS_USAGE);
    entries.push_back({NetUpper(w.substr(0, colon)), rights});
  }
  if (args.Has("/DELETE")) {
    if (APIRET rc = b.NetAccessDel(srv, res)) return Fail(c, rc);
    return Done(c);
  }
  ACCESS_INFO_1 cur;
  uint32_t avail = 0;
  // The result is not checked yet because its meaning depends on the form: /ADD ignores it, a
  // change accepts a missing list, and the plain display reports it at the end.
  APIRET rc = b.NetAccessGetInfo(srv, res, ALL, cur, avail);
  if (args.Has("/ADD")) {
    ACCESS_INFO_1 rec{res, 0, entries};
    if ((rc = b.NetAccessAdd(srv, rec, ALL))) return Fail(c, rc);
    return Done(c);
  }
  if (args.Has("/GRANT") || args.Has("/REVOKE") || args.Has("/AUDIT")) {
    bool exists = rc == NO_ERROR;
    if (rc && rc != NERR_ACFNotFound) return Fail(c, rc);
    // A missing list is treated as an empty one with auditing off, so a grant or an audit setting
    // can create it.
    if (!exists) cur = ACCESS_INFO_1{res, 0, {}};
    if (args.Has("/AUDIT")) {
      std::string v = NetUpper(args.Get("/AUDIT"));
      if (v != "ALL" && v != "NONE") return Usage(c, ACCESS_USAGE);
      cur.acc1_attr = v == "ALL" ? ACCESS_AUDIT_ALL : 0;
    }
    // The old entry goes before the new one is added, so a grant replaces rights instead of
    // merging them: BOB:RW granted R ends with R alone. When a name is given twice the last one
    // counts, and revoking a name that is not listed changes nothing.
    for (const ACCESS_LIST& e : entries) {
      std::erase_if(cur.acc1_list, [&](const ACCESS_LIST& x) { return x.acl_ugname == e.acl_ugname; });
      if (args.Has("/GRANT")) cur.acc1_list.push_back(e);
    }
    // The whole record is written, so entries and audit setting not named in the command survive
    // only because they were read into cur above.
    rc = exists ? b.NetAccessSetInfo(srv, res, cur, ALL, 0) : b.NetAccessAdd(srv, cur, ALL);
    if (rc) return Fail(c, rc);
    return Done(c);
  }
  if (args.Has("/TREE")) {
    std::vector<ACCESS_INFO_1> all;
    uint32_t r = 0, t = 0;
    if ((rc = b.NetAccessEnum(srv, res, true, ALL, all, r, t))) return Fail(c, rc);
    if (Scripted(c)) return EmitAcls(c, NetUpper(res), all);
    // The enumeration was started at res and its names are joined to it here to show full paths.
    for (const ACCESS_INFO_1& r : all) ShowAcl(c, NetUpper(res) + r.acc1_resource_name, r);
    return Done(c);
  }
  // A switch that no branch above has handled ends in the usage text, even if the resource was
  // found.
  if (!args.sw.empty()) return Usage(c, ACCESS_USAGE);
  if (rc) return Fail(c, rc);
  ShowAcl(c, cur.acc1_resource_name, cur);
  return Done(c);
}

bool AccessReads(const Args& a) { return OnlyThese(a, 1, "/TREE"); }

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files refer to the
// verb.
extern const Verb ACCESS_VERB = {"ACCESS", {}, ACCESS_USAGE, &WithPart<NetAccessBackend, &NetBackend::Access, &RunAccess>,
                                 false, "/ADD /AUDIT /DELETE /GRANT /REVOKE /TREE", &AccessReads};

}  // namespace netcmd
