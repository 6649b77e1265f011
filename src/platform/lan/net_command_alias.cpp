// NET ALIAS and NET APP: the domain's aliases, users' logon assignments,
// applications and users' application selectors.
#include <map>

#include "platform/lan/domain_db.h"
#include "platform/lan/lan_alias.h"
#include "platform/lan/net_command.h"
#include "platform/msg/msg.h"

namespace {

// Turns the words of two LAN commands into records for NetOemBackend and prints what comes back.
// NetCommandAliasRun sorts the words into positional ones and switches in a Cmd, and CmdAlias or
// CmdApp then picks an action from them. AliasOptions and AppOptions apply the given switches to a
// record, so the same code fills a new record and edits one just read from the backend. Handlers
// end through Done, Fail or Usage, which write the closing text and return the code.
// NetDemoAliases bypasses the parser and stores sample records, aliases first because the
// applications and user assignments name them.
constexpr uint32_t ALL = 0xFFFFFFFFu;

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

constexpr const char* APP_USAGE =
    "NET APP [id]\n"
    "NET APP id /ADD /COMMAND:program [/DOS | /OS2] [/REMARK:\"text\"] [/PARAMETERS:\"text\"]\n"
    "        [/LOCATION:alias] [/PATH:\\dir] [/DRIVE:x | /DRIVE:*] [/WORKLOCATION:alias] [/WORKPATH:\\dir]\n"
    "        [/WORKDRIVE:x] [/PROMPT:YES | NO] [/TYPE:PM | PROT | VIO] [/DYNAMIC:alias=device,...]\n"
    "NET APP id [the same options]\n"
    "NET APP id /DELETE\n"
    "NET APP /USER:user [id ... | /NONE]";

struct Cmd {
  NetOemBackend& oem;
  std::string& out;
  std::string server;   // bare
  std::vector<std::string> pos;
  // Keys are in capitals and include the slash; the value is the text after the first colon, or
  // empty when there is none.
  std::map<std::string, std::string> sw;
  bool Has(const char* n) const { return sw.count(n) != 0; }
  // Uses find and not the index operator, which would insert the missing key and make Has and the
  // sw.empty() tests wrong.
  std::string Get(const char* n) const {
    auto it = sw.find(n);
    return it == sw.end() ? std::string() : it->second;
  }
};

void Line(Cmd& c, const std::string& text) { c.out += text + "\n"; }
// Pads but does not cut, so an overlong value pushes the following columns to the right and stays
// readable.
std::string Pad(std::string s, size_t w) {
  if (s.size() < w) s.append(w - s.size(), ' ');
  return s;
}
APIRET Fail(Cmd& c, APIRET rc) {
  const char* t = NetMessageText(rc);
  if (t == nullptr) t = SystemMessageText(rc);
  Line(c, "Error " + std::to_string(rc) + (t ? std::string(": ") + t : std::string(" has occurred.")));
  return rc;
}
APIRET Usage(Cmd& c, const char* text) {
  Line(c, std::string("The syntax of this command is:\n\n") + text);
  return ERROR_INVALID_PARAMETER;
}
APIRET Done(Cmd& c) {
  Line(c, "The command completed successfully.");
  return NO_ERROR;
}
// Six digits at most keep the sum within 32 bits; the range is tested at the end, so "70000"
// against 65535 is refused. v may have been changed even when the result is false.
bool Number(const std::string& s, uint32_t max, uint32_t& v) {
  if (s.empty() || s.size() > 6) return false;
  v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<uint32_t>(ch - '0');
  }
  return v <= max;
}
const char* TypeText(uint16_t t) {
  return t == ALIAS_TYPE_FILE ? "Files" : t == ALIAS_TYPE_PRINTER ? "Printer" : t == ALIAS_TYPE_SERIAL ? "Serial" : "?";
}

// ---- NET ALIAS -------------------------------------------------------------

