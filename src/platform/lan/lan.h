// LAN services of the platform: the NET API of the server and requester,
// and the User Profile Management logon calls.
//
// Every call takes the target server first ("\\NAME", or "" for this
// workstation) and returns 0 or a return code.  Records are those of the
// old interface with their fixed text widths; text members are strings.
// The caller's buffer size is honoured as the old interface counted it:
// the fixed part of each record plus each text with its terminating zero
// (see the *_SIZE constants).  An enumeration that does not fit returns
// ERROR_MORE_DATA with the whole records that fit and the true total; a
// GetInfo whose record does not fit returns NERR_BufTooSmall and the size
// it needs in totalAvail.
//
// The calls are answered by a NetBackend chosen per target server: the
// first registered backend that answers for the name serves it.  Backend
// libraries (platform/embedded) register themselves; this seam never
// includes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"

// ---- Return codes -------------------------------------------------------------
constexpr APIRET ERROR_NETWORK_BUSY = 54;
constexpr APIRET ERROR_ALREADY_ASSIGNED = 85;
constexpr APIRET ERROR_INVALID_PASSWORD = 86;

constexpr APIRET NERR_Success = 0;
constexpr APIRET NERR_NoNetworkResource = 2105;
constexpr APIRET NERR_ServerNotStarted = 2114;
constexpr APIRET NERR_RedirectedPath = 2117;
constexpr APIRET NERR_UnknownDevDir = 2116;
constexpr APIRET NERR_DuplicateShare = 2118;
constexpr APIRET NERR_BufTooSmall = 2123;
constexpr APIRET NERR_InternalError = 2140;
constexpr APIRET NERR_NotLoggedOn = 2201;
constexpr APIRET NERR_BadUsername = 2202;
constexpr APIRET NERR_BadPassword = 2203;
constexpr APIRET NERR_AlreadyLoggedOn = 2200;
constexpr APIRET NERR_LogonServerNotFound = 2215;
constexpr APIRET NERR_GroupNotFound = 2220;
constexpr APIRET NERR_UserNotFound = 2221;
constexpr APIRET NERR_ACFNotFound = 2222;
constexpr APIRET NERR_GroupExists = 2223;
constexpr APIRET NERR_UserExists = 2224;
constexpr APIRET NERR_ACFNotLoaded = 2227;
constexpr APIRET NERR_ACFFileIOFail = 2229;
constexpr APIRET NERR_ActiveConns = 2231;
constexpr APIRET NERR_SpeGroupOp = 2234;
constexpr APIRET NERR_UserInGroup = 2236;
constexpr APIRET NERR_UserNotInGroup = 2237;
constexpr APIRET NERR_AccountDisabled = 2238;
constexpr APIRET NERR_AccountExpired = 2239;
constexpr APIRET NERR_InvalidWorkstation = 2240;
constexpr APIRET NERR_InvalidLogonHours = 2241;
constexpr APIRET NERR_PasswordExpired = 2242;
constexpr APIRET NERR_PasswordCantChange = 2243;
constexpr APIRET NERR_PasswordTooShort = 2245;
constexpr APIRET NERR_BadDatabase = 2247;
constexpr APIRET NERR_UseNotFound = 2250;
constexpr APIRET NERR_NetNameNotFound = 2310;
constexpr APIRET NERR_ClientNameNotFound = 2312;
constexpr APIRET NERR_FileIdNotFound = 2314;
constexpr APIRET NERR_ExecFailure = 2315;
constexpr APIRET NERR_TmpFile = 2316;
constexpr APIRET NERR_TooMuchData = 2317;
constexpr APIRET NERR_DevInUse = 2404;
constexpr APIRET NERR_InvalidComputer = 2351;
// The account is locked after too many failed logons (the domain's
// lockout policy); no text of the old message file.
constexpr APIRET NERR_AccountLockedOut = 2702;
constexpr APIRET NERR_LastAdmin = 2452;   // no administrator would be left who can log on
constexpr APIRET NERR_DCNotFound = 2453;

// UPM codes: 0xFB00 + the number of the UPM message.
constexpr APIRET UPM_BASE = 0xFB00;
constexpr APIRET UPM_LOGGED = UPM_BASE + 1;          // another logon is in process
constexpr APIRET UPM_BAD_TYPE = UPM_BASE + 2;        // bad remote type
constexpr APIRET UPM_BAD_PASSWORD = UPM_BASE + 5;    // failed security clearance
constexpr APIRET UPM_BAD_PARAMETER = UPM_BASE + 6;
constexpr APIRET UPM_NOT_LOGGED = UPM_BASE + 16;     // no logon for this domain
constexpr APIRET UPM_ACTIVE = UPM_BASE + 18;         // a domain logon is active
constexpr APIRET UPM_ALREADY_ON_DOMAIN = UPM_BASE + 22;
constexpr APIRET UPM_PASSWORD_EXP = UPM_BASE + 23;   // the password is expired
constexpr APIRET UPM_UNAVAIL = UPM_BASE + 24;        // the remote node could not be contacted
constexpr APIRET UPM_MORE_DATA = UPM_BASE + 35;      // the buffer is too small

