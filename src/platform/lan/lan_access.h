// Access control lists and directory size limits of the LAN server.
//
// Resources are named as the server sees them: "C:" (a drive), "C:\DATA"
// (a directory or file of a drive), "\PRINT", "\PIPE", "\COMM" and the
// objects below them ("\PRINT\QUEUE1").  The calls take the target server
// first ("\\NAME" or "") and count buffers as the rest of the NET API does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lan/lan.h"

// ---- Return codes -----------------------------------------------------------------
constexpr APIRET NERR_ResourceExists = 2225;      // the resource has an ACL already
constexpr APIRET NERR_DasdNotEnabled = 2301;      // no size limits on this drive
constexpr APIRET NERR_DasdDirNotFound = 2302;     // the directory does not exist (any more)
constexpr APIRET NERR_DasdLimitExists = 2304;     // the directory has a limit already
constexpr APIRET NERR_DasdBelowUsed = 2305;       // the limit is below the space used
constexpr APIRET NERR_DasdNoLimit = 2306;         // the directory has no limit yet

// ---- Access control lists ------------------------------------------------------------
constexpr uint32_t ACCESS_INFO_1_SIZE = 8;    // resource ref, audit word, count
constexpr uint32_t ACCESS_LIST_SIZE = 24;     // name[21], filler, access word
constexpr size_t ACCESS_MAX_ENTRIES = 2000;   // a record holds at most this many entries
constexpr size_t ACCESS_RESOURCE_LEN = 259;
constexpr uint16_t ACCESS_RIGHTS = 0x007F;    // R W C X D A P

constexpr uint16_t ACCESS_AUDIT_ALL = 0x0001;
constexpr uint16_t ACCESS_AUDIT_MASK = 0x0FF1;

struct ACCESS_LIST {
  std::string acl_ugname;          // user or group, at most 20 characters
  uint16_t acl_access = 0;         // rights; ACCESS_GROUP for a group entry
};
// The record of one resource.  Its name is a text of its own, so a record
// of any number of entries keeps its name whole.
struct ACCESS_INFO_1 {
  std::string acc1_resource_name;  // absolute for GetInfo; relative to the base ("\..." or "") from Enum
  uint16_t acc1_attr = 0;          // audit word
  std::vector<ACCESS_LIST> acc1_list;
};
uint32_t NetRecordSize(const ACCESS_INFO_1& r);

APIRET NetAccessGetInfo(std::string_view server, std::string_view resource, uint32_t level, uint32_t buf,
                        ACCESS_INFO_1& info, uint32_t& avail);
// parmnum 0: the whole record replaces the ACL (2222 when it has none).
APIRET NetAccessSetInfo(std::string_view server, std::string_view resource, uint32_t level, const ACCESS_INFO_1& info,
                        uint32_t buf, uint32_t parmnum);
APIRET NetAccessAdd(std::string_view server, uint32_t level, const ACCESS_INFO_1& info, uint32_t buf);
APIRET NetAccessDel(std::string_view server, std::string_view resource);
// The ACLs of base and (recursive) everything below it, or (not recursive)
// of base and its direct children.  Names come back relative to base:
// "" for base itself, else "\" followed by the rest.
APIRET NetAccessEnum(std::string_view server, std::string_view base, uint16_t recursive, uint32_t level, uint32_t buf,
                     std::vector<ACCESS_INFO_1>& out, uint32_t& read, uint32_t& total);
// The rights user has on resource: its own entry of the nearest ACL up the
// tree, else the union of the entries of its groups there.
APIRET NetAccessGetUserPerms(std::string_view server, std::string_view user, std::string_view resource, uint16_t& perms);

// ---- Directory size limits -------------------------------------------------------------
constexpr uint32_t DASD_INFO_0_SIZE = 15;

struct DASD_INFO_0 {
  std::string d0_resource_name;   // the directory as the server sees it, "C:\DATA"
  uint32_t d0_max = 0;            // limit in KB; 0 = none
  uint32_t d0_use = 0;            // space used in KB (read only)
  uint8_t d0_flag = 0;            // 1 = enforced; 0 = advisory (passing it is only noted)
  uint8_t d0_thresh = 0;          // alert threshold, percent
  uint8_t d0_delta = 0;           // alert delta, percent
};
uint32_t NetRecordSize(const DASD_INFO_0& r);

