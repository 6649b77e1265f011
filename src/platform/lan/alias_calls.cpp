// The alias and application calls of the program: each goes to the
// alias part of the backend that answers for its target server.
#include "platform/lan/lan_alias.h"
#include "platform/lan/lan_util.h"

// The name is not added, because it has a fixed width inside the fixed part. The parameter only
// selects the overload.
uint32_t NetRecordSize(const ALIAS_INFO_0&) { return ALIAS_INFO_0_SIZE; }
// The extra 1 is the terminating zero: a remark of 5 characters adds 6 bytes, an empty one still
// adds 1.
uint32_t NetRecordSize(const ALIAS_INFO_1& r) { return ALIAS_INFO_1_SIZE + static_cast<uint32_t>(r.ai1_remark.size() + 1); }
// Three texts are counted on top of the fixed part: remark, path and device pool. The other text
// members, such as the server and the queue, add nothing.
uint32_t NetRecordSize(const ALIAS_INFO_2& r) {
  return ALIAS_INFO_2_SIZE + static_cast<uint32_t>(r.ai2_remark.size() + 1 + r.ai2_path.size() + 1 + r.ai2_device_pool.size() + 1);
}
uint32_t NetRecordSize(const APP_INFO_2& r) {
  return APP_INFO_2_SIZE + static_cast<uint32_t>(r.app2_remark.size() + 1 + r.app2_command.size() + 1 +
                                                 r.app2_params.size() + 1 + r.app2_prog_path.size() + 1 +
                                                 r.app2_wd_path.size() + 1);
}
// The cast selects the APP_INFO_2 overload; without it the function would call itself without end.
// That overload already includes APP_INFO_2_SIZE, so only the difference is added, which makes the
// total APP_INFO_3_SIZE plus the texts plus the dynamic entries.
uint32_t NetRecordSize(const APP_INFO_3& r) {
  return NetRecordSize(static_cast<const APP_INFO_2&>(r)) + (APP_INFO_3_SIZE - APP_INFO_2_SIZE) +
         APP_DYNAMIC_SIZE * static_cast<uint32_t>(r.app3_dynamic.size());
}

// Builds the share that an alias stands for. Permissions, current uses and password are not set
// from the alias and keep the defaults of SHARE_INFO_2.
SHARE_INFO_2 NetAliasShareRecord(const ALIAS_INFO_2& a) {
  SHARE_INFO_2 s;
  s.shi2_remark = a.ai2_remark;
  // The alias limit has a wider range than the signed 16-bit share limit. 0x7FFF is kept as 32767,
  // while 0x8000 and above become -1, the default of the share record, and not some other negative
  // number.
  s.shi2_max_uses = a.ai2_max_users >= 0x8000 ? int16_t{-1} : static_cast<int16_t>(a.ai2_max_users);
  if (a.ai2_type == ALIAS_TYPE_FILE) {
    s.shi2_type = STYPE_DISKTREE;
    s.shi2_path = a.ai2_path;
    s.shi2_netname = a.ai2_share_name;
  } else if (a.ai2_type == ALIAS_TYPE_PRINTER) {
    s.shi2_type = STYPE_PRINTQ;
    s.shi2_path = a.ai2_queue;
    s.shi2_netname = a.ai2_share_name;
  } else {
    // Every type other than file and printer ends up here. The share is then named after the alias
    // itself, not after ai2_share_name.
    s.shi2_type = STYPE_DEVICE;
    s.shi2_path = a.ai2_device_pool;
    s.shi2_netname = a.ai2_name;
  }
  return s;
}