// ---- Names, rights and flags ---------------------------------------------------
constexpr size_t UNLEN = 20;        // user and group names
constexpr size_t GNLEN = 20;
constexpr size_t NNLEN = 12;        // share names
constexpr size_t DEVLEN = 8;        // devices
constexpr size_t CNLEN = 15;        // computer names
constexpr size_t DNLEN = 15;        // domain names
constexpr size_t MAXCOMMENTSZ = 48; // comments and remarks
constexpr size_t PWLEN = 14;        // user passwords as typed
constexpr size_t SHPWLEN = 8;       // share passwords
constexpr size_t PATHLEN = 256;

constexpr uint16_t USER_PRIV_GUEST = 0;
constexpr uint16_t USER_PRIV_USER = 1;
constexpr uint16_t USER_PRIV_ADMIN = 2;

constexpr uint16_t UF_SCRIPT = 0x0001;
constexpr uint16_t UF_ACCOUNTDISABLE = 0x0002;
constexpr uint16_t UF_NODELETE = 0x0004;         // cannot be deleted
constexpr uint16_t UF_PASSWD_NOTREQD = 0x0020;
constexpr uint16_t UF_PASSWD_CANT_CHANGE = 0x0040;

constexpr uint32_t AF_OP_PRINT = 0x1;
constexpr uint32_t AF_OP_COMM = 0x2;
constexpr uint32_t AF_OP_SERVER = 0x4;
constexpr uint32_t AF_OP_ACCOUNTS = 0x8;

constexpr uint16_t ACCESS_READ = 0x01;
constexpr uint16_t ACCESS_WRITE = 0x02;
constexpr uint16_t ACCESS_CREATE = 0x04;
constexpr uint16_t ACCESS_EXEC = 0x08;
constexpr uint16_t ACCESS_DELETE = 0x10;
constexpr uint16_t ACCESS_ATRIB = 0x20;
constexpr uint16_t ACCESS_PERM = 0x40;
constexpr uint16_t ACCESS_GROUP = 0x8000;

constexpr uint16_t STYPE_DISKTREE = 0;
constexpr uint16_t STYPE_PRINTQ = 1;
constexpr uint16_t STYPE_DEVICE = 2;
constexpr uint16_t STYPE_IPC = 3;

constexpr uint16_t USE_OK = 0;
constexpr uint16_t USE_PAUSED = 1;
constexpr uint16_t USE_SESSLOST = 2;   // shown as "Disconnected"
constexpr uint16_t USE_NETERR = 3;
constexpr uint16_t USE_RECONN = 5;
constexpr uint16_t USE_WILDCARD = 0xFFFF;
constexpr uint16_t USE_DISKDEV = 0;
constexpr uint16_t USE_SPOOLDEV = 1;
constexpr uint16_t USE_CHARDEV = 2;
constexpr uint16_t USE_IPC = 3;
constexpr uint16_t USE_NOFORCE = 0;
constexpr uint16_t USE_FORCE = 1;
constexpr uint16_t USE_LOTS_OF_FORCE = 2;

constexpr uint32_t SV_TYPE_WORKSTATION = 0x0001;
constexpr uint32_t SV_TYPE_SERVER = 0x0002;
constexpr uint32_t SV_TYPE_DOMAIN_CTRL = 0x0008;
constexpr uint32_t SV_TYPE_NT = 0x1000;

constexpr uint16_t SESS_GUEST = 1;
constexpr uint16_t SESS_NOENCRYPTION = 2;   // the account has no password

constexpr uint32_t PERM_FILE_READ = 0x1;
constexpr uint32_t PERM_FILE_WRITE = 0x2;
constexpr uint32_t PERM_FILE_CREATE = 0x4;

// NetUserSetInfo parameter numbers.
constexpr uint32_t PARMNUM_ALL = 0;
constexpr uint32_t USER_PASSWORD_EXPIRED_PARMNUM = 100;

// NetUserGetInfo level 2 never returns a password: the password member
// holds this text, which nobody can type into a trimmed field.  Written
// back unchanged it keeps the password; "" clears it; any other text sets it.
constexpr std::string_view USER_PASSWORD_KEEP = "              ";   // 14 blanks

// NetWkstaSetUID2 logoff force levels.
constexpr uint16_t WKSTA_NOFORCE = 0;
constexpr uint16_t WKSTA_FORCE = 1;
constexpr uint16_t WKSTA_LOTS_OF_FORCE = 3;

