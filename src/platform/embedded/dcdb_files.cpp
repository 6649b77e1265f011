// The files of the domain control database: the byte formats of the
// lists and of USER.S, LIST.S and LIST.U, and writing them whole or not
// at all.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/host_paths.h"
#include "platform/embedded/domain_aliases.h"
#include "platform/embedded/embedded_switches.h"

namespace {

// Turns lists of logon assignments and applications into fixed byte layouts and back, and puts
// such bytes on disk so that a reader finds either the old file or the complete new one. Host
// files take two steps: DcdbPrepareHostFile fills a synced temporary file owned by a DcdbPending,
// and DcdbCommitHostFile renames it over the target; a DcdbPending dropped in between removes its
// file. The DomainOem methods find the controller's DCDB tree through the share and drive_root
// tables, go down one checked directory at a time with StepInto, and prepare USER.S, LIST.S and
// LIST.U from database rows, leaving the commit to their caller.
void PutWord(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
// Low byte first: the bytes 0x34 0x12 give 0x1234. The casts to unsigned char keep bytes from 0x80
// up from being sign-extended into the high half. The length is not checked, so at + 1 must lie
// inside b.
uint16_t GetWord(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
// A zero-terminated text of a fixed field.  A field keeps its zero, so it
// holds at most width - 1 characters: one without a zero is damaged (ok is
// cleared) and gives its first width - 1, as the writer would store them.
std::string FieldText(std::string_view b, size_t at, size_t width, bool& ok) {
  std::string_view f = b.substr(at, width);
  size_t z = f.find('\0');
  if (z == std::string_view::npos) {
    // ok is cleared here and never set, so one flag can gather the damage of a whole list.
    ok = false;
    z = width - 1;
  }
  return std::string(f.substr(0, z));
}
// Writes no terminator of its own: it relies on the buffer having been built of zeros. With a
// width of 9 a text of ten characters is stored as its first eight.
void PutText(std::string& b, size_t at, std::string_view text, size_t width) {
  size_t n = std::min(text.size(), width - 1);   // the field keeps its zero
  std::memcpy(&b[at], text.data(), n);
}

// The root is a special case because it already ends in the separator; "/" and "A" give "/A", not
// "//A".
std::string Join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

// The entry of dir called name, as the file layer finds it.
bool FindEntry(const std::string& dir, const std::string& name, std::string& found) {
  return DosHostLookup(dir, name, found) == NO_ERROR;
}

// Takes errno straight after the failing call, before another library call can overwrite it. A
// code not listed, such as EEXIST from an exclusive create, becomes ERROR_WRITE_FAULT.
APIRET HostCode(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_WRITE_FAULT;
  }
}

// One step down from dir: name must be an existing directory (made when
// create is set) that is no link.
APIRET StepInto(std::string& dir, const std::string& name, bool create) {
  std::string found;
  APIRET rc = DosHostLookup(dir, name, found);
  // A name the file layer cannot hold is turned away before the create branch, so mkdir is not
  // tried with it.
  if (rc == ERROR_INVALID_NAME) return rc;
  if (rc != NO_ERROR) {
    if (!create) return ERROR_PATH_NOT_FOUND;
    // Another process may make the directory between the lookup and this call. EEXIST is therefore
    // no failure; the lstat below decides what is really there.
    if (mkdir(Join(dir, name).c_str(), 0700) != 0 && errno != EEXIST) return HostCode(errno);
    found = name;
  }
  struct stat st{};
  std::string next = Join(dir, found);
  // lstat looks at the entry itself; stat would follow a link and report the directory behind it.
  if (lstat(next.c_str(), &st) != 0) return HostCode(errno);
  if (!S_ISDIR(st.st_mode)) return S_ISLNK(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  // dir moves only once every check has passed, so after an error the caller's path is still the
  // one it passed in.
  dir = next;
  return NO_ERROR;
}

// The USERS directory's entry for a user, the DCDB directory of a type of
// external alias definitions.
constexpr const char* DEFINITION_DIRS[] = {"FILES", "PRINTERS", "DEVICES"};

}  // namespace

// ---- Byte formats --------------------------------------------------------------

std::string NetAsnListBytes(const std::vector<LOGON_ASN>& list) {
  // Entry layout: alias at 0 to 8, type word at 10, device at 12 to 20. The bytes not written
  // below, such as the one at 9, keep the zero given here, and PutText needs these zeros to end
  // its texts.
  std::string b(ASN_LIST_HEADER + ASN_ENTRY_SIZE * list.size(), '\0');
  PutWord(b, 4, static_cast<uint16_t>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    size_t at = ASN_LIST_HEADER + ASN_ENTRY_SIZE * i;
    PutText(b, at, list[i].la_alias, 9);
    PutWord(b, at + 10, list[i].la_type);
    PutText(b, at + 12, list[i].la_device, 9);
  }
  return b;
}

// Reads as many entries as both the count and the length allow and reports damage only at the end,
// so the readable entries are returned along with NERR_DcdbDamaged. A count of 5 with room for 3
// gives three entries and the error; bytes after the counted entries are ignored.
APIRET NetAsnListParse(std::string_view bytes, std::vector<LOGON_ASN>& list) {
  list.clear();
  // Must come before the subtraction below, which is unsigned and would wrap to a huge number of
  // entries for a short input.
  if (bytes.size() < ASN_LIST_HEADER) return NERR_DcdbDamaged;
  size_t count = GetWord(bytes, 4);
  size_t present = (bytes.size() - ASN_LIST_HEADER) / ASN_ENTRY_SIZE;
  bool ok = count <= present;
  for (size_t i = 0; i < std::min(count, present); ++i) {
    size_t at = ASN_LIST_HEADER + ASN_ENTRY_SIZE * i;
    list.push_back({FieldText(bytes, at, 9, ok), GetWord(bytes, at + 10), FieldText(bytes, at + 12, 9, ok)});
  }
  return ok ? NO_ERROR : NERR_DcdbDamaged;
}

// Same header use and entry start as NetAsnListBytes, with the type word at 10 but no device
// field.
std::string NetAppListBytes(const std::vector<USER_APP>& list) {
  std::string b(APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * list.size(), '\0');
  PutWord(b, 4, static_cast<uint16_t>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    size_t at = APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * i;
    PutText(b, at, list[i].ua_id, 9);
    PutWord(b, at + 10, list[i].ua_type);
  }
  return b;
}

// Tolerates damage as NetAsnListParse does: what can be read is in list even when the result is
// NERR_DcdbDamaged, so a caller that wants whole lists only must look at the result first.
APIRET NetAppListParse(std::string_view bytes, std::vector<USER_APP>& list) {
  list.clear();
  if (bytes.size() < APP_LIST_HEADER) return NERR_DcdbDamaged;
  size_t count = GetWord(bytes, 4);
  size_t present = (bytes.size() - APP_LIST_HEADER) / APP_LIST_ENTRY_SIZE;
  bool ok = count <= present;
  for (size_t i = 0; i < std::min(count, present); ++i) {
    size_t at = APP_LIST_HEADER + APP_LIST_ENTRY_SIZE * i;
    list.push_back({FieldText(bytes, at, 9, ok), GetWord(bytes, at + 10)});
  }
  return ok ? NO_ERROR : NERR_DcdbDamaged;
}

// Unlike the two lists above, this layout has its count at offset 0 and the record size at offset
// 2. An empty list gives the header alone, which is what DcdbUserDir writes for a new entry.
std::string DcdbUserSBytes(const std::vector<USER_APP>& list) {
  std::string b(USER_S_HEADER + USER_S_RECORD * list.size(), '\0');
  PutWord(b, 0, static_cast<uint16_t>(list.size()));
  PutWord(b, 2, USER_S_RECORD);
  for (size_t i = 0; i < list.size(); ++i) {
    size_t at = USER_S_HEADER + USER_S_RECORD * i;
    PutText(b, at, list[i].ua_id, 9);
    PutWord(b, at + 10, list[i].ua_type);
  }
  return b;
}

// Works from the length of the bytes, not from the count or record size in the header, and returns
// the names without their types.
APIRET DcdbUserSParse(std::string_view bytes, std::vector<std::string>& names) {
  names.clear();
  if (bytes.size() < USER_S_HEADER || bytes.size() > USER_S_MAX) return NERR_DcdbDamaged;
  // The condition leaves out a partial record at the end without calling the file damaged.
  for (size_t at = USER_S_HEADER; at + USER_S_RECORD <= bytes.size(); at += USER_S_RECORD) {
    std::string_view rec = bytes.substr(at, USER_S_RECORD);
    size_t z = rec.find('\0');
    // A first zero at index 8 ends a full name of eight characters. An unusable record is passed
    // over and the loop goes on, so the names after it are still found.
    if (z == std::string_view::npos || z == 0 || z > ALIASLEN) continue;   // no name, or longer than 8
    names.emplace_back(rec.substr(0, z));
  }
  return NO_ERROR;
}

// Two lines for each application: an id of EDIT with the remark Editor gives "GEDIT" and "Editor".
// An empty remark still gets its line, without which the pairs after it would shift.
std::string DcdbListSText(const std::vector<DcdbMenuApp>& dosApps) {
  std::string t;
  for (const DcdbMenuApp& a : dosApps) t += "G" + a.id + "\r\n" + a.remark + "\r\n";
  return t;
}

// Three lines for LPT1 to LPT3 come first, blank for a port without an alias, so that a line's
// place tells its port. File aliases follow as pairs of alias and device between two \x02 lines.
// With LASER on LPT2 and DOCS on K: the lines are: blank, LASER, blank, \x02, DOCS, K:, \x02,
// blank.
std::string DcdbListUText(const std::vector<LOGON_ASN>& list) {
  std::string lpt[3];
  // The device need only contain the port's name, so "LPT1:" counts as LPT1. Where several
  // assignments name one port, the last in the list stays.
  for (const LOGON_ASN& a : list)
    for (int n = 0; n < 3; ++n)
      if (a.la_device.find("LPT" + std::to_string(n + 1)) != std::string::npos) lpt[n] = a.la_alias;
  // The hex escape ends at the backslash after it. A hex digit written directly behind \x02 would
  // be read as part of the character.
  std::string t = lpt[0] + "\r\n" + lpt[1] + "\r\n" + lpt[2] + "\r\n\x02\r\n";
  for (const LOGON_ASN& a : list)
    if (a.la_type == ALIAS_TYPE_FILE) t += a.la_alias + "\r\n" + a.la_device + "\r\n";
  t += "\x02\r\n\r\n";
  return t;
}

// ---- Writing whole files -------------------------------------------------------

DcdbPending::~DcdbPending() {
  // Covers every path that gives up between prepare and commit. A successful commit has cleared
  // temp, so the installed file is left alone.
  if (!temp.empty()) unlink(temp.c_str());
}

// The temporary file lies in the target's own directory because rename works only within one file
// system. A DcdbPending may be used again: a file it still holds is removed first. After a failure
// temp is empty, so a commit is refused and the destructor has nothing to remove.
APIRET DcdbPrepareHostFile(const std::string& dir, const std::string& name, std::string_view bytes, DcdbPending& file) {
  // Together with the process id this keeps the temporary names of parallel writers apart, between
  // processes as well as between threads.
  static std::atomic<unsigned> serial{0};
  if (!file.temp.empty()) unlink(file.temp.c_str());
  file.dir = dir;
  file.name = name;
  file.temp.clear();
  std::string temp = Join(dir, "~" + name + "." + std::to_string(getpid()) + "." + std::to_string(serial++) + ".tmp");
  // O_EXCL fails when the name exists already, even as a link, so the bytes go only into a file
  // made by this call. Mode 0600 leaves it to the owner alone.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return HostCode(errno);
  // Set only after open has succeeded; otherwise the destructor would unlink a file that this call
  // did not make.
  file.temp = temp;
  APIRET rc = NO_ERROR;
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = bytes.size() - done;
    std::atomic<int64_t>& writeLimit = EmbeddedTestSwitches().dcdbWriteLimit;
    int64_t limit = writeLimit.load();
    // A negative limit means none. With a limit of 10 and 25 bytes to write, the first pass takes
    // 10 and lowers the limit to 0, and the second stops with ERROR_DISK_FULL.
    if (limit >= 0) {
      // The test switch: the disk holds only so many more bytes.
      if (limit == 0) {
        rc = ERROR_DISK_FULL;
        break;
      }
      want = std::min<size_t>(want, static_cast<size_t>(limit));
    }
    ssize_t n = write(fd, bytes.data() + done, want);
    // A signal came before any byte was taken; done has not moved, so the same stretch is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      rc = HostCode(errno);
      break;
    }
    if (n == 0) {   // nothing taken: the disk is full
      rc = ERROR_DISK_FULL;
      break;
    }
    if (limit >= 0) writeLimit = limit - n;
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename. In the other order a crash could leave the
  // target's name on a file whose contents never arrived.
  if (rc == NO_ERROR && fsync(fd) != 0) rc = HostCode(errno);
  // close runs after a failed write too, so the descriptor is not leaked; its own error counts
  // only when nothing failed earlier.
  if (close(fd) != 0 && rc == NO_ERROR) rc = HostCode(errno);
  if (rc != NO_ERROR) {
    unlink(temp.c_str());
    file.temp.clear();
  }
  return rc;
}

APIRET DcdbCommitHostFile(DcdbPending& file) {
  // Empty when nothing was prepared, when preparing failed, or when the file has been committed
  // already.
  if (file.temp.empty()) return ERROR_INVALID_HANDLE;
  std::string target = Join(file.dir, file.name);
  // A link in the target's place is replaced, never followed.
  struct stat st{};
  // rename would fail on a directory as well, but with EISDIR, which HostCode turns into
  // ERROR_WRITE_FAULT.
  if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  // On failure temp keeps its name, so the destructor still removes the file.
  if (rename(file.temp.c_str(), target.c_str()) != 0) return HostCode(errno);
  file.temp.clear();
  return NO_ERROR;
}

APIRET DcdbWriteHostFile(const std::string& dir, const std::string& name, std::string_view bytes) {
  // The local object cleans up: if the commit fails, the temporary file goes when this function
  // returns.
  DcdbPending file;
  if (APIRET rc = DcdbPrepareHostFile(dir, name, bytes, file)) return rc;
  return DcdbCommitHostFile(file);
}

// The same replacement for a path in server notation, done through the Dos calls: C:\X\USER.S is
// first written as C:\X\~USER.S.TMP.
APIRET DcdbWriteFile(std::string_view path, std::string_view bytes) {
  size_t slash = path.rfind('\\');
  std::string dir = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  std::string name(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  if (name.empty()) return ERROR_INVALID_NAME;
  // Cut to 200 characters so that the five added ones still fit a host file name, commonly limited
  // to 255 bytes.
  std::string temp = dir + "~" + name.substr(0, std::min<size_t>(name.size(), 200)) + ".TMP";
  HFILE h = 0;
  uint32_t action = 0;
  // The temporary name is fixed, so a file left by an earlier run is overwritten. The sharing mode
  // keeps a second writer out while this one is open.
  APIRET rc = DosOpen(temp, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR, nullptr);
  if (rc != NO_ERROR) return rc;
  size_t done = 0;
  while (rc == NO_ERROR && done < bytes.size()) {
    uint32_t want = static_cast<uint32_t>(std::min<size_t>(bytes.size() - done, 65536));
    uint32_t wrote = 0;
    rc = DosWrite(h, bytes.data() + done, want, &wrote);
    if (rc == NO_ERROR && wrote < want) rc = ERROR_DISK_FULL;   // a short write: the disk is full
    done += wrote;
  }
  APIRET crc = DosClose(h);
  if (rc == NO_ERROR) rc = crc;
  // The old file makes way only once the new one is complete.
  if (rc == NO_ERROR) rc = DosMoveReplace(temp, path);
  // Reached with an error from the write, the close or the move. The result of the delete is
  // dropped so that the first error is the one returned.
  if (rc != NO_ERROR) DosDelete(temp);
  return rc;
}

// ---- Host directories ----------------------------------------------------------

APIRET DcdbHostPath(DomainDb& db, const std::string& machine, std::string_view serverPath, bool create, std::string& host) {
  // The path is checked and split, the drive's root looked up, and the parts walked from there;
  // host is set only on success.
  if (serverPath.size() < 2 || serverPath[1] != ':' || serverPath.size() > ALIAS_PATHLEN) return ERROR_BAD_PATHNAME;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(serverPath[0])));
  if (letter < 'A' || letter > 'Z') return ERROR_BAD_PATHNAME;
  std::vector<std::string> parts;
  std::string cur;
  std::string_view rest = serverPath.substr(2);
  for (size_t i = 0; i <= rest.size(); ++i) {
    char c = i < rest.size() ? rest[i] : '\\';
    if (c == '\\') {
      if (cur == "." || cur == "..") return ERROR_BAD_PATHNAME;
      if (!cur.empty()) parts.push_back(cur);
      else if (i != 0 && i != rest.size()) return ERROR_BAD_PATHNAME;
      cur.clear();
      continue;
    }
    if (c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return ERROR_BAD_PATHNAME;
    cur += c;
  }
  std::string root;
  {
    DomainStmt q(db, "SELECT host_dir FROM drive_root WHERE machine = ?1 AND letter = ?2");
    q.Bind(1, machine).Bind(2, std::string(1, letter));
    // Step gives false both for no row and for a database error; db.status tells the two apart.
    if (!q.Step()) return db.status ? db.status : ERROR_INVALID_DRIVE;
    root = DosHostRealPath(q.Text(0));
  }
  if (root.empty()) return ERROR_PATH_NOT_FOUND;
  std::string dir = root;
  for (const std::string& p : parts)
    if (APIRET rc = StepInto(dir, p, create)) return rc;
  // Resolving the finished path and comparing it with the root also covers an entry that became a
  // link after StepInto looked at it.
  std::string real = DosHostRealPath(dir);
  if (real.empty() || !DosHostInside(real, root)) return ERROR_ACCESS_DENIED;
  host = real;
  return NO_ERROR;
}

// The + 1 keeps the slash: /a/keldar/domain.db gives /a/keldar/IBMLAN. Without any slash npos + 1
// wraps to 0 and the result is a bare IBMLAN, which DcdbIbmlanPath refuses as not absolute.
std::string DcdbDefaultIbmlanDir() {
  std::string db = DomainDefaultPath();   // .../keldar/domain.db
  return db.substr(0, db.rfind('/') + 1) + "IBMLAN";
}

namespace {
// mkdir -p with mode 0700 for what is made.
APIRET MakeHostDirs(const std::string& dir) {
  // Cuts the path at each slash and at its end: /a/b makes /a, then /a/b. Starting at 1 passes
  // over the leading slash.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return HostCode(errno);
  }
  struct stat st{};
  // EEXIST was accepted above for anything of that name, so the end result is checked here. stat
  // follows links, unlike the lstat in StepInto.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return NO_ERROR;
}
}  // namespace

