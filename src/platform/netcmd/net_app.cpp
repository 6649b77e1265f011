// NET APP: the domain's applications and users' application selectors.
#include <cctype>

#include "platform/netcmd/net_kit.h"
#include "platform/lan/lan_alias.h"

namespace netcmd {

namespace {

constexpr const char* APP_USAGE =
    "NET APP [id]\n"
    "NET APP id /ADD /COMMAND:program [/DOS | /OS2] [/REMARK:\"text\"] [/PARAMETERS:\"text\"]\n"
    "        [/LOCATION:alias] [/PATH:\\dir] [/DRIVE:x | /DRIVE:*] [/WORKLOCATION:alias] [/WORKPATH:\\dir]\n"
    "        [/WORKDRIVE:x] [/PROMPT:YES | NO] [/TYPE:PM | PROT | VIO] [/DYNAMIC:alias=device,...]\n"
    "NET APP id [the same options]\n"
    "NET APP id /DELETE\n"
    "NET APP /USER:user [id ... | /NONE]";

// Turns "x:" or "x" into 'X', keeps "*" as '*', and maps an empty value to 0, meaning no drive.
// Anything longer, such as "XY", returns false and leaves d untouched.
bool DriveOption(const std::string& v, char& d) {
  if (v.empty()) {
    d = 0;
    return true;
  }
  std::string u = NetUpper(v);
  if (u.size() == 2 && u[1] == ':') u.pop_back();
  if (u.size() != 1) return false;
  d = u[0];
  return true;
}

// Shared by /ADD and by changes: a field is written only when its switch was given. On false r may
// be partly filled, and both callers drop it and show the usage.
bool AppOptions(const Args& args, APP_INFO_3& r) {
  if (args.Has("/DOS")) r.app2_app_type = APP_TYPE_DOS;
  // Tested after /DOS, so OS/2 wins when both are given.
  if (args.Has("/OS2")) r.app2_app_type = APP_TYPE_OS2;
  if (args.Has("/REMARK")) r.app2_remark = args.Get("/REMARK");
  if (args.Has("/COMMAND")) r.app2_command = args.Get("/COMMAND");
  if (args.Has("/PARAMETERS")) r.app2_params = args.Get("/PARAMETERS");
  if (args.Has("/LOCATION")) r.app2_prog_loc = args.Get("/LOCATION");
  if (args.Has("/PATH")) r.app2_prog_path = args.Get("/PATH");
  if (args.Has("/DRIVE") && !DriveOption(args.Get("/DRIVE"), r.app2_prog_drive)) return false;
  if (args.Has("/WORKLOCATION")) r.app2_wd_loc = args.Get("/WORKLOCATION");
  if (args.Has("/WORKPATH")) r.app2_wd_path = args.Get("/WORKPATH");
  if (args.Has("/WORKDRIVE") && !DriveOption(args.Get("/WORKDRIVE"), r.app2_wd_drive)) return false;
  if (args.Has("/PROMPT")) {
    std::string p = NetUpper(args.Get("/PROMPT"));
    // /PROMPT without a value means yes.
    if (p == "YES" || p.empty()) r.app2_prompt = 1;
    else if (p == "NO") r.app2_prompt = 0;
    else return false;
  }
  if (args.Has("/TYPE")) {
    std::string t = NetUpper(args.Get("/TYPE"));
    if (t == "PM") r.app2_os2_type = APP_OS2_PM;
    else if (t == "PROT") r.app2_os2_type = APP_OS2_PROT;
    else if (t == "VIO") r.app2_os2_type = APP_OS2_VIO;
    else return false;
  }
  if (args.Has("/DYNAMIC")) {
    // The given list replaces the old one instead of adding to it, so /DYNAMIC with no value
    // removes all dynamic assignments.
    r.app3_dynamic.clear();
    std::string list = args.Get("/DYNAMIC");
    size_t at = 0;
    // "A=F,B=G" has size 7: the first item ends at the comma at 3, the second starts at 4 and,
    // with no comma left, moves the position to 7 and ends the loop. A trailing comma is accepted,
    // because the position then already equals the size, but an empty item between two commas has
    // no "=" and is refused.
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

// Whatever is not marked as DOS is shown as OS/2, here and in the other listings of this command.
APIRET AppList(Ctx& c, NetOemBackend& oem) {
  std::vector<APP_INFO_3> all;
  uint32_t read = 0, total = 0;
  if (APIRET rc = oem.NetAppEnum(c.server, APP_TYPE_BOTH, ALL, all, read, total)) return Fail(c, rc);
  if (Scripted(c)) {
    Table t{{"id", "type", "remark", "command"}, {}};
    for (const APP_INFO_3& a : all)
      t.rows.push_back({a.app2_id, a.app2_app_type == APP_TYPE_DOS ? "DOS" : "OS/2", a.app2_remark, a.app2_command});
    return Emit(c, t);
  }
  Line(c, "Appl. ID  Type  Remark                                    Command");
  Line(c, std::string(79, '-'));
  // The widths 10, 6 and 42 match the heading's column starts.
  for (const APP_INFO_3& a : all)
    Row(c, {{a.app2_id, 10}, {a.app2_app_type == APP_TYPE_DOS ? "DOS" : "OS/2", 6}, {a.app2_remark, 42}, {a.app2_command, 0}});
  return Done(c);
}

APIRET AppShow(Ctx& c, NetOemBackend& oem, const std::string& id) {
  APP_INFO_3 a;
  uint32_t avail = 0;
  if (APIRET rc = oem.NetAppGetInfo(c.server, id, ALL, a, avail)) return Fail(c, rc);
  // Drive 0 means none and must become empty text; otherwise a NUL character would land in the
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

// Without IDs and without /NONE this only shows the user's selection. Otherwise it builds a
// complete new list and stores it in one call; /NONE alone leaves that list empty.
APIRET AppUser(Ctx& c, const Args& args, NetOemBackend& oem, const std::string& user) {
  if (args.pos.empty() && !args.Has("/NONE")) {
    std::vector<USER_APP> list;
    uint32_t avail = 0;
    if (APIRET rc = oem.NetUserGetAppSel(c.server, user, APP_TYPE_BOTH, ALL, list, avail)) return Fail(c, rc);
    if (Scripted(c)) {
      Table t{{"id", "type"}, {}};
      for (const USER_APP& e : list) t.rows.push_back({e.ua_id, e.ua_type == APP_TYPE_DOS ? "DOS" : "OS/2"});
      return Emit(c, t);
    }
    for (const USER_APP& e : list) Line(c, Pad(e.ua_id, 10) + (e.ua_type == APP_TYPE_DOS ? "DOS" : "OS/2"));
    return Done(c);
  }
  std::vector<USER_APP> list;
  for (const std::string& p : args.pos) {
    APP_INFO_3 a;
    uint32_t avail = 0;
    // Each ID is looked up for its type, and the entry takes the ID as the server returns it, not
    // as typed. An unknown ID stops the command before the user's selection is touched.
    if (APIRET rc = oem.NetAppGetInfo(c.server, p, ALL, a, avail)) return Fail(c, rc);
    list.push_back({a.app2_id, a.app2_app_type});
  }
  uint32_t count = static_cast<uint32_t>(list.size());
  // The size is the list header plus one entry for each application, so two IDs need the header
  // and two entries.
  if (APIRET rc = oem.NetUserSetAppSel(c.server, user, list, APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * count, count))
    return Fail(c, rc);
  return Done(c);
}

// /USER is handled first because it may be followed by several IDs, while every later form takes
// exactly one.
APIRET RunApp(Ctx& c, const Args& args, NetOemBackend& oem) {
  if (args.Has("/USER")) return AppUser(c, args, oem, args.Get("/USER"));
  if (args.pos.empty()) return args.sw.empty() ? AppList(c, oem) : Usage(c, APP_USAGE);
  if (args.pos.size() != 1) return Usage(c, APP_USAGE);
  std::string id = NetUpper(args.pos[0]);
  if (args.Has("/DELETE")) {
    if (APIRET rc = oem.NetAppDel(c.server, id)) return Fail(c, rc);
    return Done(c);
  }
  if (args.Has("/ADD")) {
    APP_INFO_3 r;
    r.app2_id = id;
    // The options must be read before the test for a command, since /COMMAND is what fills that
    // field. An application cannot be added without one.
    if (!AppOptions(args, r) || r.app2_command.empty()) return Usage(c, APP_USAGE);
    // These defaults follow the options, so a drive that is still 0, whether left out or given
    // empty, becomes '*'. For the program drive this holds only for DOS applications; an OS/2 one
    // keeps 0. The working drive gets it for both types.
    if (r.app2_app_type == APP_TYPE_DOS && r.app2_prog_drive == 0) r.app2_prog_drive = '*';
    if (r.app2_wd_drive == 0) r.app2_wd_drive = '*';
    if (APIRET rc = oem.NetAppAdd(c.server, r, ALL)) return Fail(c, rc);
    // The cast keeps isdigit defined for bytes above 0x7F, which may be negative as plain char.
    // The note follows a successful add and does not change the result.
    if (std::isdigit(static_cast<unsigned char>(id[0])))
      Line(c, "Note: an ID beginning with a digit is not offered on DOS starter menus.");
    return Done(c);
  }
  if (args.sw.empty()) return AppShow(c, oem, id);
  APP_INFO_3 r;
  uint32_t avail = 0;
  // Reads the stored record first, because the set call sends all fields back and those without a
  // switch must keep their values. The '*' defaults of /ADD are not applied here, so an emptied
  // drive stays 0.
  if (APIRET rc = oem.NetAppGetInfo(c.server, id, ALL, r, avail)) return Fail(c, rc);
  if (!AppOptions(args, r)) return Usage(c, APP_USAGE);
  if (APIRET rc = oem.NetAppSetInfo(c.server, id, r, ALL, PARMNUM_ALL)) return Fail(c, rc);
  return Done(c);
}

// Mirrors the paths in RunApp that write nothing. /USER:ANNA1 alone reads; adding an ID or /NONE
// fails the test, as that stores a new selection.
bool AppReads(const Args& a) { return OnlyThese(a, 1, "") || (a.sw.size() == 1 && a.Has("/USER") && a.pos.empty()); }

}  // namespace

// Each switch that AppOptions or RunApp tests for has to be listed here, or Run rejects it before
// they see it.
extern const Verb APP_VERB = {"APP", {}, APP_USAGE, &WithPart<NetOemBackend, &NetBackend::Oem, &RunApp>, false,
                              "/ADD /COMMAND /DELETE /DOS /OS2 /DRIVE /DYNAMIC /LOCATION /NONE /PARAMETERS /PATH /PROMPT "
                              "/REMARK /TYPE /USER /WORKDRIVE /WORKLOCATION /WORKPATH",
                              &AppReads};

}  // namespace netcmd