// The switches that change an alias; false (with the usage) when one is bad.
bool AliasOptions(Cmd& c, ALIAS_INFO_2& r) {
  // Fields without a switch keep their value, which is what makes this usable for changes as well
  // as for new aliases. On false some fields may already be changed, so the caller must drop the
  // record; the callers here print the usage text and stop.
  if (c.Has("/REMARK")) r.ai2_remark = c.Get("/REMARK");
  if (c.Has("/WHEN")) {
    std::string w = DomainUpper(c.Get("/WHEN"));
    if (w == "STARTUP") r.ai2_when_shared = ALIAS_SHARED_STARTUP;
    else if (w == "ADMIN") r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    else if (w == "REQUESTED" || w == "USER") r.ai2_when_shared = ALIAS_SHARED_USER;
    else return false;
  }
  if (c.Has("/UNLIMITED")) r.ai2_max_users = ALIAS_NO_LIMIT;
  // Handled after /UNLIMITED, so a number wins when both are given.
  if (c.Has("/USERS")) {
    uint32_t n = 0;
    if (!Number(c.Get("/USERS"), 0xFFFF, n)) return false;
    r.ai2_max_users = static_cast<uint16_t>(n);
  }
  if (c.Has("/PRIORITY")) {
    uint32_t n = 0;
    // Number has no lower bound, so 0 is refused separately to keep the range 1 to 9.
    if (!Number(c.Get("/PRIORITY"), 9, n) || n == 0) return false;
    r.ai2_priority = static_cast<uint16_t>(n);
  }
  return true;
}

APIRET AliasList(Cmd& c) {
  std::vector<ALIAS_INFO_2> all;
  uint32_t read = 0, total = 0;
  if (APIRET rc = c.oem.NetAliasEnum(c.server, ALIAS_TYPE_ALL, ALL, all, read, total)) return Fail(c, rc);
  Line(c, "Alias     Type     Server           Resource                 Remark");
  Line(c, std::string(79, '-'));
  for (const ALIAS_INFO_2& a : all) {
    // The type decides which of the three fields names the resource: path, queue or device pool.
    std::string res = a.ai2_type == ALIAS_TYPE_FILE ? a.ai2_path : a.ai2_type == ALIAS_TYPE_PRINTER ? a.ai2_queue : a.ai2_device_pool;
    // An empty server name marks an alias whose resource is shown as external.
    std::string srv = a.ai2_server.empty() ? "External" : a.ai2_server;
    Line(c, Pad(a.ai2_name, 10) + Pad(TypeText(a.ai2_type), 9) + Pad(srv, 17) + Pad(res, 25) + a.ai2_remark);
  }
  return Done(c);
}

APIRET AliasShow(Cmd& c, const std::string& name) {
  ALIAS_INFO_2 a;
  uint32_t avail = 0;
  if (APIRET rc = c.oem.NetAliasGetInfo(c.server, name, ALL, a, avail)) return Fail(c, rc);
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
  // The field indexes the text table, so the test against 2 keeps other values from reading past
  // its end.
  Line(c, Pad("Shared", 20) + (a.ai2_when_shared <= 2 ? when[a.ai2_when_shared] : "?"));
  // Values from 0x8000 up are shown as no limit, so 40000 (above 32768) prints "No limit" and not
  // the number.
  Line(c, Pad("Maximum users", 20) + (a.ai2_max_users >= 0x8000 ? std::string("No limit") : std::to_string(a.ai2_max_users)));
  return Done(c);
}

APIRET AliasAssignments(Cmd& c, const std::string& user) {
  std::vector<LOGON_ASN> list;
  uint32_t avail = 0;
  if (APIRET rc = c.oem.NetUserGetLogonAsn(c.server, user, ALIAS_TYPE_ALL, ALL, list, avail)) return Fail(c, rc);
  Line(c, "Alias     Type     Device");
  Line(c, std::string(30, '-'));
  for (const LOGON_ASN& e : list) Line(c, Pad(e.la_alias, 10) + Pad(TypeText(e.la_type), 9) + e.la_device);
  return Done(c);
}