// Gives the server path for the IBMLAN directory. With nothing configured it is C:\IBMLAN, unless
// C: is the host's own root; otherwise the host directory is made and named through a drive that
// holds it. message is filled for faults of the directory, not for database errors.
APIRET DcdbIbmlanPath(DomainDb& db, const std::string& machine, const std::string& configured, std::string& serverPath,
                      std::string& message) {
  std::string want = configured;
  if (want.empty()) {
    std::string croot;
    {
      DomainStmt q(db, "SELECT host_dir FROM drive_root WHERE machine = ?1 AND letter = 'C'");
      q.Bind(1, machine);
      if (q.Step()) croot = DosHostRealPath(q.Text(0));
    }
    // An empty croot, from a missing row or a directory that does not resolve, takes this branch
    // too.
    if (croot != "/") {
      // The server's own C: drive holds it; its directory is there from
      // the start, so that the DCDB paths through the share answer "not
      // found" rather than "no such share".
      serverPath = "C:\\IBMLAN";
      std::string host;
      // The name is the answer whether or not the directory could be made, so the result is not
      // looked at, and the status is cleared to keep its error out of later calls.
      DcdbHostPath(db, machine, serverPath, true, host);
      db.status = 0;
      return NO_ERROR;
    }
    // Nothing is made in the host's root: the files go to the user's data
    // directory, reached through the drive that holds it.
    want = DcdbDefaultIbmlanDir();
  }
  const std::string named = "The IBMLAN directory " + want;
  if (want.empty() || want[0] != '/') {
    message = named + " is not an absolute host directory.";
    return ERROR_BAD_PATHNAME;
  }
  if (APIRET rc = MakeHostDirs(want)) {
    message = named + " cannot be made.";
    return rc;
  }
  std::string real = DosHostRealPath(want);
  if (real.empty()) {
    message = named + " cannot be made.";
    return ERROR_PATH_NOT_FOUND;
  }
  // The drive with the longest root that holds it names it.
  char letter = 0;
  std::string root;
  {
    DomainStmt q(db, "SELECT letter, host_dir FROM drive_root WHERE machine = ?1 ORDER BY letter");
    q.Bind(1, machine);
    while (q.Step()) {
      std::string r = DosHostRealPath(q.Text(1));
      std::string l = q.Text(0);
      if (r.empty() || l.size() != 1 || !DosHostInside(real, r)) continue;
      // With roots / for C and /srv/d for D, /srv/d/IBMLAN goes to D. Of two equal roots the first
      // letter in order stays, because the comparison is strict.
      if (letter == 0 || r.size() > root.size()) {
        letter = l[0];
        root = r;
      }
    }
  }
  if (db.status) return db.status;
  if (letter == 0) {
    message = named + " lies on no drive of this server.";
    return ERROR_PATH_NOT_FOUND;
  }
  // Skips the root and the slash behind it: for the root /srv/d the rest of /srv/d/IBMLAN starts
  // at 7 and is IBMLAN. The root / is itself the slash. The minimum covers a directory equal to
  // the root, where substr would otherwise start past the end and throw.
  std::string rel = real.substr(root == "/" ? 1 : std::min(real.size(), root.size() + 1));
  std::string path = std::string(1, letter) + ":\\";
  for (char c : rel) {
    // A host name may contain these characters, but in a server path the first two are separators,
    // and DcdbHostPath refuses the others.
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      message = named + " has a name that a server path cannot hold.";
      return ERROR_BAD_PATHNAME;
    }
    path += c == '/' ? '\\' : c;
  }
  if (path.size() > PATHLEN) {
    message = named + " has a path that is too long for a share.";
    return ERROR_BAD_PATHNAME;
  }
  serverPath = path;
  return NO_ERROR;
}

