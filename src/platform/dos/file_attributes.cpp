// Attributes and dates of files.
//
// Directory comes from the file type, read-only from the owner's write
// permission, hidden from a stored bit or a leading '.'.  System, archived,
// a stored hidden bit and a creation date that was set live in one private
// extended attribute: byte 0 = 1 (the format), byte 1 = the bits, then,
// when a creation date was set, its epoch seconds, low byte first: 4
// bytes (unsigned) where they hold it, else 8 (signed).  The length tells
// which: 2, 6 or 10 bytes.
// A file without that attribute counts as archived (nothing says it was
// saved since it was last written); a directory without it has no bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/dos/dos_internal.h"

namespace dosimpl {

// ---- Extended attributes of the host ---------------------------------------

bool XattrList(const XattrTarget& t, std::vector<std::string>& names) {
  names.clear();
  if (XattrsDisabled()) { errno = ENOTSUP; return false; }
  std::vector<char> buf(1024);
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = t.fd >= 0 ? flistxattr(t.fd, buf.data(), buf.size())
                : t.nofollow ? llistxattr(t.path.c_str(), buf.data(), buf.size())
                             : listxattr(t.path.c_str(), buf.data(), buf.size());
    if (n >= 0) {
      size_t start = 0;
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        if (buf[i] == '\0') {
          if (i > start) names.emplace_back(buf.data() + start, i - start);
          start = i + 1;
        }
      }
      return true;
    }
    if (errno != ERANGE) return false;
    buf.resize(buf.size() * 8);
  }
  return false;
}

bool XattrGet(const XattrTarget& t, const std::string& name, std::vector<uint8_t>& value) {
  value.clear();
  if (XattrsDisabled()) { errno = ENOTSUP; return false; }
  if (FaultCheck(DosFaultCall::XattrGet, t.path)) { errno = EIO; return false; }
  value.resize(4096);
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = t.fd >= 0 ? fgetxattr(t.fd, name.c_str(), value.data(), value.size())
                : t.nofollow ? lgetxattr(t.path.c_str(), name.c_str(), value.data(), value.size())
                             : getxattr(t.path.c_str(), name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) break;
    value.resize(value.size() * 4);
  }
  value.clear();
  return false;
}

// The errno an armed fault of a set stands for: a file system without
// user attributes (282), one that is full (275), else an I/O error.
static int XattrSetFaultErrno(APIRET rc) {
  return rc == ERROR_EAS_NOT_SUPPORTED ? ENOTSUP : rc == ERROR_EAS_DIDNT_FIT ? ENOSPC : EIO;
}

bool XattrSet(const XattrTarget& t, const std::string& name, const std::vector<uint8_t>& value) {
  if (XattrsDisabled()) { errno = ENOTSUP; return false; }
  if (APIRET rc = FaultCheck(DosFaultCall::XattrSet, t.path)) { errno = XattrSetFaultErrno(rc); return false; }
  int rc = t.fd >= 0 ? fsetxattr(t.fd, name.c_str(), value.data(), value.size(), 0)
           : t.nofollow ? lsetxattr(t.path.c_str(), name.c_str(), value.data(), value.size(), 0)
                        : setxattr(t.path.c_str(), name.c_str(), value.data(), value.size(), 0);
  return rc == 0;
}

bool XattrRemove(const XattrTarget& t, const std::string& name) {
  if (XattrsDisabled()) { errno = ENOTSUP; return false; }
  if (FaultCheck(DosFaultCall::XattrSet, t.path)) { errno = EIO; return false; }
  int rc = t.fd >= 0 ? fremovexattr(t.fd, name.c_str())
           : t.nofollow ? lremovexattr(t.path.c_str(), name.c_str())
                        : removexattr(t.path.c_str(), name.c_str());
  return rc == 0 || errno == ENODATA;
}

// ---- The stored bits ----------------------------------------------------------

constexpr uint32_t STORED_BITS = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

namespace {

uint64_t Little(const uint8_t* v, int bytes) {
  uint64_t u = 0;
  for (int i = bytes - 1; i >= 0; --i) u = (u << 8) | v[i];
  return u;
}

// The date of a 6-byte record is unsigned, so it reaches into 2106.
constexpr int64_t SHORT_DATE_LAST = 0xFFFFFFFFLL;

}  // namespace

