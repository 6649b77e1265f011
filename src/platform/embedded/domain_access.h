// The embedded domain's access control lists, directory size limits,
// print queues and NetBIOS adapters.  Only the files of this folder
// include it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embedded/domain_db.h"
#include "platform/embedded/embedded_domain.h"
#include "platform/lan/lan_access.h"
#include "platform/netbios/netbios.h"
#include "platform/spl/spl.h"

// Creates the tables of this part when they are missing, and the triggers
// that count every change of rights (ACLs, groups, memberships,
// privileges, share paths).
APIRET DomainAccessOnOpen(DomainDb& db);

// A resource name in its stored form: upper case, "\" separators, no
// trailing "\"; false when it is no drive path ("C:", "C:\DIR") and no
// special object ("\PRINT", "\PIPE", "\COMM" and below).
bool AccessResourceName(std::string_view text, std::string& out);
// The resource one step up ("C:\A\B" -> "C:\A" -> "C:"; "\PRINT\Q" ->
// "\PRINT"); "" above the top.
std::string AccessParent(const std::string& resource);

// The host directory or file of a server path "C:\DIR" of machine: each
// component found as the share resolver finds it, the result inside the
// drive's real directory.  2 / 3 when missing, 5 outside the drive.
APIRET AccessHostPath(DomainDb& db, const std::string& machine, const std::string& serverPath, std::string& host);

class DomainAccess : public NetAccessBackend, public SplBackend, public NetbiosBackend {
 public:
  explicit DomainAccess(EmbeddedDomain& d) : d_(d) {}

  APIRET NetAccessGetInfo(std::string_view server, std::string_view resource, uint32_t buf, ACCESS_INFO_1& info,
                          uint32_t& avail) override;
  APIRET NetAccessSetInfo(std::string_view server, std::string_view resource, const ACCESS_INFO_1& info, uint32_t buf,
                          uint32_t parmnum) override;
  APIRET NetAccessAdd(std::string_view server, const ACCESS_INFO_1& info, uint32_t buf) override;
  APIRET NetAccessDel(std::string_view server, std::string_view resource) override;
  APIRET NetAccessEnum(std::string_view server, std::string_view base, bool recursive, uint32_t buf,
                       std::vector<ACCESS_INFO_1>& out, uint32_t& read, uint32_t& total) override;
  APIRET NetAccessGetUserPerms(std::string_view server, std::string_view user, std::string_view resource,
                               uint16_t& perms) override;

  APIRET NetDASDGetInfo(std::string_view server, std::string_view path, bool check, uint32_t buf, DASD_INFO_0& info,
                        uint32_t& avail) override;
  APIRET NetDASDSetInfo(std::string_view server, const DASD_INFO_0& info, uint32_t buf) override;
  APIRET NetDASDAdd(std::string_view server, const DASD_INFO_0& info, uint32_t buf) override;
  APIRET NetDASDDel(std::string_view server, std::string_view path) override;
  APIRET NetDASDEnum(std::string_view server, std::string_view path, uint32_t buf, std::vector<DASD_INFO_0>& out,
                     uint32_t& read, uint32_t& total) override;

  APIRET FileRightsCheck(std::string_view server, std::string_view share, std::string_view rest, uint32_t op) override;
  APIRET FileSpaceCheck(std::string_view server, std::string_view share, std::string_view rest,
                        uint64_t growBytes) override;

  APIRET SplEnumQueue(std::string_view server, uint32_t buf, std::vector<PRQINFO3>& out, uint32_t& read,
                      uint32_t& total) override;
  APIRET SplEnumJob(std::string_view server, std::string_view queue, uint32_t buf, std::vector<PRJINFO2>& out,
                    uint32_t& read, uint32_t& total) override;
  APIRET SplQueryJob(std::string_view server, std::string_view queue, uint32_t jobId, uint32_t buf, PRJINFO3& info,
                     uint32_t& needed) override;
  APIRET SplQueueControl(std::string_view server, std::string_view queue, int op) override;
  APIRET SplJobControl(std::string_view server, std::string_view queue, uint32_t jobId, int op) override;
  APIRET SplSetJobPosition(std::string_view server, std::string_view queue, uint32_t jobId, uint16_t position) override;
  APIRET SplCreateQueue(std::string_view server, const PRQINFO3& queue, std::string_view sink) override;
  APIRET SplDeleteQueue(std::string_view server, std::string_view queue) override;
  APIRET SplSubmitJob(std::string_view server, std::string_view queue, std::string_view document,
                      std::string_view comment, const std::vector<uint8_t>& data, uint32_t& jobId) override;
  APIRET SplDeviceQueue(uint32_t lpt, std::string& server, std::string& queue) override;

  void NetbiosRequest(NCB& ncb) override;

  // The network path resolver found the domain unchanged at this state
  // (data_version, this connection's total of changes) just now: the rights
  // checks of the same file operation take that answer instead of asking
  // the database again.
  void NoteDomainChecked(int64_t dataVersion, int64_t changes);
  // A write of this connection that changes no rights (an open file noted
  // or ended) took the total of changes from before to after.
  void KeepAcrossWrite(int64_t before, int64_t after);

  // The rights of an account ("" = a guest) on resource from the nearest
  // ACL up the tree; nullopt when no ACL lies on the way.
  std::optional<uint16_t> EffectiveRights(const std::string& machine, const std::string& account, uint16_t priv,
                                          const std::string& resource);

 private:
  DomainDb& Db();
  APIRET Machine(std::string_view server, std::string& machine);
  // Admin, or the P right on the resource or its nearest ACL.
  APIRET MayChangeAcl(const std::string& machine, const std::string& resource);
  APIRET StoreAcl(const std::string& machine, const std::string& resource, const ACCESS_INFO_1& info, bool create);
  int64_t AccessSerial();
  // The server path of a share's object: share path + "\" + rest.
  // warmed: the caller has just brought the kept state up to date.
  APIRET ShareObject(const std::string& machine, std::string_view share, std::string_view rest, std::string& serverPath,
                     bool warmed = false);
  APIRET PrintReady(const std::string& machine, int64_t queueId);

  EmbeddedDomain& d_;
  // Effective rights of (account, machine, resource) as of a change counter.
  struct CacheEntry {
    int64_t serial = -1;
    bool hasAcl = false;
    uint16_t rights = 0;
  };
  std::map<std::string, CacheEntry, std::less<>> rightsCache_;
  std::map<std::string, std::string, std::less<>> shareCache_;
  int64_t shareCacheSerial_ = -1;

  // What every check reads first, kept while the domain is unchanged: the
  // caller, the rights counter and the servers found on line.
  struct WarmState {
    int64_t dataVersion = -1;
    int64_t changes = -1;
    DomainCaller caller;
    int64_t serial = -1;
    std::map<std::string, APIRET, std::less<>> machines;
  };
  WarmState warm_;
  // Brings warm_ up to the domain as it is now: no read when the resolver
  // has just found it unchanged, one when it has not, more only when it
  // changed.
  void Warm();
  APIRET WarmMachine(std::string_view server, std::string& machine);
  int64_t checkedVersion_ = -1;
  int64_t checkedChanges_ = -1;
  int64_t checkedAtMs_ = 0;
};