// Builds the complete list before sending it, so a bad word or an unknown alias stops the command
// with nothing set. /NONE without further words sends an empty list.
APIRET AliasAssign(Cmd& c, const std::string& user) {
  std::vector<LOGON_ASN> list;
  if (c.pos.empty() && !c.Has("/NONE")) return Usage(c, ALIAS_USAGE);
  for (const std::string& p : c.pos) {
    size_t eq = p.find('=');
    if (eq == std::string::npos || eq == 0) return Usage(c, ALIAS_USAGE);
    std::string alias = DomainUpper(p.substr(0, eq));
    ALIAS_INFO_2 a;
    uint32_t avail = 0;
    // The lookup proves that the alias exists and supplies the type that goes into its entries.
    if (APIRET rc = c.oem.NetAliasGetInfo(c.server, alias, ALL, a, avail)) return Fail(c, rc);
    // "F,G,H" gives a files alias several drives.
    std::string devs = DomainUpper(p.substr(eq + 1));
    size_t at = 0;
    // For "F,G,H" (size 5) at runs 0, 2, 4 and then 6, which ends the loop. The body runs at least
    // once, so "ALIAS=" still yields one entry, with an empty device.
    do {
      size_t comma = devs.find(',', at);
      std::string dev = devs.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // A drive may be typed as F or F: and is stored without the colon; longer names such as LPT1
      // are not touched.
      if (dev.size() == 2 && dev[1] == ':') dev.pop_back();
      list.push_back({alias, a.ai2_type, dev});
      // Going one past the size is what ends the loop, because at equal to the size still counts
      // as one more, empty, item.
      at = comma == std::string::npos ? devs.size() + 1 : comma + 1;
    } while (at <= devs.size());
  }
  uint32_t count = static_cast<uint32_t>(list.size());
  // The size passed is what the list header and count entries take up, so it must be worked out
  // after the list is finished.
  if (APIRET rc = c.oem.NetUserSetLogonAsn(c.server, user, list, ASN_LIST_HEADER + ASN_ENTRY_SIZE * count, count))
    return Fail(c, rc);
  return Done(c);
}