// Finds, or with create makes, the DCDB directory with USERS and the definition directories in it.
// A failure after the first step leaves the IBMLAN directory in host, so host counts only with
// NO_ERROR.
APIRET DomainOem::DcdbRoot(std::string& host, bool create) {
  // The DCDB is kept once for the domain, on its controller, under the
  // directory of its IBMLAN$ share.  Nothing is made directly in the
  // host's root: an IBMLAN directory there must exist already.
  std::string ibmlan = "C:\\IBMLAN";
  {
    DomainStmt q(Db(), "SELECT path FROM share WHERE machine = ?1 AND netname = 'IBMLAN$' AND type = 0");
    q.Bind(1, Dc());
    if (q.Step()) ibmlan = q.Text(0);
  }
  while (ibmlan.size() > 3 && ibmlan.back() == '\\') ibmlan.pop_back();
  bool hostRoot = false;
  {
    DomainStmt q(Db(), "SELECT host_dir FROM drive_root WHERE machine = ?1 AND letter = ?2");
    q.Bind(1, Dc()).Bind(2, NetUpper(ibmlan.substr(0, 1)));
    hostRoot = q.Step() && DosHostRealPath(q.Text(0)) == "/";
  }
  // Counts the components after the colon: C:\IBMLAN gives 1, C:\SRV\IBMLAN gives 2. At most one
  // on a drive that is the host's root means that the directory would be made in that root.
  size_t depth = 0;
  for (size_t i = 2; i < ibmlan.size(); ++i)
    if (ibmlan[i] != '\\' && (i == 2 || ibmlan[i - 1] == '\\')) ++depth;
  if (APIRET rc = DcdbHostPath(Db(), Dc(), ibmlan, create && !(hostRoot && depth <= 1), host)) return rc;
  std::string dcdb = host;
  if (APIRET rc = StepInto(dcdb, "DCDB", create)) return rc;
  for (const char* sub : {"USERS", DEFINITION_DIRS[0], DEFINITION_DIRS[1], DEFINITION_DIRS[2]}) {
    // A fresh copy for each, since StepInto moves its argument down and the next directory would
    // end up inside the last.
    std::string d = dcdb;
    if (APIRET rc = StepInto(d, sub, create)) return rc;
  }
  host = dcdb;
  return NO_ERROR;
}

