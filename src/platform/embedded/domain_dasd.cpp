// Directory size limits of the embedded domain: the limits, the space the
// directory trees use (counted from the host's files), and the check of
// the file service before a file on a share grows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/embedded/domain_access.h"

namespace {

// Bytes of the regular files of a directory tree; links are not followed
// and other file systems are not entered.
uint64_t TreeBytes(int dirfd, dev_t dev, int depth) {
  if (depth > 256) return 0;
  // On success the stream owns dirfd and closedir closes it, so dirfd may be used below but not
  // closed separately. On failure it still belongs to this function and is closed here.
  DIR* d = fdopendir(dirfd);
  if (d == nullptr) {
    close(dirfd);
    return 0;
  }
  uint64_t total = 0;
  while (dirent* e = readdir(d)) {
    // Without this test the walk would enter the directory itself and its parent again.
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st{};
    // An entry that vanished since it was read, or cannot be examined, counts as nothing and does
    // not stop the walk.
    if (fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      // This is the length of the file, not the disk blocks it takes: a sparse file counts in
      // full, and a file with two names in the tree counts twice.
      total += static_cast<uint64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode) && st.st_dev == dev) {
      // Opened relative to dirfd, so a long path need not be built. O_NOFOLLOW is repeated because
      // the entry may have become a link since fstatat.
      int sub = openat(dirfd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) total += TreeBytes(sub, dev, depth + 1);
    }
  }
  closedir(d);
  return total;
}

// Gives 0 for a directory that cannot be opened, which callers cannot tell from an empty one. The
// device of the top directory is the one the walk stays on.
uint64_t HostTreeBytes(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return 0;
  }
  return TreeBytes(fd, st.st_dev, 0);
}

uint32_t KbField(uint64_t bytes) {
  // Rounds up to whole kilobytes: 1 byte and 1024 bytes give 1, 1025 bytes give 2. Larger totals
  // than the 32-bit field holds are reported as its maximum instead of wrapping to a small number.
  uint64_t kb = (bytes + 1023) / 1024;
  return kb > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kb);
}

// A directory path of a server drive, stored form; false when it is no
// drive path.
bool DirName(std::string_view text, std::string& out) {
  return AccessResourceName(text, out) && out.size() >= 2 && out[1] == ':';
}

}  // namespace

// Reports the limit and use of one directory. NetDASDSetInfo and NetDASDAdd call it first, and so
// take from it the administrator check, the test that the directory exists and the stored form of
// its name.
APIRET DomainAccess::NetDASDGetInfo(std::string_view server, std::string_view path, bool check, uint32_t buf,
                                    DASD_INFO_0& info, uint32_t& avail) {
  avail = 0;
  std::string machine, dir;
  if (APIRET rc = Machine(server, machine)) return rc;
  DomainCaller c = d_.Caller();
  // With check set, a caller who is not a guest may ask; without it only an administrator may.
  if (check ? c.IsGuest() : !c.IsAdmin()) return ERROR_ACCESS_DENIED;
  if (!DirName(path, dir)) return ERROR_INVALID_PARAMETER;
  std::string host;
  APIRET rc = AccessHostPath(Db(), machine, dir, host);
  if (rc == ERROR_INVALID_DRIVE) return NERR_DasdNotEnabled;
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return NERR_DasdDirNotFound;
  if (rc) return rc;
  struct stat st{};
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return NERR_DasdDirNotFound;
  // When no row is found the limit fields keep their defaults. NetDASDAdd relies on this and reads
  // a d0_max of 0 as no limit.
  DASD_INFO_0 r;
  r.d0_resource_name = dir;
  {
    DomainStmt q(Db(), "SELECT limit_kb, threshold, delta, force FROM dasd_limit WHERE machine = ?1 AND path = ?2");
    q.Bind(1, machine).Bind(2, dir);
    if (q.Step()) {
      r.d0_max = static_cast<uint32_t>(q.Int(0));
      r.d0_thresh = static_cast<uint8_t>(q.Int(1));
      r.d0_delta = static_cast<uint8_t>(q.Int(2));
      r.d0_flag = static_cast<uint8_t>(q.Int(3));
    }
  }
  if (Db().status) return Db().status;
  // The use is counted from the host's files at each call, so the time taken grows with the tree.
  r.d0_use = KbField(HostTreeBytes(host));
  // r is tested first and moved only when it fits, so info stays untouched on an error.
  if (APIRET frc = NetFitRecord(r, buf, avail)) return frc;
  info = std::move(r);
  return NO_ERROR;
}

