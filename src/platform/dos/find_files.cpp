// DosFindFirst / DosFindNext / DosFindClose.
//
// Entries come in the host's directory order, one per call.  In a
// subdirectory "." and ".." come first (they are directories, so they are
// returned when directories are asked for and the pattern fits them); a
// drive or share root has neither.  A directory that disappears while it is
// read simply ends the search.
//
// Describing an entry takes two or three calls into the kernel (its status,
// the link's target, its extended attributes), which is nearly all the time
// of reading a large directory.  So a search reads its names in chunks, and
// once a directory has proved large, reader threads describe the chunks
// ahead of the caller, a bounded number of chunks at most; DosFindNext then
// mostly takes a record that is ready.  The caller describes a chunk itself
// when no reader has taken it yet, so a small directory never starts a
// thread, and a search is the same with or without readers.  Closing the
// search (or replacing it, or the end of the process) stops and joins its
// readers before its directory is closed.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/dos/dos_internal.h"

using namespace dosimpl;

namespace {

constexpr size_t CHUNK = 64;                  // entries described at a time
constexpr size_t WINDOW = 16;                 // chunks ahead of the caller at most
constexpr size_t DIRENT_BUFFER = 64 * 1024;   // bytes of names read at a time
constexpr size_t MAX_READERS = 7;

// One entry of a chunk: its host name, and once described, its record.
struct Slot {
  bool found;                 // described, and one the search returns
  uint8_t hostLen;
  uint8_t nameLen;
  uint32_t cbList;
  StandardInfo info;
  char host[256];             // NUL-terminated
  char name[256];             // the name shown (CP437)
};

struct Chunk {
  size_t count = 0;
  bool done = false;
  bool failed = false;        // a reader ran out of memory: the caller describes it
  std::array<Slot, CHUNK> slots;
};

// What a thread needs to describe entries without allocating per entry.
// Each reader looks names up through a descriptor of its own: threads that
// share one open directory contend for its reference count on every call.
struct Scratch {
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    if (ownFd) close(dirfd);
  }
  int dirfd = -1;
  bool ownFd = false;
  LocalTimeCache times;
  std::string path;
  std::string shown;
  std::vector<char> xattrNames;
};

struct FindState {
  ~FindState();

  int fd = -1;
  std::string hostDir;
  std::string parentDir;
  std::string pattern;
  uint32_t attr = 0;
  int dots = 0;              // entries "." and ".." still to come (2, 1, 0)
  bool noXattrs = false;     // the directory's file system has none
  dev_t dirDev = 0;
  Slot dot{};                // the record of "." or ".."

  // Shared with the readers, under `lock`.
  std::mutex lock;
  std::condition_variable ready;   // a chunk was described
  std::condition_variable room;    // the caller finished a chunk, or stop
  std::unique_ptr<char[]> dirents;
  size_t direntPos = 0;
  size_t direntEnd = 0;
  bool eof = false;                // no more names (the end, or the directory went away)
  bool stop = false;
  size_t claimed = 0;              // chunks taken by the caller or a reader
  size_t released = 0;             // chunks the caller has finished with
  std::array<std::unique_ptr<Chunk>, WINDOW> ring;
  std::vector<std::thread> readers;
  bool readersTried = false;

  // The caller's own position.
  size_t cur = 0;                  // chunk being returned
  size_t pos = 0;                  // next slot in it
  bool curReady = false;
  Scratch scratch;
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

bool Selected(uint32_t want, uint32_t attr) {
  constexpr uint32_t SPECIAL = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  if (attr & SPECIAL & ~want) return false;
  uint32_t must = (want >> 8) & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED);
  return (attr & must) == must;
}

void SetName(Slot& slot, std::string_view shown) {
  size_t len = std::min<size_t>(shown.size(), 255);
  std::memcpy(slot.name, shown.data(), len);
  slot.name[len] = '\0';
  slot.nameLen = static_cast<uint8_t>(len);
}