APIRET DomainOem::DcdbUserDir(const std::string& user, bool create, std::string& host) {
  // The name becomes a directory name, so it is checked before a path is built from it.
  if (!DomainValidName(user, UNLEN)) return NERR_BadUsername;
  std::string dir;
  if (APIRET rc = DcdbRoot(dir)) return rc;
  if (APIRET rc = StepInto(dir, "USERS", true)) return rc;
  std::string found;
  // Asked before StepInto, which may make the entry; afterwards a new entry could not be told from
  // an old one, and only a new or incomplete one gets an empty USER.S.
  bool had = FindEntry(dir, user, found);
  if (APIRET rc = StepInto(dir, user, create)) return rc;
  if (!had || (create && !FindEntry(dir, "USER.S", found))) {
    // A new entry starts with an empty selector.
    if (APIRET rc = DcdbWriteHostFile(dir, "USER.S", DcdbUserSBytes({}))) return rc;
  }
  host = dir;
  return NO_ERROR;
}

APIRET DomainOem::DcdbUserGone(const std::string& user) {
  std::string dir, found;
  // Both lookups pass false for create, so removing a user builds no DCDB tree where there was
  // none.
  if (DcdbRoot(dir, false) != NO_ERROR) return NO_ERROR;   // no DCDB: nothing to move
  std::string users = dir;
  if (StepInto(users, "USERS", false) != NO_ERROR || !FindEntry(users, NetUpper(user), found)) return NO_ERROR;
  // Moved aside, not deleted: USERS.DELETED\NAME.<seconds> can be moved
  // back by hand.
  std::string aside = dir;
  if (APIRET rc = StepInto(aside, "USERS.DELETED", true)) return rc;
  std::string target = Join(aside, NetUpper(user) + "." + std::to_string(DomainNow()));
  // A second removal within one second gets a suffix: USER1.1700000000, then USER1.1700000000-1. A
  // free name is looked for because rename would silently replace an empty directory.
  for (int n = 1; ::access(target.c_str(), F_OK) == 0; ++n)
    target = Join(aside, NetUpper(user) + "." + std::to_string(DomainNow()) + "-" + std::to_string(n));
  // Uses the spelling found on disk, which may differ in case from the upper-case name.
  if (::rename(Join(users, found).c_str(), target.c_str()) != 0) return HostCode(errno);
  return NO_ERROR;
}

