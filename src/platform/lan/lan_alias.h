// The domain alias and application extensions of the LAN server: aliases
// (domain-wide names of a server's directories, queues and serial device
// pools), users' logon assignments, public applications, users'
// application selectors and the users' entries of the domain control
// database (DCDB), whose files lie under the server's IBMLAN$ share:
//
//   DCDB\USERS\<id>\USER.S    the user's application selector (written here)
//   DCDB\USERS\<id>\LIST.S    the DOS applications of the selector, as text
//   DCDB\USERS\<id>\LIST.U    the user's printer and files assignments, as text
//   DCDB\FILES|PRINTERS|DEVICES\<alias>.BAT/.CMD   external alias definitions
//
// The calls follow the conventions of lan.h: the target server first
// ("\\NAME" or ""), records with strings for their texts, buffer sizes
// counted as the old interface counted them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan.h"

// ---- Return codes ---------------------------------------------------------------
constexpr APIRET ERROR_BAD_PATHNAME = 161;
// Our own numbers for the store's failures, next to 6273 which the
// program knows.
constexpr APIRET NERR_AliasExists = 6271;
constexpr APIRET NERR_AliasNotFound = 6272;
constexpr APIRET NERR_AppSelNotAvail = 6273;   // the selector cannot be read: use USER.S
constexpr APIRET NERR_AppExists = 6274;
constexpr APIRET NERR_AppNotFound = 6275;
constexpr APIRET NERR_DcdbDamaged = 6276;      // a DCDB file is damaged

// ---- Names and values -----------------------------------------------------------
constexpr size_t ALIASLEN = 8;          // alias and application IDs
constexpr size_t ALIAS_REMARKLEN = 40;  // remarks of aliases and applications
constexpr size_t ALIAS_PATHLEN = 260;   // path and device pool of an alias
constexpr size_t APP_TEXTLEN = 119;     // command, parameters and paths of an application
constexpr size_t ALIAS_SERVERLEN = 15;  // the 16-byte server field, with or without "\\"

constexpr uint16_t ALIAS_TYPE_FILE = 1;
constexpr uint16_t ALIAS_TYPE_PRINTER = 2;
constexpr uint16_t ALIAS_TYPE_SERIAL = 4;
constexpr uint16_t ALIAS_TYPE_ALL = 7;

constexpr uint16_t ALIAS_EXT_NONE = 0;  // on a server of the domain
constexpr uint16_t ALIAS_EXT_DOS = 1;
constexpr uint16_t ALIAS_EXT_OS2 = 2;
constexpr uint16_t ALIAS_EXT_BOTH = 3;

constexpr uint16_t ALIAS_SHARED_STARTUP = 0;
constexpr uint16_t ALIAS_SHARED_ADMIN = 1;
constexpr uint16_t ALIAS_SHARED_USER = 2;
constexpr uint16_t ALIAS_NO_LIMIT = 0xFFFF;

constexpr uint8_t APP_TYPE_DOS = 1;
constexpr uint8_t APP_TYPE_OS2 = 2;
constexpr uint16_t APP_TYPE_BOTH = 3;   // enumeration and selector kind
constexpr uint8_t APP_OS2_PM = 1;
constexpr uint8_t APP_OS2_PROT = 2;
constexpr uint8_t APP_OS2_VIO = 4;

// Fixed parts as the old interface laid them out; texts count on top,
// each with its zero.
constexpr uint32_t ALIAS_INFO_0_SIZE = 9;
constexpr uint32_t ALIAS_INFO_1_SIZE = 16;
constexpr uint32_t ALIAS_INFO_2_SIZE = 76;
constexpr uint32_t ALIAS_INFO_2_MAX = 332;   // every alias fits a buffer this size with its texts
constexpr uint32_t ASN_LIST_HEADER = 6;
constexpr uint32_t ASN_ENTRY_SIZE = 21;
constexpr uint32_t APP_INFO_2_SIZE = 55;
constexpr uint32_t APP_INFO_3_SIZE = 57;     // and 19 bytes for each dynamic assignment
constexpr uint32_t APP_DYNAMIC_SIZE = 19;
constexpr uint32_t APP_LIST_HEADER = 6;
constexpr uint32_t APP_LIST_ENTRY_SIZE = 14;
constexpr uint32_t USER_S_HEADER = 16;
constexpr uint32_t USER_S_RECORD = 54;
constexpr uint32_t USER_S_MAX = 65535;

