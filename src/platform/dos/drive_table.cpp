// Drive letters, their host roots, their current directories and the
// default drive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/dos/dos_internal.h"

namespace dosimpl {
namespace {

// Keeps one process-wide table of 26 drive letters behind a mutex and translates between it and
// host paths. The table fills itself on first use: the functions that touch it take the lock and
// then call Ready(), unless DosConfigureDrives has built the table already. The helpers in the
// unnamed namespace that work on the table expect the lock to be held. The mutex is not recursive,
// so code holding it must not call GetDrive, SetDriveCwd or another locking function;
// DosQueryCurrentDir and DosSetCurrentDir therefore take no lock themselves and go through those
// two.
struct DriveTable {
  std::mutex lock;
  bool ready = false;
  // Drive numbers count from 1 (A = 1), so drive n sits at index n - 1.
  std::array<DriveInfo, 26> drives;
  uint32_t defaultDrive = 3;
};

DriveTable& Table() {
  static DriveTable t;
  return t;
}

constexpr uint32_t BOOT_DRIVE = 3;

// realpath needs an existing path and resolves links, so roots stored from here can be compared as
// text with what getcwd returns. Empty means failure.
std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return {};
  return buf;
}

// The part of path below root ("" for root itself), or false when path does
// not lie in root.
bool BelowRoot(const std::string& root, const std::string& path, std::string& rel) {
  // The root "/" already ends in the separator, so the test further down would fail for it: in
  // "/home" the character after the root is 'h', not '/'.
  if (root == "/") {
    rel = path.size() > 1 ? path.substr(1) : "";
    return path.starts_with('/');
  }
  if (!path.starts_with(root)) return false;
  if (path.size() == root.size()) { rel.clear(); return true; }
  // Without this, "/database" would count as lying below "/data".
  if (path[root.size()] != '/') return false;
  rel = path.substr(root.size() + 1);
  return true;
}

// The process's directory becomes the current directory of the drive with
// the longest matching root, and that drive the default drive.  Called with
// the table locked.
void AdoptProcessDirectory(DriveTable& t) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return;
  std::string cwd = buf;
  size_t best = 0;
  uint32_t bestDrive = 0;
  std::string bestRel;
  for (uint32_t i = 0; i < 26; ++i) {
    const DriveInfo& d = t.drives[i];
    if (!d.exists || d.image || d.remote) continue;
    std::string rel;
    // With C at "/" and D at "/home/u", a process in "/home/u/src" gets D as default drive with
    // "src" as its directory. For equal roots the lower letter stays.
    if (BelowRoot(d.root, cwd, rel) && (bestDrive == 0 || d.root.size() > best)) {
      best = d.root.size();
      bestDrive = i + 1;
      bestRel = rel;
    }
  }
  if (bestDrive) {
    t.drives[bestDrive - 1].cwd = bestRel;
    t.defaultDrive = bestDrive;
  }
}

void ResetTable(DriveTable& t) {
  for (DriveInfo& d : t.drives) d = DriveInfo{};
  DriveInfo& boot = t.drives[BOOT_DRIVE - 1];
  boot.exists = true;
  boot.root.assign(1, '/');  // gcc 12 warns falsely (-Wrestrict) on = "/" here
  t.defaultDrive = BOOT_DRIVE;
}

// Call with the table locked. The flag is set last and stays set, so later calls keep drives and
// directories changed since.
DriveTable& Ready() {
  DriveTable& t = Table();
  if (!t.ready) {
    ResetTable(t);
    AdoptProcessDirectory(t);
    t.ready = true;
  }
  return t;
}

// Floppy image sizes quick format knows: 360 KB, 720 KB, 1.2 MB, 1.44 MB,
// 2.88 MB.
bool IsFloppyImage(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return false;
  static constexpr off_t SIZES[] = {368640, 737280, 1228800, 1474560, 2949120};
  for (off_t s : SIZES) {
    if (st.st_size == s) return true;
  }
  return false;
}

}  // namespace

bool GetDrive(uint32_t drive, DriveInfo& out, uint32_t* number) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  if (drive == 0) drive = t.defaultDrive;
  if (drive < 1 || drive > 26 || !t.drives[drive - 1].exists) return false;
  // The caller gets a copy made under the lock and may use it after the lock is gone; later
  // changes to the table do not reach it.
  out = t.drives[drive - 1];
  if (number) *number = drive;
  return true;
}

uint32_t DefaultDrive() {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return Ready().defaultDrive;
}

void SetDriveCwd(uint32_t drive, const std::string& rel) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  // A letter that has gone since the caller resolved its path is passed over silently.
  if (drive >= 1 && drive <= 26 && t.drives[drive - 1].exists) t.drives[drive - 1].cwd = rel;
}

std::vector<std::string> DriveRoots() {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  // One slot per letter, A first; letters that are free, images or attached keep an empty string.
  std::vector<std::string> roots(26);
  for (uint32_t i = 0; i < 26; ++i) {
    if (t.drives[i].exists && !t.drives[i].image && !t.drives[i].remote) roots[i] = t.drives[i].root;
  }
  return roots;
}

bool IsCurrentDirOfAnyDrive(const std::string& hostPath) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  for (const DriveInfo& d : t.drives) {
    // The current directory of an attached drive is this workstation's
    // business; the server does not know it.
    if (!d.exists || d.image || d.remote) continue;
    std::string cwd = d.cwd.empty() ? d.root : JoinHost(d.root, d.cwd);
    std::string rel;
    // The roles are swapped here: hostPath serves as the root, so "/data/a" matches when some
    // drive stands in "/data/a" itself or in "/data/a/b".
    if (BelowRoot(hostPath, cwd, rel)) return true;
  }
  return false;
}