// UPM remote types and verification flags.
constexpr uint16_t UPM_LOCAL = 1;
constexpr uint16_t UPM_DNODE = 2;
constexpr uint16_t UPM_DOMAIN = 3;
constexpr uint16_t UPM_DOMAIN_MAX_FORCE = 4;
constexpr uint16_t UPM_LOCAL_HPFS = 21;
constexpr uint16_t UPM_FL_LOCVER = 1;
constexpr uint16_t UPM_FL_NOVER = 2;
constexpr uint16_t UPM_FL_DOMVER = 3;
constexpr size_t UPM_UIDLEN = 10;
constexpr uint16_t UPM_ACTIVE_QUERY = 22;

// ---- Records --------------------------------------------------------------------
// Size of the fixed part of each record as the old interface laid it out;
// the texts are counted on top, each with its terminating zero.
constexpr uint32_t USER_INFO_0_SIZE = 21;
constexpr uint32_t USER_INFO_10_SIZE = 34;
constexpr uint32_t USER_INFO_2_SIZE = 112;
constexpr uint32_t GROUP_INFO_0_SIZE = 21;
constexpr uint32_t GROUP_INFO_1_SIZE = 26;
constexpr uint32_t SHARE_INFO_0_SIZE = 13;
constexpr uint32_t SHARE_INFO_1_SIZE = 20;
constexpr uint32_t SHARE_INFO_2_SIZE = 40;
constexpr uint32_t SESSION_INFO_2_SIZE = 30;
constexpr uint32_t CONNECTION_INFO_1_SIZE = 20;
constexpr uint32_t FILE_INFO_2_SIZE = 4;
constexpr uint32_t FILE_INFO_3_SIZE = 16;
constexpr uint32_t USE_INFO_0_SIZE = 14;
constexpr uint32_t USE_INFO_1_SIZE = 26;
constexpr uint32_t WKSTA_INFO_10_SIZE = 22;
constexpr uint32_t SERVER_INFO_2_SIZE = 26;
constexpr uint32_t USER_LOGON_INFO_1_SIZE = 60;
constexpr uint32_t UPM_LOGON_ENTRY_SIZE = 33;
constexpr size_t LOGON_HOURS_BYTES = 21;

