// NET ALIAS: the domain's aliases and users' logon assignments.
#include "platform/netcmd/net_kit.h"
#include "platform/lan/lan_alias.h"

namespace netcmd {

namespace {

constexpr const char* ALIAS_USAGE =
    "NET ALIAS [alias]\n"
    "NET ALIAS alias \\\\server resource /ADD [/PRINTER | /SERIAL] [/REMARK:\"text\"]\n"
    "          [/WHEN:STARTUP | ADMIN | REQUESTED] [/USERS:n | /UNLIMITED] [/PRIORITY:1-9]\n"
    "NET ALIAS alias [/REMARK:\"text\"] [/WHEN:...] [/USERS:n | /UNLIMITED] [/PRIORITY:n]\n"
    "NET ALIAS alias {/DELETE | /SHARE}\n"
    "NET ALIAS /ASSIGNMENTS:user\n"
    "NET ALIAS /ASSIGN:user {alias=device ... | /NONE}\n"
    "  resource: the directory (C:\\DATA), the queue (/PRINTER) or the device pool (/SERIAL);\n"
    "  device: a drive letter or * for files, LPT1-9 for printers, LPT1-9 or COM1-9 for serial aliases";

// A type outside the three known ones prints as "?" in the listings instead of failing them.
const char* TypeText(uint16_t t) {
  return t == ALIAS_TYPE_FILE ? "Files" : t == ALIAS_TYPE_PRINTER ? "Printer" : t == ALIAS_TYPE_SERIAL ? "Serial" : "?";
}

// A number of at most six digits up to max.
bool Bounded(const std::string& s, uint32_t max, uint32_t& v) {
  uint64_t n = 0;
  if (!Number(s, 6, n) || n > max) return false;
  // The range test comes first, so nothing is cut off here. The callers pass limits of 0xFFFF or
  // less and can therefore narrow v again to 16 bits. On failure v keeps its old value.
  v = static_cast<uint32_t>(n);
  return true;
}

// The switches that change an alias; false (with the usage) when one is bad.
bool AliasOptions(const Args& args, ALIAS_INFO_2& r) {
  // Only switches that were given write to r. The caller therefore fills r beforehand, with
  // defaults for /ADD or with the stored record for a change. On false r may be half changed; both
  // callers then show the usage and send nothing.
  if (args.Has("/REMARK")) r.ai2_remark = args.Get("/REMARK");
  if (args.Has("/WHEN")) {
    std::string w = NetUpper(args.Get("/WHEN"));
    if (w == "STARTUP") r.ai2_when_shared = ALIAS_SHARED_STARTUP;
    else if (w == "ADMIN") r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    else if (w == "REQUESTED" || w == "USER") r.ai2_when_shared = ALIAS_SHARED_USER;
    else return false;
  }
  // Comes before /USERS, so a number wins when both are given.
  if (args.Has("/UNLIMITED")) r.ai2_max_users = ALIAS_NO_LIMIT;
  if (args.Has("/USERS")) {
    uint32_t n = 0;
    if (!Bounded(args.Get("/USERS"), 0xFFFF, n)) return false;
    r.ai2_max_users = static_cast<uint16_t>(n);
  }
  if (args.Has("/PRIORITY")) {
    uint32_t n = 0;
    // Zero passes Bounded, which checks only the upper end, so it is refused here to keep the
    // range 1 to 9.
    if (!Bounded(args.Get("/PRIORITY"), 9, n) || n == 0) return false;
    r.ai2_priority = static_cast<uint16_t>(n);
  }
  return true;
}

APIRET AliasList(Ctx& c, NetOemBackend& oem) {
  std::vector<ALIAS_INFO_2> all;
  uint32_t read = 0, total = 0;
  if (APIRET rc = oem.NetAliasEnum(c.server, ALIAS_TYPE_ALL, ALL, all, read, total)) return Fail(c, rc);
  // The scripted form leaves before any heading is written, so scripts get the table alone.
  if (Scripted(c)) {
    Table t{{"name", "type", "server", "resource", "remark", "share"}, {}};
    for (const ALIAS_INFO_2& a : all)
      t.rows.push_back({a.ai2_name, TypeText(a.ai2_type), a.ai2_server,
                        a.ai2_type == ALIAS_TYPE_FILE ? a.ai2_path : a.ai2_type == ALIAS_TYPE_PRINTER ? a.ai2_queue : a.ai2_device_pool,
                        a.ai2_remark, a.ai2_share_name});
    return Emit(c, t);
  }
  Line(c, "Alias     Type     Server           Resource                 Remark");
  Line(c, std::string(79, '-'));
  for (const ALIAS_INFO_2& a : all) {
    // One column serves all types: the path for files, the queue for printers and the device pool
    // for everything else. The scripted table above makes the same choice, so a new type has to be
    // added in both places.
    std::string res = a.ai2_type == ALIAS_TYPE_FILE ? a.ai2_path : a.ai2_type == ALIAS_TYPE_PRINTER ? a.ai2_queue : a.ai2_device_pool;
    // Only the text listing says "External"; scripts get the empty field as it is stored.
    std::string srv = a.ai2_server.empty() ? "External" : a.ai2_server;
    // The widths 10, 9, 17 and 25 are the column starts of the heading line; change them together.
    Row(c, {{a.ai2_name, 10}, {TypeText(a.ai2_type), 9}, {srv, 17}, {res, 25}, {a.ai2_remark, 0}});
  }
  return Done(c);
}

APIRET AliasShow(Ctx& c, NetOemBackend& oem, const std::string& name) {
  ALIAS_INFO_2 a;
  uint32_t avail = 0;
  if (APIRET rc = oem.NetAliasGetInfo(c.server, name, ALL, a, avail)) return Fail(c, rc);
  // Indexed by ai2_when_shared, so the order of the texts must follow the numeric values 0, 1 and
  // 2. The bounds test where it is used turns a higher value into "?".
  static const char* when[] = {"At start-up", "By the administrator", "When requested"};
  Line(c, Pad("Alias", 20) + a.ai2_name);
  Line(c, Pad("Type", 20) + TypeText(a.ai2_type));
  Line(c, Pad("Remark", 20) + a.ai2_remark);
  Line(c, Pad("Server", 20) + (a.ai2_server.empty() ? std::string("External") : a.ai2_server));
  if (a.ai2_type == ALIAS_TYPE_FILE) Line(c, Pad("Path", 20) + a.ai2_path);
  if (a.ai2_type == ALIAS_TYPE_PRINTER) Line(c, Pad("Queue", 20) + a.ai2_queue);
  if (a.ai2_type == ALIAS_TYPE_SERIAL) {
    Line(c, Pad("Device pool", 20) + a.ai2_device_pool);
    Line(c, Pad("Priority", 20) + std::to_string(a.ai2_priority));
  }
  Line(c, Pad("Share name", 20) + a.ai2_share_name);
  Line(c, Pad("Shared", 20) + (a.ai2_when_shared <= 2 ? when[a.ai2_when_shared] : "?"));
  // 32767 is the largest limit shown as a number; from 0x8000 up the text is "No limit".
  Line(c, Pad("Maximum users", 20) + (a.ai2_max_users >= 0x8000 ? std::string("No limit") : std::to_string(a.ai2_max_users)));
  return Done(c);
}

APIRET AliasAssignments(Ctx& c, NetOemBackend& oem, const std::string& user) {
  std::vector<LOGON_ASN> list;
  uint32_t avail = 0;
  if (APIRET rc = oem.NetUserGetLogonAsn(c.server, user, ALIAS_TYPE_ALL, ALL, list, avail)) return Fail(c, rc);
  if (Scripted(c)) {
    Table t{{"alias", "type", "device"}, {}};
    for (const LOGON_ASN& e : list) t.rows.push_back({e.la_alias, TypeText(e.la_type), e.la_device});
    return Emit(c, t);
  }
  Line(c, "Alias     Type     Device");
  Line(c, std::string(30, '-'));
  for (const LOGON_ASN& e : list) Line(c, Pad(e.la_alias, 10) + Pad(TypeText(e.la_type), 9) + e.la_device);
  return Done(c);
}

// Builds the whole list before the single call that stores it, so a malformed word or an unknown
// alias ends the command with nothing changed. With /NONE and no words the loop is skipped and an
// empty list with count 0 is sent.
APIRET AliasAssign(Ctx& c, const Args& args, NetOemBackend& oem, const std::string& user) {
  std::vector<LOGON_ASN> list;
  if (args.pos.empty() && !args.Has("/NONE")) return Usage(c, ALIAS_USAGE);
  for (const std::string& p : args.pos) {
    size_t eq = p.find('=');
    // An alias name must stand before the "=". Nothing need follow it: "DOCS=" gives one entry
    // with an empty device.
    if (eq == std::string::npos || eq == 0) return Usage(c, ALIAS_USAGE);
    std::string alias = NetUpper(p.substr(0, eq));
    ALIAS_INFO_2 a;
    uint32_t avail = 0;
    // The entry needs the alias's type, which the user does not type, so it is looked up here.
    // This also stops at an alias the server does not know.
    if (APIRET rc = oem.NetAliasGetInfo(c.server, alias, ALL, a, avail)) return Fail(c, rc);
    // "F,G,H" gives a files alias several drives.
    std::string devs = NetUpper(p.substr(eq + 1));
    size_t at = 0;
    // Runs at least once, so an empty device still makes an entry. "F,G" has size 3: the first
    // pass takes F and moves to 2, the second takes G and sets the position to 4, past the end.
    // After a trailing comma the position equals the size, which is still a valid start for substr
    // and adds one empty device.
    do {
      size_t comma = devs.find(',', at);
      std::string dev = devs.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // "F:" is stored as "F"; longer names such as LPT1 are left alone.
      if (dev.size() == 2 && dev[1] == ':') dev.pop_back();
      list.push_back({alias, a.ai2_type, dev});
      at = comma == std::string::npos ? devs.size() + 1 : comma + 1;
    } while (at <= devs.size());
  }
  uint32_t count = static_cast<uint32_t>(list.size());
  // The buffer size is worked out from the list: the header plus one fixed-size entry for each
  // device, so three devices need the header and three entries.
  if (APIRET rc = oem.NetUserSetLogonAsn(c.server, user, list, ASN_LIST_HEADER + ASN_ENTRY_SIZE * count, count))
    return Fail(c, rc);
  return Done(c);
}

// The assignment forms are tested first because their plain words are not a single alias name.
// Past the empty test pos[0] exists, and the remaining forms all work on that alias, in upper
// case.
APIRET RunAlias(Ctx& c, const Args& args, NetOemBackend& oem) {
  if (args.Has("/ASSIGNMENTS")) return args.pos.empty() ? AliasAssignments(c, oem, args.Get("/ASSIGNMENTS")) : Usage(c, ALIAS_USAGE);
  if (args.Has("/ASSIGN")) return AliasAssign(c, args, oem, args.Get("/ASSIGN"));
  if (args.pos.empty()) return args.sw.empty() ? AliasList(c, oem) : Usage(c, ALIAS_USAGE);
  std::string name = NetUpper(args.pos[0]);
  if (args.Has("/DELETE")) {
    if (args.pos.size() != 1) return Usage(c, ALIAS_USAGE);
    if (APIRET rc = oem.NetAliasDel(c.server, name)) return Fail(c, rc);
    return Done(c);
  }
  if (args.Has("/SHARE")) {
    if (args.pos.size() != 1) return Usage(c, ALIAS_USAGE);
    // c.server is kept without backslashes, so they are put back for this call; an empty name
    // stays empty and means this workstation.
    if (APIRET rc = NetAliasShareOn(c.b, c.server.empty() ? "" : "\\\\" + c.server, name)) return Fail(c, rc);
    return Done(c);
  }
  if (args.Has("/ADD")) {
    if (args.pos.size() != 3 || args.pos[1].rfind("\\\\", 0) != 0) return Usage(c, ALIAS_USAGE);
    ALIAS_INFO_2 r;
    r.ai2_name = name;
    r.ai2_server = args.pos[1];
    // Without /PRINTER or /SERIAL the alias is for files; with both, /PRINTER wins.
    r.ai2_type = args.Has("/PRINTER") ? ALIAS_TYPE_PRINTER : args.Has("/SERIAL") ? ALIAS_TYPE_SERIAL : ALIAS_TYPE_FILE;
    // The third word goes into the one field that fits the type. Only the device pool is changed
    // to upper case; paths and queue names stay as typed.
    if (r.ai2_type == ALIAS_TYPE_FILE) r.ai2_path = args.pos[2];
    else if (r.ai2_type == ALIAS_TYPE_PRINTER) r.ai2_queue = args.pos[2];
    else r.ai2_device_pool = NetUpper(args.pos[2]);
    // Set before AliasOptions, so that /WHEN can replace this default.
    r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    if (!AliasOptions(args, r)) return Usage(c, ALIAS_USAGE);
    APIRET rc = oem.NetAliasAdd(c.server, r, ALIAS_INFO_2_SIZE);
    if (rc != NO_ERROR && r.ai2_server.size() > ALIAS_SERVERLEN) {
      // The server field is too short for "\\" and a long name.
      r.ai2_server = NetBareServer(r.ai2_server);
      rc = oem.NetAliasAdd(c.server, r, ALIAS_INFO_2_SIZE);
    }
    // Tests the last attempt: when the retry with the bare name worked, the first failure is
    // dropped.
    if (rc) return Fail(c, rc);
    return Done(c);
  }
  if (args.pos.size() != 1) return Usage(c, ALIAS_USAGE);
  if (args.sw.empty()) return AliasShow(c, oem, name);
  ALIAS_INFO_2 r;
  uint32_t avail = 0;
  // The set call below sends the whole record, so the stored one is read first and the switches
  // are laid over it. Starting from a blank record would wipe the fields the user did not mention.
  if (APIRET rc = oem.NetAliasGetInfo(c.server, name, ALL, r, avail)) return Fail(c, rc);
  if (!AliasOptions(args, r)) return Usage(c, ALIAS_USAGE);
  if (APIRET rc = oem.NetAliasSetInfo(c.server, name, r, ALIAS_INFO_2_SIZE, PARMNUM_ALL)) return Fail(c, rc);
  return Done(c);
}

// Must agree with RunAlias: only listing, showing one alias and /ASSIGNMENTS count as reading. A
// new form that writes must not match here, or it could be run on a domain opened for reading.
bool AliasReads(const Args& a) {
  return OnlyThese(a, 1, "") || (a.sw.size() == 1 && a.Has("/ASSIGNMENTS") && a.pos.empty());
}

}  // namespace

// Run refuses a switch that is missing from this list, so one newly looked up in RunAlias or its
// helpers has to be added here too.
extern const Verb ALIAS_VERB = {"ALIAS", {}, ALIAS_USAGE, &WithPart<NetOemBackend, &NetBackend::Oem, &RunAlias>, false,
                                "/ADD /ASSIGN /ASSIGNMENTS /DELETE /NONE /PRINTER /PRIORITY /REMARK /SERIAL /SHARE "
                                "/UNLIMITED /USERS /WHEN",
                                &AliasReads};

}  // namespace netcmd