// ---- Records --------------------------------------------------------------------
struct ALIAS_INFO_0 {
  std::string ai0_name;
};
struct ALIAS_INFO_1 {
  std::string ai1_name;
  std::string ai1_remark;
  uint16_t ai1_type = ALIAS_TYPE_FILE;
};
struct ALIAS_INFO_2 {
  std::string ai2_name;
  std::string ai2_remark;
  uint16_t ai2_type = ALIAS_TYPE_FILE;
  uint16_t ai2_ext_flags = ALIAS_EXT_NONE;
  std::string ai2_server;        // "\\NAME" or "NAME"; read back bare; "" for an external alias
  uint16_t ai2_when_shared = ALIAS_SHARED_STARTUP;
  uint16_t ai2_max_users = ALIAS_NO_LIMIT;
  std::string ai2_share_name;    // "" when added: the alias name (files, serial) or the queue (printer)
  std::string ai2_queue;         // printer aliases
  std::string ai2_path;          // files aliases: the server's path "C:\DATA"
  uint16_t ai2_priority = 1;     // serial aliases, 1..9
  std::string ai2_device_pool;   // serial aliases: "COM1 COM2"
};
// One logon assignment of a user (21 bytes in the level-1 list).
struct LOGON_ASN {
  std::string la_alias;
  uint16_t la_type = ALIAS_TYPE_FILE;
  std::string la_device;         // "F", "*", "LPT1".."LPT9", "COM1".."COM9"
};
struct APP_DYNAMIC {
  std::string ad_alias;
  std::string ad_device;         // "C".."Z", "*", "LPT1".."LPT9", "COM1".."COM9"
};
struct APP_INFO_2 {
  std::string app2_id;
  std::string app2_remark;
  std::string app2_command;
  std::string app2_params;
  std::string app2_prog_loc;     // alias (DOS), alias or drive (OS/2)
  char app2_prog_drive = 0;      // letter, '*' or 0
  std::string app2_prog_path;    // below the location; "\" when empty
  std::string app2_wd_loc;
  char app2_wd_drive = 0;
  std::string app2_wd_path;
  uint8_t app2_prompt = 0;
  uint8_t app2_os2_type = APP_OS2_PM;
  uint8_t app2_app_type = APP_TYPE_DOS;
};
struct APP_INFO_3 : APP_INFO_2 {
  std::vector<APP_DYNAMIC> app3_dynamic;
};
// One entry of a user's application selector (14 bytes in the list).
struct USER_APP {
  std::string ua_id;
  uint16_t ua_type = APP_TYPE_DOS;
};

uint32_t NetRecordSize(const ALIAS_INFO_0& r);
uint32_t NetRecordSize(const ALIAS_INFO_1& r);
uint32_t NetRecordSize(const ALIAS_INFO_2& r);
uint32_t NetRecordSize(const APP_INFO_2& r);
uint32_t NetRecordSize(const APP_INFO_3& r);

