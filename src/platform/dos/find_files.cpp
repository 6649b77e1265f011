// DosFindFirst / DosFindNext / DosFindClose.
//
// Entries come in the host's directory order, one per call.  In a
// subdirectory "." and ".." come first (they are directories, so they are
// returned when directories are asked for and the pattern fits them); a
// drive or share root has neither.  A directory that disappears while it is
// read simply ends the search.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

struct FindState {
  std::unique_ptr<DIR, DirCloser> dir;
  std::string hostDir;
  std::string parentDir;
  std::string pattern;
  uint32_t attr = 0;
  bool withEaSize = false;
  int dots = 0;   // entries "." and ".." still to come (2, 1, 0)
};

struct FindTable {
  std::mutex lock;
  std::map<HDIR, std::unique_ptr<FindState>> open;
  HDIR next = 2;
};

FindTable& Finds() {
  static FindTable t;
  return t;
}

// '*' any run of characters, '?' one character, letters without regard to
// case; "*.*" and a final ".*" also fit names without a '.'.
bool WildMatch(std::string_view pat, std::string_view name) {
  if (pat == "*" || pat == "*.*") return true;
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || FoldCase(static_cast<uint8_t>(pat[p])) ==
                                               FoldCase(static_cast<uint8_t>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      break;
    }
  }
  if (n == name.size()) {
    while (p < pat.size() && pat[p] == '*') ++p;
    if (p == pat.size()) return true;
  }
  if (pat.size() >= 2 && pat.ends_with(".*") && name.find('.') == std::string_view::npos)
    return WildMatch(pat.substr(0, pat.size() - 2), name);
  return false;
}

struct Found {
  StandardInfo info;
  uint32_t cbList = 4;
  std::string name;
};

bool Selected(uint32_t want, uint32_t attr) {
  constexpr uint32_t SPECIAL = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  if (attr & SPECIAL & ~want) return false;
  uint32_t must = (want >> 8) & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED);
  return (attr & must) == must;
}

// Describes one host entry; false when it vanished meanwhile.
bool Describe(const FindState& s, int dirfd, const std::string& hostName, const std::string& shown,
              bool isDot, Found& f) {
  struct stat st {};
  int64_t birth = 0;
  std::string path = isDot ? hostName : JoinHost(s.hostDir, hostName);
  bool nofollow = true;
  if (isDot) {
    if (!StatWithBirth(AT_FDCWD, path.c_str(), false, st, birth)) return false;
    nofollow = false;
  } else {
    if (!StatWithBirth(dirfd, hostName.c_str(), true, st, birth)) return false;
    if (S_ISLNK(st.st_mode)) {
      // A link is described by what it points to; a dangling one by itself.
      struct stat target {};
      int64_t tb = 0;
      if (StatWithBirth(dirfd, hostName.c_str(), false, target, tb)) {
        st = target;
        birth = tb;
        nofollow = false;
      }
    }
  }
  XattrTarget t{path, -1, nofollow};
  StoredAttr a;
  std::vector<std::string> names;
  std::vector<FEA2> eas;
  if (XattrList(t, names) && !names.empty()) {
    for (const std::string& n : names) {
      if (n == PRIVATE_EA) a = ReadStoredAttr(t);
    }
    if (s.withEaSize) ListProgramEas(t, eas);
  }
  f.info = MakeStandardInfo(st, birth, isDot ? shown : hostName, a);
  f.cbList = EaListSize(eas);
  f.name = shown;
  return true;
}

APIRET NextEntry(FindState& s, Found& f) {
  while (s.dots > 0) {
    bool self = s.dots == 2;
    --s.dots;
    std::string name = self ? "." : "..";
    if (!WildMatch(s.pattern, name)) continue;
    if (Describe(s, -1, self ? s.hostDir : s.parentDir, name, true, f) && Selected(s.attr, f.info.attr)) return NO_ERROR;
  }
  for (;;) {
    errno = 0;
    dirent* e = readdir(s.dir.get());
    if (!e) return ERROR_NO_MORE_FILES;   // the end, or the directory went away
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string shown = HostToProgramName(n);
    if (!WildMatch(s.pattern, shown)) continue;
    if (!Describe(s, dirfd(s.dir.get()), std::string(n), shown, false, f)) continue;
    if (Selected(s.attr, f.info.attr)) return NO_ERROR;
  }
}

