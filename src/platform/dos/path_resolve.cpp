// Program paths ("X:\DIR\FILE", "\DIR", "DIR\FILE", "\\SERVER\SHARE\...")
// to host paths.
//
// "." and ".." are taken by name and never climb above the root of the
// drive or share.  Each component matches its host entry exactly first;
// when none has exactly that name, the one entry whose name matches without
// regard to case is taken, and more than one such entry is an error.  The
// last component of a path being created is taken literally.  A short
// plain name that is not there exactly is looked for by its case spellings
// before the directory's names are read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_paths.h"

namespace dosimpl {
namespace {

// The host's own limit on a path (PATH_MAX with its terminating zero).  A
// program path is held to it too; the old 259 characters bind only the
// stored formats and the dialog fields that define them.
constexpr size_t MAX_PATH_CHARS = PATH_MAX - 1;

std::atomic<UncResolveFn> uncResolver{nullptr};
std::atomic<NetFileCheckFn> netRights{nullptr};
std::atomic<NetSpaceCheckFn> netSpace{nullptr};

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> SplitProgram(std::string_view rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSep(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !IsSep(rest[i])) ++i;
    if (i > start) parts.emplace_back(rest.substr(start, i - start));
  }
  return parts;
}

std::vector<std::string> SplitHost(const std::string& rel) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    if (end > start) parts.push_back(rel.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool PlainAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// A name whose only host spellings are its own letters in either case:
// printable ASCII without '\\' and '/', and without '~', since only a
// stand-in (which always holds "~" and its hash) shows another host name
// as ASCII.  Returns the count of its letters, -1 for any other name.
int CaseSpellingLetters(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return -1;
  int letters = 0;
  for (char c : name) {
    if (c < 0x20 || c > 0x7E || c == '\\' || c == '/' || c == '~') return -1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++letters;
  }
  return letters;
}

// Spellings tried before the names are read: always this many, and more in
// a directory whose size tells that reading it would cost more (a host
// directory entry takes some 20 to 40 bytes of its size, and a miss costs
// about as much as reading one or two names).
constexpr uint64_t PROBES_ALWAYS = 64;
constexpr uint64_t DIR_BYTES_PER_PROBE = 64;
constexpr int PROBE_LETTERS_MAX = 20;

enum class Probe { None, One, Unsure };

// Asks the open directory for every case spelling of name.  None: no entry
// has any of them; One: exactly one has (its name in hostName); Unsure:
// several answered or a question failed, and only reading the names can
// tell (a file system that ignores case answers every spelling).
Probe ProbeSpellings(int dirFd, const std::string& name, int letters, std::string& hostName) {
  std::vector<size_t> at;
  at.reserve(static_cast<size_t>(letters));
  for (size_t i = 0; i < name.size(); ++i)
    if ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z')) at.push_back(i);
  std::string spelling = name;
  int hits = 0;
  for (uint64_t bits = 0; bits < (uint64_t{1} << letters); ++bits) {
    for (size_t k = 0; k < at.size(); ++k) {
      const char c = name[at[k]];
      const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      spelling[at[k]] = (bits >> k) & 1 ? static_cast<char>(lower - 'a' + 'A') : lower;
    }
    struct stat st {};
    if (fstatat(dirFd, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (++hits > 1) return Probe::Unsure;
      hostName = spelling;
    } else if (errno != ENOENT) {
      return Probe::Unsure;
    }
  }
  return hits == 1 ? Probe::One : Probe::None;
}

}  // namespace

// Finds the host entry of dir that a CP437 name stands for.  Returns 0 with
// hostName set, 2 when no entry fits, 123 when several fit equally well.
// exactMissing: the caller found already that the exact name is not there.
// found, when given, gets the entry's lstat when the exact name answered
// (and is left alone otherwise).
APIRET LookupName(const std::string& dir, const std::string& name, std::string& hostName, bool exactMissing = false,
                  struct stat* found = nullptr) {
  std::string exact = ProgramToHostName(name);
  struct stat st {};
  if (!exactMissing && lstat(JoinHost(dir, exact).c_str(), &st) == 0 && HostToProgramName(exact) == name) {
    hostName = exact;
    if (found) *found = st;
    return NO_ERROR;
  }
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToRc(errno);
  // A short name is found by asking for its few spellings: reading a
  // large directory for one name costs far more.
  const int letters = CaseSpellingLetters(name);
  if (letters >= 0 && letters <= PROBE_LETTERS_MAX) {
    struct stat ds {};
    const uint64_t budget =
        std::max<uint64_t>(PROBES_ALWAYS, fstat(fd, &ds) == 0 ? static_cast<uint64_t>(ds.st_size) / DIR_BYTES_PER_PROBE : 0);
    if ((uint64_t{1} << letters) <= budget) {
      std::string spelled;
      const Probe answer = ProbeSpellings(fd, name, letters, spelled);
      if (answer != Probe::Unsure) {
        close(fd);
        if (answer == Probe::None) return ERROR_FILE_NOT_FOUND;
        hostName = std::move(spelled);
        return NO_ERROR;
      }
    }
  }
  std::unique_ptr<DIR, DirCloser> d(fdopendir(fd));
  if (!d) {
    const int err = errno;
    close(fd);
    return ErrnoToRc(err);
  }
  std::vector<std::string> exacts, folded;
  bool asciiName = PlainAscii(name);
  while (dirent* e = readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (PlainAscii(n)) {
      // Shown as it is: no conversion, and a name of another length
      // cannot fit an ASCII name.
      if (asciiName && n.size() != name.size()) continue;
      if (n == name) exacts.emplace_back(n);
      else if (EqualFolded(n, name)) folded.emplace_back(n);
      continue;
    }
    std::string shown = HostToProgramName(n);
    if (shown == name) exacts.emplace_back(n);
    else if (EqualFolded(shown, name)) folded.emplace_back(n);
  }
  const std::vector<std::string>& pick = exacts.empty() ? folded : exacts;
  if (pick.empty()) return ERROR_FILE_NOT_FOUND;
  if (pick.size() > 1) return ERROR_INVALID_NAME;
  hostName = pick.front();
  return NO_ERROR;
}

namespace {

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return {};
  return buf;
}

bool Within(const std::string& root, const std::string& path) {
  if (root == "/") return true;
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

bool HasControl(std::string_view s) {
  for (char c : s) {
    if (static_cast<uint8_t>(c) < 0x20) return true;
  }
  return false;
}

// The common case in one step: no "." or "..", every component given by
// its exact name.  One lstat of the whole path answers for all directories
// on the way (the kernel follows links there, as the component walk does);
// when only the last component is missing, its directory is checked and,
// for a look-up, searched without regard to case.  Anything else (a missing
// or differently cased directory, a stand-in that does not convert back)
// goes the long way.  On success host holds the components; st is filled
// (and haveStat set) when the entry exists; missing tells it does not.
bool FastComponents(const std::string& root, const std::vector<std::string>& parts, LastPart mode,
                    std::vector<std::string>& host, struct stat& st, bool& haveStat, bool& missing) {
  if (parts.empty()) return false;
  std::vector<std::string> names;
  names.reserve(parts.size());
  for (const std::string& p : parts) {
    if (p == "." || p == ".." || p.size() > 255) return false;
    std::string h = ProgramToHostName(p);
    if (HostToProgramName(h) != p) return false;
    names.push_back(std::move(h));
  }
  std::string dir = JoinHost(root, "");
  for (const std::string& h : host) dir = JoinHost(dir, h);
  for (size_t i = 0; i + 1 < names.size(); ++i) dir = JoinHost(dir, names[i]);
  std::string full = JoinHost(dir, names.back());
  if (lstat(full.c_str(), &st) == 0) {
    haveStat = true;
  } else {
    if (errno != ENOENT) return false;
    struct stat ds {};
    if (stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return false;
    missing = true;
    if (mode == LastPart::Lookup) {
      std::string found;
      APIRET rc = LookupName(dir, parts.back(), found, true);
      if (rc == NO_ERROR) {
        names.back() = found;
        missing = false;
      } else if (rc != ERROR_FILE_NOT_FOUND) {
        return false;
      }
    }
  }
  for (std::string& n : names) host.push_back(std::move(n));
  return true;
}

}  // namespace

APIRET ResolvePath(std::string_view path, LastPart mode, Resolved& out) {
  out = Resolved{};
  if (path.size() > MAX_PATH_CHARS) return ERROR_FILENAME_EXCED_RANGE;
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (HasControl(path)) return ERROR_INVALID_NAME;

  std::string root;              // host root of the drive or share
  std::string prefix;            // program form of that root, without the final '\'
  std::vector<std::string> host; // host components below the root
  std::string_view rest;

  if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    std::vector<std::string> parts = SplitProgram(path.substr(2));
    if (parts.size() < 2) return ERROR_BAD_NETPATH;
    UncResolveFn fn = uncResolver.load();
    if (!fn) return ERROR_BAD_NETPATH;
    std::string hostRoot;
    APIRET rc = fn(parts[0], parts[1], hostRoot);
    if (rc) return rc;
    root = Canonical(hostRoot);
    if (root.empty()) return ERROR_BAD_NET_NAME;
    prefix = "\\\\" + parts[0] + "\\" + parts[1];
    out.shareRoot = root;
    out.netServer = parts[0];
    out.netShare = parts[1];
    // What follows the share name.
    size_t skip = 2;
    for (int seen = 0; skip < path.size(); ++skip) {
      if (IsSep(path[skip]) && ++seen == 2) break;
    }
    rest = skip < path.size() ? path.substr(skip) : std::string_view("\\");
  } else {
    uint32_t drive = 0;
    if (path.size() >= 2 && path[1] == ':') {
      char c = path[0];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c < 'A' || c > 'Z') return ERROR_INVALID_DRIVE;
      drive = static_cast<uint32_t>(c - 'A' + 1);
      rest = path.substr(2);
    } else {
      rest = path;
    }
    DriveInfo d;
    if (!GetDrive(drive, d, &drive)) return ERROR_INVALID_DRIVE;
    if (d.image) return ERROR_NOT_SUPPORTED;
    out.drive = drive;
    root = d.root;
    prefix = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
    if (d.remote) {
      // An attached drive is its share: the requester tells where the share
      // is now, after the server checked the use and the caller.
      const NetRequesterHooks* hooks = NetRequester();
      if (!hooks || !hooks->resolve) return ERROR_BAD_NETPATH;
      std::string hostRoot;
      if (APIRET rc = hooks->resolve(prefix, d.server, d.share, hostRoot)) return rc;
      root = Canonical(hostRoot);
      if (root.empty()) return ERROR_BAD_NET_NAME;
      out.shareRoot = root;
      out.netServer = d.server;
      out.netShare = d.share;
    }
    if (rest.empty() || !IsSep(rest[0])) host = SplitHost(d.cwd);
  }

  std::vector<std::string> parts = SplitProgram(rest);
  if (mode == LastPart::Create && !parts.empty() && StandInInOtherCase(parts.back())) return ERROR_INVALID_NAME;
  bool haveStat = false, missing = false;
  if (out.shareRoot.empty() && FastComponents(root, parts, mode, host, out.st, haveStat, missing)) {
    parts.clear();
  } else {
    haveStat = missing = false;
  }
  // The last real component is looked up (or taken literally) apart from
  // the directories before it.  noLinks stays true while every component
  // below the root was seen by lstat here and none is a symbolic link: the
  // object then lies inside the root by construction.
  bool noLinks = host.empty();
  size_t last = parts.size();
  if (!parts.empty() && parts.back() != "." && parts.back() != "..") last = parts.size() - 1;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p == ".") continue;
    if (p == "..") {
      if (!host.empty()) host.pop_back();
      continue;
    }
    if (p.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
    std::string dir = JoinHost(root, "");
    for (const std::string& h : host) dir = JoinHost(dir, h);
    std::string name;
    struct stat st {};
    st.st_mode = 0;
    if (i == last) {
      if (mode == LastPart::Create) {
        name = ProgramToHostName(p);
      } else {
        APIRET rc = LookupName(dir, p, name, false, &st);
        if (rc == ERROR_INVALID_NAME || rc == ERROR_PATH_NOT_FOUND) return rc;
        if (rc == ERROR_FILE_NOT_FOUND) name = ProgramToHostName(p);
        else if (rc) return rc;
        // The entry as the look-up saw it serves as the final lstat (when
        // nothing follows that could change which entry it is).
        if (st.st_mode != 0 && i + 1 == parts.size()) {
          out.st = st;
          haveStat = true;
        }
      }
    } else {
      APIRET rc = LookupName(dir, p, name, false, &st);
      if (rc == ERROR_FILE_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
      if (rc) return rc;
      std::string at = JoinHost(dir, name);
      if (st.st_mode == 0 && lstat(at.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
      if (S_ISLNK(st.st_mode)) {
        noLinks = false;
        if (stat(at.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
      }
      if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    }
    host.push_back(name);
  }

  out.host = root;
  out.parentHost = root;
  out.program = prefix + "\\";
  for (size_t i = 0; i < host.size(); ++i) {
    out.host = JoinHost(out.host, host[i]);
    if (i + 1 < host.size()) out.parentHost = out.host;
    if (i) { out.program += '\\'; out.rel += '/'; }
    out.program += HostToProgramName(host[i]);
    out.rel += host[i];
  }
  out.hostName = host.empty() ? "" : host.back();
  out.isRoot = host.empty();
  if (out.program.size() > MAX_PATH_CHARS || out.host.size() > MAX_PATH_CHARS) return ERROR_FILENAME_EXCED_RANGE;
  if (!out.shareRoot.empty())
    out.netProgram = out.drive ? "\\\\" + out.netServer + "\\" + out.netShare + out.program.substr(2) : out.program;
  if (haveStat) {
    out.found = true;
  } else if (missing) {
    out.found = false;
  } else if (lstat(out.host.c_str(), &out.st) == 0) {
    out.found = true;
  } else if (errno == ENAMETOOLONG) {
    return ERROR_FILENAME_EXCED_RANGE;
  }

  if (!out.shareRoot.empty()) {
    // A share holds only what lies below its directory: links that lead out
    // of it are not followed.  A path without links below the share's real
    // directory is inside it already; any link is resolved and checked.
    if (out.found && S_ISLNK(out.st.st_mode)) noLinks = false;
    if (!noLinks) {
      std::string real = Canonical(out.found ? out.host : out.parentHost);
      if (real.empty() || !Within(out.shareRoot, real)) return ERROR_ACCESS_DENIED;
    }
  }
  return NO_ERROR;
}

APIRET NetFileCheck(const Resolved& r, uint32_t op) {
  if (r.shareRoot.empty()) return NO_ERROR;
  return NetRightsCheck(r.netProgram, op);
}

APIRET NetRightsCheck(std::string_view netProgram, uint32_t op) {
  NetFileCheckFn fn = netRights.load();
  return fn ? fn(netProgram, op) : NO_ERROR;
}

APIRET NetSpaceCheck(std::string_view programPath, uint64_t growBytes) {
  NetSpaceCheckFn fn = netSpace.load();
  return fn && growBytes > 0 ? fn(programPath, growBytes) : NO_ERROR;
}

APIRET ResolveDirAndPattern(std::string_view spec, Resolved& dir, std::string& pattern) {
  if (spec.size() > MAX_PATH_CHARS) return ERROR_FILENAME_EXCED_RANGE;
  size_t cut = spec.find_last_of("\\/");
  std::string_view dirPart, pat;
  if (cut == std::string_view::npos) {
    if (spec.size() >= 2 && spec[1] == ':') {
      dirPart = spec.substr(0, 2);
      pat = spec.substr(2);
    } else {
      dirPart = "";
      pat = spec;
    }
  } else {
    dirPart = spec.substr(0, cut + 1);
    pat = spec.substr(cut + 1);
  }
  pattern = std::string(pat);
  if (pattern.empty()) return ERROR_NO_MORE_FILES;
  // A share root ("\\SRV\SHR") has no pattern part of its own.
  APIRET rc = ResolvePath(dirPart.empty() ? std::string_view(".") : dirPart, LastPart::Lookup, dir);
  if (rc) return rc;
  if (!dir.found) return ERROR_PATH_NOT_FOUND;
  struct stat st {};
  if (stat(dir.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // Listing a directory through a share needs the right to read it.
  return NetFileCheck(dir, NET_FILE_LIST);
}

std::string HostToProgramPath(std::string_view hostPath) {
  std::vector<std::string> roots = DriveRoots();
  size_t best = 0;
  int bestDrive = -1;
  std::string hp(hostPath);
  for (int i = 0; i < 26; ++i) {
    const std::string& r = roots[i];
    if (r.empty() || !Within(r, hp)) continue;
    if (bestDrive < 0 || r.size() > best) { best = r.size(); bestDrive = i; }
  }
  if (bestDrive < 0) return {};
  std::string rel = roots[bestDrive] == "/" ? hp.substr(1) : hp.substr(std::min(hp.size(), best + 1));
  std::string out = std::string(1, static_cast<char>('A' + bestDrive)) + ":\\";
  bool first = true;
  for (const std::string& part : SplitHost(rel)) {
    if (!first) out += '\\';
    out += HostToProgramName(part);
    first = false;
  }
  return out;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The components of root that path starts with, or -1 when it does not.
int RootMatch(const std::vector<std::string>& root, const std::vector<std::string>& path, bool anyCase) {
  if (root.size() > path.size()) return -1;
  for (size_t i = 0; i < root.size(); ++i) {
    if (anyCase ? !SameIgnoringCase(root[i], path[i]) : root[i] != path[i]) return -1;
  }
  return static_cast<int>(root.size());
}

}  // namespace

}  // namespace dosimpl

std::string DosPathFromLinuxForm(std::string_view text) {
  using namespace dosimpl;
  if (text.empty() || text[0] != '/' || (text.size() > 1 && IsSep(text[1]))) return std::string(text);
  std::vector<std::string> parts;
  for (const std::string& part : SplitProgram(text)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::vector<std::string> roots = DriveRoots();
  int bestDrive = -1, bestLength = -1;
  for (bool anyCase : {false, true}) {
    for (int i = 0; i < 26; ++i) {
      if (roots[i].empty()) continue;
      int n = RootMatch(SplitHost(roots[i] == "/" ? std::string() : roots[i].substr(1)), parts, anyCase);
      if (n > bestLength) {
        bestLength = n;
        bestDrive = i;
      }
    }
    if (bestLength > 0) break;
  }
  if (bestDrive < 0) return std::string(text);
  std::string out = std::string(1, static_cast<char>('A' + bestDrive)) + ":\\";
  for (size_t i = static_cast<size_t>(bestLength); i < parts.size(); ++i) {
    if (i > static_cast<size_t>(bestLength)) out += '\\';
    out += parts[i];
  }
  return out;
}

void DosSetUncResolver(UncResolveFn fn) { dosimpl::uncResolver = fn; }
void DosSetNetFileChecks(NetFileCheckFn rights, NetSpaceCheckFn space) {
  dosimpl::netRights = rights;
  dosimpl::netSpace = space;
}

APIRET DosHostLookup(const std::string& dir, const std::string& name, std::string& hostName, bool* plain) {
  struct stat st {};
  APIRET rc = dosimpl::LookupName(dir, name, hostName, false, &st);
  if (rc != NO_ERROR) return rc;
  // The entry's lstat comes back only when the exact name answered.
  if (plain) *plain = (st.st_mode != 0 || lstat(dosimpl::JoinHost(dir, hostName).c_str(), &st) == 0) && !S_ISLNK(st.st_mode);
  return NO_ERROR;
}

APIRET DosHostWalk(const std::string& root, const std::vector<std::string>& parts, std::string& host, bool* plain) {
  host = root;
  if (plain) *plain = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name;
    bool noLink = true;
    APIRET rc = DosHostLookup(host, parts[i], name, plain ? &noLink : nullptr);
    if (rc == ERROR_INVALID_NAME) return rc;
    if (rc != NO_ERROR) return i + 1 == parts.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    if (plain) *plain = *plain && noLink;
    host = dosimpl::JoinHost(host, name);
  }
  return NO_ERROR;
}

std::string DosHostRealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

bool DosHostInside(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}