StoredAttr ParseStoredAttr(const uint8_t* v, size_t n, bool oldName) {
  StoredAttr a;
  if (n < 2 || v[0] != 1) return a;
  a.present = true;
  a.oldName = oldName;
  a.bits = v[1] & STORED_BITS;
  if (n >= 10) {
    a.hasCreation = true;
    a.creation = static_cast<int64_t>(Little(v + 2, 8));
  } else if (n >= 6) {
    a.hasCreation = true;
    a.creation = static_cast<int64_t>(Little(v + 2, 4));
  }
  return a;
}

std::vector<uint8_t> StoredAttrBytes(const StoredAttr& a) {
  std::vector<uint8_t> v = {1, static_cast<uint8_t>(a.bits & STORED_BITS)};
  if (a.hasCreation) {
    int bytes = a.creation >= 0 && a.creation <= SHORT_DATE_LAST ? 4 : 8;
    auto u = static_cast<uint64_t>(a.creation);
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return v;
}

StoredAttr ReadStoredAttr(const XattrTarget& t) {
  std::vector<uint8_t> v;
  bool oldName = false;
  bool found = XattrGet(t, PRIVATE_EA, v);
  if (!found && errno == ENODATA) {
    oldName = true;
    found = XattrGet(t, PRIVATE_EA_OLD, v);
  }
  if (!found) {
    // Nothing stored, a file system without xattrs, or a file whose
    // xattrs this user may not read (a link, no read permission): the
    // defaults.  Anything else is a failure of the device.
    StoredAttr none;
    const int e = errno;
    if (e != ENODATA && e != ENOTSUP && e != EACCES && e != EPERM && e != ENOENT && e != ELOOP) none.error = e;
    return none;
  }
  return ParseStoredAttr(v.data(), v.size(), oldName);
}

// ---- Extended attributes of a directory's entries -------------------------------
//
// The directory reader asks this for every entry, so it asks the kernel for
// sizes first: an entry without attributes (nearly all) costs one call that
// copies nothing, and an EA's size needs no copy of its value.  Where the
// kernel has the calls relative to a directory, the entry's name is looked
// up in the open directory instead of walking the full path again.

namespace {

#if defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
constexpr long NR_GETXATTRAT = 464;
constexpr long NR_LISTXATTRAT = 465;
std::atomic<bool> relativeXattrs{true};
#else
constexpr long NR_GETXATTRAT = -1;
constexpr long NR_LISTXATTRAT = -1;
std::atomic<bool> relativeXattrs{false};
#endif

struct XattrArgs {   // the kernel's struct xattr_args
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

// Whether a relative call that failed should be made again by path: the
// kernel lacks it (or a filter refuses it).  A kernel that lacks it is not
// asked again.
bool RetryByPath() {
  if (errno == ENOSYS) {
    relativeXattrs = false;
    return true;
  }
  return errno == EPERM;
}

ssize_t EntryListXattr(const DirEntryRef& e, char* buf, size_t size) {
  if (e.dirfd >= 0 && relativeXattrs.load(std::memory_order_relaxed)) {
    long n = syscall(NR_LISTXATTRAT, e.dirfd, e.name, e.nofollow ? AT_SYMLINK_NOFOLLOW : 0, buf, size);
    if (n >= 0 || !RetryByPath()) return n;
  }
  return e.nofollow ? llistxattr(e.path, buf, size) : listxattr(e.path, buf, size);
}

ssize_t EntryGetXattr(const DirEntryRef& e, const char* name, void* buf, size_t size) {
  if (e.dirfd >= 0 && relativeXattrs.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uintptr_t>(buf), static_cast<uint32_t>(size), 0};
    long n = syscall(NR_GETXATTRAT, e.dirfd, e.name, e.nofollow ? AT_SYMLINK_NOFOLLOW : 0, name, &args,
                     sizeof args);
    if (n >= 0 || !RetryByPath()) return n;
  }
  return e.nofollow ? lgetxattr(e.path, name, buf, size) : getxattr(e.path, name, buf, size);
}

constexpr std::string_view USER_PREFIX = "user.";
constexpr size_t MAX_EA_VALUE = 65535;

}  // namespace

void ReadEntryXattrs(const DirEntryRef& e, StoredAttr& stored, uint32_t& cbList, std::vector<char>& scratch) {
  stored = StoredAttr{};
  cbList = 4;
  if (XattrsDisabled()) return;
  ssize_t n = EntryListXattr(e, nullptr, 0);
  if (n <= 0) return;
  for (int tries = 0;; ++tries) {
    scratch.resize(static_cast<size_t>(n));
    n = EntryListXattr(e, scratch.data(), scratch.size());
    if (n >= 0) break;
    if (errno != ERANGE || tries == 3) return;   // the list grew meanwhile: ask again
    n = EntryListXattr(e, nullptr, 0);
    if (n <= 0) return;
  }
  uint64_t size = 4;
  bool listing = true;   // an EA that cannot be read ends the list, as ListProgramEas does
  size_t start = 0;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    if (scratch[i] != '\0') continue;
    std::string_view name(scratch.data() + start, i - start);
    const char* cname = scratch.data() + start;
    start = i + 1;
    if (name.empty()) continue;
    if (IsPrivateEa(name)) {
      bool oldName = name != PRIVATE_EA;
      // The short name wins wherever it is listed.
      if (oldName && stored.present && !stored.oldName) continue;
      uint8_t v[64];
      ssize_t got = EntryGetXattr(e, cname, v, sizeof v);
      if (got >= 0) stored = ParseStoredAttr(v, static_cast<size_t>(got), oldName);
      else if (errno == ERANGE) stored = ReadStoredAttr(XattrTarget{e.path, -1, e.nofollow});
      else if (!oldName || !stored.present) stored = StoredAttr{};
      continue;
    }
    if (!listing || !name.starts_with(USER_PREFIX)) continue;
    size_t shown = HostToProgramName(name.substr(USER_PREFIX.size())).size();
    if (shown == 0 || shown > 255) continue;
    ssize_t valueSize = EntryGetXattr(e, cname, nullptr, 0);
    if (valueSize < 0) {
      if (errno != ENODATA) listing = false;   // ENODATA: removed meanwhile
      continue;
    }
    if (static_cast<size_t>(valueSize) > MAX_EA_VALUE) continue;
    size += 5 + shown + static_cast<uint64_t>(valueSize);
  }
  cbList = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

bool DirHasNoXattrs(int dirfd) {
  return !XattrsDisabled() && flistxattr(dirfd, nullptr, 0) < 0 && errno == ENOTSUP;
}

APIRET WriteStoredAttr(const XattrTarget& t, const StoredAttr& a) {
  if (!XattrSet(t, PRIVATE_EA, StoredAttrBytes(a))) return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrnoToRc(errno);
  // The record under the old name goes once the new one holds it all; one
  // that cannot be removed is harmless, as the short name wins.
  if (a.oldName) XattrRemove(t, PRIVATE_EA_OLD);
  return NO_ERROR;
}

uint32_t AttrWord(const struct stat& st, std::string_view hostName, const StoredAttr& a) {
  uint32_t attr = 0;
  bool dir = S_ISDIR(st.st_mode);
  if (dir) attr |= FILE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attr |= FILE_READONLY;
  if (a.present) attr |= a.bits;
  else if (!dir) attr |= FILE_ARCHIVED;
  if (hostName.size() > 1 && hostName[0] == '.' && hostName != "..") attr |= FILE_HIDDEN;
  return attr;
}

// ---- Dates ------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

long OffsetAt(int64_t t) {
  auto tt = static_cast<time_t>(t);
  struct tm tm {};
  if (!localtime_r(&tt, &tm)) return 0;
  return tm.tm_gmtoff;
}

}  // namespace