template <typename Buf>
void Store(const Found& f, Buf& buf) {
  buf.fdateCreation = f.info.cDate;
  buf.ftimeCreation = f.info.cTime;
  buf.fdateLastAccess = f.info.aDate;
  buf.ftimeLastAccess = f.info.aTime;
  buf.fdateLastWrite = f.info.wDate;
  buf.ftimeLastWrite = f.info.wTime;
  buf.cbFile = f.info.size;
  buf.cbFileAlloc = f.info.alloc;
  buf.attrFile = f.info.attr;
  if constexpr (requires { buf.cbList; }) buf.cbList = f.cbList;
  size_t len = std::min<size_t>(f.name.size(), 255);
  buf.cchName = static_cast<uint8_t>(len);
  std::memcpy(buf.achName, f.name.data(), len);
  buf.achName[len] = '\0';
}

template <typename Buf>
APIRET FindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, Buf& buf, uint32_t* pcFound, bool eaSize) {
  if (!phdir) return ERROR_INVALID_PARAMETER;
  if (pcFound) *pcFound = 0;
  auto s = std::make_unique<FindState>();
  Resolved dir;
  APIRET rc = ResolveDirAndPattern(spec, dir, s->pattern);
  if (rc) return rc;
  for (char c : s->pattern) {
    if (static_cast<uint8_t>(c) < 0x20) return ERROR_INVALID_NAME;
  }
  s->dir.reset(opendir(dir.host.c_str()));
  if (!s->dir) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
  s->hostDir = dir.host;
  s->parentDir = dir.isRoot ? dir.host : dir.parentHost;
  s->attr = attr;
  s->withEaSize = eaSize;
  s->dots = dir.isRoot ? 0 : 2;
  Found f;
  rc = NextEntry(*s, f);
  if (rc) return rc;
  Store(f, buf);
  if (pcFound) *pcFound = 1;

  FindTable& t = Finds();
  std::lock_guard<std::mutex> g(t.lock);
  HDIR h = *phdir;
  if (h == HDIR_CREATE) {
    while (t.open.count(t.next) || t.next == HDIR_CREATE || t.next < 2) ++t.next;
    h = t.next++;
  }
  t.open[h] = std::move(s);   // an open search under the same handle ends
  *phdir = h;
  return NO_ERROR;
}

template <typename Buf>
APIRET FindNext(HDIR hdir, Buf& buf, uint32_t* pcFound, bool eaSize) {
  if (pcFound) *pcFound = 0;
  FindState* s;
  {
    FindTable& t = Finds();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.open.find(hdir);
    if (it == t.open.end()) return ERROR_INVALID_HANDLE;
    s = it->second.get();
  }
  s->withEaSize = eaSize;
  Found f;
  APIRET rc = NextEntry(*s, f);
  if (rc) return rc;
  Store(f, buf);
  if (pcFound) *pcFound = 1;
  return NO_ERROR;
}

}  // namespace

APIRET DosFindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, FILEFINDBUF3& buf, uint32_t* pcFound) {
  return FindFirst(spec, phdir, attr, buf, pcFound, false);
}
APIRET DosFindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, FILEFINDBUF4& buf, uint32_t* pcFound) {
  return FindFirst(spec, phdir, attr, buf, pcFound, true);
}
APIRET DosFindNext(HDIR hdir, FILEFINDBUF3& buf, uint32_t* pcFound) { return FindNext(hdir, buf, pcFound, false); }
APIRET DosFindNext(HDIR hdir, FILEFINDBUF4& buf, uint32_t* pcFound) { return FindNext(hdir, buf, pcFound, true); }

APIRET DosFindClose(HDIR hdir) {
  FindTable& t = Finds();
  std::lock_guard<std::mutex> g(t.lock);
  return t.open.erase(hdir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