APIRET CmdAlias(Cmd& c) {
  // Both assignment forms come before the test for an alias name, because the user is the value of
  // the switch and the positional words, if any, are assignments.
  if (c.Has("/ASSIGNMENTS")) return c.pos.empty() ? AliasAssignments(c, c.Get("/ASSIGNMENTS")) : Usage(c, ALIAS_USAGE);
  if (c.Has("/ASSIGN")) return AliasAssign(c, c.Get("/ASSIGN"));
  if (c.pos.empty()) return c.sw.empty() ? AliasList(c) : Usage(c, ALIAS_USAGE);
  std::string name = DomainUpper(c.pos[0]);
  if (c.Has("/DELETE")) {
    if (c.pos.size() != 1) return Usage(c, ALIAS_USAGE);
    if (APIRET rc = c.oem.NetAliasDel(c.server, name)) return Fail(c, rc);
    return Done(c);
  }
  if (c.Has("/SHARE")) {
    if (c.pos.size() != 1) return Usage(c, ALIAS_USAGE);
    // The server is kept without its leading backslashes, but this call is given the name with
    // them; an empty name stays empty and does not become a bare pair of backslashes.
    if (APIRET rc = NetAliasShare(c.server.empty() ? "" : "\\\\" + c.server, name)) return Fail(c, rc);
    return Done(c);
  }
  if (c.Has("/ADD")) {
    // rfind with position 0 can match at the start alone, so this tests that the second word
    // begins with two backslashes.
    if (c.pos.size() != 3 || c.pos[1].rfind("\\\\", 0) != 0) return Usage(c, ALIAS_USAGE);
    ALIAS_INFO_2 r;
    r.ai2_name = name;
    r.ai2_server = c.pos[1];
    r.ai2_type = c.Has("/PRINTER") ? ALIAS_TYPE_PRINTER : c.Has("/SERIAL") ? ALIAS_TYPE_SERIAL : ALIAS_TYPE_FILE;
    if (r.ai2_type == ALIAS_TYPE_FILE) r.ai2_path = c.pos[2];
    else if (r.ai2_type == ALIAS_TYPE_PRINTER) r.ai2_queue = c.pos[2];
    else r.ai2_device_pool = DomainUpper(c.pos[2]);
    // Set before the options are read so that /WHEN can replace it.
    r.ai2_when_shared = ALIAS_SHARED_ADMIN;
    if (!AliasOptions(c, r)) return Usage(c, ALIAS_USAGE);
    APIRET rc = c.oem.NetAliasAdd(c.server, r, ALIAS_INFO_2_SIZE);
    // Any failure with an overlong name leads to a second try without the backslashes, and the
    // result of that try is the one reported.
    if (rc != NO_ERROR && r.ai2_server.size() > ALIAS_SERVERLEN) {
      // The server field is too short for "\\" and a long name.
      r.ai2_server = DomainBareServer(r.ai2_server);
      rc = c.oem.NetAliasAdd(c.server, r, ALIAS_INFO_2_SIZE);
    }
    if (rc) return Fail(c, rc);
    return Done(c);
  }
  if (c.pos.size() != 1) return Usage(c, ALIAS_USAGE);
  if (c.sw.empty()) return AliasShow(c, name);
  ALIAS_INFO_2 r;
  uint32_t avail = 0;
  // The current record is read first because the update below sends the whole record; switches not
  // given thus keep their stored values.
  if (APIRET rc = c.oem.NetAliasGetInfo(c.server, name, ALL, r, avail)) return Fail(c, rc);
  if (!AliasOptions(c, r)) return Usage(c, ALIAS_USAGE);
  if (APIRET rc = c.oem.NetAliasSetInfo(c.server, name, r, ALIAS_INFO_2_SIZE, PARMNUM_ALL)) return Fail(c, rc);
  return Done(c);
}

// ---- NET APP ----------------------------------------------------------------

bool DriveOption(const std::string& v, char& d) {
  // An empty value succeeds and clears the drive, so /DRIVE: without a letter removes a stored
  // one.
  if (v.empty()) {
    d = 0;
    return true;
  }
  std::string u = DomainUpper(v);
  // Both "f" and "F:" end up as F. The single character is not checked further, which lets the
  // asterisk through.
  if (u.size() == 2 && u[1] == ':') u.pop_back();
  if (u.size() != 1) return false;
  d = u[0];
  return true;
}

