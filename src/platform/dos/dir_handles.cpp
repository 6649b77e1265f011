// DosOpenDir, DosOpenDirAt, DosReadDir, DosDeleteAt, DosCloseDir: the
// walks that delete or copy a tree hold their directories open and name
// entries relative to them.
//
// A subdirectory is opened with O_NOFOLLOW | O_DIRECTORY relative to its
// parent, so a link is never entered and a directory swapped for a link
// between listing and entering gives WALK_IS_LINK, not another tree.  Each
// open directory keeps the device of the walk's start; a subdirectory on
// another device is not opened.  Entries are deleted with unlinkat on the
// directory's descriptor.  Names in the calls are the CP437 names the
// listing gave (stand-ins included); they are taken exactly, never matched
// without case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

struct OpenDirectory {
  int fd = -1;
  dev_t startDev = 0;   // the device of the walk's start
  std::string host;     // host path, for the messages of the checks by path
  std::string net;      // through a network path: its network form ("\\SRV\SHR\DIR"), else ""
  std::string real;     // the same without links: the start's real path and the names below it
};

struct DirTable {
  std::mutex lock;
  std::map<HDIRH, OpenDirectory> open;
  HDIRH next = 1;
};

DirTable& Dirs() {
  static DirTable t;
  return t;
}

HDIRH AddDir(const OpenDirectory& d) {
  DirTable& t = Dirs();
  std::lock_guard<std::mutex> g(t.lock);
  while (t.open.count(t.next) || t.next == 0) ++t.next;
  HDIRH h = t.next++;
  t.open[h] = d;
  return h;
}

bool FindDir(HDIRH h, OpenDirectory& out) {
  DirTable& t = Dirs();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.open.find(h);
  if (it == t.open.end()) return false;
  out = it->second;
  return true;
}

APIRET Refuse(uint32_t why, uint32_t* pWalk, APIRET rc = ERROR_ACCESS_DENIED) {
  if (pWalk) *pWalk = why;
  return rc;
}

// The host name of an entry name; false for names that can never be one.
bool EntryHostName(std::string_view name, std::string& host) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string_view::npos) return false;
  host = ProgramToHostName(name);
  return true;
}

uint32_t TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return PATH_TYPE_FILE;
  if (S_ISDIR(mode)) return PATH_TYPE_DIRECTORY;
  if (S_ISLNK(mode)) return PATH_TYPE_LINK;
  if (S_ISFIFO(mode)) return PATH_TYPE_FIFO;
  if (S_ISSOCK(mode)) return PATH_TYPE_SOCKET;
  return PATH_TYPE_DEVICE;
}

}  // namespace

namespace dosimpl {
uint32_t PathTypeOf(mode_t mode) { return TypeOf(mode); }
}  // namespace dosimpl