struct USER_INFO_0 {
  std::string usri0_name;
};
struct USER_INFO_10 {
  std::string usri10_name;
  std::string usri10_comment;
  std::string usri10_usr_comment;
  std::string usri10_full_name;
};
struct USER_INFO_2 {
  std::string usri2_name;
  std::string usri2_password;      // USER_PASSWORD_KEEP when read
  int32_t usri2_password_age = 0;  // seconds since the password was set
  uint16_t usri2_priv = USER_PRIV_USER;
  std::string usri2_home_dir;
  std::string usri2_comment;
  uint16_t usri2_flags = UF_SCRIPT;
  std::string usri2_script_path;
  uint32_t usri2_auth_flags = 0;
  std::string usri2_full_name;
  std::string usri2_usr_comment;
  std::string usri2_parms;
  std::string usri2_workstations;  // up to 8 names, blank-separated; "" = any
  int32_t usri2_last_logon = 0;
  int32_t usri2_last_logoff = 0;
  int32_t usri2_acct_expires = -1; // -1 never
  int32_t usri2_max_storage = -1;  // KB, -1 unlimited
  uint16_t usri2_units_per_week = 168;
  std::string usri2_logon_hours;   // 21 bytes: bit 24*day+hour, Sunday 0h first
  uint16_t usri2_bad_pw_count = 0;
  uint16_t usri2_num_logons = 0;
  std::string usri2_logon_server;
  uint16_t usri2_country_code = 0;
  uint16_t usri2_code_page = 0;
};
struct GROUP_INFO_0 {
  std::string grpi0_name;
};
struct GROUP_INFO_1 {
  std::string grpi1_name;
  std::string grpi1_comment;
};
struct SHARE_INFO_0 {
  std::string shi0_netname;
};
struct SHARE_INFO_1 {
  std::string shi1_netname;
  uint16_t shi1_type = STYPE_DISKTREE;
  std::string shi1_remark;
};
struct SHARE_INFO_2 {
  std::string shi2_netname;
  uint16_t shi2_type = STYPE_DISKTREE;
  std::string shi2_remark;
  uint16_t shi2_permissions = 0;
  int16_t shi2_max_uses = -1;
  uint16_t shi2_current_uses = 0;
  std::string shi2_path;       // the server's own path, "C:\DATA"
  std::string shi2_passwd;     // written only; always "" when read
};
struct SESSION_INFO_2 {
  std::string sesi2_cname;     // client computer, without backslashes
  std::string sesi2_username;
  uint16_t sesi2_num_conns = 0;
  uint16_t sesi2_num_opens = 0;
  uint16_t sesi2_num_users = 1;
  uint32_t sesi2_time = 0;     // seconds connected
  uint32_t sesi2_idle_time = 0;
  uint32_t sesi2_user_flags = 0;
  std::string sesi2_cltype_name;
};
struct CONNECTION_INFO_1 {
  uint16_t coni1_id = 0;
  uint16_t coni1_type = STYPE_DISKTREE;
  uint16_t coni1_num_opens = 0;
  uint16_t coni1_num_users = 1;
  uint32_t coni1_time = 0;
  std::string coni1_username;
  std::string coni1_netname;   // the share, or the client for a share qualifier
};
struct FILE_INFO_2 {
  uint32_t fi2_id = 0;
};
struct FILE_INFO_3 {
  uint32_t fi3_id = 0;
  uint16_t fi3_permissions = 0;
  uint16_t fi3_num_locks = 0;
  std::string fi3_pathname;    // the server's own path
  std::string fi3_username;
};
struct FRK {                   // resume key of NetFileEnum2; zero to start
  uint64_t value = 0;
};
struct USE_INFO_0 {
  std::string ui0_local;
  std::string ui0_remote;
};
struct USE_INFO_1 {
  std::string ui1_local;       // "X:", "LPT1", "" for a deviceless use
  std::string ui1_remote;      // "\\SERVER\NETNAME"
  std::string ui1_password;    // written only; never returned
  uint16_t ui1_status = USE_OK;
  uint16_t ui1_asg_type = USE_DISKDEV;
  uint16_t ui1_refcount = 0;
  uint16_t ui1_usecount = 1;
};
struct WKSTA_INFO_10 {
  std::string wki10_computername;
  std::string wki10_username;      // "" when nobody is logged on
  std::string wki10_langroup;      // the primary domain
  uint8_t wki10_ver_major = 4;
  uint8_t wki10_ver_minor = 0;
  std::string wki10_logon_domain;
  std::string wki10_oth_domains;
};
struct SERVER_INFO_2 {
  std::string sv2_name;
  uint8_t sv2_version_major = 4;
  uint8_t sv2_version_minor = 0;
  uint32_t sv2_type = 0;
  std::string sv2_comment;
};
struct USER_LOGON_INFO_1 {     // result of NetWkstaSetUID2
  uint16_t usrlog1_code = 0;   // NERR_PasswordExpired when the password must change
  std::string usrlog1_eff_name;
  uint16_t usrlog1_priv = USER_PRIV_GUEST;
  uint32_t usrlog1_auth_flags = 0;
  uint16_t usrlog1_num_logons = 0;
  uint16_t usrlog1_bad_pw_count = 0;
  int32_t usrlog1_last_logon = 0;
  std::string usrlog1_logon_server;
};
constexpr uint32_t TIMEQ_FOREVER = 0xFFFFFFFFu;
constexpr uint32_t USER_MODALS_INFO_0_SIZE = 18;
struct USER_MODALS_INFO_0 {   // password rules of the domain
  uint16_t usrmod0_min_passwd_len = 0;
  uint32_t usrmod0_max_passwd_age = TIMEQ_FOREVER;   // seconds
  uint32_t usrmod0_min_passwd_age = 0;
  uint32_t usrmod0_force_logoff = TIMEQ_FOREVER;
  uint16_t usrmod0_password_hist_len = 0;
};
struct USER_LOCKOUT_INFO {     // the domain's lockout policy (no level of the old interface)
  uint32_t threshold = 0;       // failed logons that lock an account; 0 = no lockout
  uint32_t duration = 1800;     // seconds an account stays locked
};
struct UPM_USER_LOGON {        // one entry of the current logons
  std::string userid;          // at most UPM_UIDLEN characters
  uint16_t remotetype = UPM_LOCAL;
  std::string remotename;
  uint16_t sessionid = 0;
};

// Sizes of the records with their texts, as counted against buffers.
uint32_t NetRecordSize(const USER_INFO_0& r);
uint32_t NetRecordSize(const USER_INFO_10& r);
uint32_t NetRecordSize(const USER_INFO_2& r);
uint32_t NetRecordSize(const GROUP_INFO_0& r);
uint32_t NetRecordSize(const GROUP_INFO_1& r);
uint32_t NetRecordSize(const SHARE_INFO_0& r);
uint32_t NetRecordSize(const SHARE_INFO_1& r);
uint32_t NetRecordSize(const SHARE_INFO_2& r);
uint32_t NetRecordSize(const SESSION_INFO_2& r);
uint32_t NetRecordSize(const CONNECTION_INFO_1& r);
uint32_t NetRecordSize(const FILE_INFO_2& r);
uint32_t NetRecordSize(const FILE_INFO_3& r);
uint32_t NetRecordSize(const USE_INFO_0& r);
uint32_t NetRecordSize(const USE_INFO_1& r);
uint32_t NetRecordSize(const WKSTA_INFO_10& r);
uint32_t NetRecordSize(const SERVER_INFO_2& r);
uint32_t NetRecordSize(const USER_LOGON_INFO_1& r);
uint32_t NetRecordSize(const UPM_USER_LOGON& r);
uint32_t NetRecordSize(const USER_MODALS_INFO_0& r);