// Works like AliasOptions: only the given switches change the record, and false means that the
// record must not be stored. With both /DOS and /OS2 the later test wins, giving OS/2.
bool AppOptions(Cmd& c, APP_INFO_3& r) {
  if (c.Has("/DOS")) r.app2_app_type = APP_TYPE_DOS;
  if (c.Has("/OS2")) r.app2_app_type = APP_TYPE_OS2;
  if (c.Has("/REMARK")) r.app2_remark = c.Get("/REMARK");
  if (c.Has("/COMMAND")) r.app2_command = c.Get("/COMMAND");
  if (c.Has("/PARAMETERS")) r.app2_params = c.Get("/PARAMETERS");
  if (c.Has("/LOCATION")) r.app2_prog_loc = c.Get("/LOCATION");
  if (c.Has("/PATH")) r.app2_prog_path = c.Get("/PATH");
  // The test for the switch must stay first: DriveOption would take the empty string of a missing
  // switch as an order to clear the drive.
  if (c.Has("/DRIVE") && !DriveOption(c.Get("/DRIVE"), r.app2_prog_drive)) return false;
  if (c.Has("/WORKLOCATION")) r.app2_wd_loc = c.Get("/WORKLOCATION");
  if (c.Has("/WORKPATH")) r.app2_wd_path = c.Get("/WORKPATH");
  if (c.Has("/WORKDRIVE") && !DriveOption(c.Get("/WORKDRIVE"), r.app2_wd_drive)) return false;
  if (c.Has("/PROMPT")) {
    std::string p = DomainUpper(c.Get("/PROMPT"));
    // The switch without a value counts as YES.
    if (p == "YES" || p.empty()) r.app2_prompt = 1;
    else if (p == "NO") r.app2_prompt = 0;
    else return false;
  }
  if (c.Has("/TYPE")) {
    std::string t = DomainUpper(c.Get("/TYPE"));
    if (t == "PM") r.app2_os2_type = APP_OS2_PM;
    else if (t == "PROT") r.app2_os2_type = APP_OS2_PROT;
    else if (t == "VIO") r.app2_os2_type = APP_OS2_VIO;
    else return false;
  }
  if (c.Has("/DYNAMIC")) {
    // The given list replaces the stored one, so /DYNAMIC without a value removes all dynamic
    // assignments.
    r.app3_dynamic.clear();
    std::string list = c.Get("/DYNAMIC");
    size_t at = 0;
    // In "LASER=LPT1,DISK=F" the first comma is at 10, so the second item starts at 11 and the
    // loop ends at 17. Empty text adds nothing and a trailing comma is ignored, but an empty item
    // between two commas has no equals sign and is refused.
    while (at < list.size()) {
      size_t comma = list.find(',', at);
      std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      size_t eq = item.find('=');
      if (eq == std::string::npos || eq == 0) return false;
      r.app3_dynamic.push_back({item.substr(0, eq), item.substr(eq + 1)});
      at = comma == std::string::npos ? list.size() : comma + 1;
    }
  }
  return true;
}

APIRET AppList(Cmd& c) {
  std::vector<APP_INFO_3> all;
  uint32_t read = 0, total = 0;
  if (APIRET rc = c.oem.NetAppEnum(c.server, APP_TYPE_BOTH, ALL, all, read, total)) return Fail(c, rc);
  Line(c, "Appl. ID  Type  Remark                                    Command");
  Line(c, std::string(79, '-'));
  for (const APP_INFO_3& a : all)
    Line(c, Pad(a.app2_id, 10) + Pad(a.app2_app_type == APP_TYPE_DOS ? "DOS" : "OS/2", 6) + Pad(a.app2_remark, 42) +
                a.app2_command);
  return Done(c);
}

APIRET AppShow(Cmd& c, const std::string& id) {
  APP_INFO_3 a;
  uint32_t avail = 0;
  if (APIRET rc = c.oem.NetAppGetInfo(c.server, id, ALL, a, avail)) return Fail(c, rc);
  // A drive of 0 means none and must become an empty string, or a zero byte would land in the
  // output.
  auto drive = [](char d) { return d == 0 ? std::string() : std::string(1, d); };
  Line(c, Pad("Application", 22) + a.app2_id);
  Line(c, Pad("Type", 22) + (a.app2_app_type == APP_TYPE_DOS ? "DOS" : "OS/2"));
  Line(c, Pad("Remark", 22) + a.app2_remark);
  Line(c, Pad("Command", 22) + a.app2_command);
  Line(c, Pad("Parameters", 22) + a.app2_params);
  Line(c, Pad("Program location", 22) + a.app2_prog_loc + " " + drive(a.app2_prog_drive) + " " + a.app2_prog_path);
  Line(c, Pad("Working directory", 22) + a.app2_wd_loc + " " + drive(a.app2_wd_drive) + " " + a.app2_wd_path);
  Line(c, Pad("Prompt for parameters", 22) + (a.app2_prompt ? "Yes" : "No"));
  for (const APP_DYNAMIC& d : a.app3_dynamic) Line(c, Pad("Dynamic assignment", 22) + d.ad_alias + " -> " + d.ad_device);
  return Done(c);
}

