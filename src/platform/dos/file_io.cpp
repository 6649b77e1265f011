// DosOpen, DosRead, DosWrite, DosSetFilePtr, DosSetFileSize, DosClose.
//
// Only regular files are opened for data: directories, FIFOs, sockets and
// devices are refused (a FIFO is opened without blocking, so refusing it
// never waits for a writer).  Opening for write never follows a final
// symbolic link, and a read-only file is never opened for write or
// replaced, also not for root.  The printer and serial names LPT1-9 and
// COM1-9 (and NUL) are devices of their own.
//
// Share modes: every open marks its access and its deny mode with shared
// open-file-description locks on four bytes far beyond any data; an open
// whose access meets another open's deny mode, or whose deny mode meets
// another open's access, is refused with 32.  The marks are advisory: they
// coordinate the instances of this program, not other programs.
//
// A file opened through a network path (or an attached drive) is open on
// the server too: the requester reports the open and the close, and the
// handle asks now and then whether the server still has the file open.
// Once the server closed it, the handle's descriptors are given up and
// every further read and write fails with 6, as for a file id the server
// no longer knows.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

std::atomic<PrintSpoolFn> spooler{nullptr};

constexpr off_t SHARE_MARKS = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr off_t MARK_READ = 0;          // this open reads
constexpr off_t MARK_WRITE = 1;         // this open writes
constexpr off_t MARK_DENY_READ = 2;     // this open denies others reading
constexpr off_t MARK_DENY_WRITE = 3;    // this open denies others writing

// count marks from which on: held by this open, or by any other.
bool SetMark(int fd, off_t which, off_t count = 1) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = SHARE_MARKS + which;
  fl.l_len = count;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool OthersMark(int fd, off_t which, off_t count = 1) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = SHARE_MARKS + which;
  fl.l_len = count;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

enum class Device { None, Nul, Lpt, Com };

struct OpenFile {
  int fd = -1;
  int markFd = -1;        // holds the share marks when fd cannot (write-only)
  std::string host;
  bool read = false;
  bool write = false;
  Device device = Device::None;
  bool noKernelCopy = false;   // copy_file_range refused this file once
  int8_t extFs = -1;           // on ext2/3/4: 1, elsewhere 0, not asked yet -1
  uint32_t unit = 0;      // LPTn / COMn
  std::vector<uint8_t> spool;
  std::string netPath;    // network form of the path when opened through a network path
  uint32_t netDrive = 0;  // the attached drive it was opened through
  std::string netServer;  // the server that has it open
  bool tracked = false;   // the server has a record of this open
  uint32_t netFileId = 0;
  std::atomic<bool> serverClosed{false};
  std::atomic<int64_t> lastNetCheck{0};   // steady milliseconds
  HandleMemo memo;
  ~OpenFile() {
    if (tracked && !serverClosed) {
      const NetRequesterHooks* hooks = NetRequester();
      if (hooks && hooks->fileClosed) hooks->fileClosed(netServer, netFileId);
    }
    if (markFd >= 0) close(markFd);
    if (fd >= 0) close(fd);
  }
};

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Tells the server about an open through a network path.  A host name
// that cannot be written in the server's records (one holding '\' or a
// control character) is opened without a record.
APIRET TrackNetOpen(OpenFile& f, const Resolved& r, uint32_t perms) {
  const NetRequesterHooks* hooks = NetRequester();
  if (r.shareRoot.empty() || !hooks || !hooks->fileOpened) return NO_ERROR;
  std::string path;
  for (char c : r.rel) {
    if (c == '\\' || static_cast<uint8_t>(c) < 0x20) return NO_ERROR;
    path += c == '/' ? '\\' : c;
  }
  uint32_t id = 0;
  if (APIRET rc = hooks->fileOpened(r.netServer, r.netShare, path, perms, id)) return rc;
  f.tracked = true;
  f.netFileId = id;
  f.netServer = r.netServer;
  f.lastNetCheck = SteadyMs();
  return NO_ERROR;
}