// ---- Backend interface ----------------------------------------------------------
// server is the bare name ("" = this workstation).  The aliases,
// applications and selectors belong to the domain of the server; the DCDB
// files lie on the domain controller.
class NetOemBackend {
 public:
  virtual ~NetOemBackend() = default;
  virtual APIRET NetAliasAdd(std::string_view server, const ALIAS_INFO_2& info, uint32_t buf) = 0;
  virtual APIRET NetAliasDel(std::string_view server, std::string_view alias) = 0;
  virtual APIRET NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t buf, ALIAS_INFO_2& info,
                                 uint32_t& avail) = 0;
  virtual APIRET NetAliasSetInfo(std::string_view server, std::string_view alias, const ALIAS_INFO_2& info, uint32_t buf,
                                 uint32_t parmnum) = 0;
  virtual APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_2>& out,
                              uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetUserGetLogonAsn(std::string_view server, std::string_view user, uint16_t typeMask, uint32_t buf,
                                    std::vector<LOGON_ASN>& out, uint32_t& avail) = 0;
  virtual APIRET NetUserSetLogonAsn(std::string_view server, std::string_view user, const std::vector<LOGON_ASN>& list,
                                    uint32_t buf, uint32_t count) = 0;
  virtual APIRET NetUserGetAppSel(std::string_view server, std::string_view user, uint16_t kind, uint32_t buf,
                                  std::vector<USER_APP>& out, uint32_t& avail) = 0;
  virtual APIRET NetUserSetAppSel(std::string_view server, std::string_view user, const std::vector<USER_APP>& list,
                                  uint32_t buf, uint32_t count) = 0;
  virtual APIRET NetUserDCDBInit(std::string_view server, std::string_view user) = 0;
  virtual APIRET NetAppAdd(std::string_view server, const APP_INFO_3& info, uint32_t buf) = 0;
  virtual APIRET NetAppDel(std::string_view server, std::string_view id) = 0;
  virtual APIRET NetAppGetInfo(std::string_view server, std::string_view id, uint32_t buf, APP_INFO_3& info,
                               uint32_t& avail) = 0;
  virtual APIRET NetAppSetInfo(std::string_view server, std::string_view id, const APP_INFO_3& info, uint32_t buf,
                               uint32_t parmnum) = 0;
  virtual APIRET NetAppEnum(std::string_view server, uint16_t type, uint32_t buf, std::vector<APP_INFO_3>& out,
                            uint32_t& read, uint32_t& total) = 0;
};

// ---- The calls, with the target server as "\\NAME" or "" ---------------------------
// Aliases.  Level 2 records are whole; levels 0 and 1 give the name (and
// remark and type) only, counted at their own sizes.  A files alias's
// path names a directory of its server; the share name, when left empty,
// becomes the alias name (files, serial) or the queue (printer).
APIRET NetAliasAdd(std::string_view server, uint32_t level, const ALIAS_INFO_2& info, uint32_t buf);
APIRET NetAliasDel(std::string_view server, std::string_view alias, uint32_t reserved);
APIRET NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t level, uint32_t buf, ALIAS_INFO_2& info,
                       uint32_t& avail);
APIRET NetAliasGetInfo(std::string_view server, std::string_view alias, uint32_t level, uint32_t buf, ALIAS_INFO_1& info,
                       uint32_t& avail);
APIRET NetAliasSetInfo(std::string_view server, std::string_view alias, uint32_t level, const ALIAS_INFO_2& info,
                       uint32_t buf, uint32_t parmnum);
APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_0>& out,
                    uint32_t& read, uint32_t& total);
APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_1>& out,
                    uint32_t& read, uint32_t& total);
APIRET NetAliasEnum(std::string_view server, uint16_t typeMask, uint32_t buf, std::vector<ALIAS_INFO_2>& out,
                    uint32_t& read, uint32_t& total);
// Creates or updates the share of an alias on its server with the alias's
// values (files: its path; printer: its queue; serial: its device pool).
APIRET NetAliasShare(std::string_view server, std::string_view alias);
// The same on a backend at hand (the NET command language runs on one
// without the seam's registration): the alias and its share both through
// it.
APIRET NetAliasShareOn(NetBackend& backend, std::string_view server, std::string_view alias);
// The share of an alias as its server offers it.
SHARE_INFO_2 NetAliasShareRecord(const ALIAS_INFO_2& alias);

// A user's logon assignments (level 1).  The list's byte length is
// 6 + 21 x count; Set refuses a count that the list or buf cannot hold.
APIRET NetUserGetLogonAsn(std::string_view server, std::string_view user, uint32_t level, uint16_t typeMask, uint32_t buf,
                          std::vector<LOGON_ASN>& out, uint32_t& avail);
APIRET NetUserSetLogonAsn(std::string_view server, std::string_view user, uint32_t level,
                          const std::vector<LOGON_ASN>& list, uint32_t buf, uint32_t count);