APIRET NetAliasAdd(std::string_view server, uint32_t level, const ALIAS_INFO_2& info, uint32_t buf) {
  if (level != 2) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetAliasAdd(NetBareServer(server), info, buf));
}
// The last argument is accepted for the sake of the interface and ignored.
APIRET NetAliasDel(std::string_view server, std::string_view alias, uint32_t) {
  LAN_PART_FORWARD(server, Oem, NetAliasDel(NetBareServer(server), alias));
}
APIRET NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t level, uint32_t buf, ALIAS_INFO_2& info,
                       uint32_t& avail) {
  if (level != 2) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetAliasGetInfo(NetBareServer(server), alias, buf, info, avail));
}
// The type of info picks the overload and level must agree with it: an ALIAS_INFO_1 with level 2
// is refused.
APIRET NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t level, uint32_t buf, ALIAS_INFO_1& info,
                       uint32_t& avail) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  ALIAS_INFO_2 whole;
  // Reads the full record through the level 2 overload without a size limit. With the caller's
  // buf, a level 1 record that fits could be refused because the larger record does not. The real
  // buf is applied afterwards to the short record.
  APIRET rc = NetAliasGetInfo(server, alias, 2, UINT32_MAX, whole, avail);
  if (rc) return rc;
  return NetFitRecord(ALIAS_INFO_1{whole.ai2_name, whole.ai2_remark, whole.ai2_type}, buf, info, avail);
}
APIRET NetAliasSetInfo(std::string_view server, std::string_view alias, uint32_t level, const ALIAS_INFO_2& info,
                       uint32_t buf, uint32_t parmnum) {
  if (level != 2) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetAliasSetInfo(NetBareServer(server), alias, info, buf, parmnum));
}
APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_2>& out,
                    uint32_t& read, uint32_t& total) {
  LAN_PART_FORWARD(server, Oem, NetAliasEnum(NetBareServer(server), typeMask, buf, out, read, total));
}
APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_1>& out,
                    uint32_t& read, uint32_t& total) {
  out.clear();
  std::vector<ALIAS_INFO_2> all;
  // The enumeration runs unlimited for the same reason as in the level 1 NetAliasGetInfo: the
  // caller's buffer must be measured in short records. read and total are passed again to
  // NetFitRecords, which applies buf. If the backend fails, out stays empty.
  APIRET rc = NetAliasEnum(server, typeMask, UINT32_MAX, all, read, total);
  if (rc) return rc;
  for (auto& a : all) out.push_back({a.ai2_name, a.ai2_remark, a.ai2_type});
  return NetFitRecords(out, buf, read, total);
}
APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_0>& out,
                    uint32_t& read, uint32_t& total) {
  out.clear();
  std::vector<ALIAS_INFO_2> all;
  APIRET rc = NetAliasEnum(server, typeMask, UINT32_MAX, all, read, total);
  if (rc) return rc;
  // Only the name is carried over, so NetFitRecords counts ALIAS_INFO_0_SIZE for each alias.
  for (auto& a : all) out.push_back({a.ai2_name});
  return NetFitRecords(out, buf, read, total);
}

// Works on a backend the caller already holds. server is where the alias is defined, while the
// share is made on the machine named inside the alias; both steps use this same backend.
APIRET NetAliasShareOn(NetBackend& backend, std::string_view server, std::string_view alias) {
  NetOemBackend* oem = backend.Oem();
  if (oem == nullptr) return ERROR_NOT_SUPPORTED;
  ALIAS_INFO_2 a;
  uint32_t avail = 0;
  // The alias has to fit in 8192 bytes; a failure of this read ends the call before any share is
  // touched.
  if (APIRET rc = oem->NetAliasGetInfo(NetBareServer(server), alias, 8192, a, avail)) return rc;
  // An alias without a server names no machine to share on, so it gets the same answer.
  if (a.ai2_ext_flags != ALIAS_EXT_NONE || a.ai2_server.empty()) return ERROR_NOT_SUPPORTED;   // an external resource
  SHARE_INFO_2 s = NetAliasShareRecord(a);
  std::string host = "\\\\" + NetBareServer(a.ai2_server);
  SHARE_INFO_0 there;
  // Only the return code matters here, so the smallest record is asked for; its 13 bytes fit
  // easily in 80. Any failure leads to the add, whose own code is then what the caller sees.
  if (backend.NetShareGetInfo(host, s.shi2_netname, 80, there, avail) != NO_ERROR) return backend.NetShareAdd(host, s, 8192);
  // The share exists already, so all its settings are rewritten from the alias, including the
  // members NetAliasShareRecord leaves at their defaults.
  return backend.NetShareSetInfo(host, s.shi2_netname, s, 8192, PARMNUM_ALL);
}

APIRET NetAliasShare(std::string_view server, std::string_view alias) {
  // The shared pointer keeps the backend alive until NetAliasShareOn has returned, since that
  // function takes only a reference.
  std::shared_ptr<NetBackend> backend = LanBackendFor(server);
  if (!backend) return ERROR_BAD_NETPATH;
  return NetAliasShareOn(*backend, server, alias);
}