APIRET DosOpenDir(std::string_view path, HDIRH* ph, uint32_t* pWalk) {
  if (!ph) return ERROR_INVALID_PARAMETER;
  *ph = 0;
  Resolved r;
  if (APIRET rc = ResolvePath(path, LastPart::Lookup, r)) return Refuse(WALK_NOT_DIRECTORY, pWalk, rc);
  if (!r.found) return Refuse(WALK_NOT_DIRECTORY, pWalk, ERROR_PATH_NOT_FOUND);
  if (S_ISLNK(r.st.st_mode)) return Refuse(WALK_IS_LINK, pWalk);
  if (!S_ISDIR(r.st.st_mode)) return Refuse(WALK_NOT_DIRECTORY, pWalk);
  int fd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Refuse(errno == ELOOP ? WALK_IS_LINK : WALK_NOT_DIRECTORY, pWalk, ErrnoToRc(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || InSystemTree(r.host, fd)) {
    close(fd);
    return Refuse(WALK_SYSTEM_TREE, pWalk);
  }
  // Listing a directory through a share needs the right to list it, as
  // for DosFindFirst.
  if (APIRET rc = NetFileCheck(r, NET_FILE_LIST)) {
    close(fd);
    return Refuse(WALK_NOT_DIRECTORY, pWalk, rc);
  }
  char real[PATH_MAX];
  *ph = AddDir({fd, st.st_dev, r.host, r.shareRoot.empty() ? std::string() : r.netProgram,
                realpath(r.host.c_str(), real) ? std::string(real) : r.host});
  if (pWalk) *pWalk = WALK_ENTER;
  return NO_ERROR;
}

APIRET DosOpenDirAt(HDIRH parent, std::string_view name, HDIRH* ph, uint32_t* pWalk) {
  if (!ph) return ERROR_INVALID_PARAMETER;
  *ph = 0;
  OpenDirectory p;
  if (!FindDir(parent, p)) return Refuse(WALK_NOT_DIRECTORY, pWalk, ERROR_INVALID_HANDLE);
  std::string host;
  if (!EntryHostName(name, host)) return Refuse(WALK_NOT_DIRECTORY, pWalk, ERROR_INVALID_NAME);
  struct stat st {};
  if (fstatat(p.fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Refuse(WALK_NOT_DIRECTORY, pWalk, errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno));
  if (S_ISLNK(st.st_mode)) return Refuse(WALK_IS_LINK, pWalk);
  if (!S_ISDIR(st.st_mode)) return Refuse(WALK_NOT_DIRECTORY, pWalk);
  int fd = openat(p.fd, host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Replaced by a link or a file since the look.
    int err = errno;
    return Refuse(err == ELOOP || err == ENOTDIR ? WALK_IS_LINK : WALK_NOT_DIRECTORY, pWalk, ErrnoToRc(err));
  }
  std::string full = JoinHost(p.host, host);
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    close(fd);
    return Refuse(WALK_NOT_DIRECTORY, pWalk);
  }
  if (st.st_dev != p.startDev) {
    close(fd);
    return Refuse(WALK_OTHER_FILE_SYSTEM, pWalk);
  }
  // Entered through no link from a start whose real path is known: the
  // real path of the subdirectory is its parent's and its name.
  std::string real = JoinHost(p.real, host);
  if (InSystemTreeCanonical(real, fd)) {
    close(fd);
    return Refuse(WALK_SYSTEM_TREE, pWalk);
  }
  std::string net;
  if (!p.net.empty()) {
    net = p.net + (p.net.back() == '\\' ? "" : "\\") + std::string(name);
    if (APIRET rc = NetRightsCheck(net, NET_FILE_LIST)) {
      close(fd);
      return Refuse(WALK_NOT_DIRECTORY, pWalk, rc);
    }
  }
  *ph = AddDir({fd, p.startDev, full, net, real});
  if (pWalk) *pWalk = WALK_ENTER;
  return NO_ERROR;
}

namespace {

// The type the directory entry names itself; false when it does not say.
bool TypeOfEntry(unsigned char dtype, uint32_t& type) {
  switch (dtype) {
    case DT_REG: type = PATH_TYPE_FILE; return true;
    case DT_DIR: type = PATH_TYPE_DIRECTORY; return true;
    case DT_LNK: type = PATH_TYPE_LINK; return true;
    case DT_FIFO: type = PATH_TYPE_FIFO; return true;
    case DT_SOCK: type = PATH_TYPE_SOCKET; return true;
    case DT_CHR:
    case DT_BLK: type = PATH_TYPE_DEVICE; return true;
    default: return false;
  }
}

}  // namespace

APIRET DosReadDir(HDIRH h, std::vector<DIRENTRYH>& entries, uint32_t flags) {
  entries.clear();
  OpenDirectory d;
  if (!FindDir(h, d)) return ERROR_INVALID_HANDLE;
  if (APIRET rc = FaultCheck(DosFaultCall::DirRead, d.host)) return rc;
  int fd = dup(d.fd);
  if (fd < 0) return ErrnoToRc(errno);
  DIR* dir = fdopendir(fd);
  if (!dir) {
    int err = errno;
    close(fd);
    return ErrnoToRc(err);
  }
  rewinddir(dir);
  APIRET rc = NO_ERROR;
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      if (errno != 0) rc = ErrnoToRc(errno);
      break;
    }
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    DIRENTRYH entry;
    if (!(flags & READDIR_TYPES_ONLY) || !TypeOfEntry(e->d_type, entry.type)) {
      struct stat st {};
      if (fstatat(d.fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;   // gone meanwhile
      entry.type = TypeOf(st.st_mode);
      if (!(flags & READDIR_TYPES_ONLY) && entry.type != PATH_TYPE_LINK && !(st.st_mode & S_IWUSR))
        entry.attrFile |= FILE_READONLY;
      entry.cbFile = static_cast<uint64_t>(st.st_size);
    }
    HostToProgramNameInto(n, entry.name);
    if (entry.type == PATH_TYPE_DIRECTORY) entry.attrFile |= FILE_DIRECTORY;
    if (n.front() == '.') entry.attrFile |= FILE_HIDDEN;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return rc;
}

APIRET DosQueryPathInfoAt(HDIRH h, std::string_view name, FILESTATUS4& info) {
  OpenDirectory d;
  if (!FindDir(h, d)) return ERROR_INVALID_HANDLE;
  std::string host;
  if (!EntryHostName(name, host)) return ERROR_INVALID_NAME;
  struct stat st {};
  int64_t birth = 0;
  bool nofollow = false;
  if (!StatWithBirth(d.fd, host.c_str(), false, st, birth)) {
    // A dangling link describes itself.
    if (errno != ENOENT || !StatWithBirth(d.fd, host.c_str(), true, st, birth))
      return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToRc(errno);
    nofollow = true;
  }
  StoredAttr stored;
  uint32_t cbList = 4;
  std::vector<char> names;
  const std::string full = JoinHost(d.host, host);
  ReadEntryXattrs(DirEntryRef{d.fd, host.c_str(), full.c_str(), nofollow}, stored, cbList, names);
  FillStatus(MakeStandardInfo(st, birth, host, stored), info);
  info.cbList = cbList;
  return NO_ERROR;
}

APIRET DosDeleteAt(HDIRH h, std::string_view name, uint32_t flags) {
  OpenDirectory d;
  if (!FindDir(h, d)) return ERROR_INVALID_HANDLE;
  std::string host;
  if (!EntryHostName(name, host)) return ERROR_INVALID_NAME;
  struct stat st {};
  if (fstatat(d.fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToRc(errno);
  bool readOnlyOk = flags & DELETE_AT_READONLY;
  if (flags & DELETE_AT_DIRECTORY) {
    if (!S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!(st.st_mode & S_IWUSR) && !readOnlyOk) return ERROR_ACCESS_DENIED;
    if (IsCurrentDirOfAnyDrive(JoinHost(d.host, host))) return ERROR_CURRENT_DIRECTORY;
    if (APIRET rc = FaultCheck(DosFaultCall::Delete, JoinHost(d.host, host))) return rc;
    if (unlinkat(d.fd, host.c_str(), AT_REMOVEDIR) != 0)
      return errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : ErrnoToRc(errno);
    return NO_ERROR;
  }
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  // A link goes by itself; what it points to stays.
  if (!S_ISLNK(st.st_mode)) {
    if (!(st.st_mode & S_IWUSR) && !readOnlyOk) return ERROR_ACCESS_DENIED;
    if (S_ISREG(st.st_mode) && FileInUseByOthersAt(d.fd, host.c_str())) return ERROR_SHARING_VIOLATION;
  }
  if (APIRET rc = FaultCheck(DosFaultCall::Delete, JoinHost(d.host, host))) return rc;
  if (unlinkat(d.fd, host.c_str(), 0) != 0) return ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosCloseDir(HDIRH h) {
  OpenDirectory d;
  {
    DirTable& t = Dirs();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.open.find(h);
    if (it == t.open.end()) return ERROR_INVALID_HANDLE;
    d = it->second;
    t.open.erase(it);
  }
  close(d.fd);
  return NO_ERROR;
}

APIRET DosQueryDirEaSize(HDIRH h, uint32_t* pcbList) {
  if (!pcbList) return ERROR_INVALID_PARAMETER;
  *pcbList = 4;
  OpenDirectory d;
  if (!FindDir(h, d)) return ERROR_INVALID_HANDLE;
  StoredAttr stored;
  std::vector<char> scratch;
  ReadEntryXattrs(DirEntryRef{-1, nullptr, d.host.c_str(), true}, stored, *pcbList, scratch);
  return NO_ERROR;
}