APIRET AppUser(Cmd& c, const std::string& user) {
  // Without IDs and without /NONE this is a query; otherwise the words become the new selection,
  // and /NONE alone stores an empty one.
  if (c.pos.empty() && !c.Has("/NONE")) {
    std::vector<USER_APP> list;
    uint32_t avail = 0;
    if (APIRET rc = c.oem.NetUserGetAppSel(c.server, user, APP_TYPE_BOTH, ALL, list, avail)) return Fail(c, rc);
    for (const USER_APP& e : list) Line(c, Pad(e.ua_id, 10) + (e.ua_type == APP_TYPE_DOS ? "DOS" : "OS/2"));
    return Done(c);
  }
  std::vector<USER_APP> list;
  for (const std::string& p : c.pos) {
    APP_INFO_3 a;
    uint32_t avail = 0;
    if (APIRET rc = c.oem.NetAppGetInfo(c.server, p, ALL, a, avail)) return Fail(c, rc);
    // The ID and type come from the stored application, not from the typed word, and one unknown
    // ID ends the command before anything is set.
    list.push_back({a.app2_id, a.app2_app_type});
  }
  uint32_t count = static_cast<uint32_t>(list.size());
  if (APIRET rc = c.oem.NetUserSetAppSel(c.server, user, list, APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * count, count))
    return Fail(c, rc);
  return Done(c);
}

APIRET CmdApp(Cmd& c) {
  // Must come first, since the positional words then are a list of IDs and may be none or many.
  if (c.Has("/USER")) return AppUser(c, c.Get("/USER"));
  if (c.pos.empty()) return c.sw.empty() ? AppList(c) : Usage(c, APP_USAGE);
  if (c.pos.size() != 1) return Usage(c, APP_USAGE);
  std::string id = DomainUpper(c.pos[0]);
  if (c.Has("/DELETE")) {
    if (APIRET rc = c.oem.NetAppDel(c.server, id)) return Fail(c, rc);
    return Done(c);
  }
  if (c.Has("/ADD")) {
    APP_INFO_3 r;
    r.app2_id = id;
    // A new application needs a command. The change path below makes no such test.
    if (!AppOptions(c, r) || r.app2_command.empty()) return Usage(c, APP_USAGE);
    // These defaults follow AppOptions so that a drive given by the user stays. A program drive is
    // filled in for DOS alone, while the working drive gets the asterisk for both types.
    if (r.app2_app_type == APP_TYPE_DOS && r.app2_prog_drive == 0) r.app2_prog_drive = '*';
    if (r.app2_wd_drive == 0) r.app2_wd_drive = '*';
    if (APIRET rc = c.oem.NetAppAdd(c.server, r, ALL)) return Fail(c, rc);
    // The note follows a successful add and does not change the result. The cast is needed because
    // isdigit is undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(id[0])))
      Line(c, "Note: an ID beginning with a digit is not offered on DOS starter menus.");
    return Done(c);
  }
  if (c.sw.empty()) return AppShow(c, id);
  APP_INFO_3 r;
  uint32_t avail = 0;
  // The stored record is the base for the options, since the update sends all fields back.
  if (APIRET rc = c.oem.NetAppGetInfo(c.server, id, ALL, r, avail)) return Fail(c, rc);
  if (!AppOptions(c, r)) return Usage(c, APP_USAGE);
  if (APIRET rc = c.oem.NetAppSetInfo(c.server, id, r, ALL, PARMNUM_ALL)) return Fail(c, rc);
  return Done(c);
}

}  // namespace