APIRET DomainAccess::NetDASDSetInfo(std::string_view server, const DASD_INFO_0& info, uint32_t buf) {
  DASD_INFO_0 now;
  uint32_t avail = 0;
  if (buf < DASD_INFO_0_SIZE) return NERR_BufTooSmall;
  // UINT32_MAX keeps this inner call from failing over buffer size; the caller's own buffer was
  // tested above.
  if (APIRET rc = NetDASDGetInfo(server, info.d0_resource_name, false, UINT32_MAX, now, avail)) return rc;
  // A limit of 0 is refused because 0 stands for no limit in what NetDASDGetInfo returns.
  if (info.d0_max == 0 || info.d0_thresh > 99 || info.d0_delta > 99 || info.d0_flag > 1) return ERROR_INVALID_PARAMETER;
  // A limit that is only advised cannot start below what is used already;
  // an enforced one can (the tree then takes nothing more).
  if (info.d0_flag == 0 && info.d0_max < now.d0_use) return NERR_DasdBelowUsed;
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  // The key is the name NetDASDGetInfo returned, not the caller's spelling, which might not match
  // the stored row.
  DomainStmt(Db(), "UPDATE dasd_limit SET limit_kb = ?3, threshold = ?4, delta = ?5, force = ?6 WHERE machine = ?1 AND path = ?2")
      .Bind(1, machine).Bind(2, now.d0_resource_name).Bind(3, int64_t{info.d0_max}).Bind(4, int64_t{info.d0_thresh})
      .Bind(5, int64_t{info.d0_delta}).Bind(6, int64_t{info.d0_flag}).Run();
  // No changed row means either a failed statement or a directory without a limit; the status
  // tells them apart.
  if (Db().Changes() == 0) return Db().status ? Db().status : NERR_DasdNoLimit;
  return txn.Commit();
}

APIRET DomainAccess::NetDASDAdd(std::string_view server, const DASD_INFO_0& info, uint32_t buf) {
  DASD_INFO_0 now;
  uint32_t avail = 0;
  if (buf < DASD_INFO_0_SIZE) return NERR_BufTooSmall;
  if (APIRET rc = NetDASDGetInfo(server, info.d0_resource_name, false, UINT32_MAX, now, avail)) return rc;
  if (info.d0_max == 0 || info.d0_thresh > 99 || info.d0_delta > 99 || info.d0_flag > 1) return ERROR_INVALID_PARAMETER;
  // Tested before the comparison with the space used, so a directory that has a limit gets this
  // answer whatever the new values are.
  if (now.d0_max != 0) return NERR_DasdLimitExists;
  if (info.d0_flag == 0 && info.d0_max < now.d0_use) return NERR_DasdBelowUsed;
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  if (APIRET rc = DomainStmt(Db(), "INSERT INTO dasd_limit(machine, path, limit_kb, threshold, delta, force) VALUES(?1,?2,?3,?4,?5,?6)")
                      .Bind(1, machine).Bind(2, now.d0_resource_name).Bind(3, int64_t{info.d0_max})
                      .Bind(4, int64_t{info.d0_thresh}).Bind(5, int64_t{info.d0_delta}).Bind(6, int64_t{info.d0_flag}).Run())
    return rc;
  return txn.Commit();
}

APIRET DomainAccess::NetDASDDel(std::string_view server, std::string_view path) {
  std::string machine, dir;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!d_.Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // The path is only brought to its stored form. Going through NetDASDGetInfo would fail for a
  // missing directory.
  if (!DirName(path, dir)) return ERROR_INVALID_PARAMETER;
  // Also the limit of a directory that is gone can be removed.
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  DomainStmt(Db(), "DELETE FROM dasd_limit WHERE machine = ?1 AND path = ?2").Bind(1, machine).Bind(2, dir).Run();
  if (Db().Changes() == 0) return Db().status ? Db().status : NERR_DasdNoLimit;
  return txn.Commit();
}

