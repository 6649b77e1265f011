// Sizes of the NET records as buffers count them: the fixed part of the
// level and each text with its terminating zero.
#include "platform/lan/lan.h"

namespace {
uint32_t T(const std::string& s) { return static_cast<uint32_t>(s.size() + 1); }
}  // namespace

uint32_t NetRecordSize(const USER_INFO_0&) { return USER_INFO_0_SIZE; }
uint32_t NetRecordSize(const USER_INFO_10& r) {
  return USER_INFO_10_SIZE + T(r.usri10_comment) + T(r.usri10_usr_comment) + T(r.usri10_full_name);
}
uint32_t NetRecordSize(const USER_INFO_2& r) {
  return USER_INFO_2_SIZE + T(r.usri2_home_dir) + T(r.usri2_comment) + T(r.usri2_script_path) +
         T(r.usri2_full_name) + T(r.usri2_usr_comment) + T(r.usri2_parms) + T(r.usri2_workstations) +
         static_cast<uint32_t>(LOGON_HOURS_BYTES) + T(r.usri2_logon_server);
}
uint32_t NetRecordSize(const GROUP_INFO_0&) { return GROUP_INFO_0_SIZE; }
uint32_t NetRecordSize(const GROUP_INFO_1& r) { return GROUP_INFO_1_SIZE + T(r.grpi1_comment); }
uint32_t NetRecordSize(const SHARE_INFO_0&) { return SHARE_INFO_0_SIZE; }
uint32_t NetRecordSize(const SHARE_INFO_1& r) { return SHARE_INFO_1_SIZE + T(r.shi1_remark); }
uint32_t NetRecordSize(const SHARE_INFO_2& r) { return SHARE_INFO_2_SIZE + T(r.shi2_remark) + T(r.shi2_path); }
uint32_t NetRecordSize(const SESSION_INFO_2& r) {
  return SESSION_INFO_2_SIZE + T(r.sesi2_cname) + T(r.sesi2_username) + T(r.sesi2_cltype_name);
}
uint32_t NetRecordSize(const CONNECTION_INFO_1& r) {
  return CONNECTION_INFO_1_SIZE + T(r.coni1_username) + T(r.coni1_netname);
}
uint32_t NetRecordSize(const FILE_INFO_2&) { return FILE_INFO_2_SIZE; }
uint32_t NetRecordSize(const FILE_INFO_3& r) { return FILE_INFO_3_SIZE + T(r.fi3_pathname) + T(r.fi3_username); }
uint32_t NetRecordSize(const USE_INFO_0& r) { return USE_INFO_0_SIZE + T(r.ui0_remote); }
uint32_t NetRecordSize(const USE_INFO_1& r) { return USE_INFO_1_SIZE + T(r.ui1_remote); }
uint32_t NetRecordSize(const WKSTA_INFO_10& r) {
  return WKSTA_INFO_10_SIZE + T(r.wki10_computername) + T(r.wki10_username) + T(r.wki10_langroup) +
         T(r.wki10_logon_domain) + T(r.wki10_oth_domains);
}
uint32_t NetRecordSize(const SERVER_INFO_2& r) { return SERVER_INFO_2_SIZE + T(r.sv2_comment); }
uint32_t NetRecordSize(const USER_LOGON_INFO_1& r) {
  return USER_LOGON_INFO_1_SIZE + T(r.usrlog1_logon_server);
}
uint32_t NetRecordSize(const UPM_USER_LOGON&) { return UPM_LOGON_ENTRY_SIZE; }
uint32_t NetRecordSize(const USER_MODALS_INFO_0&) { return USER_MODALS_INFO_0_SIZE; }