// Appends to out, and returns ERROR_NOT_SUPPORTED before any parsing when the backend offers no
// such interface.
APIRET NetCommandAliasRun(NetBackend& backend, std::string_view command, const std::vector<std::string>& args,
                          NetCommandIo& io, std::string& out) {
  NetOemBackend* oem = backend.Oem();
  if (oem == nullptr) {
    out += "NET " + std::string(command) + " is not available on this server.\n";
    return ERROR_NOT_SUPPORTED;
  }
  Cmd c{*oem, out, DomainBareServer(io.server), {}, {}};
  for (const std::string& w : args) {
    // A lone slash counts as a positional word.
    if (w.size() > 1 && w[0] == '/') {
      size_t colon = w.find(':');
      // Splitting at the first colon keeps later ones, so /COMMAND:C:\WP.EXE has the value
      // C:\WP.EXE. The name is put in capitals, the value keeps its case, and a repeated switch
      // keeps its last value.
      c.sw[DomainUpper(w.substr(0, colon))] = colon == std::string::npos ? std::string() : w.substr(colon + 1);
    } else {
      c.pos.push_back(w);
    }
  }
  // Any command other than ALIAS runs as APP, so the caller must pass just these two.
  return DomainUpper(command) == "ALIAS" ? CmdAlias(c) : CmdApp(c);
}

APIRET NetDemoAliases(NetBackend& backend, const std::string& computer, const std::string& dir) {
  NetOemBackend* oem = backend.Oem();
  if (oem == nullptr) return ERROR_NOT_SUPPORTED;
  APIRET first = NO_ERROR;
  // Keeps the first error while the remaining samples are still stored.
  auto note = [&first](APIRET rc) {
    if (first == NO_ERROR) first = rc;
  };
  ALIAS_INFO_2 files;
  files.ai2_name = "SCRATCH";
  files.ai2_remark = "Scratch files of the office";
  files.ai2_server = computer;
  files.ai2_path = dir;
  files.ai2_when_shared = ALIAS_SHARED_ADMIN;
  note(oem->NetAliasAdd("", files, ALIAS_INFO_2_SIZE));
  ALIAS_INFO_2 printer;
  printer.ai2_name = "LASER";
  printer.ai2_remark = "Laser printer on the first floor";
  printer.ai2_type = ALIAS_TYPE_PRINTER;
  printer.ai2_server = computer;
  printer.ai2_queue = "LASER";
  printer.ai2_when_shared = ALIAS_SHARED_ADMIN;
  note(oem->NetAliasAdd("", printer, ALIAS_INFO_2_SIZE));
  APP_INFO_3 wp;
  wp.app2_id = "WP";
  wp.app2_remark = "Word processing";
  wp.app2_command = "WP.EXE";
  // Names the alias added above, whereas the editor below gives a drive as its location.
  wp.app2_prog_loc = "SCRATCH";
  wp.app2_prog_drive = '*';
  wp.app2_wd_drive = '*';
  wp.app2_app_type = APP_TYPE_DOS;
  wp.app3_dynamic = {{"LASER", "LPT1"}};
  note(oem->NetAppAdd("", wp, 0xFFFFFFFFu));
  APP_INFO_3 edit;
  edit.app2_id = "EDITOR";
  edit.app2_remark = "Text editor";
  edit.app2_command = "EPM.EXE";
  edit.app2_prog_loc = "C:";
  edit.app2_prog_path = "\\OS2\\APPS";
  edit.app2_wd_drive = '*';
  edit.app2_app_type = APP_TYPE_OS2;
  edit.app2_os2_type = APP_OS2_PM;
  note(oem->NetAppAdd("", edit, 0xFFFFFFFFu));
  // The first sample users get the aliases and the applications; their
  // DCDB files need a server drive C: other than the host's root.
  for (const char* user : {"ANNA1", "BERT1"}) {
    std::vector<LOGON_ASN> asn = {{"SCRATCH", ALIAS_TYPE_FILE, "S"}, {"LASER", ALIAS_TYPE_PRINTER, "LPT1"}};
    // The last argument must match the number of entries in the list, here 2, and likewise for the
    // selection below.
    note(oem->NetUserSetLogonAsn("", user, asn, 0xFFFFFFFFu, 2));
    std::vector<USER_APP> sel = {{"WP", APP_TYPE_DOS}, {"EDITOR", APP_TYPE_OS2}};
    note(oem->NetUserSetAppSel("", user, sel, 0xFFFFFFFFu, 2));
  }
  return first;
}
