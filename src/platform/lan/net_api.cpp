// The NET API and UPM calls of the program: each goes to the backend that
// answers for its target server.
#include <mutex>

#include "platform/lan/lan_access.h"
#include "platform/lan/lan_drives.h"
#include "platform/lan/lan_util.h"

namespace {

// The backends and the opener, set by the thread that starts and stops
// the LAN services and read by every thread that makes a NET call.
std::mutex backendsLock;
// The order matters: look-ups return the first backend that accepts the name. Shared ownership
// lets a caller finish its call on a backend that LanSetBackends has meanwhile dropped from the
// list.
std::vector<std::shared_ptr<NetBackend>> backends;
// Stays set across LanShutdown, so LanInitialise can run again without a new registration.
LanWorkstationOpener workstationOpener;

// Installed in the file service by LanInitialise and taken out by LanShutdown. It looks the
// backend up afresh on every call, so a changed list takes effect without registering the resolver
// again.
APIRET UncResolver(std::string_view server, std::string_view share, std::string& hostRoot) {
  std::shared_ptr<NetBackend> b = LanBackendFor(server);
  if (!b) return ERROR_BAD_NETPATH;
  return b->ResolveUnc(NetBareServer(server), share, hostRoot);
}

// The target as a backend sees it: the bare name.
std::string Bare(std::string_view server) { return NetBareServer(server); }

}  // namespace

// Returns nullptr for an empty domain as well as for one that no backend claims, which lets
// LanLogonBackendFor fall back. ChecksLogonsFor runs with backendsLock held, and the mutex is not
// recursive: an implementation that made a NET call from there would deadlock.
std::shared_ptr<NetBackend> LanLogonCheckerFor(std::string_view domain) {
  std::string up = NetUpper(domain);
  if (up.empty()) return nullptr;
  std::lock_guard<std::mutex> g(backendsLock);
  for (auto& b : backends)
    if (b->ChecksLogonsFor(up)) return b;
  return nullptr;
}

// Takes no lock itself, since both look-ups lock for themselves. Between the two the list may
// change, so the result can still be nullptr and callers must test it.
std::shared_ptr<NetBackend> LanLogonBackendFor(std::string_view domain) {
  if (std::shared_ptr<NetBackend> b = LanLogonCheckerFor(domain)) return b;
  return LanBackendFor("");
}

// The choice behind nearly every call below. AnswersFor gets the bare upper-case name, so "\\srv1"
// is asked as "SRV1" and "" stands for this workstation. It runs under backendsLock and must not
// come back here. The lock is released on return, so the NET call that follows runs without it and
// a slow backend does not hold up other threads' look-ups.
std::shared_ptr<NetBackend> LanBackendFor(std::string_view server) {
  std::lock_guard<std::mutex> g(backendsLock);
  std::string bare = Bare(server);
  for (auto& b : backends)
    if (b->AnswersFor(bare)) return b;
  return nullptr;
}

// Replaces the whole list in one step, so a reader sees the old list or the new one and no
// mixture. A backend that only the old list owned is destroyed while the lock is held, so its
// destructor must not make NET calls.
void LanSetBackends(std::vector<std::shared_ptr<NetBackend>> list) {
  std::lock_guard<std::mutex> g(backendsLock);
  backends = std::move(list);
}

void LanSetWorkstationOpener(LanWorkstationOpener opener) {
  std::lock_guard<std::mutex> g(backendsLock);
  workstationOpener = std::move(opener);
}