// Describes "." (hostPath the directory) or ".." (its parent) by path;
// false when it vanished meanwhile.
bool DescribeDot(const std::string& hostPath, std::string_view shown, Slot& slot) {
  struct stat st {};
  int64_t birth = 0;
  if (!StatWithBirth(AT_FDCWD, hostPath.c_str(), false, st, birth)) return false;
  XattrTarget t{hostPath, -1, false};
  StoredAttr a;
  std::vector<std::string> names;
  std::vector<FEA2> eas;
  if (XattrList(t, names) && !names.empty()) {
    for (const std::string& n : names) {
      if (IsPrivateEa(n)) a = ReadStoredAttr(t);
    }
    ListProgramEas(t, eas);
  }
  slot.info = MakeStandardInfo(st, birth, shown, a);
  slot.cbList = EaListSize(eas);
  SetName(slot, shown);
  return true;
}

// Describes one entry of the directory into its slot; true when it is one
// the search returns (it fits, it still exists and its attributes are asked
// for).  Runs on the caller's thread or a reader's, never holding the lock.
bool DescribeEntry(const FindState& s, Slot& slot, Scratch& w) {
  std::string_view host(slot.host, slot.hostLen);
  HostToProgramNameInto(host, w.shown);
  if (!WildMatch(s.pattern, w.shown)) return false;
  struct stat st {};
  int64_t birth = 0;
  if (!StatWithBirth(w.dirfd, slot.host, true, st, birth)) return false;
  bool nofollow = true;
  if (S_ISLNK(st.st_mode)) {
    // A link is described by what it points to; a dangling one by itself.
    struct stat target {};
    int64_t tb = 0;
    if (StatWithBirth(w.dirfd, slot.host, false, target, tb)) {
      st = target;
      birth = tb;
      nofollow = false;
    }
  }
  StoredAttr a;
  uint32_t cbList = 4;
  // An entry on the directory's own file system has no attributes when that
  // file system has none; a mount point or a link elsewhere is asked.
  if (!s.noXattrs || st.st_dev != s.dirDev) {
    w.path.assign(s.hostDir);
    if (w.path.empty() || w.path.back() != '/') w.path += '/';
    w.path.append(host);
    ReadEntryXattrs(DirEntryRef{w.dirfd, slot.host, w.path.c_str(), nofollow}, a, cbList, w.xattrNames);
  }
  slot.info = MakeStandardInfo(st, birth, host, a, w.times);
  slot.cbList = cbList;
  SetName(slot, w.shown);
  return Selected(s.attr, slot.info.attr);
}

// Takes the next chunk of names (lock held): its index, in claimed order.
size_t ClaimChunk(FindState& s) {
  size_t index = s.claimed++;
  std::unique_ptr<Chunk>& c = s.ring[index % WINDOW];
  if (!c) c = std::make_unique_for_overwrite<Chunk>();
  c->count = 0;
  c->done = false;
  c->failed = false;
  while (c->count < CHUNK) {
    if (s.direntPos >= s.direntEnd) {
      ssize_t n = getdents64(s.fd, s.dirents.get(), DIRENT_BUFFER);
      if (n <= 0) {
        s.eof = true;   // the readers that wait for room may end
        s.room.notify_all();
        break;
      }
      s.direntPos = 0;
      s.direntEnd = static_cast<size_t>(n);
    }
    const char* rec = s.dirents.get() + s.direntPos;
    unsigned short reclen;
    std::memcpy(&reclen, rec + offsetof(struct dirent64, d_reclen), sizeof reclen);
    s.direntPos += reclen;
    const char* name = rec + offsetof(struct dirent64, d_name);
    size_t len = strnlen(name, reclen - offsetof(struct dirent64, d_name));
    if (len == 0 || len > 255 || (name[0] == '.' && (len == 1 || (len == 2 && name[1] == '.')))) continue;
    Slot& slot = c->slots[c->count++];
    std::memcpy(slot.host, name, len);
    slot.host[len] = '\0';
    slot.hostLen = static_cast<uint8_t>(len);
  }
  return index;
}

