// The LAN server's services of the file list and the copy engine: the
// server and server path of a local path, directory sizes, ACL copying
// and size-limit copying.
#include "fileops/net_hooks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/filelist/file_list.h"
#include "fileops/copy_engine.h"
#include "fileops/fileops_hooks.h"
#include "platform/dos/dos.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_access.h"
#include "platform/netbios/modules.h"

namespace {

constexpr uint32_t SHARE_BUFFER = 65000;
constexpr uint32_t ACL_BUFFER = 65000;
constexpr uint32_t DASD_BUFFER = 4096;

// The size-limit functions as found at start; all null when one is missing.
NetDASDGetInfoFn DasdGetInfoFn = nullptr;
NetDASDAddFn DasdAddFn = nullptr;
NetDASDCheckFn DasdCheckFn = nullptr;

bool IsSep(char c) { return c == '\\' || c == '/'; }

size_t FindSep(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (IsSep(text[i])) return i;
  return std::string_view::npos;
}

// A trailing "\" goes when more than a drive root is left.
void TrimTrailingSep(std::string& path) {
  while (path.size() > 3 && IsSep(path.back())) path.pop_back();
}

// The share's own path on its server ("C:\DATA").
APIRET QuerySharePath(std::string_view server, std::string_view netname, std::string& path) {
  SHARE_INFO_2 info;
  uint32_t avail = 0;
  APIRET rc = NetShareGetInfo(server, netname, SHARE_BUFFER, info, avail);
  if (rc == NO_ERROR) path = info.shi2_path;
  return rc;
}

// "\\SERVER\SHARE\REST": server "\\SERVER", path the share's path + REST.
APIRET ResolveUnc(std::string_view unc, std::string& server, std::string& serverPath) {
  const size_t serverEnd = FindSep(unc, 2);
  if (serverEnd == std::string_view::npos || serverEnd == 2) return ERROR_BAD_NETPATH;
  const size_t shareEnd = FindSep(unc, serverEnd + 1);
  std::string_view netname = unc.substr(serverEnd + 1, shareEnd == std::string_view::npos ? std::string_view::npos
                                                                                          : shareEnd - serverEnd - 1);
  if (netname.empty()) return ERROR_BAD_NET_NAME;
  std::string target = "\\\\";
  target += unc.substr(2, serverEnd - 2);
  std::string path;
  if (APIRET rc = QuerySharePath(target, netname, path)) return rc;
  if (path.empty() || path.back() != '\\') path += '\\';
  if (shareEnd != std::string_view::npos) {
    for (char c : unc.substr(shareEnd + 1)) path += c == '/' ? '\\' : c;
  }
  TrimTrailingSep(path);
  server = std::move(target);
  serverPath = std::move(path);
  return NO_ERROR;
}

// Which server owns path and how that server names it: a network path and
// a drive attached to a share resolve through the share ("\\SERVER" and
// its path there); a path on a local drive belongs to this machine (server
// "") under its own name.  Nothing is reported: the callers do.
APIRET ResolveServerPath(std::string_view path, std::string& server, std::string& serverPath) {
  server.clear();
  serverPath.clear();
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  const std::string full = AbsolutePath(path);
  if (full.size() >= 2 && IsSep(full[0]) && IsSep(full[1])) return ResolveUnc(full, server, serverPath);
  if (full.size() < 3 || full[1] != ':') return ERROR_PATH_NOT_FOUND;

  FSQBUFFER2 attach;
  if (APIRET rc = DosQueryFSAttach(full.substr(0, 2), 0, FSAIL_QUERYNAME, attach)) return rc;
  if (attach.iType == FSAT_REMOTEDRV) {
    // The drive's root is the root of the share it is attached to.
    const std::string& remote = attach.rgFSAData;
    if (remote.size() < 5 || !IsSep(remote[0]) || !IsSep(remote[1])) return ERROR_BAD_NETPATH;
    std::string unc = remote;
    if (full.size() > 3) {
      if (!IsSep(unc.back())) unc += '\\';
      unc += full.substr(3);
    }
    return ResolveUnc(unc, server, serverPath);
  }
  serverPath = full;
  TrimTrailingSep(serverPath);
  return NO_ERROR;
}

// ---- Directory sizes ------------------------------------------------------------

// The space used by a directory tree of a server, in KB.
APIRET DirectoryUsedSize(std::string_view server, std::string_view serverPath, uint32_t& usedKb) {
  // The file list puts "\" between the directory's path and the name, so at
  // a drive root ("C:\") the separator comes twice.
  std::string path(serverPath);
  if (path.size() > 4 && path[1] == ':' && IsSep(path[2]) && IsSep(path[3])) path.erase(3, 1);
  DASD_INFO_0 info;
  uint32_t avail = 0;
  APIRET rc = DasdCheckFn(server, path, 0, DASD_BUFFER, info, avail);
  if (rc == NO_ERROR) usedKb = info.d0_use;
  return rc;
}

// ---- Size-limit copying ---------------------------------------------------------

uint8_t PercentField(uint32_t value) { return static_cast<uint8_t>(std::min<uint32_t>(value, UINT8_MAX)); }

APIRET DirLimitGetInfo(std::string_view server, std::string_view serverPath, DirLimitRecord& record) {
  DASD_INFO_0 info;
  uint32_t avail = 0;
  APIRET rc = DasdGetInfoFn(server, serverPath, 0, DASD_BUFFER, info, avail);
  if (rc != NO_ERROR) return rc;
  record.path = info.d0_resource_name;
  record.limit = info.d0_max;
  record.threshold = info.d0_thresh;
  record.increment = info.d0_delta;
  record.force = info.d0_flag;
  return NO_ERROR;
}

APIRET DirLimitAdd(std::string_view server, const DirLimitRecord& record) {
  DASD_INFO_0 info;
  info.d0_resource_name = record.path;
  info.d0_max = record.limit;
  info.d0_thresh = PercentField(record.threshold);
  info.d0_delta = PercentField(record.increment);
  info.d0_flag = record.force;
  return DasdAddFn(server, 0, info, DASD_BUFFER);
}

// ---- ACL copying ------------------------------------------------------------------

// The source's ACL replaces the target's; a source without an ACL of its
// own leaves the target without one, so that both answer to the same ACL
// further up.
APIRET AclCopy(std::string_view source, std::string_view target) {
  std::string sourceServer, sourcePath, targetServer, targetPath;
  if (APIRET rc = ResolveServerPath(source, sourceServer, sourcePath)) return rc;
  if (APIRET rc = ResolveServerPath(target, targetServer, targetPath)) return rc;
  ACCESS_INFO_1 acl;
  uint32_t avail = 0;
  APIRET rc = NetAccessGetInfo(sourceServer, sourcePath, 1, ACL_BUFFER, acl, avail);
  if (rc == NERR_ACFNotFound) {
    rc = NetAccessDel(targetServer, targetPath);
    return rc == NERR_ACFNotFound ? NO_ERROR : rc;
  }
  if (rc != NO_ERROR) return rc;
  acl.acc1_resource_name = targetPath;
  rc = NetAccessSetInfo(targetServer, targetPath, 1, acl, ACL_BUFFER, PARMNUM_ALL);
  if (rc == NERR_ACFNotFound) rc = NetAccessAdd(targetServer, 1, acl, ACL_BUFFER);
  return rc;
}

// ---- Finding the size-limit functions ------------------------------------------------

// All six must be there; the first one missing ends the search.
bool LoadSizeLimitFunctions() {
  DasdGetInfoFn = nullptr;
  DasdAddFn = nullptr;
  DasdCheckFn = nullptr;
  HMODULE module = 0;
  if (DosQueryModuleHandle("NETAPI", module) != NO_ERROR) return false;
  static constexpr const char* NAMES[] = {"NETDASDGETINFO", "NETDASDSETINFO", "NETDASDADD",
                                          "NETDASDDEL",     "NETDASDCHECK",   "NETDASDENUM"};
  PFN found[6] = {};
  for (int i = 0; i < 6; ++i)
    if (DosQueryProcAddr(module, 0, NAMES[i], found[i]) != NO_ERROR || found[i] == nullptr) return false;
  DasdGetInfoFn = reinterpret_cast<NetDASDGetInfoFn>(found[0]);
  DasdAddFn = reinterpret_cast<NetDASDAddFn>(found[2]);
  DasdCheckFn = reinterpret_cast<NetDASDCheckFn>(found[4]);
  return true;
}

}  // namespace

void RegisterNetHooks() {
  const bool limits = LoadSizeLimitFunctions();
  if (limits)
    SetDirLimitFunctions(&ResolveServerPath, &DirectoryUsedSize);
  else
    SetDirLimitFunctions(nullptr, nullptr);

  FileopsNetHooks hooks;
  hooks.aclCopy = &AclCopy;
  if (limits) {
    hooks.resolveServerPath = &ResolveServerPath;
    hooks.dasdGetInfo = &DirLimitGetInfo;
    hooks.dasdAdd = &DirLimitAdd;
  }
  SetFileopsNetHooks(hooks);
}