APIRET LanInitialise(const LanConfig& config, std::string& message) {
  LanConfig trimmed = config;
  // Only blanks and tabs at the end go, so "C:\IBMLAN  " becomes "C:\IBMLAN"; leading ones stay.
  // The work is done on a copy because config is const, and the opener receives that copy.
  while (!trimmed.ibmlanDirectory.empty() &&
         (trimmed.ibmlanDirectory.back() == ' ' || trimmed.ibmlanDirectory.back() == '\t'))
    trimmed.ibmlanDirectory.pop_back();
  LanWorkstationOpener open;
  {
    std::lock_guard<std::mutex> g(backendsLock);
    // Copied out so that the opener runs without the lock. LanSetBackends below takes the same
    // mutex, and an opener that made a NET call would otherwise deadlock.
    open = workstationOpener;
  }
  if (!open) {
    // A failed start also drops the backends of an earlier one. Until the next successful start,
    // forwarded NET calls answer ERROR_BAD_NETPATH and the UPM calls UPM_UNAVAIL.
    LanSetBackends({});
    message = "No LAN backend is available.";
    return NERR_InternalError;
  }
  APIRET rc = NO_ERROR;
  // The opener reports through rc and message; a null pointer is what counts as failure.
  std::shared_ptr<NetBackend> d = open(trimmed, rc, message);
  if (!d) {
    LanSetBackends({});
    // An opener that fails without setting rc must not look successful to the caller, so 0 is
    // turned into NERR_InternalError.
    return rc ? rc : NERR_InternalError;
  }
  // The list is filled before the hooks are registered, because UncResolver and the requester find
  // their backend through it; a path resolved in between would fail.
  LanSetBackends({d});
  DosSetUncResolver(&UncResolver);
  // The file service's rights and size checks, and its drives attached
  // to shares.
  LanRegisterFileChecks();
  LanRegisterRequester();
  return NO_ERROR;
}

// The reverse order of LanInitialise: the file service's hooks go first, so that new file requests
// stop arriving here, and the backends last. A backend still held by a running call or an open
// NetReadBatch lives until that holder lets go.
void LanShutdown() {
  DosSetUncResolver(nullptr);
  DosSetNetFileChecks(nullptr, nullptr);
  DosSetPrintSpooler(nullptr);
  DosSetNetRequester(nullptr);
  LanSetBackends({});
}

// The backend and the bare name are kept in the object, so End reaches the same backend with the
// same name even if the list was replaced in between. Without a backend the batch does nothing and
// reports nothing; the NET calls made during it return the error.
NetReadBatch::NetReadBatch(std::string_view server) : backend_(LanBackendFor(server)), server_(Bare(server)) {
  if (backend_) backend_->ReadBatchBegin(server_);
}
// Dropping the pointer makes a second End harmless and keeps ReadBatchEnd matched one to one with
// ReadBatchBegin. It also releases the backend, which this batch may have been the last to hold.
void NetReadBatch::End() {
  if (!backend_) return;
  backend_->ReadBatchEnd(server_);
  backend_.reset();
}

// Expands to several statements, the last a return without its semicolon. It therefore has to be
// the final statement of a function body, cannot stand under an if without braces, and fits once
// per scope because it declares b. That b keeps the backend alive until the call returns. When no
// backend answers, the output parameters are left as the caller had them.
#define LAN_FORWARD(server, call)                          \
  std::shared_ptr<NetBackend> b = LanBackendFor(server);   \
  if (!b) return ERROR_BAD_NETPATH;                        \
  return b->call