// The six functions, found by name in module "NETAPI" (DosQueryProcAddr):
// "NETDASDGETINFO", "NETDASDSETINFO", "NETDASDADD", "NETDASDDEL",
// "NETDASDCHECK", "NETDASDENUM".  Cast the PFN to the type below.
using NetDASDGetInfoFn = APIRET (*)(std::string_view server, std::string_view path, uint32_t level, uint32_t buf,
                                    DASD_INFO_0& info, uint32_t& avail);
using NetDASDCheckFn = NetDASDGetInfoFn;
using NetDASDSetInfoFn = APIRET (*)(std::string_view server, uint32_t level, const DASD_INFO_0& info, uint32_t buf);
using NetDASDAddFn = NetDASDSetInfoFn;
using NetDASDDelFn = APIRET (*)(std::string_view server, std::string_view path);
using NetDASDEnumFn = APIRET (*)(std::string_view server, std::string_view path, uint32_t level, uint32_t buf,
                                 std::vector<DASD_INFO_0>& out, uint32_t& read, uint32_t& total);

// The size-limit functions themselves; the program reaches them by name
// (DosQueryProcAddr in module "NETAPI").
APIRET NetDASDGetInfo(std::string_view server, std::string_view path, uint32_t level, uint32_t buf, DASD_INFO_0& info,
                      uint32_t& avail);
APIRET NetDASDCheck(std::string_view server, std::string_view path, uint32_t level, uint32_t buf, DASD_INFO_0& info,
                    uint32_t& avail);
APIRET NetDASDSetInfo(std::string_view server, uint32_t level, const DASD_INFO_0& info, uint32_t buf);
APIRET NetDASDAdd(std::string_view server, uint32_t level, const DASD_INFO_0& info, uint32_t buf);
APIRET NetDASDDel(std::string_view server, std::string_view path);
APIRET NetDASDEnum(std::string_view server, std::string_view path, uint32_t level, uint32_t buf,
                   std::vector<DASD_INFO_0>& out, uint32_t& read, uint32_t& total);

// ---- The backend's side ---------------------------------------------------------------
// What a NetBackend answers through Access(); server is the bare name.
class NetAccessBackend {
 public:
  virtual ~NetAccessBackend() = default;

  virtual APIRET NetAccessGetInfo(std::string_view server, std::string_view resource, uint32_t buf, ACCESS_INFO_1& info,
                                  uint32_t& avail) = 0;
  virtual APIRET NetAccessSetInfo(std::string_view server, std::string_view resource, const ACCESS_INFO_1& info,
                                  uint32_t buf, uint32_t parmnum) = 0;
  virtual APIRET NetAccessAdd(std::string_view server, const ACCESS_INFO_1& info, uint32_t buf) = 0;
  virtual APIRET NetAccessDel(std::string_view server, std::string_view resource) = 0;
  virtual APIRET NetAccessEnum(std::string_view server, std::string_view base, bool recursive, uint32_t buf,
                               std::vector<ACCESS_INFO_1>& out, uint32_t& read, uint32_t& total) = 0;
  virtual APIRET NetAccessGetUserPerms(std::string_view server, std::string_view user, std::string_view resource,
                                       uint16_t& perms) = 0;

  // check: NetDASDCheck (the space used, also where no limit is set).
  virtual APIRET NetDASDGetInfo(std::string_view server, std::string_view path, bool check, uint32_t buf,
                                DASD_INFO_0& info, uint32_t& avail) = 0;
  virtual APIRET NetDASDSetInfo(std::string_view server, const DASD_INFO_0& info, uint32_t buf) = 0;
  virtual APIRET NetDASDAdd(std::string_view server, const DASD_INFO_0& info, uint32_t buf) = 0;
  virtual APIRET NetDASDDel(std::string_view server, std::string_view path) = 0;
  virtual APIRET NetDASDEnum(std::string_view server, std::string_view path, uint32_t buf,
                             std::vector<DASD_INFO_0>& out, uint32_t& read, uint32_t& total) = 0;

  // The file service's checks: share and rest ("DIR\FILE", "" = the
  // share's directory) name the object on server.
  virtual APIRET FileRightsCheck(std::string_view server, std::string_view share, std::string_view rest, uint32_t op) = 0;
  virtual APIRET FileSpaceCheck(std::string_view server, std::string_view share, std::string_view rest,
                                uint64_t growBytes) = 0;
};

// ---- Enforcement through the file service ------------------------------------------
// Registers with the file service the checks that operations through
// network paths make: the caller's rights from the ACLs and the size
// limits of the directories written to.  LanInitialise does it.
void LanRegisterFileChecks();
