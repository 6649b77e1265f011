// Sizes of the NET records as buffers count them: the fixed part of the
// level and each text with its terminating zero.
#include "platform/lan/lan.h"
#include "platform/lan/lan_util.h"

// Adds up how many bytes one NET record takes in a caller's buffer, with one overload for each
// record type, so the type of the argument picks the sum. A record with no counted texts gives its
// size constant alone and leaves the parameter unnamed. The others start from that constant and
// add NetTextSize for each text field counted. The functions only read the record and share no
// state, so the order of calls is free. A text field added to a record has to be added to its sum
// too.
uint32_t NetRecordSize(const USER_INFO_0&) { return USER_INFO_0_SIZE; }
uint32_t NetRecordSize(const USER_INFO_10& r) {
  return USER_INFO_10_SIZE + NetTextSize(r.usri10_comment) + NetTextSize(r.usri10_usr_comment) + NetTextSize(r.usri10_full_name);
}
uint32_t NetRecordSize(const USER_INFO_2& r) {
  // The logon hours are a table of fixed length and not a text, so their byte count is added as it
  // stands, without NetTextSize and whatever the table holds.
  return USER_INFO_2_SIZE + NetTextSize(r.usri2_home_dir) + NetTextSize(r.usri2_comment) + NetTextSize(r.usri2_script_path) +
         NetTextSize(r.usri2_full_name) + NetTextSize(r.usri2_usr_comment) + NetTextSize(r.usri2_parms) + NetTextSize(r.usri2_workstations) +
         static_cast<uint32_t>(LOGON_HOURS_BYTES) + NetTextSize(r.usri2_logon_server);
}
uint32_t NetRecordSize(const GROUP_INFO_0&) { return GROUP_INFO_0_SIZE; }
uint32_t NetRecordSize(const GROUP_INFO_1& r) { return GROUP_INFO_1_SIZE + NetTextSize(r.grpi1_comment); }
uint32_t NetRecordSize(const SHARE_INFO_0&) { return SHARE_INFO_0_SIZE; }
uint32_t NetRecordSize(const SHARE_INFO_1& r) { return SHARE_INFO_1_SIZE + NetTextSize(r.shi1_remark); }
// Level 2 counts the path as well as the remark; level 1 counts the remark alone.
uint32_t NetRecordSize(const SHARE_INFO_2& r) { return SHARE_INFO_2_SIZE + NetTextSize(r.shi2_remark) + NetTextSize(r.shi2_path); }
uint32_t NetRecordSize(const SESSION_INFO_2& r) {
  return SESSION_INFO_2_SIZE + NetTextSize(r.sesi2_cname) + NetTextSize(r.sesi2_username) + NetTextSize(r.sesi2_cltype_name);
}
uint32_t NetRecordSize(const CONNECTION_INFO_1& r) {
  return CONNECTION_INFO_1_SIZE + NetTextSize(r.coni1_username) + NetTextSize(r.coni1_netname);
}
uint32_t NetRecordSize(const FILE_INFO_2&) { return FILE_INFO_2_SIZE; }
uint32_t NetRecordSize(const FILE_INFO_3& r) { return FILE_INFO_3_SIZE + NetTextSize(r.fi3_pathname) + NetTextSize(r.fi3_username); }
uint32_t NetRecordSize(const USE_INFO_0& r) { return USE_INFO_0_SIZE + NetTextSize(r.ui0_remote); }
// Levels 0 and 1 count the same single text, so their sums differ only by the size constants.
uint32_t NetRecordSize(const USE_INFO_1& r) { return USE_INFO_1_SIZE + NetTextSize(r.ui1_remote); }
uint32_t NetRecordSize(const WKSTA_INFO_10& r) {
  return WKSTA_INFO_10_SIZE + NetTextSize(r.wki10_computername) + NetTextSize(r.wki10_username) + NetTextSize(r.wki10_langroup) +
         NetTextSize(r.wki10_logon_domain) + NetTextSize(r.wki10_oth_domains);
}
uint32_t NetRecordSize(const SERVER_INFO_2& r) { return SERVER_INFO_2_SIZE + NetTextSize(r.sv2_comment); }
uint32_t NetRecordSize(const USER_LOGON_INFO_1& r) {
  return USER_LOGON_INFO_1_SIZE + NetTextSize(r.usrlog1_logon_server);
}
uint32_t NetRecordSize(const UPM_USER_LOGON&) { return UPM_LOGON_ENTRY_SIZE; }
uint32_t NetRecordSize(const USER_MODALS_INFO_0&) { return USER_MODALS_INFO_0_SIZE; }