void DescribeChunk(const FindState& s, Chunk& c, Scratch& w) {
  for (size_t i = 0; i < c.count; ++i) c.slots[i].found = DescribeEntry(s, c.slots[i], w);
}

void ReaderLoop(FindState* s) {
  Scratch w;
  w.dirfd = openat(s->fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  w.ownFd = w.dirfd >= 0;
  if (!w.ownFd) w.dirfd = s->fd;
  std::unique_lock<std::mutex> g(s->lock);
  for (;;) {
    s->room.wait(g, [s] { return s->stop || s->eof || s->claimed < s->released + WINDOW; });
    if (s->stop || s->eof) return;
    size_t index = ClaimChunk(*s);
    Chunk& c = *s->ring[index % WINDOW];
    g.unlock();
    bool failed = false;
    try {
      DescribeChunk(*s, c, w);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    g.lock();
    c.done = true;
    c.failed = failed;
    if (index == s->cur) s->ready.notify_one();
    if (failed) return;
  }
}

size_t ReaderCount() {
  static const size_t count = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    size_t cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<size_t>(CPU_COUNT(&set)) : 1;
    return std::min(cpus - std::min<size_t>(cpus, 1), MAX_READERS);   // the caller is one more
  }();
  return count;
}

// Starts the readers once the directory has proved larger than two chunks
// (lock held).  Without threads (none to spare, or none to be had) the
// caller goes on alone.
void StartReaders(FindState& s) {
  s.readersTried = true;
  size_t n = ReaderCount();
  if (n == 0) return;
  try {
    for (auto& c : s.ring) {
      if (!c) c = std::make_unique_for_overwrite<Chunk>();
    }
    s.readers.reserve(n);
    for (size_t i = 0; i < n; ++i) s.readers.emplace_back(ReaderLoop, &s);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

FindState::~FindState() {
  {
    std::lock_guard<std::mutex> g(lock);
    stop = true;
  }
  room.notify_all();
  for (std::thread& t : readers) t.join();
  if (fd >= 0) close(fd);
}

// Makes chunk s.cur ready for the caller.  While a reader still describes
// it, the caller describes the next chunk nobody has taken rather than wait
// (which is chunk s.cur itself when no reader has got to it).  False at the
// end.
bool AcquireChunk(FindState& s) {
  std::unique_lock<std::mutex> g(s.lock);
  for (;;) {
    if (s.cur < s.claimed && s.ring[s.cur % WINDOW]->done) break;
    if (s.cur == s.claimed && s.eof) return false;
    if (!s.eof && s.claimed < s.released + WINDOW) {
      size_t index = ClaimChunk(s);
      Chunk& c = *s.ring[index % WINDOW];
      if (!s.readersTried && index >= 1 && !s.eof) StartReaders(s);
      g.unlock();
      DescribeChunk(s, c, s.scratch);
      g.lock();
      c.done = true;
      continue;
    }
    s.ready.wait(g);
  }
  Chunk& c = *s.ring[s.cur % WINDOW];
  if (c.failed) {
    g.unlock();
    DescribeChunk(s, c, s.scratch);
    g.lock();
    c.failed = false;
  }
  s.curReady = true;
  s.pos = 0;
  return true;
}

// The next record of the search, valid until the next call.
APIRET NextEntry(FindState& s, const Slot*& out) {
  while (s.dots > 0) {
    bool self = s.dots == 2;
    --s.dots;
    std::string_view name = self ? "." : "..";
    if (!WildMatch(s.pattern, name)) continue;
    if (DescribeDot(self ? s.hostDir : s.parentDir, name, s.dot) && Selected(s.attr, s.dot.info.attr)) {
      out = &s.dot;
      return NO_ERROR;
    }
  }
  for (;;) {
    if (!s.curReady && !AcquireChunk(s)) return ERROR_NO_MORE_FILES;
    const Chunk& c = *s.ring[s.cur % WINDOW];
    while (s.pos < c.count) {
      const Slot& slot = c.slots[s.pos++];
      if (slot.found) {
        out = &slot;
        return NO_ERROR;
      }
    }
    // This chunk is used up: its place in the window is free again.
    {
      std::lock_guard<std::mutex> g(s.lock);
      s.released = ++s.cur;
      s.curReady = false;
    }
    s.room.notify_one();   // one chunk's room: one reader
  }
}

template <typename Buf>
void Store(const Slot& f, Buf& buf) {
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
  buf.cchName = f.nameLen;
  std::memcpy(buf.achName, f.name, f.nameLen);
  buf.achName[f.nameLen] = '\0';
}

template <typename Buf>
APIRET FindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, Buf& buf, uint32_t* pcFound) {
  if (!phdir) return ERROR_INVALID_PARAMETER;
  if (pcFound) *pcFound = 0;
  auto s = std::make_unique<FindState>();
  Resolved dir;
  APIRET rc = ResolveDirAndPattern(spec, dir, s->pattern);
  if (rc) return rc;
  for (char c : s->pattern) {
    if (static_cast<uint8_t>(c) < 0x20) return ERROR_INVALID_NAME;
  }
  s->fd = open(dir.host.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (s->fd < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
  struct stat dst {};
  if (fstat(s->fd, &dst) == 0) {
    s->dirDev = dst.st_dev;
    s->noXattrs = DirHasNoXattrs(s->fd);
  }
  s->dirents = std::make_unique_for_overwrite<char[]>(DIRENT_BUFFER);
  s->scratch.dirfd = s->fd;
  s->hostDir = dir.host;
  s->parentDir = dir.isRoot ? dir.host : dir.parentHost;
  s->attr = attr;
  s->dots = dir.isRoot ? 0 : 2;
  const Slot* f = nullptr;
  rc = NextEntry(*s, f);
  if (rc) return rc;
  Store(*f, buf);
  if (pcFound) *pcFound = 1;

  FindTable& t = Finds();
  std::lock_guard<std::mutex> g(t.lock);
  HDIR h = *phdir;
  if (h == HDIR_CREATE) {
    while (t.open.count(t.next) || t.next == HDIR_CREATE || t.next < 2) ++t.next;
    h = t.next++;
  }
  std::unique_ptr<FindState>& entry = t.open[h];
  std::swap(entry, s);   // an open search under the same handle ends, once the lock is let go
  *phdir = h;
  return NO_ERROR;
}

template <typename Buf>
APIRET FindNext(HDIR hdir, Buf& buf, uint32_t* pcFound) {
  if (pcFound) *pcFound = 0;
  FindState* s;
  {
    FindTable& t = Finds();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.open.find(hdir);
    if (it == t.open.end()) return ERROR_INVALID_HANDLE;
    s = it->second.get();
  }
  const Slot* f = nullptr;
  APIRET rc = NextEntry(*s, f);
  if (rc) return rc;
  Store(*f, buf);
  if (pcFound) *pcFound = 1;
  return NO_ERROR;
}

}  // namespace

APIRET DosFindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, FILEFINDBUF3& buf, uint32_t* pcFound) {
  return FindFirst(spec, phdir, attr, buf, pcFound);
}
APIRET DosFindFirst(std::string_view spec, HDIR* phdir, uint32_t attr, FILEFINDBUF4& buf, uint32_t* pcFound) {
  return FindFirst(spec, phdir, attr, buf, pcFound);
}
APIRET DosFindNext(HDIR hdir, FILEFINDBUF3& buf, uint32_t* pcFound) { return FindNext(hdir, buf, pcFound); }
APIRET DosFindNext(HDIR hdir, FILEFINDBUF4& buf, uint32_t* pcFound) { return FindNext(hdir, buf, pcFound); }

APIRET DosFindClose(HDIR hdir) {
  std::unique_ptr<FindState> closing;
  {
    FindTable& t = Finds();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.open.find(hdir);
    if (it == t.open.end()) return ERROR_INVALID_HANDLE;
    closing = std::move(it->second);
    t.open.erase(it);
  }
  return NO_ERROR;   // the search's readers are joined here, outside the table's lock
}