void ToPacked(int64_t t, FDATE& d, FTIME& tm) {
  auto tt = static_cast<time_t>(t);
  struct tm lt {};
  if (!localtime_r(&tt, &lt) || lt.tm_year + 1900 < 1980) {
    d = FDATE{1, 1, 0};
    tm = FTIME{0, 0, 0};
    return;
  }
  if (lt.tm_year + 1900 > 2107) {
    d = FDATE{31, 12, 127};
    tm = FTIME{29, 59, 23};
    return;
  }
  d.day = static_cast<uint16_t>(lt.tm_mday);
  d.month = static_cast<uint16_t>(lt.tm_mon + 1);
  d.year = static_cast<uint16_t>(lt.tm_year + 1900 - 1980);
  tm.hours = static_cast<uint16_t>(lt.tm_hour);
  tm.minutes = static_cast<uint16_t>(lt.tm_min);
  tm.twosecs = static_cast<uint16_t>(std::min(lt.tm_sec, 59) / 2);
}

namespace {

// The civil date of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Whether localtime_r gives for t exactly what adding offset does.
bool LocalIsOffset(int64_t t, long& offset, bool useOffset) {
  auto tt = static_cast<time_t>(t);
  struct tm lt {};
  if (!localtime_r(&tt, &lt)) return false;
  if (!useOffset) offset = lt.tm_gmtoff;
  else if (lt.tm_gmtoff != offset) return false;
  int64_t local = t + offset;
  int64_t days = FloorDiv(local, 86400);
  int64_t secs = local - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  return lt.tm_year + 1900 == y && lt.tm_mon + 1 == static_cast<int>(m) && lt.tm_mday == static_cast<int>(d) &&
         lt.tm_hour == secs / 3600 && lt.tm_min == secs / 60 % 60 && lt.tm_sec == secs % 60;
}

}  // namespace