namespace {
// The selector of a user as stored, in its order.
std::vector<USER_APP> StoredSelector(DomainDb& db, const std::string& user) {
  // A database error ends the loop just as the last row does, so the caller must look at db.status
  // before using the list.
  std::vector<USER_APP> out;
  DomainStmt q(db, "SELECT app_id, app_type FROM app_selector WHERE account = ?1 ORDER BY seq");
  q.Bind(1, user);
  while (q.Step()) out.push_back({q.Text(0), static_cast<uint16_t>(q.Int(1))});
  return out;
}
}  // namespace

APIRET DomainOem::PrepareUserS(const std::string& user, DcdbPending& file) {
  std::string dir;
  if (APIRET rc = DcdbUserDir(user, true, dir)) return rc;
  std::vector<USER_APP> list = StoredSelector(Db(), user);
  // Without this check a list cut short by an error would be written as if it were complete.
  if (Db().status) return Db().status;
  return DcdbPrepareHostFile(dir, "USER.S", DcdbUserSBytes(list), file);
}

APIRET DomainOem::PrepareListS(const std::string& user, DcdbPending& file) {
  std::string dir;
  if (APIRET rc = DcdbUserDir(user, true, dir)) return rc;
  std::vector<DcdbMenuApp> dos;
  // The DOS applications of the selector that the domain still defines.
  {
    // The remark comes from the application table; the join thereby drops selector entries whose
    // application is gone.
    DomainStmt q(Db(), "SELECT s.app_id, a.remark FROM app_selector s JOIN application a ON a.app_id = s.app_id "
                       "WHERE s.account = ?1 AND s.app_type = 1 ORDER BY s.seq");
    q.Bind(1, user);
    while (q.Step()) dos.push_back({q.Text(0), q.Text(1)});
  }
  if (Db().status) return Db().status;
  return DcdbPrepareHostFile(dir, "LIST.S", DcdbListSText(dos), file);
}

