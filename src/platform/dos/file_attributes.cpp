// Attributes and dates of files.
//
// Directory comes from the file type, read-only from the owner's write
// permission, hidden from a stored bit or a leading '.'.  System, archived,
// a stored hidden bit and a creation date that was set live in one private
// extended attribute: byte 0 = 1 (the format), byte 1 = the bits, then,
// when a creation date was set, its epoch seconds as 8 bytes, low first.
// A file without that attribute counts as archived (nothing says it was
// saved since it was last written); a directory without it has no bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cerrno>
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

bool XattrSet(const XattrTarget& t, const std::string& name, const std::vector<uint8_t>& value) {
  if (XattrsDisabled()) { errno = ENOTSUP; return false; }
  int rc = t.fd >= 0 ? fsetxattr(t.fd, name.c_str(), value.data(), value.size(), 0)
           : t.nofollow ? lsetxattr(t.path.c_str(), name.c_str(), value.data(), value.size(), 0)
                        : setxattr(t.path.c_str(), name.c_str(), value.data(), value.size(), 0);
  return rc == 0;
}

bool XattrRemove(const XattrTarget& t, const std::string& name) {
  if (XattrsDisabled()) { errno = ENOTSUP; return false; }
  int rc = t.fd >= 0 ? fremovexattr(t.fd, name.c_str())
           : t.nofollow ? lremovexattr(t.path.c_str(), name.c_str())
                        : removexattr(t.path.c_str(), name.c_str());
  return rc == 0 || errno == ENODATA;
}

// ---- The stored bits ----------------------------------------------------------

constexpr uint32_t STORED_BITS = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

StoredAttr ReadStoredAttr(const XattrTarget& t) {
  StoredAttr a;
  std::vector<uint8_t> v;
  if (!XattrGet(t, PRIVATE_EA, v) || v.size() < 2 || v[0] != 1) return a;
  a.present = true;
  a.bits = v[1] & STORED_BITS;
  if (v.size() >= 10) {
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | v[2 + i];
    a.hasCreation = true;
    a.creation = static_cast<int64_t>(u);
  }
  return a;
}

APIRET WriteStoredAttr(const XattrTarget& t, const StoredAttr& a) {
  std::vector<uint8_t> v = {1, static_cast<uint8_t>(a.bits & STORED_BITS)};
  if (a.hasCreation) {
    auto u = static_cast<uint64_t>(a.creation);
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  if (XattrSet(t, PRIVATE_EA, v)) return NO_ERROR;
  if (errno == ENOTSUP) return ERROR_NOT_SUPPORTED;
  return ErrnoToRc(errno);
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

int64_t BirthTime(const std::string& path, int fd, bool nofollow) {
  struct stat st {};
  int64_t birth = 0;
  bool ok = fd >= 0 ? StatWithBirth(fd, "", false, st, birth)
                    : StatWithBirth(AT_FDCWD, path.c_str(), nofollow, st, birth);
  return ok ? birth : 0;
}

StandardInfo MakeStandardInfo(const struct stat& st, int64_t birth, std::string_view hostName,
                              const StoredAttr& a) {
  StandardInfo s;
  int64_t created = a.hasCreation ? a.creation : birth ? birth : st.st_mtim.tv_sec;
  ToPacked(created, s.cDate, s.cTime);
  ToPacked(st.st_atim.tv_sec, s.aDate, s.aTime);
  ToPacked(st.st_mtim.tv_sec, s.wDate, s.wTime);
  bool dir = S_ISDIR(st.st_mode);
  s.size = dir ? 0 : static_cast<uint64_t>(st.st_size);
  s.alloc = dir ? 0 : static_cast<uint64_t>(st.st_blocks) * 512;
  s.attr = AttrWord(st, hostName, a);
  return s;
}

APIRET ApplyStandardInfo(const std::string& path, int fd, const FILESTATUS3& info) {
  struct stat st {};
  if ((fd >= 0 ? fstat(fd, &st) : stat(path.c_str(), &st)) != 0) return ErrnoToRc(errno);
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
  StoredAttr a = ReadStoredAttr(t);
  StoredAttr want = a;
  uint32_t bits = info.attrFile & STORED_BITS;
  uint32_t defaults = S_ISDIR(st.st_mode) ? 0 : FILE_ARCHIVED;
  if (a.present || bits != defaults) {
    want.present = true;
    want.bits = bits;
  }
  bool creationChanged = false;
  if (setCreation) {
    int64_t birth = BirthTime(path, fd, false);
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