void ToPacked(int64_t t, FDATE& d, FTIME& tm, LocalTimeCache& cache) {
  // Beyond what time_t and the C library take the plain conversion decides.
  if (t < -(int64_t{1} << 40) || t > (int64_t{1} << 40)) return ToPacked(t, d, tm);
  int64_t day = FloorDiv(t, 86400);
  LocalTimeCache::Day& c = cache.days[static_cast<uint64_t>(day) % LocalTimeCache::DAYS];
  if (c.day != day) {
    c.day = day;
    c.plain = LocalIsOffset(day * 86400, c.offset, false) && LocalIsOffset(day * 86400 + 86399, c.offset, true);
  }
  if (!c.plain) return ToPacked(t, d, tm);
  int64_t local = t + c.offset;
  int64_t days = FloorDiv(local, 86400);
  int64_t secs = local - days * 86400;
  int64_t year;
  unsigned month, mday;
  CivilFromDays(days, year, month, mday);
  if (year < 1980) {
    d = FDATE{1, 1, 0};
    tm = FTIME{0, 0, 0};
    return;
  }
  if (year > 2107) {
    d = FDATE{31, 12, 127};
    tm = FTIME{29, 59, 23};
    return;
  }
  d.day = static_cast<uint16_t>(mday);
  d.month = static_cast<uint16_t>(month);
  d.year = static_cast<uint16_t>(year - 1980);
  tm.hours = static_cast<uint16_t>(secs / 3600);
  tm.minutes = static_cast<uint16_t>(secs / 60 % 60);
  tm.twosecs = static_cast<uint16_t>(secs % 60 / 2);
}

bool FromPacked(FDATE d, FTIME tm, int64_t& t) {
  static constexpr unsigned DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DAYS[d.month - 1]) return false;
  if (tm.hours > 23 || tm.minutes > 59 || tm.twosecs > 29) return false;
  int64_t year = 1980 + d.year;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (d.month == 2 && d.day == 29 && !leap) return false;
  int64_t local = DaysFromCivil(year, d.month, d.day) * 86400 + tm.hours * 3600 + tm.minutes * 60 + tm.twosecs * 2;
  // The offset in force at the moment itself: two steps settle it also
  // next to a change of summer time.
  int64_t guess = local - OffsetAt(local);
  guess = local - OffsetAt(guess);
  t = guess;
  return true;
}