// Whether the server still has the file of a handle open: asked at most
// once per interval; a file it closed stays closed.
APIRET CheckServerOpen(OpenFile& f) {
  if (!f.tracked) return NO_ERROR;
  if (f.serverClosed) return ERROR_INVALID_HANDLE;
  int64_t now = SteadyMs();
  uint32_t every = NetFileCheckIntervalMs();
  if (every && now - f.lastNetCheck.load() < every) return NO_ERROR;
  f.lastNetCheck = now;
  const NetRequesterHooks* hooks = NetRequester();
  if (!hooks || !hooks->fileStillOpen || hooks->fileStillOpen(f.netServer, f.netFileId)) return NO_ERROR;
  f.serverClosed = true;
  // The server ended the open: its share marks go too, so that others may
  // open the file.
  if (f.markFd >= 0) close(f.markFd);
  if (f.fd >= 0) close(f.fd);
  f.markFd = f.fd = -1;
  return ERROR_INVALID_HANDLE;
}

struct HandleTable {
  std::mutex lock;
  std::map<HFILE, std::unique_ptr<OpenFile>> open;
  HFILE next = 16;
};

HandleTable& Handles() {
  static HandleTable t;
  return t;
}

HFILE AddHandle(std::unique_ptr<OpenFile> f) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> g(t.lock);
  while (t.open.count(t.next) || t.next == 0) ++t.next;
  HFILE h = t.next++;
  t.open[h] = std::move(f);
  return h;
}

OpenFile* FindHandle(HFILE h) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.open.find(h);
  return it == t.open.end() ? nullptr : it->second.get();
}

// "NUL", "LPTn", "COMn", "PRN", also with a final ':' or behind "\DEV\".
std::optional<std::pair<Device, uint32_t>> DeviceName(std::string_view path) {
  std::string p;
  for (char c : path) p += static_cast<char>(FoldCase(static_cast<uint8_t>(c == '/' ? '\\' : c)));
  if (p.starts_with("\\DEV\\")) p = p.substr(5);
  if (p.ends_with(':')) p.pop_back();
  if (p == "NUL") return std::pair{Device::Nul, 0u};
  if (p == "PRN") return std::pair{Device::Lpt, 1u};
  if (p.size() == 4 && p[3] >= '1' && p[3] <= '9') {
    uint32_t n = static_cast<uint32_t>(p[3] - '0');
    if (p.starts_with("LPT")) return std::pair{Device::Lpt, n};
    if (p.starts_with("COM")) return std::pair{Device::Com, n};
  }
  return std::nullopt;
}