// ---- Backend interface ----------------------------------------------------------
class NetOemBackend;      // aliases and applications (lan_alias.h)
class NetAccessBackend;   // access control and size limits (lan_access.h)
class SplBackend;         // print queues (platform/spl/spl.h)
class NetbiosBackend;     // NetBIOS adapters (platform/netbios/netbios.h)
// One implementation answers the calls for the servers it knows.  server
// is always the bare name ("" = this workstation) when a backend sees it.
class NetBackend {
 public:
  virtual ~NetBackend() = default;
  // True when this backend answers for the bare server name.
  virtual bool AnswersFor(std::string_view server) = 0;
  // True when this backend checks the logons to the (upper-case) domain:
  // the workstation's own backend asks it for a logon naming that domain
  // (and records the logon itself), and the domain's controller is its.
  virtual bool ChecksLogonsFor(std::string_view domain) {
    (void)domain;
    return false;
  }

  virtual APIRET NetWkstaGetInfo(std::string_view server, uint32_t buf, WKSTA_INFO_10& info, uint32_t& avail) = 0;
  virtual APIRET NetServerGetInfo(std::string_view server, uint32_t buf, SERVER_INFO_2& info, uint32_t& avail) = 0;
  virtual APIRET NetServerEnum2(std::string_view server, uint32_t buf, uint32_t typeMask, std::string_view domain,
                                std::vector<SERVER_INFO_2>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetGetDCName(std::string_view server, std::string_view domain, uint32_t buf, std::string& dc) = 0;
  virtual APIRET NetServerDiskEnum(std::string_view server, uint32_t buf, std::vector<std::string>& drives,
                                   uint32_t& read, uint32_t& total) = 0;

  virtual APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_0>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_10>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_10& info, uint32_t& avail) = 0;
  virtual APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_2& info, uint32_t& avail) = 0;
  virtual APIRET NetUserAdd(std::string_view server, const USER_INFO_2& info, uint32_t buf) = 0;
  virtual APIRET NetUserSetInfo(std::string_view server, std::string_view user, const USER_INFO_2& info, uint32_t buf, uint32_t parmnum) = 0;
  virtual APIRET NetUserSetInfo(std::string_view server, std::string_view user, uint32_t parmnum, uint32_t value) = 0;
  virtual APIRET NetUserDel(std::string_view server, std::string_view user) = 0;
  virtual APIRET NetUserGetGroups(std::string_view server, std::string_view user, uint32_t buf, std::vector<GROUP_INFO_0>& out,
                                  uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetUserSetGroups(std::string_view server, std::string_view user, const std::vector<GROUP_INFO_0>& groups,
                                  uint32_t buf, uint32_t count) = 0;
  virtual APIRET NetUserPasswordSet(std::string_view server, std::string_view user, std::string_view oldPassword,
                                    std::string_view newPassword) = 0;
  // Only the minimum length and the maximum age are kept; the other
  // members read as their defaults and must be written as such.
  virtual APIRET NetUserModalsGet(std::string_view server, uint32_t buf, USER_MODALS_INFO_0& info, uint32_t& avail) = 0;
  virtual APIRET NetUserModalsSet(std::string_view server, const USER_MODALS_INFO_0& info, uint32_t buf) = 0;

  virtual APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_0>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_1>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetGroupGetInfo(std::string_view server, std::string_view group, uint32_t buf, GROUP_INFO_1& info, uint32_t& avail) = 0;
  virtual APIRET NetGroupAdd(std::string_view server, const GROUP_INFO_1& info, uint32_t buf) = 0;
  virtual APIRET NetGroupSetInfo(std::string_view server, std::string_view group, const GROUP_INFO_1& info, uint32_t buf, uint32_t parmnum) = 0;
  virtual APIRET NetGroupDel(std::string_view server, std::string_view group) = 0;
  virtual APIRET NetGroupAddUser(std::string_view server, std::string_view group, std::string_view user) = 0;
  virtual APIRET NetGroupDelUser(std::string_view server, std::string_view group, std::string_view user) = 0;
  virtual APIRET NetGroupGetUsers(std::string_view server, std::string_view group, uint32_t buf, std::vector<USER_INFO_0>& out,
                                  uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetGroupSetUsers(std::string_view server, std::string_view group, const std::vector<USER_INFO_0>& users,
                                  uint32_t buf, uint32_t count) = 0;

  virtual APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_0>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_1>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_2>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_0& info, uint32_t& avail) = 0;
  virtual APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_1& info, uint32_t& avail) = 0;
  virtual APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_2& info, uint32_t& avail) = 0;
  virtual APIRET NetShareAdd(std::string_view server, const SHARE_INFO_2& info, uint32_t buf) = 0;
  virtual APIRET NetShareSetInfo(std::string_view server, std::string_view netname, const SHARE_INFO_2& info, uint32_t buf, uint32_t parmnum) = 0;
  virtual APIRET NetShareDel(std::string_view server, std::string_view netname, uint32_t reserved) = 0;

  virtual APIRET NetSessionEnum(std::string_view server, uint32_t buf, std::vector<SESSION_INFO_2>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetSessionDel(std::string_view server, std::string_view client, uint32_t reserved) = 0;
  virtual APIRET NetConnectionEnum(std::string_view server, std::string_view qualifier, uint32_t buf,
                                   std::vector<CONNECTION_INFO_1>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetFileEnum2(std::string_view server, std::string_view basePath, std::string_view user, uint32_t buf,
                              std::vector<FILE_INFO_2>& out, uint32_t& read, uint32_t& total, FRK& resume) = 0;
  virtual APIRET NetFileGetInfo2(std::string_view server, uint32_t fileId, uint32_t buf, FILE_INFO_3& info, uint32_t& avail) = 0;
  virtual APIRET NetFileClose2(std::string_view server, uint32_t fileId) = 0;

  virtual APIRET NetUseAdd(std::string_view server, const USE_INFO_1& info, uint32_t buf) = 0;
  virtual APIRET NetUseDel(std::string_view server, std::string_view name, uint16_t force) = 0;
  virtual APIRET NetUseEnum(std::string_view server, uint32_t buf, std::vector<USE_INFO_1>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_0& info, uint32_t& avail) = 0;
  virtual APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_1& info, uint32_t& avail) = 0;

  virtual APIRET NetWkstaSetUID2(std::string_view domain, std::string_view user, std::string_view password, uint16_t force,
                                 uint32_t buf, USER_LOGON_INFO_1& info, uint32_t& avail) = 0;
  virtual APIRET NetServerAdminCommand(std::string_view server, std::string_view command, uint16_t& result, uint32_t buf,
                                       std::string& output, uint32_t& outLen, uint32_t& totalLen) = 0;

  virtual APIRET UpmLogon(std::string_view user, std::string_view password, std::string_view remoteName,
                          uint16_t remoteType, uint16_t flags) = 0;
  virtual APIRET UpmLogoff(std::string_view user, std::string_view remoteName, uint16_t remoteType) = 0;
  virtual APIRET UpmGetLogons(uint16_t query, uint32_t buf, std::vector<UPM_USER_LOGON>& out, uint32_t& count, uint32_t& avail) = 0;

  // The file service's network paths: maps \\SERVER\SHARE to the host
  // directory of the share after checking the caller may use it, and
  // records the session and connection.
  virtual APIRET ResolveUnc(std::string_view server, std::string_view share, std::string& hostRoot) = 0;
  // Open files through a share, as the file service reports them: path is
  // relative to the share's directory.  A file closed through the NET API
  // (NetFileClose2, or a session or share deleted) is no longer open, and
  // the next operation on its handle should fail.
  virtual APIRET OpenFileAdd(std::string_view server, std::string_view share, std::string_view path, uint16_t perms,
                             uint32_t& fileId) = 0;
  virtual APIRET OpenFileRemove(std::string_view server, uint32_t fileId) = 0;
  virtual bool OpenFileStillOpen(std::string_view server, uint32_t fileId) = 0;

  // The lockout policy: read by anyone, set by administrators.  Not every
  // backend has one.
  virtual APIRET NetUserLockoutGet(std::string_view server, USER_LOCKOUT_INFO& info) {
    (void)server;
    info = {};
    return ERROR_NOT_SUPPORTED;
  }
  virtual APIRET NetUserLockoutSet(std::string_view server, const USER_LOCKOUT_INFO& info) {
    (void)server;
    (void)info;
    return ERROR_NOT_SUPPORTED;
  }
  // Adds every account of the list or none, in one change: users[i] with
  // its ordinary groups groups[i] (the special ones follow the privilege).
  // On failure, failed is the index of the record at fault (users.size()
  // when no one record is).  Not every backend offers it.
  virtual APIRET NetUserAddMany(std::string_view server, const std::vector<USER_INFO_2>& users,
                                const std::vector<std::vector<std::string>>& groups, size_t& failed) {
    (void)server;
    (void)groups;
    failed = users.size();
    return ERROR_NOT_SUPPORTED;
  }

  // A hint around a run of reading calls to one server that belong
  // together, such as a list completed record by record (NetReadBatch
  // below): the backend may answer the run from one consistent state of
  // its data and keep what it read for the rest of the run.  Every call
  // in between still answers as it would alone; a change made in between
  // is seen by the calls after it.  Only reading calls belong in a run.
  // Runs nest.  A backend may ignore them.
  virtual void ReadBatchBegin(std::string_view server) { (void)server; }
  virtual void ReadBatchEnd(std::string_view server) { (void)server; }

  // The optional parts of a backend; nullptr when it has none.
  // The domain alias and application extensions (lan_alias.h).
  virtual NetOemBackend* Oem() { return nullptr; }
  // ACLs and directory limits of this backend's machines (lan_access.h).
  virtual NetAccessBackend* Access() { return nullptr; }
  // Print queues of its machines (the spooler seam, platform/spl).
  virtual SplBackend* Spooler() { return nullptr; }
  // NetBIOS adapters of this workstation (platform/netbios).
  virtual NetbiosBackend* Netbios() { return nullptr; }
};