APIRET DomainOem::PrepareListU(const std::string& user, DcdbPending& file) {
  std::string dir;
  if (APIRET rc = DcdbUserDir(user, true, dir)) return rc;
  std::vector<LOGON_ASN> list;
  {
    // The order matters beyond the look of the file: DcdbListUText lets the last assignment to a
    // port win.
    DomainStmt q(Db(), "SELECT alias, type, device FROM logon_assignment WHERE account = ?1 ORDER BY seq");
    q.Bind(1, user);
    while (q.Step()) list.push_back({q.Text(0), static_cast<uint16_t>(q.Int(1)), q.Text(2)});
  }
  if (Db().status) return Db().status;
  return DcdbPrepareHostFile(dir, "LIST.U", DcdbListUText(list), file);
}

APIRET DomainOem::NetUserDCDBInit(std::string_view server, std::string_view user) {
  std::string machine;
  if (APIRET rc = Server(server, machine)) return rc;
  // Comes before the account lookup, so a caller without the right gets one answer whether or not
  // the account exists.
  if (!Caller().IsAdmin()) return ERROR_ACCESS_DENIED;
  std::string name = NetUpper(user);
  {
    DomainStmt q(Db(), "SELECT 1 FROM account WHERE name = ?1");
    q.Bind(1, name);
    if (!q.Step()) return Db().status ? Db().status : NERR_UserNotFound;
  }
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  std::string dir;
  // The directory is not part of the transaction. If the insert or the commit fails it stays on
  // disk, and a later call finds it and goes on.
  if (APIRET rc = DcdbUserDir(name, true, dir)) return rc;
  if (APIRET rc = DomainStmt(Db(), "INSERT OR IGNORE INTO dcdb_user(account, created) VALUES(?1, ?2)")
                      .Bind(1, name).Bind(2, DomainNow()).Run())
    return rc;
  return txn.Commit();
}
