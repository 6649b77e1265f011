// The access control and size-limit calls of the program: each goes to
// the backend of its target server; and the checks the file service makes
// through network paths.
#include "platform/lan/lan_access.h"
#include "platform/lan/lan_util.h"

namespace {

// "\\SERVER\SHARE\REST" into its parts; false for anything else.
bool SplitUnc(std::string_view path, std::string& server, std::string& share, std::string& rest) {
  // Five characters is the shortest path that can name both parts, as in "\\A\B". Either slash is
  // accepted in both leading positions.
  if (path.size() < 5 || (path[0] != '\\' && path[0] != '/') || (path[1] != '\\' && path[1] != '/')) return false;
  std::string p(path.substr(2));
  // Turning every slash around first lets the searches below look for one separator only, and
  // gives the backend a rest with backslashes throughout.
  for (char& c : p)
    if (c == '/') c = '\\';
  size_t a = p.find('\\');
  // Rejects a name with no share part ("\\SRV") and one with an empty server ("\\\DATA").
  if (a == std::string::npos || a == 0) return false;
  // For "\\SRV\DATA\DIR\F.TXT", p is "SRV\DATA\DIR\F.TXT", a is 3 and b is 8, so the share is the
  // 4 characters from index 4 and the rest is "DIR\F.TXT". When nothing follows the share, b is
  // npos and the rest is empty.
  size_t b = p.find('\\', a + 1);
  server = p.substr(0, a);
  share = p.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  rest = b == std::string::npos ? "" : p.substr(b + 1);
  // "\\SRV\\X" fails here, after the three outputs have been written, so callers must not use them
  // when the result is false.
  return !share.empty();
}

// A path that does not split is refused before a backend is looked for. The share and the rest
// travel separately, and op is handed on uninterpreted.
APIRET RightsCheck(std::string_view path, uint32_t op) {
  std::string server, share, rest;
  if (!SplitUnc(path, server, share, rest)) return ERROR_BAD_NETPATH;
  LAN_PART_FORWARD(server, Access, FileRightsCheck(NetBareServer(server), share, rest, op));
}

APIRET SpaceCheck(std::string_view path, uint64_t growBytes) {
  std::string server, share, rest;
  if (!SplitUnc(path, server, share, rest)) return ERROR_BAD_NETPATH;
  LAN_PART_FORWARD(server, Access, FileSpaceCheck(NetBareServer(server), share, rest, growBytes));
}

}  // namespace

// The list has no fixed length, so each entry adds ACCESS_LIST_SIZE: three entries add three times
// that, and an empty list adds nothing.
uint32_t NetRecordSize(const ACCESS_INFO_1& r) {
  return ACCESS_INFO_1_SIZE + ACCESS_LIST_SIZE * static_cast<uint32_t>(r.acc1_list.size()) + NetTextSize(r.acc1_resource_name);
}
uint32_t NetRecordSize(const DASD_INFO_0& r) { return DASD_INFO_0_SIZE + NetTextSize(r.d0_resource_name); }

// The two checks are local to this source, so this registration is how the file service gets to
// them. They hold no state; the server is taken from the path at each call.
void LanRegisterFileChecks() { DosSetNetFileChecks(&RightsCheck, &SpaceCheck); }

APIRET NetAccessGetInfo(std::string_view server, std::string_view resource, uint32_t level, uint32_t buf,
                        ACCESS_INFO_1& info, uint32_t& avail) {
  // Set before the level test, so that a refused level reports 0 and not the caller's old value.
  // info is left untouched on that path.
  avail = 0;
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetAccessGetInfo(NetBareServer(server), resource, buf, info, avail));
}
// parmnum is passed on unchecked; which numbers are valid is for the backend to decide.
APIRET NetAccessSetInfo(std::string_view server, std::string_view resource, uint32_t level, const ACCESS_INFO_1& info,
                        uint32_t buf, uint32_t parmnum) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetAccessSetInfo(NetBareServer(server), resource, info, buf, parmnum));
}
APIRET NetAccessAdd(std::string_view server, uint32_t level, const ACCESS_INFO_1& info, uint32_t buf) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetAccessAdd(NetBareServer(server), info, buf));
}
APIRET NetAccessDel(std::string_view server, std::string_view resource) {
  LAN_PART_FORWARD(server, Access, NetAccessDel(NetBareServer(server), resource));
}
APIRET NetAccessEnum(std::string_view server, std::string_view base, uint16_t recursive, uint32_t level, uint32_t buf,
                     std::vector<ACCESS_INFO_1>& out, uint32_t& read, uint32_t& total) {
  // The list and both counts are emptied before anything can fail, so an early return cannot leave
  // results of a previous call behind.
  out.clear();
  read = total = 0;
  if (level != 1) return ERROR_INVALID_LEVEL;
  // Any nonzero recursive value counts as true, so 2 means the same as 1 to the backend.
  LAN_PART_FORWARD(server, Access, NetAccessEnum(NetBareServer(server), base, recursive != 0, buf, out, read, total));
}
APIRET NetAccessGetUserPerms(std::string_view server, std::string_view user, std::string_view resource, uint16_t& perms) {
  // A call that fails before the backend answers leaves no rights set.
  perms = 0;
  LAN_PART_FORWARD(server, Access, NetAccessGetUserPerms(NetBareServer(server), user, resource, perms));
}

// ---- The size-limit functions (found by name) ------------------------------------------

APIRET NetDASDGetInfo(std::string_view server, std::string_view path, uint32_t level, uint32_t buf, DASD_INFO_0& info,
                      uint32_t& avail) {
  avail = 0;
  if (level != 0) return ERROR_INVALID_LEVEL;
  // The flag is all that separates this call from NetDASDCheck: both use the same backend method,
  // with false here and true there.
  LAN_PART_FORWARD(server, Access, NetDASDGetInfo(NetBareServer(server), path, false, buf, info, avail));
}
APIRET NetDASDCheck(std::string_view server, std::string_view path, uint32_t level, uint32_t buf, DASD_INFO_0& info,
                    uint32_t& avail) {
  avail = 0;
  if (level != 0) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetDASDGetInfo(NetBareServer(server), path, true, buf, info, avail));
}
// There is no path argument, unlike in the get and delete calls: the backend receives only the
// record, which carries its own resource name.
APIRET NetDASDSetInfo(std::string_view server, uint32_t level, const DASD_INFO_0& info, uint32_t buf) {
  if (level != 0) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetDASDSetInfo(NetBareServer(server), info, buf));
}
APIRET NetDASDAdd(std::string_view server, uint32_t level, const DASD_INFO_0& info, uint32_t buf) {
  if (level != 0) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetDASDAdd(NetBareServer(server), info, buf));
}
APIRET NetDASDDel(std::string_view server, std::string_view path) {
  LAN_PART_FORWARD(server, Access, NetDASDDel(NetBareServer(server), path));
}
APIRET NetDASDEnum(std::string_view server, std::string_view path, uint32_t level, uint32_t buf,
                   std::vector<DASD_INFO_0>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  if (level != 0) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Access, NetDASDEnum(NetBareServer(server), path, buf, out, read, total));
}