APIRET NetUserGetLogonAsn(std::string_view server, std::string_view user, uint32_t level, uint16_t typeMask, uint32_t buf,
                          std::vector<LOGON_ASN>& out, uint32_t& avail) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetUserGetLogonAsn(NetBareServer(server), user, typeMask, buf, out, avail));
}
// count is passed beside the list and is not compared here with its size.
APIRET NetUserSetLogonAsn(std::string_view server, std::string_view user, uint32_t level,
                          const std::vector<LOGON_ASN>& list, uint32_t buf, uint32_t count) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetUserSetLogonAsn(NetBareServer(server), user, list, buf, count));
}
APIRET NetUserGetAppSel(std::string_view server, std::string_view user, uint32_t level, uint16_t kind, uint32_t buf,
                        std::vector<USER_APP>& out, uint32_t& avail) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetUserGetAppSel(NetBareServer(server), user, kind, buf, out, avail));
}
APIRET NetUserSetAppSel(std::string_view server, std::string_view user, uint32_t level, const std::vector<USER_APP>& list,
                        uint32_t buf, uint32_t count) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetUserSetAppSel(NetBareServer(server), user, list, buf, count));
}
APIRET NetUserDCDBInit(std::string_view server, std::string_view user, uint32_t) {
  LAN_PART_FORWARD(server, Oem, NetUserDCDBInit(NetBareServer(server), user));
}
// The unnamed text argument is ignored, as in the other application calls. Adding takes level 3
// only, while get, set and enumerate also take level 2.
APIRET NetAppAdd(std::string_view server, std::string_view, uint32_t level, const APP_INFO_3& info, uint32_t buf) {
  if (level != 3) return ERROR_INVALID_LEVEL;
  LAN_PART_FORWARD(server, Oem, NetAppAdd(NetBareServer(server), info, buf));
}
APIRET NetAppDel(std::string_view server, std::string_view, std::string_view id) {
  LAN_PART_FORWARD(server, Oem, NetAppDel(NetBareServer(server), id));
}
APIRET NetAppGetInfo(std::string_view server, std::string_view, std::string_view id, uint32_t level, uint32_t buf,
                     APP_INFO_3& info, uint32_t& avail) {
  // Both levels use an APP_INFO_3, so the type cannot tell them apart and the level has to be
  // tested at run time.
  if (level != 2 && level != 3) return ERROR_INVALID_LEVEL;
  // keep owns the backend for as long as the raw oem pointer is used, so it must stay in scope to
  // the end of the function. why receives the code to return when there is no such part.
  std::shared_ptr<NetBackend> keep;
  APIRET why = 0;
  NetOemBackend* oem = LanPartFor(server, &NetBackend::Oem, keep, why);
  if (oem == nullptr) return why;
  if (level == 3) return oem->NetAppGetInfo(NetBareServer(server), id, buf, info, avail);
  APIRET rc = oem->NetAppGetInfo(NetBareServer(server), id, UINT32_MAX, info, avail);
  if (rc) return rc;
  // A level 2 caller must not see dynamic assignments. The size is then worked out again with the
  // level 2 overload, replacing the level 3 size the backend reported.
  info.app3_dynamic.clear();
  avail = NetRecordSize(static_cast<const APP_INFO_2&>(info));
  // A record of exactly buf bytes fits. info is already filled when NERR_BufTooSmall is returned.
  return avail > buf ? NERR_BufTooSmall : NO_ERROR;
}
APIRET NetAppSetInfo(std::string_view server, std::string_view, std::string_view id, uint32_t level,
                     const APP_INFO_3& info, uint32_t buf, uint32_t parmnum) {
  if (level != 2 && level != 3) return ERROR_INVALID_LEVEL;
  std::shared_ptr<NetBackend> keep;
  APIRET why = 0;
  NetOemBackend* oem = LanPartFor(server, &NetBackend::Oem, keep, why);
  if (oem == nullptr) return why;
  if (level == 3) return oem->NetAppSetInfo(NetBareServer(server), id, info, buf, parmnum);
  // Level 2 keeps the dynamic assignments.
  APIRET rc = NO_ERROR;
  APP_INFO_3 now;
  uint32_t avail = 0;
  // The current record is read first to obtain its dynamic assignments. If that fails, for
  // instance for an unknown id, nothing is written.
  if ((rc = oem->NetAppGetInfo(NetBareServer(server), id, UINT32_MAX, now, avail))) return rc;
  APP_INFO_3 whole;
  // Assigning through the base type copies the level 2 members alone, so anything the caller left
  // in app3_dynamic is ignored.
  static_cast<APP_INFO_2&>(whole) = info;
  whole.app3_dynamic = now.app3_dynamic;
  // The caller's buffer is tested against what the caller supplied, without the assignments added
  // above. It has to happen here, because the write below passes no limit.
  if (NetRecordSize(static_cast<const APP_INFO_2&>(info)) > buf) return NERR_BufTooSmall;
  return oem->NetAppSetInfo(NetBareServer(server), id, whole, UINT32_MAX, parmnum);
}
APIRET NetAppEnum(std::string_view server, std::string_view, uint32_t level, uint16_t type, uint32_t buf,
                  std::vector<APP_INFO_3>& out, uint32_t& read, uint32_t& total) {
  if (level != 2 && level != 3) return ERROR_INVALID_LEVEL;
  std::shared_ptr<NetBackend> keep;
  APIRET why = 0;
  NetOemBackend* oem = LanPartFor(server, &NetBackend::Oem, keep, why);
  if (oem == nullptr) return why;
  if (level == 3) return oem->NetAppEnum(NetBareServer(server), type, buf, out, read, total);
  APIRET rc = oem->NetAppEnum(NetBareServer(server), type, UINT32_MAX, out, read, total);
  if (rc) return rc;
  // Copying into the base type drops the dynamic part, so NetFitRecords measures level 2 records.
  // With level 3 sizes, fewer records would seem to fit.
  std::vector<APP_INFO_2> two;
  for (auto& a : out) two.push_back(a);
  rc = NetFitRecords(two, buf, read, total);
  // Cuts the full list to the number that fitted: if five were read and three fit, the first three
  // remain. The result of the fitting is returned only after this, so ERROR_MORE_DATA still comes
  // with usable records.
  out.resize(two.size());
  for (auto& a : out) a.app3_dynamic.clear();
  return rc;
}