// ---- Opening the LAN services ---------------------------------------------------
struct LanConfig {
  std::string database;       // "[Net] Database"; "" = the default place
  std::string computerName;   // "[Net] ComputerName"; "" = the host name
  // Host directories of this machine's drives as a server ("C:" is "/"
  // unless given): the paths of its shares are read through them.
  std::vector<std::pair<char, std::string>> drives;
  // "[Net] IbmlanDirectory": the host directory of this server's IBMLAN$
  // share (the domain-database files); "" = C:\IBMLAN, or a data
  // directory of the user when C: is the host's root.
  std::string ibmlanDirectory = {};
};

// Opens this workstation's backend with the opener a backend library
// registered (UseEmbeddedDomain() does it for the embedded domain),
// registers the network path resolver with the file service and makes the
// NET calls below answer.  Returns 0, or a code with message naming what
// failed (the database file, for one).  On success message holds what the
// user must be told at start-up (the computer name made from the host name,
// a database open to other accounts), or "".
APIRET LanInitialise(const LanConfig& config, std::string& message);
// Opens the backend that answers for this workstation, or nullptr with
// rc and message.  Backends register one; the seam never names them.
using LanWorkstationOpener =
    std::function<std::shared_ptr<NetBackend>(const LanConfig& config, APIRET& rc, std::string& message)>;