// A user's application selector (level 1; kind 1 DOS, 2 OS/2, 3 both).
// Storing it also writes the user's USER.S and LIST.S.  Get answers
// NERR_AppSelNotAvail when the backend's selectors are out of service.
APIRET NetUserGetAppSel(std::string_view server, std::string_view user, uint32_t level, uint16_t kind, uint32_t buf,
                        std::vector<USER_APP>& out, uint32_t& avail);
APIRET NetUserSetAppSel(std::string_view server, std::string_view user, uint32_t level, const std::vector<USER_APP>& list,
                        uint32_t buf, uint32_t count);
// Creates the user's DCDB directory with an empty USER.S (kept when there).
APIRET NetUserDCDBInit(std::string_view server, std::string_view user, uint32_t reserved);

// Applications (levels 2 and 3; level 2 ignores the dynamic assignments).
// A bad path or drive answers ERROR_BAD_PATHNAME, as does a program
// location that is no files alias of the domain or a program directory
// that the alias's server does not have.
APIRET NetAppAdd(std::string_view server, std::string_view reserved, uint32_t level, const APP_INFO_3& info, uint32_t buf);
APIRET NetAppDel(std::string_view server, std::string_view reserved, std::string_view id);
APIRET NetAppGetInfo(std::string_view server, std::string_view reserved, std::string_view id, uint32_t level, uint32_t buf,
                     APP_INFO_3& info, uint32_t& avail);
APIRET NetAppSetInfo(std::string_view server, std::string_view reserved, std::string_view id, uint32_t level,
                     const APP_INFO_3& info, uint32_t buf, uint32_t parmnum);
// type 1 DOS, 2 OS/2, 3 both; level 2 or 3.
APIRET NetAppEnum(std::string_view server, std::string_view reserved, uint32_t level, uint16_t type, uint32_t buf,
                  std::vector<APP_INFO_3>& out, uint32_t& read, uint32_t& total);

// ---- The byte formats of the lists and DCDB files ---------------------------------
// Level-1 assignment list: 6-byte header (count at 4), 21-byte entries
// (alias[9], filler, type@10, device[9]@12).
std::string NetAsnListBytes(const std::vector<LOGON_ASN>& list);
// Reads a list of that form; the count is believed only as far as the
// bytes go (NERR_DcdbDamaged when they are fewer than it says).
APIRET NetAsnListParse(std::string_view bytes, std::vector<LOGON_ASN>& list);
// Application list: 6-byte header (count at 4), 14-byte entries (id[9],
// filler, type u16@10).
std::string NetAppListBytes(const std::vector<USER_APP>& list);
APIRET NetAppListParse(std::string_view bytes, std::vector<USER_APP>& list);
// USER.S: 16-byte header (record count at 0, record size at 2), then
// 54-byte records (id[9], filler, type u16@10, zeros).
std::string DcdbUserSBytes(const std::vector<USER_APP>& list);
// The application names of a USER.S as the selector fallback reads them:
// every whole 54-byte record after the header whose zero-terminated name
// has 1..8 characters; the header's count is not believed.  A file
// shorter than its header, or longer than 65535 bytes, is damaged.
APIRET DcdbUserSParse(std::string_view bytes, std::vector<std::string>& names);
// LIST.S: for each DOS application "G" + id CR LF, remark CR LF.
struct DcdbMenuApp {
  std::string id;
  std::string remark;
};
std::string DcdbListSText(const std::vector<DcdbMenuApp>& dosApps);
// LIST.U: the aliases for LPT1, LPT2, LPT3 (last match wins), a line of
// character 2, alias and device for each files assignment, a line of
// character 2 and an empty line; CR LF each.
std::string DcdbListUText(const std::vector<LOGON_ASN>& list);
// Writes a file of the file service (a network or local path) whole or
// not at all: into a temporary file beside it, every write checked (a
// short write is ERROR_DISK_FULL), then moved into place.
APIRET DcdbWriteFile(std::string_view path, std::string_view bytes);