// The level is checked before the look-up, so a wrong level gives ERROR_INVALID_LEVEL even when no
// backend answers. It is not passed on, as the record type already tells the backend what to fill.
APIRET NetWkstaGetInfo(std::string_view server, uint32_t level, uint32_t buf, WKSTA_INFO_10& info, uint32_t& avail) {
  if (level != 10) return ERROR_INVALID_LEVEL;
  LAN_FORWARD(server, NetWkstaGetInfo(Bare(server), buf, info, avail));
}
// Levels 1 and 2 share the SERVER_INFO_2 record and go to the same backend call, which is not told
// which of them was asked for.
APIRET NetServerGetInfo(std::string_view server, uint32_t level, uint32_t buf, SERVER_INFO_2& info, uint32_t& avail) {
  if (level != 1 && level != 2) return ERROR_INVALID_LEVEL;
  LAN_FORWARD(server, NetServerGetInfo(Bare(server), buf, info, avail));
}
// Only server picks the backend; domain and typeMask are handed to it as they came and play no
// part in the choice.
APIRET NetServerEnum2(std::string_view server, uint32_t buf, uint32_t typeMask, std::string_view domain,
                      std::vector<SERVER_INFO_2>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetServerEnum2(Bare(server), buf, typeMask, domain, out, read, total));
}
// With server "" and domain "SALES", the backend that checks the logons of SALES is asked, or this
// workstation's own when none does. With server "\\SRV1", or with an empty domain, the backend
// answering for server is asked as usual.
APIRET NetGetDCName(std::string_view server, std::string_view domain, uint32_t buf, std::string& dc) {
  // Asked here, the controller of a domain whose logons another backend
  // checks is that backend's answer: where a logon's password change goes.
  if (Bare(server).empty() && !domain.empty()) {
    std::shared_ptr<NetBackend> b = LanLogonBackendFor(domain);
    if (!b) return ERROR_BAD_NETPATH;
    // The server is passed as "" because this branch is only reached when the bare name is empty.
    return b->NetGetDCName("", domain, buf, dc);
  }
  LAN_FORWARD(server, NetGetDCName(Bare(server), domain, buf, dc));
}
APIRET NetServerDiskEnum(std::string_view server, uint32_t buf, std::vector<std::string>& drives, uint32_t& read,
                         uint32_t& total) {
  LAN_FORWARD(server, NetServerDiskEnum(Bare(server), buf, drives, read, total));
}
// Where a call has several overloads, as here and for groups, shares and uses, the record type of
// the output selects the level; there is no level argument to check.
APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_0>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetUserEnum(Bare(server), buf, out, read, total));
}
APIRET NetUserEnum(std::string_view server, uint32_t buf, std::vector<USER_INFO_10>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetUserEnum(Bare(server), buf, out, read, total));
}
APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_10& info, uint32_t& avail) {
  LAN_FORWARD(server, NetUserGetInfo(Bare(server), user, buf, info, avail));
}
APIRET NetUserGetInfo(std::string_view server, std::string_view user, uint32_t buf, USER_INFO_2& info, uint32_t& avail) {
  LAN_FORWARD(server, NetUserGetInfo(Bare(server), user, buf, info, avail));
}
APIRET NetUserAdd(std::string_view server, const USER_INFO_2& info, uint32_t buf) {
  LAN_FORWARD(server, NetUserAdd(Bare(server), info, buf));
}
APIRET NetUserSetInfo(std::string_view server, std::string_view user, const USER_INFO_2& info, uint32_t buf,
                      uint32_t parmnum) {
  LAN_FORWARD(server, NetUserSetInfo(Bare(server), user, info, buf, parmnum));
}
// Sets a single numeric field chosen by parmnum, without the caller having to fill a USER_INFO_2.
APIRET NetUserSetInfo(std::string_view server, std::string_view user, uint32_t parmnum, uint32_t value) {
  LAN_FORWARD(server, NetUserSetInfo(Bare(server), user, parmnum, value));
}
APIRET NetUserDel(std::string_view server, std::string_view user) { LAN_FORWARD(server, NetUserDel(Bare(server), user)); }
APIRET NetUserGetGroups(std::string_view server, std::string_view user, uint32_t buf, std::vector<GROUP_INFO_0>& out,
                        uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetUserGetGroups(Bare(server), user, buf, out, read, total));
}
// Both the vector and count go on to the backend as given; nothing is compared or cut short at
// this layer. NetGroupSetUsers works the same way.
APIRET NetUserSetGroups(std::string_view server, std::string_view user, const std::vector<GROUP_INFO_0>& groups,
                        uint32_t buf, uint32_t count) {
  LAN_FORWARD(server, NetUserSetGroups(Bare(server), user, groups, buf, count));
}
// The passwords travel as views and no copy is made here, so there is nothing to wipe at this
// layer; the caller's buffers must stay valid until the call returns.
APIRET NetUserPasswordSet(std::string_view server, std::string_view user, std::string_view oldPassword,
                          std::string_view newPassword) {
  LAN_FORWARD(server, NetUserPasswordSet(Bare(server), user, oldPassword, newPassword));
}
APIRET NetUserModalsGet(std::string_view server, uint32_t level, uint32_t buf, USER_MODALS_INFO_0& info, uint32_t& avail) {
  if (level != 0) return ERROR_INVALID_LEVEL;
  LAN_FORWARD(server, NetUserModalsGet(Bare(server), buf, info, avail));
}
APIRET NetUserModalsSet(std::string_view server, uint32_t level, const USER_MODALS_INFO_0& info, uint32_t buf) {
  if (level != 0) return ERROR_INVALID_LEVEL;
  LAN_FORWARD(server, NetUserModalsSet(Bare(server), info, buf));
}
APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_0>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetGroupEnum(Bare(server), buf, out, read, total));
}
APIRET NetGroupEnum(std::string_view server, uint32_t buf, std::vector<GROUP_INFO_1>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetGroupEnum(Bare(server), buf, out, read, total));
}
APIRET NetGroupGetInfo(std::string_view server, std::string_view group, uint32_t buf, GROUP_INFO_1& info, uint32_t& avail) {
  LAN_FORWARD(server, NetGroupGetInfo(Bare(server), group, buf, info, avail));
}
APIRET NetGroupAdd(std::string_view server, const GROUP_INFO_1& info, uint32_t buf) {
  LAN_FORWARD(server, NetGroupAdd(Bare(server), info, buf));
}
APIRET NetGroupSetInfo(std::string_view server, std::string_view group, const GROUP_INFO_1& info, uint32_t buf,
                       uint32_t parmnum) {
  LAN_FORWARD(server, NetGroupSetInfo(Bare(server), group, info, buf, parmnum));
}
APIRET NetGroupDel(std::string_view server, std::string_view group) { LAN_FORWARD(server, NetGroupDel(Bare(server), group)); }
APIRET NetGroupAddUser(std::string_view server, std::string_view group, std::string_view user) {
  LAN_FORWARD(server, NetGroupAddUser(Bare(server), group, user));
}
APIRET NetGroupDelUser(std::string_view server, std::string_view group, std::string_view user) {
  LAN_FORWARD(server, NetGroupDelUser(Bare(server), group, user));
}
APIRET NetGroupGetUsers(std::string_view server, std::string_view group, uint32_t buf, std::vector<USER_INFO_0>& out,
                        uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetGroupGetUsers(Bare(server), group, buf, out, read, total));
}
APIRET NetGroupSetUsers(std::string_view server, std::string_view group, const std::vector<USER_INFO_0>& users,
                        uint32_t buf, uint32_t count) {
  LAN_FORWARD(server, NetGroupSetUsers(Bare(server), group, users, buf, count));
}
APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_0>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetShareEnum(Bare(server), buf, out, read, total));
}
APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_1>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetShareEnum(Bare(server), buf, out, read, total));
}
APIRET NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_2>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetShareEnum(Bare(server), buf, out, read, total));
}
APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_0& info, uint32_t& avail) {
  LAN_FORWARD(server, NetShareGetInfo(Bare(server), netname, buf, info, avail));
}
APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_1& info, uint32_t& avail) {
  LAN_FORWARD(server, NetShareGetInfo(Bare(server), netname, buf, info, avail));
}
APIRET NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_2& info, uint32_t& avail) {
  LAN_FORWARD(server, NetShareGetInfo(Bare(server), netname, buf, info, avail));
}
APIRET NetShareAdd(std::string_view server, const SHARE_INFO_2& info, uint32_t buf) {
  LAN_FORWARD(server, NetShareAdd(Bare(server), info, buf));
}
APIRET NetShareSetInfo(std::string_view server, std::string_view netname, const SHARE_INFO_2& info, uint32_t buf,
                       uint32_t parmnum) {
  LAN_FORWARD(server, NetShareSetInfo(Bare(server), netname, info, buf, parmnum));
}
APIRET NetShareDel(std::string_view server, std::string_view netname, uint32_t reserved) {
  LAN_FORWARD(server, NetShareDel(Bare(server), netname, reserved));
}
APIRET NetSessionEnum(std::string_view server, uint32_t buf, std::vector<SESSION_INFO_2>& out, uint32_t& read,
                      uint32_t& total) {
  LAN_FORWARD(server, NetSessionEnum(Bare(server), buf, out, read, total));
}
APIRET NetSessionDel(std::string_view server, std::string_view client, uint32_t reserved) {
  LAN_FORWARD(server, NetSessionDel(Bare(server), client, reserved));
}
APIRET NetConnectionEnum(std::string_view server, std::string_view qualifier, uint32_t buf,
                         std::vector<CONNECTION_INFO_1>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetConnectionEnum(Bare(server), qualifier, buf, out, read, total));
}
// resume is handed through by reference and no position is kept here, so a caller reading in
// several steps has to pass the same FRK again.
APIRET NetFileEnum2(std::string_view server, std::string_view basePath, std::string_view user, uint32_t buf,
                    std::vector<FILE_INFO_2>& out, uint32_t& read, uint32_t& total, FRK& resume) {
  LAN_FORWARD(server, NetFileEnum2(Bare(server), basePath, user, buf, out, read, total, resume));
}
APIRET NetFileGetInfo2(std::string_view server, uint32_t fileId, uint32_t buf, FILE_INFO_3& info, uint32_t& avail) {
  LAN_FORWARD(server, NetFileGetInfo2(Bare(server), fileId, buf, info, avail));
}
APIRET NetFileClose2(std::string_view server, uint32_t fileId) { LAN_FORWARD(server, NetFileClose2(Bare(server), fileId)); }
// DriveAttach in the requester depends on the backend's code arriving unchanged: it takes
// ERROR_ALREADY_ASSIGNED as the sign to look whether the existing use can be taken over.
APIRET NetUseAdd(std::string_view server, const USE_INFO_1& info, uint32_t buf) {
  LAN_FORWARD(server, NetUseAdd(Bare(server), info, buf));
}
// DriveDetach translates NERR_UseNotFound and NERR_DevInUse from here, so these codes must not be
// remapped on the way.
APIRET NetUseDel(std::string_view server, std::string_view name, uint16_t force) {
  LAN_FORWARD(server, NetUseDel(Bare(server), name, force));
}
APIRET NetUseEnum(std::string_view server, uint32_t buf, std::vector<USE_INFO_1>& out, uint32_t& read, uint32_t& total) {
  LAN_FORWARD(server, NetUseEnum(Bare(server), buf, out, read, total));
}
APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_0& info, uint32_t& avail) {
  LAN_FORWARD(server, NetUseGetInfo(Bare(server), name, buf, info, avail));
}
// DriveResolve calls this for each path it resolves on an attached drive, to see that the use is
// still connected, so the cost of this call is felt in file access.
APIRET NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_1& info, uint32_t& avail) {
  LAN_FORWARD(server, NetUseGetInfo(Bare(server), name, buf, info, avail));
}
// The unnamed first and fifth arguments are ignored: the call goes to this workstation's backend
// whatever server is named, and force, buf and the rest are passed on.
APIRET NetWkstaSetUID2(std::string_view, std::string_view domain, std::string_view user, std::string_view password,
                       std::string_view, uint16_t force, uint32_t level, uint32_t buf, USER_LOGON_INFO_1& info,
                       uint32_t& avail) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  // The workstation's own backend keeps its logon; a domain whose logons
  // another backend checks is asked there by it.
  std::shared_ptr<NetBackend> b = LanBackendFor("");
  if (!b) return ERROR_BAD_NETPATH;
  return b->NetWkstaSetUID2(domain, user, password, force, buf, info, avail);
}
// When no backend answers, result, output and both lengths are left untouched, so a caller must
// look at the return value before reading them.
APIRET NetServerAdminCommand(std::string_view server, std::string_view command, uint16_t& result, uint32_t buf,
                             std::string& output, uint32_t& outLen, uint32_t& totalLen) {
  LAN_FORWARD(server, NetServerAdminCommand(Bare(server), command, result, buf, output, outLen, totalLen));
}
// remoteName is an argument for the backend and does not select it: the UPM calls go to this
// workstation's own. They answer UPM_UNAVAIL where the NET calls answer ERROR_BAD_NETPATH, which
// is why they do not use LAN_FORWARD.
APIRET UpmLogon(std::string_view user, std::string_view password, std::string_view remoteName, uint16_t remoteType,
                uint16_t flags) {
  std::shared_ptr<NetBackend> b = LanBackendFor("");
  if (!b) return UPM_UNAVAIL;
  return b->UpmLogon(user, password, remoteName, remoteType, flags);
}
APIRET UpmLogoff(std::string_view user, std::string_view remoteName, uint16_t remoteType) {
  std::shared_ptr<NetBackend> b = LanBackendFor("");
  if (!b) return UPM_UNAVAIL;
  return b->UpmLogoff(user, remoteName, remoteType);
}
// The first argument is ignored. On UPM_UNAVAIL, out, count and avail keep their earlier values.
APIRET UpmGetLogons(std::string_view, uint16_t query, uint32_t buf, std::vector<UPM_USER_LOGON>& out, uint32_t& count,
                    uint32_t& avail) {
  std::shared_ptr<NetBackend> b = LanBackendFor("");
  if (!b) return UPM_UNAVAIL;
  return b->UpmGetLogons(query, buf, out, count, avail);
}