void LanSetWorkstationOpener(LanWorkstationOpener opener);
// Closes the backends; the NET calls then answer ERROR_BAD_NETPATH.
void LanShutdown();
// The backend that answers for a target ("\\NAME" or ""), nullptr if none.
std::shared_ptr<NetBackend> LanBackendFor(std::string_view server);
// The backend that says it checks the logons to a domain
// (NetBackend::ChecksLogonsFor), nullptr if none does.
std::shared_ptr<NetBackend> LanLogonCheckerFor(std::string_view domain);
// The backend that checks a logon to a domain: its checker, else the
// workstation's own.
std::shared_ptr<NetBackend> LanLogonBackendFor(std::string_view domain);
// Replaces the backend list (tests, later backends).  The first backend
// that answers for a server serves it.
void LanSetBackends(std::vector<std::shared_ptr<NetBackend>> backends);

// A run of reading calls to one target ("\\NAME" or ""), told to the
// backend that answers for it (NetBackend::ReadBatchBegin) while the
// object lives.  End() closes the run early: before a box that waits for
// the user, so that no state is held while nobody reads.
class NetReadBatch {
 public:
  explicit NetReadBatch(std::string_view server);
  ~NetReadBatch() { End(); }
  NetReadBatch(const NetReadBatch&) = delete;
  NetReadBatch& operator=(const NetReadBatch&) = delete;
  void End();

 private:
  std::shared_ptr<NetBackend> backend_;
  std::string server_;
};

// ---- The calls, with the target server as "\\NAME" or "" -------------------------
APIRET NetWkstaGetInfo(std::string_view server, uint32_t level, uint32_t buf, WKSTA_INFO_10& info, uint32_t& avail);
APIRET NetServerGetInfo(std::string_view server, uint32_t level, uint32_t buf, SERVER_INFO_2& info, uint32_t& avail);
APIRET NetServerEnum2(std::string_view server, uint32_t buf, uint32_t typeMask, std::string_view domain,
                      std::vector<SERVER_INFO_2>& out, uint32_t& read, uint32_t& total);
APIRET NetGetDCName(std::string_view server, std::string_view domain, uint32_t buf, std::string& dc);
APIRET NetServerDiskEnum(std::string_view server, uint32_t buf, std::vector<std::string>& drives, uint32_t& read, uint32_t& total);

APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_0>& out, uint32_t& read, uint32_t& total);
APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_10>& out, uint32_t& read, uint32_t& total);
APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_10& info, uint32_t& avail);
APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_2& info, uint32_t& avail);
APIRET NetUserAdd(std::string_view server, const USER_INFO_2& info, uint32_t buf);
APIRET NetUserSetInfo(std::string_view server, std::string_view user, const USER_INFO_2& info, uint32_t buf, uint32_t parmnum);
APIRET NetUserSetInfo(std::string_view server, std::string_view user, uint32_t parmnum, uint32_t value);
APIRET NetUserDel(std::string_view server, std::string_view user);
APIRET NetUserGetGroups(std::string_view server, std::string_view user, uint32_t buf, std::vector<GROUP_INFO_0>& out,
                        uint32_t& read, uint32_t& total);
APIRET NetUserSetGroups(std::string_view server, std::string_view user, const std::vector<GROUP_INFO_0>& groups,
                        uint32_t buf, uint32_t count);
APIRET NetUserPasswordSet(std::string_view server, std::string_view user, std::string_view oldPassword,
                          std::string_view newPassword);
