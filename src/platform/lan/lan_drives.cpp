// The requester of this workstation for the file service.
//
// An attached drive is a use of this workstation (NetUseAdd with the
// letter); its paths resolve through the same share look-up as the
// network paths, after checking that the use is still connected: a use
// whose session or share the server ended answers
// ERROR_NETNAME_DELETED until it is detached.  Files opened through a
// share are open files of the server's connection while their handles
// are open.
#include "platform/lan/lan_util.h"
#include "platform/lan/lan.h"
#include "platform/lan/lan_drives.h"

namespace {

std::string Remote(std::string_view server, std::string_view share) {
  return "\\\\" + NetUpper(server) + "\\" + NetUpper(share);
}

APIRET DriveAttach(std::string_view device, std::string_view server, std::string_view share) {
  USE_INFO_1 use;
  use.ui1_local = std::string(device);
  use.ui1_remote = Remote(server, share);
  use.ui1_asg_type = USE_DISKDEV;
  APIRET rc = NetUseAdd("", use, USE_INFO_1_SIZE);
  if (rc != ERROR_ALREADY_ASSIGNED) return rc;
  // The letter is a use of this workstation already (made from the
  // command line under the same computer name): to the same share and
  // connected, the drive takes it over.
  USE_INFO_1 have;
  uint32_t avail = 0;
  if (NetUseGetInfo("", device, 4096, have, avail) != NO_ERROR) return rc;
  if (NetUpper(have.ui1_remote) != use.ui1_remote || have.ui1_status != USE_OK) return rc;
  return NO_ERROR;
}

APIRET DriveDetach(std::string_view device) {
  APIRET rc = NetUseDel("", device, USE_NOFORCE);
  if (rc == NERR_UseNotFound) return NO_ERROR;   // ended elsewhere already; the letter goes all the same
  if (rc == NERR_DevInUse) return ERROR_DEVICE_IN_USE;
  return rc;
}

APIRET DriveResolve(std::string_view device, std::string_view server, std::string_view share, std::string& hostRoot) {
  USE_INFO_1 use;
  uint32_t avail = 0;
  APIRET rc = NetUseGetInfo("", device, 4096, use, avail);
  if (rc == NERR_UseNotFound) return ERROR_NETNAME_DELETED;
  if (rc) return rc;
  if (use.ui1_status != USE_OK || NetUpper(use.ui1_remote) != Remote(server, share)) return ERROR_NETNAME_DELETED;
  std::shared_ptr<NetBackend> b = LanBackendFor(server);
  if (!b) return ERROR_BAD_NETPATH;
  return b->ResolveUnc(NetBareServer(server), share, hostRoot);
}

APIRET FileOpened(std::string_view server, std::string_view share, std::string_view path, uint32_t perms,
                  uint32_t& fileId) {
  std::shared_ptr<NetBackend> b = LanBackendFor(server);
  if (!b) return ERROR_BAD_NETPATH;
  uint16_t p = static_cast<uint16_t>((perms & NET_OPEN_READ ? PERM_FILE_READ : 0) |
                                     (perms & NET_OPEN_WRITE ? PERM_FILE_WRITE : 0) |
                                     (perms & NET_OPEN_CREATE ? PERM_FILE_CREATE : 0));
  return b->OpenFileAdd(NetBareServer(server), share, path, p, fileId);
}

void FileClosed(std::string_view server, uint32_t fileId) {
  // A record the server removed already (NetFileClose2, a session or share
  // deleted) is gone either way.
  if (std::shared_ptr<NetBackend> b = LanBackendFor(server)) b->OpenFileRemove(NetBareServer(server), fileId);
}

bool FileStillOpen(std::string_view server, uint32_t fileId) {
  std::shared_ptr<NetBackend> b = LanBackendFor(server);
  return b && b->OpenFileStillOpen(NetBareServer(server), fileId);
}

const NetRequesterHooks REQUESTER = {&DriveAttach, &DriveDetach, &DriveResolve, &FileOpened, &FileClosed, &FileStillOpen};

}  // namespace

void LanRegisterRequester() { DosSetNetRequester(&REQUESTER); }