bool AddRemoteDrive(uint32_t drive, const std::string& server, const std::string& share) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  // Taken letters are refused, local ones too. As ResetTable creates the boot drive, it can
  // therefore never become an attached one.
  if (drive < 1 || drive > 26 || t.drives[drive - 1].exists) return false;
  DriveInfo d;
  d.exists = true;
  d.remote = true;
  d.server = server;
  d.share = share;
  t.drives[drive - 1] = d;
  return true;
}

bool RemoveRemoteDrive(uint32_t drive) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  if (drive < 1 || drive > 26 || !t.drives[drive - 1].remote) return false;
  t.drives[drive - 1] = DriveInfo{};
  // The default must name an existing drive, and the boot drive is sure to be there.
  if (t.defaultDrive == drive) t.defaultDrive = BOOT_DRIVE;
  return true;
}

std::string JoinHost(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (name.empty()) return out;
  // No second slash after the root: "/" and "etc" give "/etc". An empty dir also gets a leading
  // slash.
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace dosimpl

using namespace dosimpl;

APIRET DosConfigureDrives(const std::vector<std::pair<char, std::string>>& mappings) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  // Attached drives stay attached: their uses live on in the LAN service.
  std::array<DriveInfo, 26> attached;
  // Saved before ResetTable clears all the letters. Before first use there is nothing to save.
  for (uint32_t i = 0; i < 26; ++i) {
    if (t.ready && t.drives[i].remote) attached[i] = t.drives[i];
  }
  ResetTable(t);
  for (uint32_t i = 0; i < 26; ++i) {
    if (attached[i].remote) t.drives[i] = attached[i];
  }
  t.ready = true;
  APIRET first = NO_ERROR;
  auto fail = [&](APIRET rc) {
    // Only the first failure is reported; the remaining mappings are still tried.
    if (first == NO_ERROR) first = rc;
  };
  for (const auto& [letter, path] : mappings) {
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // have.
    int up = std::toupper(static_cast<unsigned char>(letter));
    if (up < 'A' || up > 'Z') { fail(ERROR_INVALID_DRIVE); continue; }
    if (t.drives[up - 'A'].remote) { fail(DRIVE_ALREADY_ASSIGNED); continue; }
    if (path.empty() || path[0] != '/') { fail(ERROR_PATH_NOT_FOUND); continue; }
    std::string root = Canonical(path);
    struct stat st {};
    if (root.empty() || stat(root.c_str(), &st) != 0) { fail(ERROR_PATH_NOT_FOUND); continue; }
    DriveInfo d;
    d.exists = true;
    d.root = root;
    if (up == 'A' || up == 'B') {
      // The floppy letters stand only for image files.
      if (!IsFloppyImage(st)) { fail(ERROR_INVALID_DRIVE); continue; }
      d.image = true;
    } else if (!S_ISDIR(st.st_mode)) {
      fail(ERROR_PATH_NOT_FOUND);
      continue;
    }
    // Stored only after every check, so a rejected mapping leaves its letter as it was. A later
    // mapping of the same letter replaces an earlier one, and one for C replaces the root "/".
    t.drives[up - 'A'] = d;
  }
  // Needs the final roots, so it comes after the loop; the reset has emptied the current
  // directories of the local drives.
  AdoptProcessDirectory(t);
  return first;
}

APIRET DosQueryCurrentDisk(uint32_t* pDrive, uint32_t* pLogical) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  uint32_t map = 0;
  for (uint32_t i = 0; i < 26; ++i) {
    // Bit 0 is A, so C and D alone give 12.
    if (t.drives[i].exists) map |= 1u << i;
  }
  if (pDrive) *pDrive = t.defaultDrive;
  if (pLogical) *pLogical = map;
  return NO_ERROR;
}

APIRET DosSetDefaultDisk(uint32_t drive) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  Ready();
  if (drive < 1 || drive > 26 || !t.drives[drive - 1].exists) return ERROR_INVALID_DRIVE;
  t.defaultDrive = drive;
  return NO_ERROR;
}

APIRET DosQueryCurrentDir(uint32_t drive, std::string& dir) {
  DriveInfo d;
  if (!GetDrive(drive, d)) return ERROR_INVALID_DRIVE;
  dir.clear();
  size_t start = 0;
  while (start < d.cwd.size()) {
    size_t end = d.cwd.find('/', start);
    // The last component has no slash after it. Each one is converted by itself and joined with
    // backslashes, without a leading one; a drive at its root gives an empty string.
    if (end == std::string::npos) end = d.cwd.size();
    if (!dir.empty()) dir += '\\';
    dir += HostToProgramName(std::string_view(d.cwd).substr(start, end - start));
    start = end + 1;
  }
  return NO_ERROR;
}

APIRET DosSetCurrentDir(std::string_view path) {
  Resolved r;
  APIRET rc = ResolvePath(path, LastPart::Lookup, r);
  if (rc) return rc;
  if (r.drive == 0) return ERROR_PATH_NOT_FOUND;   // a share has no current directory
  struct stat st {};
  if (!r.found || stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // A directory the process may not list is no place to stand in: its
  // listing would come back empty, without even "..".
  if (faccessat(AT_FDCWD, r.host.c_str(), R_OK | X_OK, AT_EACCESS) != 0) return ErrnoToRc(errno);
  // Reached only when all checks passed, so a failure keeps the old directory. Neither the default
  // drive nor the process's own directory changes.
  SetDriveCwd(r.drive, r.rel);
  return NO_ERROR;
}
