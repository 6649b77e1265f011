// DosQueryFSInfo, DosSetFSInfo, DosQueryFSAttach.
//
// Every question to a file system runs in a helper thread: a mount that
// does not answer (a lost network server) gives ERROR_NOT_READY after the
// time limit instead of stopping the screen.  While such a query is still
// hanging, further queries of the same drive fail at once.
//
// Volume labels of directory drives are kept in the extended attribute
// "user.keldar.volume" of the drive's root directory; image drives keep
// theirs where a FAT12 floppy does (boot sector and root directory).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

// Answers questions about a drive's free space, volume label, serial number and file system type,
// and sets its label. An entry point checks the level, looks the drive up and, where the file
// system itself must be asked, hands Bounded a closure that holds copies of what it needs. The
// closure reads an image drive through its boot sector, FAT and root directory, and a directory
// drive through statvfs, an extended attribute or the mount table. The queries share one set of
// hung roots: a query that times out blocks later ones on the same root until its helper returns.
constexpr const char* LABEL_EA = "user.keldar.volume";

// Guards hung. Where it is held together with a Pending's m, m is taken first; the reverse order
// could deadlock a caller with its helper.
std::mutex hungLock;
// Root paths whose timed-out helper has not returned yet. Two drives with the same root share one
// entry.
std::set<std::string> hung;

// What a caller and its helper thread share. Both hold it through a shared_ptr, so it lives until
// the later of the two lets go, even when the caller gave up long before.
template <typename R>
struct Pending {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // Set when the caller gives up, which makes the helper responsible for taking the key out of
  // hung. It is not set once done is true, since both are decided under m.
  bool abandoned = false;
  APIRET rc = NO_ERROR;
  R result{};
};