APIRET DomainAccess::NetDASDEnum(std::string_view server, std::string_view path, uint32_t buf,
                                 std::vector<DASD_INFO_0>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine, dir;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!d_.Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  // An empty path leaves dir empty, and the limits of the whole machine are listed.
  if (!path.empty() && !DirName(path, dir)) return ERROR_INVALID_PARAMETER;
  DomainStmt q(Db(), "SELECT path, limit_kb, threshold, delta, force FROM dasd_limit WHERE machine = ?1 ORDER BY path");
  q.Bind(1, machine);
  while (q.Step()) {
    std::string p = q.Text(0);
    // Keeps the directory itself and what lies below it. The added backslash matters: "C:\DATA"
    // takes in "C:\DATA\A" but not "C:\DATABASE".
    if (!dir.empty() && p != dir && p.rfind(dir + "\\", 0) != 0) continue;
    DASD_INFO_0 r;
    r.d0_resource_name = p;
    r.d0_max = static_cast<uint32_t>(q.Int(1));
    r.d0_thresh = static_cast<uint8_t>(q.Int(2));
    r.d0_delta = static_cast<uint8_t>(q.Int(3));
    r.d0_flag = static_cast<uint8_t>(q.Int(4));
    out.push_back(std::move(r));
  }
  if (Db().status) return Db().status;
  // A directory that vanished keeps its limit with nothing used.
  for (DASD_INFO_0& r : out) {
    std::string host;
    if (AccessHostPath(Db(), machine, r.d0_resource_name, host) == NO_ERROR) r.d0_use = KbField(HostTreeBytes(host));
  }
  return NetFitRecords(out, buf, read, total);
}

// Asked before a file grows by growBytes. NO_ERROR lets it grow; an enforced limit that would be
// passed gives ERROR_DISK_FULL, and an advisory one is only noted.
APIRET DomainAccess::FileSpaceCheck(std::string_view server, std::string_view share, std::string_view rest,
                                    uint64_t growBytes) {
  std::string machine;
  if (APIRET rc = Machine(server, machine)) return rc;
  std::string file;
  // Turns share and rest into the server path of the file, which is then compared as text with the
  // paths of the limits.
  if (APIRET rc = ShareObject(machine, share, rest, file)) return rc;
  // Every limit of a directory above the file counts.
  struct Limit {
    std::string path;
    uint64_t kb;
    bool enforced;
  };
  std::vector<Limit> limits;
  {
    // The limits are collected first, so the query has ended before the trees are counted and the
    // table is updated.
    DomainStmt q(Db(), "SELECT path, limit_kb, force FROM dasd_limit WHERE machine = ?1");
    q.Bind(1, machine);
    while (q.Step()) {
      std::string p = q.Text(0);
      // The character after the prefix must be a backslash: for the limit "C:\DATA", position 7 is
      // one in "C:\DATA\A.TXT" but a B in "C:\DATABASE\X". The size test comes first and keeps
      // that index inside the text.
      if (file.size() > p.size() && file.compare(0, p.size(), p) == 0 && file[p.size()] == '\\')
        limits.push_back({p, static_cast<uint64_t>(q.Int(1)), q.Int(2) != 0});
    }
  }
  if (Db().status) return Db().status;
  for (const Limit& l : limits) {
    std::string host;
    // A limit whose directory cannot be resolved does not hold up the file.
    if (AccessHostPath(Db(), machine, l.path, host) != NO_ERROR) continue;
    uint64_t used = HostTreeBytes(host);
    // Reaching the limit exactly is allowed: with 100 KB (102400 bytes) and 102000 used, growing
    // by 400 passes and by 401 does not.
    if (used + growBytes <= l.kb * 1024) continue;
    if (l.enforced) return ERROR_DISK_FULL;
    // An advisory limit is passed: the time is noted for the administrator.
    DomainTxn txn(Db());
    // Noting the time does not decide the answer: if the transaction cannot start, the file may
    // still grow.
    if (txn.rc == NO_ERROR) {
      DomainStmt(Db(), "UPDATE dasd_limit SET alerted = ?3 WHERE machine = ?1 AND path = ?2")
          .Bind(1, machine).Bind(2, l.path).Bind(3, DomainNow()).Run();
      txn.Commit();
    }
  }
  return NO_ERROR;
}
