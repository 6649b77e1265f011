// The part of a file's description that only the host keeps: times at
// full resolution, permission bits, owner and group.  Copies carry it so
// that a copy neither looks changed to tools that compare times nor opens
// a file to more people than its source.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

constexpr mode_t PERMISSIONS = 0777;
constexpr mode_t ID_BITS = S_ISUID | S_ISGID;

// Owner and group onto the target where the process may give them; true
// when both are now the wanted ones.  memo: the target's handle, when it
// knows the owner the file has.
bool GiveOwner(int fd, const std::string& path, uid_t uid, gid_t gid, const HandleMemo* memo = nullptr) {
  auto give = [&](uid_t u) { return fd >= 0 ? fchown(fd, u, gid) : lchown(path.c_str(), u, gid); };
  if (geteuid() == 0) return (memo && memo->ownerKnown && memo->uid == uid && memo->gid == gid) || give(uid) == 0;
  // An ordinary user may give the file a group he belongs to; the owner
  // stays.
  (void)give(static_cast<uid_t>(-1));
  return false;
}

// The mode a copy gets: the source's permission bits, or for a file that
// replaces another the bits both have; the set-id bits only with the
// owner kept.
mode_t CopyMode(const struct stat& src, const struct stat* replaced, bool ownerKept, bool dir) {
  mode_t mode = src.st_mode & PERMISSIONS;
  if (replaced) mode &= replaced->st_mode;
  if (ownerKept) mode |= src.st_mode & ID_BITS & (replaced ? replaced->st_mode : ~mode_t{0});
  if (dir) mode |= src.st_mode & S_ISVTX;
  return mode;
}

}  // namespace

APIRET DosCopyFileMeta(HFILE hSource, HFILE hTarget, std::string_view replaced) {
  int sfd, tfd;
  std::string shost, thost;
  bool writable;
  if (!HandleFile(hSource, sfd, shost, writable)) return ERROR_INVALID_HANDLE;
  HandleMemo* targetMemo = nullptr;
  if (!HandleFile(hTarget, tfd, thost, writable, &targetMemo)) return ERROR_INVALID_HANDLE;
  if (!writable) return ERROR_ACCESS_DENIED;
  // After the data was read: the access time is the one the read left.
  struct stat src {}, old {};
  if (fstat(sfd, &src) != 0) return ErrnoToRc(errno);
  bool replacing = !replaced.empty();
  if (replacing) {
    Resolved r;
    if (APIRET rc = ResolvePath(replaced, LastPart::Lookup, r)) return rc;
    if (!r.found) replacing = false;
    else if (stat(r.host.c_str(), &old) != 0) return ErrnoToRc(errno);
  }
  uid_t uid = replacing ? old.st_uid : src.st_uid;
  gid_t gid = replacing ? old.st_gid : src.st_gid;
  bool ownerKept = GiveOwner(tfd, thost, uid, gid, targetMemo);
  // The mode after the owner: a change of owner clears the set-id bits.
  if (fchmod(tfd, CopyMode(src, replacing ? &old : nullptr, ownerKept, false)) != 0) return ErrnoToRc(errno);
  struct timespec times[2] = {src.st_atim, src.st_mtim};
  if (futimens(tfd, times) != 0) return ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosCopyDirMeta(std::string_view source, std::string_view target, bool keepMode) {
  Resolved from, to;
  if (APIRET rc = ResolvePath(source, LastPart::Lookup, from)) return rc;
  if (!from.found) return ERROR_PATH_NOT_FOUND;
  if (APIRET rc = ResolvePath(target, LastPart::Lookup, to)) return rc;
  if (!to.found) return ERROR_PATH_NOT_FOUND;
  struct stat src {};
  if (stat(from.host.c_str(), &src) != 0) return ErrnoToRc(errno);
  if (!S_ISDIR(src.st_mode) || !S_ISDIR(to.st.st_mode)) return ERROR_ACCESS_DENIED;
  if (!keepMode) {
    bool ownerKept = GiveOwner(-1, to.host, src.st_uid, src.st_gid);
    if (chmod(to.host.c_str(), CopyMode(src, nullptr, ownerKept, true)) != 0) return ErrnoToRc(errno);
  }
  struct timespec times[2] = {src.st_atim, src.st_mtim};
  if (utimensat(AT_FDCWD, to.host.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return ErrnoToRc(errno);
  return NO_ERROR;
}