APIRET NetUserModalsGet(std::string_view server, uint32_t level, uint32_t buf, USER_MODALS_INFO_0& info, uint32_t& avail);
APIRET NetUserModalsSet(std::string_view server, uint32_t level, const USER_MODALS_INFO_0& info, uint32_t buf);

APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_0>& out, uint32_t& read, uint32_t& total);
APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_1>& out, uint32_t& read, uint32_t& total);
APIRET NetGroupGetInfo(std::string_view server, std::string_view group, uint32_t buf, GROUP_INFO_1& info, uint32_t& avail);
APIRET NetGroupAdd(std::string_view server, const GROUP_INFO_1& info, uint32_t buf);
APIRET NetGroupSetInfo(std::string_view server, std::string_view group, const GROUP_INFO_1& info, uint32_t buf, uint32_t parmnum);
APIRET NetGroupDel(std::string_view server, std::string_view group);
APIRET NetGroupAddUser(std::string_view server, std::string_view group, std::string_view user);
APIRET NetGroupDelUser(std::string_view server, std::string_view group, std::string_view user);
APIRET NetGroupGetUsers(std::string_view server, std::string_view group, uint32_t buf, std::vector<USER_INFO_0>& out,
                        uint32_t& read, uint32_t& total);
APIRET NetGroupSetUsers(std::string_view server, std::string_view group, const std::vector<USER_INFO_0>& users,
                        uint32_t buf, uint32_t count);

APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_0>& out, uint32_t& read, uint32_t& total);
APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_1>& out, uint32_t& read, uint32_t& total);
APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_2>& out, uint32_t& read, uint32_t& total);
APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_0& info, uint32_t& avail);
APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_1& info, uint32_t& avail);
APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_2& info, uint32_t& avail);
APIRET NetShareAdd(std::string_view server, const SHARE_INFO_2& info, uint32_t buf);
APIRET NetShareSetInfo(std::string_view server, std::string_view netname, const SHARE_INFO_2& info, uint32_t buf, uint32_t parmnum);
APIRET NetShareDel(std::string_view server, std::string_view netname, uint32_t reserved);

APIRET NetSessionEnum(std::string_view server, uint32_t buf, std::vector<SESSION_INFO_2>& out, uint32_t& read, uint32_t& total);
APIRET NetSessionDel(std::string_view server, std::string_view client, uint32_t reserved);
APIRET NetConnectionEnum(std::string_view server, std::string_view qualifier, uint32_t buf,
                         std::vector<CONNECTION_INFO_1>& out, uint32_t& read, uint32_t& total);
APIRET NetFileEnum2(std::string_view server, std::string_view basePath, std::string_view user, uint32_t buf,
                    std::vector<FILE_INFO_2>& out, uint32_t& read, uint32_t& total, FRK& resume);
APIRET NetFileGetInfo2(std::string_view server, uint32_t fileId, uint32_t buf, FILE_INFO_3& info, uint32_t& avail);
APIRET NetFileClose2(std::string_view server, uint32_t fileId);

APIRET NetUseAdd(std::string_view server, const USE_INFO_1& info, uint32_t buf);
APIRET NetUseDel(std::string_view server, std::string_view name, uint16_t force);
APIRET NetUseEnum(std::string_view server, uint32_t buf, std::vector<USE_INFO_1>& out, uint32_t& read, uint32_t& total);
APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_0& info, uint32_t& avail);
APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_1& info, uint32_t& avail);

// Logs the user on to this workstation (an empty user logs the current
// user off).  A password that must change answers NERR_PasswordExpired,
// also in usrlog1_code, and logs nobody on.  force decides what happens
// to a user already logged on: WKSTA_NOFORCE refuses (NERR_AlreadyLoggedOn),
// WKSTA_FORCE logs them off keeping the uses, WKSTA_LOTS_OF_FORCE also
// ends the uses.
APIRET NetWkstaSetUID2(std::string_view reserved, std::string_view domain, std::string_view user, std::string_view password,
                       std::string_view parms, uint16_t force, uint32_t level, uint32_t buf, USER_LOGON_INFO_1& info,
                       uint32_t& avail);
// Runs one line of the NET command language on the server (never a shell).
// output holds CR LF lines cut to buf bytes; NERR_TooMuchData when cut.
APIRET NetServerAdminCommand(std::string_view server, std::string_view command, uint16_t& result, uint32_t buf,
                             std::string& output, uint32_t& outLen, uint32_t& totalLen);

APIRET UpmLogon(std::string_view user, std::string_view password, std::string_view remoteName, uint16_t remoteType,
                uint16_t flags);
APIRET UpmLogoff(std::string_view user, std::string_view remoteName, uint16_t remoteType);
APIRET UpmGetLogons(std::string_view reserved, uint16_t query, uint32_t buf, std::vector<UPM_USER_LOGON>& out,
                    uint32_t& count, uint32_t& avail);