// Runs fn in a helper thread and waits for it at most the time limit.
template <typename R>
APIRET Bounded(const std::string& key, std::function<APIRET(R&)> fn, R& out) {
  {
    std::lock_guard<std::mutex> g(hungLock);
    if (hung.count(key)) return ERROR_NOT_READY;
  }
  auto p = std::make_shared<Pending<R>>();
  uint32_t delay = FsQueryDelayMs();
  // The thread is detached because a hanging kernel call cannot be interrupted or joined in time.
  // Everything is captured by value, as the caller's frame may be gone when fn returns.
  std::thread([p, fn, key, delay] {
    // The delay counts against the caller's time limit, so one longer than the limit makes the
    // query time out.
    if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    R r{};
    APIRET rc = fn(r);
    // Taken only after fn has returned: holding m during the query would keep the waiting caller
    // from waking at its time limit.
    std::lock_guard<std::mutex> g(p->m);
    p->result = std::move(r);
    p->rc = rc;
    p->done = true;
    // The caller has left and nobody reads the result, but the file system answers again, so the
    // drive is opened to new queries.
    if (p->abandoned) {
      std::lock_guard<std::mutex> h(hungLock);
      hung.erase(key);
    }
    p->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lk(p->m);
  if (!p->cv.wait_for(lk, std::chrono::milliseconds(FsQueryTimeoutMs()), [&] { return p->done; })) {
    // m is still held from the wait until the key is inserted. Were it released in between, the
    // helper could finish and erase the key first, and the later insert would block the drive for
    // good.
    p->abandoned = true;
    std::lock_guard<std::mutex> h(hungLock);
    hung.insert(key);
    return ERROR_NOT_READY;
  }
  // On failure out keeps what the caller had in it.
  if (p->rc == NO_ERROR) out = std::move(p->result);
  return p->rc;
}

// The drive's record; for an attached drive root is the share's directory
// as the requester gives it now.
APIRET DriveFor(uint32_t drive, DriveInfo& d, uint32_t& number) {
  if (!GetDrive(drive, d, &number)) return ERROR_INVALID_DRIVE;
  if (d.remote) {
    Resolved r;
    // Built from the number GetDrive reports rather than from the argument; number 3 gives "C:\".
    std::string root = std::string(1, static_cast<char>('A' + number - 1)) + ":\\";
    if (APIRET rc = ResolvePath(root, LastPart::Lookup, r)) return rc;
    d.root = r.host;
  }
  return NO_ERROR;
}

// ---- FAT12 images -------------------------------------------------------------

struct Bpb {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reserved = 0;
  uint32_t fats = 0;
  uint32_t rootEntries = 0;
  uint32_t totalSectors = 0;
  uint32_t sectorsPerFat = 0;
  bool extended = false;
  uint32_t serial = 0;
  std::string label;
  // Byte offset of the root directory, which follows the reserved sectors and all FAT copies. With
  // 1 reserved sector, 2 FATs of 9 sectors and 512-byte sectors it is 19 * 512 = 9728.
  uint32_t RootStart() const { return (reserved + fats * sectorsPerFat) * bytesPerSector; }
  uint32_t RootBytes() const { return rootEntries * 32; }
  // Data clusters: what remains after the reserved sectors, FATs and root directory, the last
  // rounded up to whole sectors. With 2880 sectors, 224 root entries and the layout above, 7168
  // bytes are 14 sectors, so 33 are taken and 2847 clusters of one sector remain. Zero when the
  // metadata fills the volume.
  uint32_t Clusters() const {
    uint32_t rootSectors = (RootBytes() + bytesPerSector - 1) / bytesPerSector;
    uint32_t meta = reserved + fats * sectorsPerFat + rootSectors;
    return totalSectors > meta ? (totalSectors - meta) / sectorsPerCluster : 0;
  }
};

// Fills the whole buffer or fails; a short read is continued, and the end of the file counts as
// failure.
bool ReadAll(int fd, std::vector<uint8_t>& buf, off_t at) {
  size_t done = 0;
  while (done < buf.size()) {
    ssize_t n = pread(fd, buf.data() + done, buf.size() - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t len, off_t at) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = pwrite(fd, p + done, len - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

APIRET ReadBpb(int fd, Bpb& b) {
  std::vector<uint8_t> s(512);
  if (!ReadAll(fd, s, 0)) return ERROR_READ_FAULT;
  // Two-byte fields are little-endian and may lie at odd offsets, so they are put together from
  // bytes.
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(s[at] | (s[at + 1] << 8)); };
  b.bytesPerSector = u16(11);
  b.sectorsPerCluster = s[13];
  b.reserved = u16(14);
  b.fats = s[16];
  b.rootEntries = u16(17);
  b.totalSectors = u16(19);
  b.sectorsPerFat = u16(22);
  bool sane = (b.bytesPerSector == 512 || b.bytesPerSector == 1024 || b.bytesPerSector == 2048 ||
               b.bytesPerSector == 4096) &&
              b.sectorsPerCluster && b.fats && b.totalSectors && b.sectorsPerFat && b.reserved;
  if (!sane) return ERROR_GEN_FAILURE;   // not formatted
  // Only this signature says that the serial number and label fields after it are present; without
  // it they stay zero and empty.
  b.extended = s[38] == 0x29;
  if (b.extended) {
    // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
    // would reach the sign bit of an int.
    b.serial = s[39] | (s[40] << 8) | (s[41] << 16) | (static_cast<uint32_t>(s[42]) << 24);
    b.label.assign(reinterpret_cast<const char*>(&s[43]), 11);
  }
  return NO_ERROR;
}

// Drops the blank padding. "NO NAME" is what a volume without a label carries in its boot sector,
// so it reads as empty.
std::string TrimLabel(std::string l) {
  while (!l.empty() && l.back() == ' ') l.pop_back();
  return l == "NO NAME" ? "" : l;
}

APIRET ImageAlloc(const std::string& image, FSALLOCATE& a) {
  int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return ErrnoToRc(errno);
  Bpb b;
  APIRET rc = ReadBpb(fd, b);
  if (rc == NO_ERROR) {
    std::vector<uint8_t> fat(b.sectorsPerFat * b.bytesPerSector);
    if (!ReadAll(fd, fat, static_cast<off_t>(b.reserved * b.bytesPerSector))) {
      rc = ERROR_READ_FAULT;
    } else {
      uint32_t clusters = b.Clusters();
      uint64_t free = 0;
      // Cluster numbers start at 2; the first two FAT entries describe no cluster.
      for (uint32_t c = 2; c < clusters + 2; ++c) {
        // Entries are 12 bits, so two share three bytes. Cluster 2 starts at byte 3 and takes the
        // low 12 bits of the pair; cluster 3 starts at byte 4 and takes the high 12. Zero marks a
        // free cluster.
        size_t at = c + c / 2;
        // A FAT too short for the cluster count ends the count here instead of reading past the
        // buffer.
        if (at + 1 >= fat.size()) break;
        uint32_t v = fat[at] | (fat[at + 1] << 8);
        v = (c & 1) ? v >> 4 : v & 0xFFF;
        if (v == 0) ++free;
      }
      a.cbSector = b.bytesPerSector;
      a.cSectorUnit = b.sectorsPerCluster;
      a.cUnit = clusters;
      a.cUnitAvail = free;
    }
  }
  close(fd);
  return rc;
}

APIRET ImageLabel(const std::string& image, FSINFO& info) {
  int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return ErrnoToRc(errno);
  Bpb b;
  APIRET rc = ReadBpb(fd, b);
  if (rc == NO_ERROR) {
    info.ulVSN = b.serial;
    info.szVolLabel = TrimLabel(b.label);
    std::vector<uint8_t> root(b.RootBytes());
    // A label entry in the root directory overrides the boot sector's label. If the directory
    // cannot be read, the boot sector's label stands and the call still succeeds.
    if (ReadAll(fd, root, b.RootStart())) {
      for (size_t at = 0; at + 32 <= root.size(); at += 32) {
        if (root[at] == 0) break;
        // 0xE5 marks a deleted entry. The mask ignores the archive bit but keeps the lower ones,
        // so long-name entries (attribute 0x0F) are not taken for a label.
        if (root[at] != 0xE5 && (root[at + 11] & 0x1F) == 0x08) {
          info.szVolLabel = TrimLabel(std::string(reinterpret_cast<const char*>(&root[at]), 11));
          break;
        }
      }
    }
  }
  close(fd);
  return rc;
}

APIRET SetImageLabel(const std::string& image, const std::string& label) {
  int fd = open(image.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return ErrnoToRc(errno);
  Bpb b;
  APIRET rc = ReadBpb(fd, b);
  // The boot sector field has no terminator, so it is always written as 11 characters padded with
  // blanks.
  std::string padded = label.empty() ? "NO NAME" : label;
  padded.resize(11, ' ');
  if (rc == NO_ERROR && b.extended && !WriteAll(fd, reinterpret_cast<const uint8_t*>(padded.data()), 11, 43))
    rc = ERROR_WRITE_FAULT;
  if (rc == NO_ERROR) {
    std::vector<uint8_t> root(b.RootBytes());
    if (!ReadAll(fd, root, b.RootStart())) {
      rc = ERROR_READ_FAULT;
    } else {
      size_t slot = SIZE_MAX, free = SIZE_MAX;
      for (size_t at = 0; at + 32 <= root.size(); at += 32) {
        bool unused = root[at] == 0 || root[at] == 0xE5;
        // Remembers the first reusable entry, deleted or at the end marker, in case no label entry
        // exists. This comes before the end check below so that the marker's own slot counts.
        if (unused && free == SIZE_MAX) free = at;
        if (!unused && (root[at + 11] & 0x1F) == 0x08) { slot = at; break; }
        if (root[at] == 0) break;
      }
      uint8_t entry[32] = {};
      if (label.empty()) {
        if (slot != SIZE_MAX) {
          // Removing a label only marks its entry deleted; one byte is written and the rest stays.
          entry[0] = 0xE5;
          if (!WriteAll(fd, entry, 1, static_cast<off_t>(b.RootStart() + slot))) rc = ERROR_WRITE_FAULT;
        }
      } else {
        // An existing label is replaced in place, so the directory does not gain a second one.
        size_t at = slot != SIZE_MAX ? slot : free;
        if (at == SIZE_MAX) {
          rc = ERROR_DISK_FULL;
        } else {
          std::copy_n(padded.begin(), 11, entry);
          entry[11] = 0x08;
          if (!WriteAll(fd, entry, 32, static_cast<off_t>(b.RootStart() + at))) rc = ERROR_WRITE_FAULT;
        }
      }
    }
  }
  close(fd);
  return rc;
}

// ---- Directory drives ------------------------------------------------------------

// Mount points in the mount table write blanks and the like as "\ooo".
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto octal = [&](size_t k) { return s[k] >= '0' && s[k] <= '7'; };
    // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. The length test comes first so that octal
    // stays inside the string; a backslash without three octal digits is copied as it is.
    if (s[i] == '\\' && i + 3 < s.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The type of the mount that holds path, from the mount table: the mount
// whose mount point is the longest prefix of the path.
std::string MountType(const std::string& path) {
  char buf[PATH_MAX];
  // Mount points are listed as real paths, so links are resolved first; if that fails the path is
  // compared as given.
  std::string real = realpath(path.c_str(), buf) ? buf : path;
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best;
  size_t bestLen = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, mountPoint, f;
    fields >> id >> parent >> dev >> root >> mountPoint;
    // A varying number of optional fields precedes the lone "-"; the type is the field right after
    // it.
    while (fields >> f && f != "-") {}
    std::string type;
    fields >> type;
    mountPoint = Unescape(mountPoint);
    // The character after the prefix must be a slash, so that "/mnt/ab" does not count as lying
    // under "/mnt/a".
    bool under = mountPoint == "/" || real == mountPoint ||
                 (real.starts_with(mountPoint) && real[mountPoint.size()] == '/');
    // With equal lengths the later line wins, which is the mount laid over an earlier one at the
    // same place.
    if (under && mountPoint.size() >= bestLen) {
      bestLen = mountPoint.size();
      best = type;
    }
  }
  for (char& c : best) c = static_cast<char>(FoldCase(static_cast<uint8_t>(c)));
  return best.empty() ? "UNKNOWN" : best;
}

// Blanks and characters above 0x7F pass, and so does an empty label, which DosSetFSInfo takes as a
// request to remove the label.
bool ValidLabel(const std::string& label) {
  for (char c : label) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || std::string_view("*?/\\|.,;:+=<>[]\"").find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

APIRET DosQueryFSInfo(uint32_t drive, uint32_t level, FSALLOCATE& info) {
  if (level != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
  DriveInfo d;
  uint32_t n;
  if (APIRET rc = DriveFor(drive, d, n)) return rc;
  std::string root = d.root;
  bool image = d.image;
  return Bounded<FSALLOCATE>(root, [root, image](FSALLOCATE& a) -> APIRET {
    if (image) return ImageAlloc(root, a);
    struct statvfs v {};
    if (statvfs(root.c_str(), &v) != 0) return ErrnoToRc(errno);
    // statvfs counts its blocks in f_frsize units; f_bsize only stands in when that is zero.
    uint64_t unit = v.f_frsize ? v.f_frsize : v.f_bsize;
    // Units are expressed in 512-byte sectors where they divide evenly: 4096 gives 8 sectors per
    // unit. Otherwise one unit is reported as one sector.
    if (unit >= 512 && unit % 512 == 0) {
      a.cbSector = 512;
      a.cSectorUnit = static_cast<uint32_t>(unit / 512);
    } else {
      a.cbSector = static_cast<uint32_t>(unit);
      a.cSectorUnit = 1;
    }
    a.idFileSystem = 0;
    a.cUnit = v.f_blocks;
    // f_bavail leaves out the blocks reserved for privileged users, so this can be less than what
    // is free.
    a.cUnitAvail = v.f_bavail;
    return NO_ERROR;
  }, info);
}

APIRET DosQueryFSInfo(uint32_t drive, uint32_t level, FSINFO& info) {
  if (level != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
  DriveInfo d;
  uint32_t n;
  if (APIRET rc = DriveFor(drive, d, n)) return rc;
  std::string root = d.root;
  bool image = d.image;
  bool remote = d.remote;
  return Bounded<FSINFO>(root, [root, image, remote](FSINFO& out) -> APIRET {
    if (image) return ImageLabel(root, out);
    struct statvfs v {};
    if (statvfs(root.c_str(), &v) != 0) return ErrnoToRc(errno);
    uint64_t id = v.f_fsid;
    // Folds both halves of the 64-bit id into the 32-bit serial number, so that a difference in
    // either half can show.
    out.ulVSN = static_cast<uint32_t>(id ^ (id >> 32));
    // A share has no volume label of its own.
    if (remote) return NO_ERROR;
    std::vector<uint8_t> label;
    // A missing attribute leaves the label as it is and is no error. The value is cut to 11 bytes,
    // the longest label DosSetFSInfo accepts.
    if (XattrGet(XattrTarget{root, -1, false}, LABEL_EA, label))
      out.szVolLabel.assign(label.begin(), label.begin() + static_cast<ptrdiff_t>(std::min<size_t>(label.size(), 11)));
    return NO_ERROR;
  }, info);
}

// Only the label is written; the serial number in info is ignored. The label is checked before the
// drive is looked up, so a bad one is reported even for an invalid drive.
APIRET DosSetFSInfo(uint32_t drive, uint32_t level, const FSINFO& info) {
  if (level != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
  if (info.szVolLabel.size() > 11) return ERROR_LABEL_TOO_LONG;
  if (!ValidLabel(info.szVolLabel)) return ERROR_INVALID_NAME;
  DriveInfo d;
  uint32_t n;
  if (!GetDrive(drive, d, &n)) return ERROR_INVALID_DRIVE;
  if (d.remote) return ERROR_NOT_SUPPORTED;   // the server's volumes are not the workstation's to label
  if (APIRET rc = DriveFor(drive, d, n)) return rc;
  std::string root = d.root;
  bool image = d.image;
  std::string label = info.szVolLabel;
  int dummy = 0;
  return Bounded<int>(root, [root, image, label](int&) -> APIRET {
    if (image) return SetImageLabel(root, label);
    XattrTarget t{root, -1, false};
    bool ok = label.empty() ? XattrRemove(t, LABEL_EA)
                            : XattrSet(t, LABEL_EA, std::vector<uint8_t>(label.begin(), label.end()));
    if (ok) return NO_ERROR;
    return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrnoToRc(errno);
  }, dummy);
}

APIRET DosQueryFSAttach(std::string_view device, uint32_t, uint32_t level, FSQBUFFER2& info) {
  if (level != FSAIL_QUERYNAME) return ERROR_INVALID_LEVEL;
  // Accepts exactly "C:" or "C:\", with the letter in either case.
  if (device.size() < 2 || device[1] != ':' || (device.size() > 2 && device.substr(2) != "\\"))
    return ERROR_INVALID_DRIVE;
  char c = static_cast<char>(FoldCase(static_cast<uint8_t>(device[0])));
  if (c < 'A' || c > 'Z') return ERROR_INVALID_DRIVE;
  DriveInfo d;
  uint32_t n;
  if (!GetDrive(static_cast<uint32_t>(c - 'A' + 1), d, &n)) return ERROR_INVALID_DRIVE;
  // Filled separately and copied at the end, so info is unchanged when the call fails.
  FSQBUFFER2 out;
  out.iType = FSAT_LOCALDRV;
  out.szName = std::string(1, c) + ":";
  if (d.remote) {
    // Answered from the table alone: no question to the server, so the
    // drive popup shows a lost server's drive at once.
    out.iType = FSAT_REMOTEDRV;
    out.szFSDName = "LAN";
    out.rgFSAData = "\\\\" + d.server + "\\" + d.share;
  } else if (d.image) {
    out.szFSDName = "FAT";
  } else {
    std::string root = d.root;
    std::string type;
    APIRET rc = Bounded<std::string>(root, [root](std::string& t) -> APIRET {
      struct stat st {};
      if (stat(root.c_str(), &st) != 0) return ErrnoToRc(errno);
      t = MountType(root);
      return NO_ERROR;
    }, type);
    if (rc) return rc;
    out.szFSDName = type;
  }
  info = out;
  return NO_ERROR;
}