bool StatWithBirth(int dirfd, const char* name, bool nofollow, struct stat& st, int64_t& birth) {
  struct statx sx {};
  int flags = (nofollow ? AT_SYMLINK_NOFOLLOW : 0) | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  if (statx(dirfd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  st = {};
  st.st_mode = sx.stx_mode;
  st.st_nlink = sx.stx_nlink;
  st.st_uid = sx.stx_uid;
  st.st_gid = sx.stx_gid;
  st.st_size = static_cast<off_t>(sx.stx_size);
  st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
  st.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
  st.st_ino = sx.stx_ino;
  st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  st.st_atim.tv_sec = sx.stx_atime.tv_sec;
  st.st_atim.tv_nsec = sx.stx_atime.tv_nsec;
  st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
  st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
  st.st_ctim.tv_sec = sx.stx_ctime.tv_sec;
  st.st_ctim.tv_nsec = sx.stx_ctime.tv_nsec;
  birth = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : 0;
  return true;
}

namespace {

template <typename Convert>
StandardInfo StandardInfoWith(const struct stat& st, int64_t birth, std::string_view hostName,
                              const StoredAttr& a, Convert convert) {
  StandardInfo s;
  int64_t created = a.hasCreation ? a.creation : birth ? birth : st.st_mtim.tv_sec;
  convert(created, s.cDate, s.cTime);
  convert(st.st_atim.tv_sec, s.aDate, s.aTime);
  convert(st.st_mtim.tv_sec, s.wDate, s.wTime);
  // A link described by itself (a dangling one) is a file of size 0: the
  // length of its text is no data of the program's.
  bool empty = S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode);
  s.size = empty ? 0 : static_cast<uint64_t>(st.st_size);
  s.alloc = empty ? 0 : static_cast<uint64_t>(st.st_blocks) * 512;
  s.attr = AttrWord(st, hostName, a);
  return s;
}

}  // namespace

StandardInfo MakeStandardInfo(const struct stat& st, int64_t birth, std::string_view hostName,
                              const StoredAttr& a) {
  return StandardInfoWith(st, birth, hostName, a,
                          [](int64_t t, FDATE& d, FTIME& tm) { ToPacked(t, d, tm); });
}

StandardInfo MakeStandardInfo(const struct stat& st, int64_t birth, std::string_view hostName,
                              const StoredAttr& a, LocalTimeCache& cache) {
  return StandardInfoWith(st, birth, hostName, a,
                          [&cache](int64_t t, FDATE& d, FTIME& tm) { ToPacked(t, d, tm, cache); });
}

APIRET ApplyStandardInfo(const std::string& path, int fd, const FILESTATUS3& info, HandleMemo* memo) {
  struct stat st {};
  int64_t birth = 0;
  bool statted = fd >= 0 ? StatWithBirth(fd, "", false, st, birth) : StatWithBirth(AT_FDCWD, path.c_str(), false, st, birth);
  if (!statted) return ErrnoToRc(errno);
  XattrTarget t{path, fd, false};

  // Dates first: a pair of zeros leaves that date as it is.
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  int64_t secs = 0;
  if (!PackedIsZero(info.fdateLastAccess, info.ftimeLastAccess)) {
    if (!FromPacked(info.fdateLastAccess, info.ftimeLastAccess, secs)) return ERROR_INVALID_PARAMETER;
    times[0] = {static_cast<time_t>(secs), 0};
  }
  if (!PackedIsZero(info.fdateLastWrite, info.ftimeLastWrite)) {
    if (!FromPacked(info.fdateLastWrite, info.ftimeLastWrite, secs)) return ERROR_INVALID_PARAMETER;
    times[1] = {static_cast<time_t>(secs), 0};
  }
  bool setCreation = !PackedIsZero(info.fdateCreation, info.ftimeCreation);
  int64_t creation = 0;
  if (setCreation && !FromPacked(info.fdateCreation, info.ftimeCreation, creation)) return ERROR_INVALID_PARAMETER;
  if (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) {
    int rc = fd >= 0 ? futimens(fd, times) : utimensat(AT_FDCWD, path.c_str(), times, 0);
    if (rc != 0) return ErrnoToRc(errno);
  }

  // The stored bits and the creation date.
  StoredAttr a = memo && memo->recordKnown ? memo->record : ReadStoredAttr(t);
  if (a.error) return ErrnoToRc(a.error);
  StoredAttr want = a;
  uint32_t bits = info.attrFile & STORED_BITS;
  // A record written for the creation date alone holds the caller's bits
  // too, never the empty bits of a record that was not there.
  want.bits = bits;
  uint32_t defaults = S_ISDIR(st.st_mode) ? 0 : FILE_ARCHIVED;
  if (a.present || bits != defaults) {
    want.present = true;
    want.bits = bits;
  }
  bool creationChanged = false;
  if (setCreation) {
    int64_t current = a.hasCreation ? a.creation : birth ? birth : st.st_mtim.tv_sec;
    FDATE cd; FTIME ct, wt; FDATE wd;
    ToPacked(current, cd, ct);
    ToPacked(creation, wd, wt);
    if (cd.day != wd.day || cd.month != wd.month || cd.year != wd.year || ct.hours != wt.hours ||
        ct.minutes != wt.minutes || ct.twosecs != wt.twosecs) {
      want.present = true;
      want.hasCreation = true;
      want.creation = creation;
      creationChanged = true;
    }
  }
  if (want.present && (!a.present || want.bits != a.bits || creationChanged)) {
    APIRET rc = WriteStoredAttr(t, want);
    if (rc == NO_ERROR && memo && memo->recordKnown) {
      memo->record = want;
      memo->record.oldName = false;
    }
    // Without extended attributes a creation date cannot be kept; the
    // bits the caller asked for only matter when they differ from what the
    // file shows anyway.
    if (rc == ERROR_NOT_SUPPORTED && bits == defaults) rc = NO_ERROR;
    if (rc) return rc;
  }

  // Read-only last: once set, the owner may no longer change the rest.
  bool readOnly = info.attrFile & FILE_READONLY;
  mode_t mode = st.st_mode & 07777;
  mode_t newMode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (newMode != mode && ((mode & S_IWUSR) ? readOnly : !readOnly)) {
    int rc = fd >= 0 ? fchmod(fd, newMode) : chmod(path.c_str(), newMode);
    if (rc != 0) return ErrnoToRc(errno);
  }
  return NO_ERROR;
}

}  // namespace dosimpl