APIRET OpenDevice(Device dev, uint32_t unit, bool read, bool write, HFILE* ph, uint32_t* pulAction) {
  auto f = std::make_unique<OpenFile>();
  f->device = dev;
  f->unit = unit;
  f->read = read;
  f->write = write;
  if (dev == Device::Lpt && !spooler.load()) return ERROR_NOT_READY;
  if (dev == Device::Com) {
    std::string tty = "/dev/ttyS" + std::to_string(unit - 1);
    int fd = open(tty.c_str(), (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToRc(errno);
    f->fd = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return ERROR_ACCESS_DENIED;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f->host = tty;
  }
  *ph = AddHandle(std::move(f));
  if (pulAction) *pulAction = FILE_EXISTED;
  return NO_ERROR;
}

// Takes the share marks of an open, or tells why it cannot be granted.
APIRET TakeShareMarks(OpenFile& f, uint32_t share) {
  int fd = f.fd;
  if (!f.read) {
    // Shared marks need a descriptor open for reading.
    f.markFd = open(f.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f.markFd < 0) return NO_ERROR;   // unreadable: no marks can be kept
    fd = f.markFd;
  }
  bool denyRead = share == OPEN_SHARE_DENYREAD || share == OPEN_SHARE_DENYREADWRITE;
  bool denyWrite = share == OPEN_SHARE_DENYWRITE || share == OPEN_SHARE_DENYREADWRITE;
  if (f.read && f.write && denyRead && denyWrite) {
    // All four marks (as on every file this program creates): one lock over
    // them, and any mark of another open on any of them is a conflict.
    if (!SetMark(fd, MARK_READ, 4) || OthersMark(fd, MARK_READ, 4)) return ERROR_SHARING_VIOLATION;
    return NO_ERROR;
  }
  // Mark first, then look: two opens racing each see the other and both
  // fail, rather than both being granted.
  if ((f.read && !SetMark(fd, MARK_READ)) || (f.write && !SetMark(fd, MARK_WRITE)) ||
      (denyRead && !SetMark(fd, MARK_DENY_READ)) || (denyWrite && !SetMark(fd, MARK_DENY_WRITE)))
    return ERROR_SHARING_VIOLATION;
  if ((f.read && OthersMark(fd, MARK_DENY_READ)) || (f.write && OthersMark(fd, MARK_DENY_WRITE)) ||
      (denyRead && OthersMark(fd, MARK_READ)) || (denyWrite && OthersMark(fd, MARK_WRITE)))
    return ERROR_SHARING_VIOLATION;
  return NO_ERROR;
}

// Removes the program's EAs of an open file (a replaced file starts anew).
void RemoveEas(int fd) {
  XattrTarget t{"", fd, false};
  std::vector<std::string> names;
  if (!XattrList(t, names)) return;
  for (const std::string& n : names) {
    if (n.starts_with("user.") && !IsPrivateEa(n)) XattrRemove(t, n);
  }
}

// Stored bits of a file that was created or replaced with attr; `written`
// is the record the file has afterwards.
APIRET SetCreatedAttr(int fd, uint32_t attr, bool replaced, StoredAttr& written) {
  XattrTarget t{"", fd, false};
  uint32_t bits = attr & (FILE_HIDDEN | FILE_SYSTEM);
  StoredAttr a = replaced ? ReadStoredAttr(t) : StoredAttr{};
  written = a;
  if (!bits && !a.present) return NO_ERROR;
  a.present = true;
  a.bits = bits | FILE_ARCHIVED;
  a.hasCreation = false;
  if (APIRET rc = WriteStoredAttr(t, a)) return rc;
  written = a;
  written.oldName = false;
  return NO_ERROR;
}

// A file opened for writing counts as changed since its last backup.
void MarkArchived(int fd) {
  XattrTarget t{"", fd, false};
  StoredAttr a = ReadStoredAttr(t);
  if (a.present && !(a.bits & FILE_ARCHIVED)) {
    a.bits |= FILE_ARCHIVED;
    WriteStoredAttr(t, a);
  }
}

bool HasEas(const EAOP2* peaop) { return peaop && peaop->fpFEA2List && peaop->fpFEA2List->size() > 4; }

APIRET OpenDasd(std::string_view path, bool read, bool write, uint32_t share, HFILE* ph, uint32_t* pulAction) {
  if (path.size() != 2 || path[1] != ':') return ERROR_INVALID_PARAMETER;
  char c = static_cast<char>(FoldCase(static_cast<uint8_t>(path[0])));
  if (c < 'A' || c > 'Z') return ERROR_INVALID_DRIVE;
  DriveInfo d;
  if (!GetDrive(static_cast<uint32_t>(c - 'A' + 1), d)) return ERROR_INVALID_DRIVE;
  // Whole host disks are never opened; only floppy images stand for drives.
  if (!d.image) return ERROR_ACCESS_DENIED;
  auto f = std::make_unique<OpenFile>();
  f->host = d.root;
  f->read = read;
  f->write = write;
  f->fd = open(d.root.c_str(), (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
  if (f->fd < 0) return ErrnoToRc(errno);
  if (APIRET rc = TakeShareMarks(*f, share)) return rc;
  *ph = AddHandle(std::move(f));
  if (pulAction) *pulAction = FILE_EXISTED;
  return NO_ERROR;
}

}  // namespace

namespace dosimpl {

bool HandleFile(HFILE h, int& fd, std::string& hostPath, bool& writable, HandleMemo** memo) {
  OpenFile* f = FindHandle(h);
  if (!f || f->device != Device::None || f->fd < 0) return false;
  fd = f->fd;
  hostPath = f->host;
  writable = f->write;
  if (memo) *memo = &f->memo;
  return true;
}

bool HandleIdentity(HFILE h, std::string& hostPath, dev_t& dev, ino_t& ino) {
  OpenFile* f = FindHandle(h);
  if (!f || f->device != Device::None || f->fd < 0) return false;
  hostPath = f->host;
  if (!f->memo.identity) {
    struct stat st {};
    if (fstat(f->fd, &st) != 0) return false;
    f->memo.identity = true;
    f->memo.dev = st.st_dev;
    f->memo.ino = st.st_ino;
  }
  dev = f->memo.dev;
  ino = f->memo.ino;
  return true;
}

bool HandlesOpenOnDrive(uint32_t drive) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> g(t.lock);
  for (const auto& [h, f] : t.open) {
    if (f->netDrive == drive && !f->serverClosed) return true;
  }
  return false;
}

void EndHandlesOnDrive(uint32_t drive) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> g(t.lock);
  const NetRequesterHooks* hooks = NetRequester();
  for (const auto& [h, f] : t.open) {
    if (f->netDrive != drive || f->serverClosed) continue;
    if (f->tracked && hooks && hooks->fileClosed) hooks->fileClosed(f->netServer, f->netFileId);
    f->serverClosed = true;
  }
}

bool FileInUseByOthers(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool used = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              (OthersMark(fd, MARK_READ) || OthersMark(fd, MARK_WRITE));
  close(fd);
  return used;
}

bool FileInUseByOthersAt(int dirfd, const char* name) {
  int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool used = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              (OthersMark(fd, MARK_READ) || OthersMark(fd, MARK_WRITE));
  close(fd);
  return used;
}

}  // namespace dosimpl

void DosSetPrintSpooler(PrintSpoolFn fn) { spooler = fn; }

bool DosIsDeviceName(std::string_view path) { return DeviceName(path).has_value(); }

APIRET DosOpen(std::string_view path, HFILE* ph, uint32_t* pulAction, uint64_t cbFile, uint32_t attr,
               uint32_t openFlags, uint32_t openMode, EAOP2* peaop) {
  if (!ph) return ERROR_INVALID_PARAMETER;
  *ph = 0;
  if (pulAction) *pulAction = 0;
  uint32_t access = openMode & 7;
  if (access > OPEN_ACCESS_READWRITE) return ERROR_INVALID_PARAMETER;
  uint32_t share = openMode & 0x70;
  if (share == 0) share = OPEN_SHARE_DENYNONE;
  uint32_t ifExists = openFlags & 0x0F;
  uint32_t ifNew = (openFlags >> 4) & 0x0F;
  if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || ifNew > 1) return ERROR_INVALID_PARAMETER;
  bool read = access != OPEN_ACCESS_WRITEONLY;
  bool write = access != OPEN_ACCESS_READONLY;

  if (openMode & OPEN_FLAGS_DASD) return OpenDasd(path, read, write, share, ph, pulAction);
  if (auto dev = DeviceName(path)) return OpenDevice(dev->first, dev->second, read, write, ph, pulAction);

  Resolved r;
  LastPart last = (openFlags & OPEN_ACTION_EXACT_NAME) && ifNew == 1 ? LastPart::Create : LastPart::Lookup;
  if (APIRET rc = ResolvePath(path, last, r)) return rc;
  if (r.isRoot) return ERROR_ACCESS_DENIED;
  if (APIRET rc = FaultCheck(DosFaultCall::Open, r.host)) return rc;
  // Through a share the server's rights decide first: reading and writing
  // an existing file, or creating a new one.
  if (!r.shareRoot.empty()) {
    bool changes = r.found && (write || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS);
    if (r.found && read)
      if (APIRET rc = NetFileCheck(r, NET_FILE_READ)) return rc;
    if (changes)
      if (APIRET rc = NetFileCheck(r, NET_FILE_WRITE)) return rc;
    if (!r.found && ifNew == 1)
      if (APIRET rc = NetFileCheck(r, NET_FILE_CREATE)) return rc;
  }
  auto f = std::make_unique<OpenFile>();
  f->host = r.host;
  if (!r.shareRoot.empty()) {
    f->netPath = r.netProgram;
    f->netDrive = r.drive;
  }
  f->read = read;
  f->write = write;
  uint32_t action;

  if (r.found) {
    if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    bool replace = ifExists == OPEN_ACTION_REPLACE_IF_EXISTS;
    bool changes = write || replace;
    struct stat st = r.st;
    if (S_ISLNK(st.st_mode)) {
      if (changes) return ERROR_ACCESS_DENIED;   // never written through a link
      if (stat(r.host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
    }
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (changes && !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    int flags = (changes ? (read || replace ? O_RDWR : O_WRONLY) | O_NOFOLLOW : O_RDONLY);
    f->fd = open(r.host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f->fd < 0) return errno == ELOOP ? ERROR_ACCESS_DENIED : ErrnoToRc(errno);
    struct stat now {};
    int64_t birth = 0;
    if (!StatWithBirth(f->fd, "", false, now, birth) || !S_ISREG(now.st_mode)) return ERROR_ACCESS_DENIED;
    if (!changes) {
      f->memo.openStat = true;
      f->memo.st = now;
      f->memo.birth = birth;
    }
    f->memo.identity = true;
    f->memo.dev = now.st_dev;
    f->memo.ino = now.st_ino;
    // Of the status flags F_SETFL changes, this open set O_NONBLOCK alone.
    fcntl(f->fd, F_SETFL, 0);
    if (APIRET rc = TakeShareMarks(*f, share)) return rc;
    // A file within the normal read-ahead gains nothing from the advice.
    constexpr off_t READ_AHEAD = 128 << 10;
    if ((openMode & OPEN_FLAGS_SEQUENTIAL) && !changes && now.st_size > READ_AHEAD)
      posix_fadvise(f->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The server records the open before anything of the file changes.
    if (APIRET rc = TrackNetOpen(*f, r, (read ? NET_OPEN_READ : 0) | (changes ? NET_OPEN_WRITE : 0))) return rc;
    if (replace) {
      if (ftruncate(f->fd, 0) != 0 || (cbFile && ftruncate(f->fd, static_cast<off_t>(cbFile)) != 0))
        return ErrnoToRc(errno);
      RemoveEas(f->fd);
      if (HasEas(peaop)) {
        if (APIRET rc = ApplyFea2List(XattrTarget{"", f->fd, false}, *peaop->fpFEA2List, &peaop->oError)) return rc;
      }
      StoredAttr written;
      SetCreatedAttr(f->fd, attr, true, written);
      action = FILE_TRUNCATED;
    } else {
      if (write) MarkArchived(f->fd);
      action = FILE_EXISTED;
    }
  } else {
    if (ifNew != 1) return ERROR_FILE_NOT_FOUND;
    std::string name = r.program.substr(r.program.find_last_of('\\') + 1);
    if (!ValidNewName(name)) return ERROR_INVALID_NAME;
    mode_t mode = (attr & FILE_READONLY) ? 0444 : 0666;
    if (openFlags & OPEN_ACTION_PRIVATE) mode &= 0600;
    f->fd = open(r.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (f->fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
    f->read = true;   // the descriptor may read; the handle keeps its access below
    auto undo = [&](APIRET rc) {
      close(f->fd);
      f->fd = -1;
      unlink(r.host.c_str());
      return rc;
    };
    struct stat made {};
    if (fstat(f->fd, &made) != 0) return undo(ErrnoToRc(errno));
    f->memo.identity = true;
    f->memo.dev = made.st_dev;
    f->memo.ino = made.st_ino;
    f->memo.ownerKnown = true;
    f->memo.uid = made.st_uid;
    f->memo.gid = made.st_gid;
    if (APIRET rc = TakeShareMarks(*f, share)) return undo(rc);
    f->read = read;
    if (cbFile && ftruncate(f->fd, static_cast<off_t>(cbFile)) != 0) return undo(ErrnoToRc(errno));
    if (HasEas(peaop)) {
      // The descriptor is what is written; the path names it for the fault hook.
      if (APIRET rc = ApplyFea2List(XattrTarget{r.host, f->fd, false}, *peaop->fpFEA2List, &peaop->oError)) return undo(rc);
    }
    if (APIRET rc = SetCreatedAttr(f->fd, attr, false, f->memo.record)) return undo(rc);
    f->memo.recordKnown = share == OPEN_SHARE_DENYWRITE || share == OPEN_SHARE_DENYREADWRITE;
    uint32_t perms = NET_OPEN_CREATE | (read ? NET_OPEN_READ : 0) | (write ? NET_OPEN_WRITE : 0);
    if (APIRET rc = TrackNetOpen(*f, r, perms)) return undo(rc);
    action = FILE_CREATED;
  }
  *ph = AddHandle(std::move(f));
  if (pulAction) *pulAction = action;
  return NO_ERROR;
}

APIRET DosRead(HFILE h, void* buf, uint32_t cb, uint32_t* pcbActual) {
  if (pcbActual) *pcbActual = 0;
  OpenFile* f = FindHandle(h);
  if (!f) return ERROR_INVALID_HANDLE;
  if (!f->read) return ERROR_ACCESS_DENIED;
  if (APIRET rc = CheckServerOpen(*f)) return rc;
  if (f->fd < 0) return NO_ERROR;   // NUL and printers read nothing
  if (FaultsArmed()) {
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (APIRET rc = FaultCheck(DosFaultCall::Read, f->host, pos < 0 ? 0 : static_cast<uint64_t>(pos), cb)) return rc;
  }
  uint32_t done = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (done < cb) {
    ssize_t n = read(f->fd, p + done, cb - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (pcbActual) *pcbActual = done;
      return errno == EIO ? ERROR_READ_FAULT : ErrnoToRc(errno);
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
    if (f->device == Device::Com) break;   // a line gives what it has
  }
  if (pcbActual) *pcbActual = done;
  return NO_ERROR;
}

APIRET DosWrite(HFILE h, const void* buf, uint32_t cb, uint32_t* pcbActual) {
  if (pcbActual) *pcbActual = 0;
  OpenFile* f = FindHandle(h);
  if (!f) return ERROR_INVALID_HANDLE;
  if (!f->write) return ERROR_ACCESS_DENIED;
  if (APIRET rc = CheckServerOpen(*f)) return rc;
  const auto* p = static_cast<const uint8_t*>(buf);
  if (f->device == Device::Nul) {
    if (pcbActual) *pcbActual = cb;
    return NO_ERROR;
  }
  if (f->device == Device::Lpt) {
    f->spool.insert(f->spool.end(), p, p + cb);
    if (pcbActual) *pcbActual = cb;
    return NO_ERROR;
  }
  uint32_t want = cb;
  if (!f->netPath.empty()) {
    // A file on a share may grow only as far as the size limits of its
    // directories allow: a write that would pass one writes nothing.
    struct stat st {};
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos >= 0 && fstat(f->fd, &st) == 0) {
      uint64_t end = static_cast<uint64_t>(pos) + want;
      uint64_t size = static_cast<uint64_t>(st.st_size);
      if (end > size)
        if (APIRET rc = NetSpaceCheck(f->netPath, end - size)) return rc;
    }
  }
  int64_t budget = WriteBudget();
  if (budget >= 0 && budget < static_cast<int64_t>(want)) want = static_cast<uint32_t>(budget);
  if (FaultsArmed()) {
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    uint32_t allowed = want;
    if (APIRET rc = FaultCheck(DosFaultCall::Write, f->host, pos < 0 ? 0 : static_cast<uint64_t>(pos), want, &allowed))
      return rc;
    want = std::min(want, allowed);
  }
  uint32_t done = 0;
  APIRET rc = NO_ERROR;
  while (done < want) {
    ssize_t n = write(f->fd, p + done, want - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk is a short write; the caller sees how far it got.
      if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG)
        rc = errno == EIO ? ERROR_WRITE_FAULT : ErrnoToRc(errno);
      break;
    }
    done += static_cast<uint32_t>(n);
  }
  ConsumeWriteBudget(done);
  if (pcbActual) *pcbActual = done;
  return rc;
}

APIRET DosSetFilePtr(HFILE h, int64_t offset, uint32_t method, uint64_t* pNewPos) {
  OpenFile* f = FindHandle(h);
  if (!f) return ERROR_INVALID_HANDLE;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) return ERROR_INVALID_FUNCTION;
  if (f->serverClosed) return ERROR_INVALID_HANDLE;
  if (f->fd < 0) {
    if (pNewPos) *pNewPos = 0;
    return NO_ERROR;
  }
  off_t pos = lseek(f->fd, static_cast<off_t>(offset), whence);
  if (pos < 0) return errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrnoToRc(errno);
  if (pNewPos) *pNewPos = static_cast<uint64_t>(pos);
  return NO_ERROR;
}

APIRET DosSetFileSize(HFILE h, uint64_t size) {
  OpenFile* f = FindHandle(h);
  if (!f) return ERROR_INVALID_HANDLE;
  if (!f->write) return ERROR_ACCESS_DENIED;
  if (f->device != Device::None) return NO_ERROR;
  if (APIRET rc = CheckServerOpen(*f)) return rc;
  if (!f->netPath.empty()) {
    struct stat st {};
    if (fstat(f->fd, &st) == 0 && size > static_cast<uint64_t>(st.st_size))
      if (APIRET rc = NetSpaceCheck(f->netPath, size - static_cast<uint64_t>(st.st_size))) return rc;
  }
  if (ftruncate(f->fd, static_cast<off_t>(size)) != 0) return ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosResetBuffer(HFILE h) {
  OpenFile* f = FindHandle(h);
  if (!f || f->serverClosed) return ERROR_INVALID_HANDLE;
  if (APIRET rc = FaultCheck(DosFaultCall::Fsync, f->host)) return rc;
  if (f->fd >= 0 && f->write && fsync(f->fd) != 0 && errno != EINVAL) return ErrnoToRc(errno);
  return NO_ERROR;
}

APIRET DosClose(HFILE h) {
  std::unique_ptr<OpenFile> f;
  {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.open.find(h);
    if (it == t.open.end()) return ERROR_INVALID_HANDLE;
    f = std::move(it->second);
    t.open.erase(it);
  }
  // The handle is gone whatever the hook says; only the report differs.
  APIRET fault = FaultCheck(DosFaultCall::Close, f->host);
  if (fault != NO_ERROR) {
    if (f->fd >= 0 && f->device == Device::None) close(f->fd);
    f->fd = -1;
    return fault;
  }
  if (f->device == Device::Lpt && !f->spool.empty()) {
    PrintSpoolFn fn = spooler.load();
    if (!fn) return ERROR_NOT_READY;
    return fn(f->unit, f->spool);
  }
  if (f->fd >= 0 && f->device == Device::None) {
    int fd = f->fd;
    f->fd = -1;
    if (close(fd) != 0 && errno != EINTR) return ErrnoToRc(errno);
  }
  return NO_ERROR;
}

namespace {

// Whether a file lies on ext2/3/4 (asked once per open).
bool OnExtFs(OpenFile& f) {
  if (f.extFs < 0) {
    struct statfs fs {};
    f.extFs = fstatfs(f.fd, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC ? 1 : 0;
  }
  return f.extFs == 1;
}

// Beyond this a transfer between two files on ext2/3/4 goes through the
// buffer: there the kernel's copy is a splice through a 64 KiB pipe,
// which leaves the target's page cache in smaller pieces than 128 KiB
// writes do, and measured some 5-10% slower on large files.  Elsewhere
// (file systems that clone or copy on the server) the kernel copies.
constexpr uint32_t EXT_KERNEL_COPY_MAX = 64u << 10;

// The buffered form of DosCopyFileData: through DosRead and DosWrite, so
// devices, the printer spool and the test switches behave as they do there.
APIRET CopyThroughBuffer(HFILE hSrc, HFILE hDst, uint32_t cb, FILECOPYDATA& r) {
  constexpr uint32_t PIECE = 128u << 10;
  thread_local std::vector<uint8_t> buf;
  if (buf.size() < std::min(cb, PIECE)) buf.resize(std::min(cb, PIECE));
  while (r.cbCopied < cb) {
    uint32_t want = std::min(cb - r.cbCopied, PIECE);
    uint32_t got = 0;
    if (APIRET rc = DosRead(hSrc, buf.data(), want, &got)) return rc;
    if (got == 0) break;
    uint32_t written = 0;
    if (APIRET rc = DosWrite(hDst, buf.data(), got, &written)) {
      r.writeSide = true;
      return rc;
    }
    r.cbCopied += written;
    if (written < got) {
      r.full = true;
      break;
    }
    if (got < want) break;
  }
  return NO_ERROR;
}

}  // namespace

APIRET DosCopyFileData(HFILE hSrc, HFILE hDst, uint32_t cb, FILECOPYDATA& r) {
  r = FILECOPYDATA{};
  OpenFile* s = FindHandle(hSrc);
  OpenFile* d = FindHandle(hDst);
  if (!s || !d) return ERROR_INVALID_HANDLE;
  if (!s->read) return ERROR_ACCESS_DENIED;
  if (!d->write) {
    r.writeSide = true;
    return ERROR_ACCESS_DENIED;
  }
  if (APIRET rc = CheckServerOpen(*s)) return rc;
  if (APIRET rc = CheckServerOpen(*d)) {
    r.writeSide = true;
    return rc;
  }
  // Inside the kernel between two files, unless a test limits the bytes a
  // write may take (that is counted by DosWrite).
  bool kernel = s->device == Device::None && d->device == Device::None && s->fd >= 0 && d->fd >= 0 &&
                !s->noKernelCopy && !d->noKernelCopy && WriteBudget() < 0 && !FaultsArmed();
  if (kernel && cb > EXT_KERNEL_COPY_MAX && OnExtFs(*s) && OnExtFs(*d)) kernel = false;
  while (kernel && r.cbCopied < cb) {
    const uint32_t asked = cb - r.cbCopied;
    ssize_t n = copy_file_range(s->fd, nullptr, d->fd, nullptr, asked, 0);
    if (n > 0) {
      r.cbCopied += static_cast<uint32_t>(n);
      // Short: nearly always the end of the file.  The caller, who knows
      // the size, need not ask again to find out; one who asks again gets
      // the rest or 0.
      if (static_cast<uint32_t>(n) < asked) return NO_ERROR;
      continue;
    }
    if (n == 0) {
      // The end of the file, or a file whose size says nothing of its data
      // (some system files): a plain read tells.
      if (r.cbCopied == 0) break;
      return NO_ERROR;
    }
    int err = errno;
    if (err == EINTR) continue;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
      r.full = true;
      return NO_ERROR;
    }
    if (err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF || err == EPERM) {
      s->noKernelCopy = true;
      d->noKernelCopy = true;
    }
    // Any other error is made again through the buffer, which tells which
    // side failed.
    break;
  }
  if (r.cbCopied >= cb) return NO_ERROR;
  FILECOPYDATA rest;
  APIRET rc = CopyThroughBuffer(hSrc, hDst, cb - r.cbCopied, rest);
  r.cbCopied += rest.cbCopied;
  r.full = rest.full;
  r.writeSide = rest.writeSide;
  return rc;
}
