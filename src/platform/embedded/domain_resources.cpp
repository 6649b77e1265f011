// Shares, sessions, connections, open files and uses of the embedded
// domain, and the mapping of network paths to the shares' directories.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/dos/host_paths.h"
#include "platform/embedded/domain_access.h"
#include "platform/embedded/domain_db.h"
#include "platform/embedded/embedded_domain.h"

namespace {

// Splits "\A\B" or "A\B" into components; false for ".", "..", empty
// inner parts, "/" or control characters.
bool SplitProgramPath(std::string_view rest, std::vector<std::string>& parts) {
  parts.clear();
  std::string cur;
  // The loop runs one step past the end and feeds itself a closing backslash there, so the last
  // component is stored by the same branch as the others. For "\A\B" index 0 is skipped, index 2
  // stores A and index 4, past the end, stores B.
  for (size_t i = 0; i <= rest.size(); ++i) {
    char c = i < rest.size() ? rest[i] : '\\';
    if (c == '\\') {
      if (!cur.empty()) {
        if (cur == "." || cur == "..") return false;
        parts.push_back(cur);
      } else if (i != 0 && i != rest.size()) {
        // An empty part is accepted at the two ends only: a leading backslash, or a trailing one
        // as in "\DIR\". "A\\B" fails at index 2. A lone "\" or an empty string succeeds with no
        // parts, which ShareHostDir takes as the drive's own directory.
        return false;
      }
      cur.clear();
      continue;
    }
    // The cast keeps bytes from 0x80 up out of the control range: where char is signed they are
    // negative and would otherwise compare below 0x20.
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    cur += c;
  }
  return true;
}

// Sets the user flags stored with a new session. A guest is marked before the database is asked.
// For others the flag depends on a NULL pwd_hash, and an account that isn't found leaves the flags
// at 0.
void AccountFlags(DomainDb& db, const DomainCaller& c, uint32_t& flags) {
  flags = 0;
  if (c.IsGuest()) {
    flags = SESS_GUEST;
    return;
  }
  DomainStmt q(db, "SELECT pwd_hash IS NULL FROM account WHERE name = ?1");
  q.Bind(1, c.name);
  if (q.Step() && q.Int(0) != 0) flags = SESS_NOENCRYPTION;
}

// All guests go under one account name. Connect stores it in the session row, while ResolveUnc and
// OpenFileAdd search by it, so they must all take the name from here or they would miss their own
// sessions.
std::string SessionUser(const DomainCaller& c) { return c.IsGuest() ? std::string("GUEST") : c.name; }

// Brings a local device name to the form kept in the use table. An empty name is valid, means a
// use without a device and leaves type as the caller set it. "LPT1:" becomes "LPT1", while a drive
// keeps its colon, as in "X:".
bool NormaliseDevice(std::string_view local, std::string& dev, uint16_t& type) {
  dev = NetUpper(local);
  if (dev.empty()) return true;
  if (dev.size() == 2 && dev[1] == ':' && dev[0] >= 'A' && dev[0] <= 'Z') {
    type = USE_DISKDEV;
    return true;
  }
  if (dev.back() == ':') dev.pop_back();
  // Exactly one digit from 1 to 9 may follow the three letters, so LPT0 and COM10 are refused.
  if (dev.size() == 4 && dev[3] >= '1' && dev[3] <= '9' && (dev.compare(0, 3, "LPT") == 0 || dev.compare(0, 3, "COM") == 0)) {
    type = dev[0] == 'L' ? USE_SPOOLDEV : USE_CHARDEV;
    return true;
  }
  return false;
}

// Cuts "\\SERVER\SHARE" at the first backslash after the leading pair. Five characters is the
// shortest form, as in "\\A\B". Whatever follows that backslash counts as the share name, further
// backslashes included, and is left to DomainValidName to judge. The two outputs may already be
// changed when the result is false.
bool SplitRemote(std::string_view remote, std::string& server, std::string& share) {
  if (remote.size() < 5 || remote[0] != '\\' || remote[1] != '\\') return false;
  std::string_view r = remote.substr(2);
  size_t s = r.find('\\');
  if (s == std::string_view::npos) return false;
  server = NetUpper(r.substr(0, s));
  share = NetUpper(r.substr(s + 1));
  return DomainValidName(server, CNLEN) && DomainValidName(share, NNLEN);
}

}  // namespace

// ---- Share paths ----------------------------------------------------------------

namespace {
constexpr size_t DEVICE_POOL_LEN = 260;   // as an alias holds it

// Host directory of a server path "C:\DIR" of machine: it must exist, be
// a directory and lie inside the drive's directory after every link is
// resolved.
APIRET ShareHostDir(DomainDb& db, const std::string& machine, std::string_view path, std::string& host) {
  // The drive and its colon are needed, a directory isn't: "C:" leaves nothing to split, so the
  // drive's root directory itself is shared. host is written on success only.
  if (path.size() < 2 || path[1] != ':' || path.size() > PATHLEN) return ERROR_INVALID_PARAMETER;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  std::vector<std::string> parts;
  if (!SplitProgramPath(path.substr(2), parts)) return ERROR_INVALID_PARAMETER;
  std::string root;
  {
    DomainStmt q(db, "SELECT host_dir FROM drive_root WHERE machine = ?1 AND letter = ?2");
    q.Bind(1, machine).Bind(2, std::string(1, letter));
    if (!q.Step()) return ERROR_INVALID_DRIVE;
    // The root is resolved through its own links first. The test further down compares it with
    // another resolved path, and an unresolved root would not match even for a directory that does
    // lie inside.
    root = DosHostRealPath(q.Text(0));
  }
  if (root.empty()) return NERR_UnknownDevDir;
  std::string dir;
  // A badly formed name keeps its own error code; other failures of the walk are reported as an
  // unknown directory.
  if (APIRET rc = DosHostWalk(root, parts, dir)) return rc == ERROR_INVALID_NAME ? rc : NERR_UnknownDevDir;
  std::string real = DosHostRealPath(dir);
  if (real.empty()) return NERR_UnknownDevDir;
  // The walk gives a path that may still pass through links. Testing its resolved form turns away
  // a directory that sits under the root by name but leads elsewhere.
  if (!DosHostInside(real, root)) return ERROR_ACCESS_DENIED;
  struct stat st{};
  if (stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return NERR_UnknownDevDir;
  host = real;
  return NO_ERROR;
}

// Checks the fields that NetShareAdd and NetShareSetInfo have in common and touches no database. A
// disk share's path isn't looked at here, since both callers pass it to ShareHostDir afterwards.
APIRET CheckShareRecord(const SHARE_INFO_2& s) {
  if (s.shi2_type > STYPE_IPC) return ERROR_INVALID_PARAMETER;
  if (!DomainValidText(s.shi2_remark, MAXCOMMENTSZ)) return ERROR_INVALID_PARAMETER;
  // Permissions must fit in the low seven bits, so 0x7F passes and 0x80 doesn't. For the use
  // limit, -1 means no limit and a positive number is the limit; 0 and anything below -1 are
  // refused. Connect relies on this when it takes a negative value as unlimited.
  if ((s.shi2_permissions & ~0x7F) != 0 || s.shi2_max_uses < -1 || s.shi2_max_uses == 0) return ERROR_INVALID_PARAMETER;
  if (s.shi2_passwd.size() > SHPWLEN || !DomainValidText(s.shi2_passwd, SHPWLEN)) return ERROR_INVALID_PASSWORD;
  if (s.shi2_type == STYPE_PRINTQ) {
    if (!s.shi2_path.empty() && !DomainValidName(s.shi2_path, NNLEN)) return ERROR_INVALID_PARAMETER;
  } else if (s.shi2_type == STYPE_DEVICE) {
    // The device pool of a serial alias: device names, blanks between.
    if (!DomainValidDevicePool(s.shi2_path, DEVICE_POOL_LEN)) return ERROR_INVALID_PARAMETER;
  } else if (s.shi2_type == STYPE_IPC && !s.shi2_path.empty()) {
    return ERROR_INVALID_PARAMETER;
  }
  return NO_ERROR;
}

// Reads the shares of one machine, or a single one when a name is given; an empty name selects
// them all. Rows are appended, so callers hand in an empty vector. The password field stays unset,
// as no query here selects the hash for it.
APIRET ReadShares(DomainDb& db, const std::string& machine, const std::string& one, std::vector<SHARE_INFO_2>& out) {
  std::string sql =
      "SELECT s.netname, s.type, s.remark, s.permissions, s.max_uses, s.path, "
      "(SELECT count(*) FROM connection c WHERE c.machine = s.machine AND c.netname = s.netname) "
      "FROM share s WHERE s.machine = ?1";
  // The condition and the binding of ?2 further down depend on the same test and have to change
  // together.
  if (!one.empty()) sql += " AND s.netname = ?2";
  sql += " ORDER BY s.rowid";
  DomainStmt q(db, sql.c_str());
  q.Bind(1, machine);
  if (!one.empty()) q.Bind(2, one);
  while (q.Step()) {
    SHARE_INFO_2 s;
    s.shi2_netname = q.Text(0);
    s.shi2_type = static_cast<uint16_t>(q.Int(1));
    s.shi2_remark = q.Text(2);
    s.shi2_permissions = static_cast<uint16_t>(q.Int(3));
    s.shi2_max_uses = static_cast<int16_t>(q.Int(4));
    s.shi2_path = q.Text(5);
    // Counts the connection rows of the share, the same rows that Connect holds against max_uses.
    s.shi2_current_uses = static_cast<uint16_t>(q.Int(6));
    out.push_back(std::move(s));
  }
  // Step gives false at the end of the rows and on an error alike, so the status tells a complete
  // list from a broken one.
  return db.status;
}
}  // namespace

// ---- Shares -----------------------------------------------------------------------

APIRET EmbeddedDomain::NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_0>& out, uint32_t& read,
                                    uint32_t& total) {
  // The outputs are reset before anything can fail, so a caller never sees records from an earlier
  // call next to an error code.
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::vector<SHARE_INFO_2> all;
  if (APIRET rc = ReadShares(*db_, machine, "", all)) return rc;
  // Levels 0 and 1 are cut down from the level 2 record and need no operator right. The whole list
  // goes to NetFitRecords together with the buffer size.
  for (auto& s : all) out.push_back({s.shi2_netname});
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_1>& out, uint32_t& read,
                                    uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::vector<SHARE_INFO_2> all;
  if (APIRET rc = ReadShares(*db_, machine, "", all)) return rc;
  for (auto& s : all) out.push_back({s.shi2_netname, s.shi2_type, s.shi2_remark});
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetShareEnum(std::string_view server, uint32_t buf, std::vector<SHARE_INFO_2>& out, uint32_t& read,
                                    uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  // Level 2 also carries the path, permissions and use counts, which is why it asks for the server
  // operator right and the lower levels don't.
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  if (APIRET rc = ReadShares(*db_, machine, "", out)) return rc;
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_0& info,
                                       uint32_t& avail) {
  SHARE_INFO_1 one;
  // The level 1 call gets the largest possible buffer, so the caller's own size isn't held against
  // the larger record. The fit is then judged on the level 0 record, and avail is set again from
  // it.
  APIRET rc = NetShareGetInfo(server, netname, UINT32_MAX, one, avail);
  if (rc) return rc;
  SHARE_INFO_0 r{one.shi1_netname};
  if ((rc = NetFitRecord(r, buf, avail))) return rc;
  info = r;
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_1& info,
                                       uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::vector<SHARE_INFO_2> all;
  if (APIRET rc = ReadShares(*db_, machine, NetUpper(netname), all)) return rc;
  // A read error has already returned above, so an empty list here really means that there is no
  // such share.
  if (all.empty()) return NERR_NetNameNotFound;
  SHARE_INFO_1 r{all[0].shi2_netname, all[0].shi2_type, all[0].shi2_remark};
  // The record is built aside and copied to info after the fit succeeded; on any error the
  // caller's record stays as it was.
  if (APIRET rc = NetFitRecord(r, buf, avail)) return rc;
  info = r;
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetShareGetInfo(std::string_view server, std::string_view netname, uint32_t buf, SHARE_INFO_2& info,
                                       uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  // The right is tested before the share is looked up, so a caller without it gets the same answer
  // whether the share exists or not.
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  std::vector<SHARE_INFO_2> all;
  if (APIRET rc = ReadShares(*db_, machine, NetUpper(netname), all)) return rc;
  if (all.empty()) return NERR_NetNameNotFound;
  if (APIRET rc = NetFitRecord(all[0], buf, avail)) return rc;
  info = all[0];
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetShareAdd(std::string_view server, const SHARE_INFO_2& info, uint32_t buf) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (buf < SHARE_INFO_2_SIZE) return NERR_BufTooSmall;
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  {
    DomainStmt q(*db_, "SELECT is_server FROM machine WHERE name = ?1");
    q.Bind(1, machine);
    // A machine without a row and one that isn't a server give the same error.
    if (!q.Step() || q.Int(0) == 0) return NERR_ServerNotStarted;
  }
  if (!DomainValidName(info.shi2_netname, NNLEN)) return ERROR_INVALID_PARAMETER;
  if (APIRET rc = CheckShareRecord(info)) return rc;
  std::string path = info.shi2_path;
  if (info.shi2_type == STYPE_DISKTREE) {
    std::string host;
    // The host directory found here is thrown away: the call just proves that the path can be
    // shared now. The table keeps the drive path, and ResolveUnc maps it to a host directory again
    // later.
    if (APIRET rc = ShareHostDir(*db_, machine, path, host)) return rc;
    // Only the drive letter is raised, since the rest is stored as it was typed: "c:\Docs" is kept
    // as "C:\Docs".
    path = NetUpper(path.substr(0, 1)) + path.substr(1);
  }
  std::string hash;
  if (!info.shi2_passwd.empty()) {
    // Hashing comes before the transaction opens, so the database isn't held while it runs. An
    // empty result means that hashing failed, and the share isn't added without its password.
    hash = DomainHashPassword(info.shi2_passwd);
    if (hash.empty()) return NERR_InternalError;
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(info.shi2_netname);
  {
    // Looking for the name and inserting it belong to one transaction, so the answer still holds
    // when the row is written. The early return leaves without a commit.
    DomainStmt q(*db_, "SELECT 1 FROM share WHERE machine = ?1 AND netname = ?2");
    q.Bind(1, machine).Bind(2, name);
    if (q.Step()) return NERR_DuplicateShare;
  }
  DomainStmt ins(*db_, "INSERT INTO share(machine, netname, type, remark, permissions, max_uses, path, pwd_hash) "
                       "VALUES(?1,?2,?3,?4,?5,?6,?7,?8)");
  ins.Bind(1, machine).Bind(2, name).Bind(3, int64_t{info.shi2_type}).Bind(4, info.shi2_remark)
      .Bind(5, int64_t{info.shi2_permissions}).Bind(6, int64_t{info.shi2_max_uses}).Bind(7, path);
  // No password is stored as NULL, not as empty text. Connect asks for a password when the column
  // isn't NULL.
  if (hash.empty()) ins.BindNull(8); else ins.Bind(8, hash);
  if (APIRET rc = ins.Run()) return rc;
  return txn.Commit();
}

// Replaces the whole record; changing a single field by parmnum isn't supported. The row is chosen
// by netname, and the name inside info is not used, so a share can't be renamed this way.
APIRET EmbeddedDomain::NetShareSetInfo(std::string_view server, std::string_view netname, const SHARE_INFO_2& info,
                                       uint32_t buf, uint32_t parmnum) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
  if (buf < SHARE_INFO_2_SIZE) return NERR_BufTooSmall;
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  if (APIRET rc = CheckShareRecord(info)) return rc;
  std::string path = info.shi2_path;
  if (info.shi2_type == STYPE_DISKTREE) {
    std::string host;
    if (APIRET rc = ShareHostDir(*db_, machine, path, host)) return rc;
    path = NetUpper(path.substr(0, 1)) + path.substr(1);
  }
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // The password is kept: a share password is set when the share is added.
  DomainStmt(*db_, "UPDATE share SET type=?3, remark=?4, permissions=?5, max_uses=?6, path=?7 WHERE machine=?1 AND netname=?2")
      .Bind(1, machine).Bind(2, NetUpper(netname)).Bind(3, int64_t{info.shi2_type}).Bind(4, info.shi2_remark)
      .Bind(5, int64_t{info.shi2_permissions}).Bind(6, int64_t{info.shi2_max_uses}).Bind(7, path).Run();
  // The result of Run isn't looked at above, so this line covers both cases: with no row changed,
  // a set status means a database error and a clear one means that no such share exists.
  if (db_->Changes() == 0) return db_->status ? db_->status : NERR_NetNameNotFound;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetShareDel(std::string_view server, std::string_view netname, uint32_t) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::string name = NetUpper(netname);
  DomainStmt(*db_, "DELETE FROM share WHERE machine = ?1 AND netname = ?2").Bind(1, machine).Bind(2, name).Run();
  // The share must have existed before its connections are touched; for an unknown name the call
  // ends here with nothing removed.
  if (db_->Changes() == 0) return db_->status ? db_->status : NERR_NetNameNotFound;
  // Its connections end, and with them their open files; the uses of the
  // clients show as disconnected.
  DomainStmt(*db_, "DELETE FROM connection WHERE machine = ?1 AND netname = ?2").Bind(1, machine).Bind(2, name).Run();
  return txn.Commit();
}

// ---- Connecting ---------------------------------------------------------------------

APIRET EmbeddedDomain::Connect(const std::string& machine, const std::string& netname, const DomainCaller& caller,
                               std::string_view password, bool checkPassword, int64_t& connection) {
  // Checks the share's rules, finds or makes the session and adds a connection row. No transaction
  // is opened here: ResolveUnc and NetUseAdd call this inside their own, which keeps the count
  // against the limit and the inserts together and drops a new session if a later step fails.
  int64_t type = 0, maxUses = -1, permissions = 0;
  std::string hash;
  bool hasHash = false;
  {
    DomainStmt q(*db_, "SELECT type, max_uses, pwd_hash, permissions FROM share WHERE machine = ?1 AND netname = ?2");
    q.Bind(1, machine).Bind(2, netname);
    if (!q.Step()) return db_->status ? db_->status : ERROR_BAD_NET_NAME;
    type = q.Int(0);
    maxUses = q.Int(1);
    hasHash = !q.IsNull(2);
    hash = q.Text(2);
    permissions = q.Int(3);
  }
  // Administrative shares are for administrators; a guest only reaches
  // shares that grant reading.
  if (!netname.empty() && netname.back() == '$' && !caller.IsAdmin()) return ERROR_ACCESS_DENIED;
  if (caller.IsGuest() && (permissions & ACCESS_READ) == 0) return ERROR_ACCESS_DENIED;
  // Administrators skip the password, and a share without a hash takes whatever is given.
  // ResolveUnc passes an empty password with checking on, so a share with a password opens by
  // network path for others only once NetUseAdd has made a connection with the right one.
  if (hasHash && !caller.IsAdmin() && checkPassword && !DomainCheckPassword(password, hash)) return ERROR_INVALID_PASSWORD;
  if (maxUses >= 0) {
    DomainStmt q(*db_, "SELECT count(*) FROM connection WHERE machine = ?1 AND netname = ?2");
    q.Bind(1, machine).Bind(2, netname);
    // The limit counts rows, not users: with max_uses 2 and two rows present, 2 >= 2 refuses the
    // third, even for a user who already holds one of them.
    if (q.Step() && q.Int(0) >= maxUses) return NERR_NoNetworkResource;
  }
  int64_t now = DomainNow();
  int64_t session = 0;
  std::string user = SessionUser(caller);
  {
    // A session is identified by server, client computer and account together. Further connections
    // of the same user from this computer join it instead of starting another.
    DomainStmt q(*db_, "SELECT id FROM session WHERE machine = ?1 AND client = ?2 AND account = ?3");
    q.Bind(1, machine).Bind(2, computer_).Bind(3, user);
    if (q.Step()) session = q.Int(0);
  }
  if (session == 0) {
    uint32_t flags = 0;
    AccountFlags(*db_, caller, flags);
    // Used when the client computer has no row in the machine table.
    std::string cltype = "KELDAR";
    DomainStmt c(*db_, "SELECT client_type FROM machine WHERE name = ?1");
    c.Bind(1, computer_);
    if (c.Step()) cltype = c.Text(0);
    // Parameter ?4 fills both started and last_active, so a new session begins with an idle time
    // of zero.
    if (APIRET rc = DomainStmt(*db_, "INSERT INTO session(machine, client, account, started, last_active, user_flags, client_type) "
                                     "VALUES(?1,?2,?3,?4,?4,?5,?6)")
                        .Bind(1, machine).Bind(2, computer_).Bind(3, user).Bind(4, now).Bind(5, int64_t{flags}).Bind(6, cltype).Run())
      return rc;
    // Has to be read before the connection is inserted below, as that insert replaces the last id.
    session = db_->LastInsertId();
  } else {
    DomainStmt(*db_, "UPDATE session SET last_active = ?2 WHERE id = ?1").Bind(1, session).Bind(2, now).Run();
  }
  if (APIRET rc = DomainStmt(*db_, "INSERT INTO connection(session, machine, netname, type, started) VALUES(?1,?2,?3,?4,?5)")
                      .Bind(1, session).Bind(2, machine).Bind(3, netname).Bind(4, type).Bind(5, now).Run())
    return rc;
  connection = db_->LastInsertId();
  return NO_ERROR;
}

int64_t EmbeddedDomain::DataVersion() {
  DomainStmt q(*db_, "PRAGMA data_version");
  return q.Step() ? q.Int(0) : -1;
}

namespace {
// A session's idle time is written at most this often (seconds) by the
// network paths that use it.
constexpr int64_t IDLE_REFRESH = 1;

// Device and inode number together identify a directory whatever its path. stat follows links, so
// a link put in its place reports the numbers of its target and the comparison fails.
bool SameDirectory(const std::string& host, uint64_t dev, uint64_t ino) {
  struct stat st{};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

// Open-file records and a session's idle time describe programs that are
// running and mean nothing after a crash, so their commits need not wait
// for the disk.  In WAL mode a commit under synchronous = NORMAL keeps the
// database sound (a power failure may only lose the last such commits);
// the connection goes back to its own setting (FULL) as soon as the
// transaction is over, so accounts, shares and ACLs stay durable.  Other
// journal modes keep their setting.  Declared before the transaction, so
// that it ends after it: the setting cannot change inside one.
class VolatileCommits {
 public:
  explicit VolatileCommits(DomainDb& db) : db_(db) {
    APIRET status = db_.status;
    if (!db_.InTransaction()) {
      DomainStmt mode(db_, "PRAGMA journal_mode");
      DomainStmt level(db_, "PRAGMA synchronous");
      // SQLite numbers the levels 0 OFF, 1 NORMAL, 2 FULL and 3 EXTRA. At 0 or 1 there is nothing
      // to lower, and switching to NORMAL would even raise OFF, so just 2 and 3 are changed and
      // the matching statement to go back is remembered.
      if (mode.Step() && mode.Text(0) == "wal" && level.Step() && level.Int(0) > 1) {
        full_ = level.Int(0) == 3 ? "PRAGMA synchronous = EXTRA" : "PRAGMA synchronous = FULL";
        // Set when the change really took effect; otherwise the destructor has nothing to undo and
        // leaves the connection alone.
        on_ = DomainStmt(db_, "PRAGMA synchronous = NORMAL").Run() == NO_ERROR;
      }
    }
    db_.status = status;
  }
  ~VolatileCommits() {
    if (!on_) return;
    APIRET status = db_.status;
    // A transaction left open here would keep the setting from changing.
    db_.RollbackOpen();
    DomainStmt(db_, full_).Run();
    db_.status = status;
  }
  // A copy would restore the setting a second time, possibly in the middle of the other object's
  // transaction.
  VolatileCommits(const VolatileCommits&) = delete;
  VolatileCommits& operator=(const VolatileCommits&) = delete;

 private:
  DomainDb& db_;
  const char* full_ = "PRAGMA synchronous = FULL";
  bool on_ = false;
};
}  // namespace

// The share as resolved before, if the domain has not changed since (the
// database's data_version counts the changes of other connections, the
// total of changes those of this one) and its directory is still the one
// checked then: a directory swapped for a link is another directory.
bool EmbeddedDomain::UncCached(const std::string& key, std::string& hostRoot) {
  auto it = unc_.find(key);
  if (it == unc_.end()) return false;
  UncEntry& e = it->second;
  int64_t version = DataVersion();
  // What was read is the domain as it is now, whether this entry still
  // holds or not: the rights checks of the same operation take it.
  if (access_ && version >= 0) access_->NoteDomainChecked(version, db_->TotalChanges());
  // Version and change count must both match the entry. An entry stamped with version 7 and 120
  // changes fails once another connection commits, which moves the version, or once this one
  // writes a row, which makes the count 121.
  bool valid = version >= 0 && version == e.dataVersion && db_->TotalChanges() == e.changes &&
               SameDirectory(e.host, e.dev, e.ino);
  if (valid && DomainNow() - e.refreshed >= IDLE_REFRESH) {
    // The session is in use: its idle time starts again.
    valid = false;
    VolatileCommits quick(*db_);
    DomainTxn txn(*db_);
    // Another connection may have committed between the first check and the start of this
    // transaction. The version is read again now that no other writer can step in.
    if (txn.rc == NO_ERROR && DataVersion() == e.dataVersion) {
      int64_t now = DomainNow();
      DomainStmt(*db_, "UPDATE session SET last_active = ?2 WHERE id = ?1").Bind(1, e.session).Bind(2, now).Run();
      // Exactly one changed row shows that the session still exists. If it were gone the update
      // would touch nothing, and the entry would point to a session that can't be used.
      if (db_->Changes() == 1 && txn.Commit() == NO_ERROR) {
        e.refreshed = now;
        // The update just made raised this connection's own count. Without taking it over, the
        // next call would see its predecessor's write as a change of the domain.
        e.changes = db_->TotalChanges();
        valid = true;
      }
    }
  }
  // Errors met here aren't reported, because the caller falls back to a full resolution that sets
  // its own status.
  db_->status = 0;
  if (!valid) {
    // The reference e points into this map element and must not be used after the erase.
    unc_.erase(it);
    return false;
  }
  hostRoot = e.host;
  if (access_) access_->NoteDomainChecked(e.dataVersion, e.changes);   // after a refresh of the idle time
  return true;
}

// Taken inside a transaction before its first write, as the state that UncKeepCommit compares the
// kept entries with.
std::pair<int64_t, int64_t> EmbeddedDomain::UncStamp() {
  return {DataVersion(), db_->TotalChanges()};
}

// Commits a write that changes no share, session or right, and carries the kept resolutions over
// it. With a stamp of version 5 and 200 changes, one inserted row gives 201: entries at 5 and 200
// move to 201, while one at 190 was stale before and stays so. Don't use it for writes that could
// alter a resolution. A failed commit moves nothing.
APIRET EmbeddedDomain::UncKeepCommit(DomainTxn& txn, std::pair<int64_t, int64_t> stamp) {
  if (APIRET rc = txn.Commit()) return rc;
  int64_t after = db_->TotalChanges();
  for (auto& [key, e] : unc_)
    if (e.dataVersion == stamp.first && e.changes == stamp.second) e.changes = after;
  if (access_) access_->KeepAcrossWrite(stamp.second, after);
  return NO_ERROR;
}

APIRET EmbeddedDomain::ResolveUnc(std::string_view server, std::string_view share, std::string& hostRoot) {
  std::string machine = NetBareServer(server);
  std::string netname = NetUpper(share);
  if (!DomainValidName(machine, CNLEN)) return ERROR_BAD_NETPATH;
  if (!DomainValidName(netname, NNLEN)) return ERROR_BAD_NET_NAME;
  // A resolution kept from before answers while the domain is unchanged,
  // the server's being on line included.
  const std::string key = machine + "\\" + netname;
  if (UncCached(key, hostRoot)) return NO_ERROR;
  unc_.erase(key);
  if (APIRET rc = ServerMachine(machine, machine)) return rc;

  // The share, its directory (checked again every time) and the caller's
  // connection to it.  One connection per client, user and share serves
  // all its network paths, as a requester keeps its deviceless connection.
  UncEntry e;
  DomainCaller caller;
  std::string host;
  int64_t existing = 0, lastActive = 0;
  // Runs once under a read snapshot and, if something must be written, again inside the write
  // transaction, since the domain may have changed between the two. It therefore sets the version,
  // caller, host and ids afresh and keeps nothing from the first run.
  auto lookup = [&]() -> APIRET {
    e.dataVersion = DataVersion();
    caller = Caller();
    int64_t permissions = 0;
    std::string path;
    {
      DomainStmt q(*db_, "SELECT type, path, permissions FROM share WHERE machine = ?1 AND netname = ?2");
      q.Bind(1, machine).Bind(2, netname);
      if (!q.Step()) return db_->status ? db_->status : ERROR_BAD_NET_NAME;
      // A printer, device or IPC share has no directory to offer, so for a file path it counts as
      // a name that doesn't exist.
      if (q.Int(0) != STYPE_DISKTREE) return ERROR_BAD_NET_NAME;
      path = q.Text(1);
      permissions = q.Int(2);
    }
    // A share whose directory has gone looks to the client like a missing share; other errors pass
    // through as they are.
    if (APIRET rc = ShareHostDir(*db_, machine, path, host)) return rc == NERR_UnknownDevDir ? ERROR_BAD_NET_NAME : rc;
    // Needed for the second run: if the connection vanished in between, the ids of the first run
    // would otherwise survive and a dead session would be updated.
    existing = e.session = lastActive = 0;
    DomainStmt q(*db_, "SELECT c.id, s.id, s.last_active FROM connection c JOIN session s ON s.id = c.session "
                       "WHERE c.machine = ?1 AND c.netname = ?2 AND s.client = ?3 AND s.account = ?4");
    q.Bind(1, machine).Bind(2, netname).Bind(3, computer_).Bind(4, SessionUser(caller));
    if (q.Step()) {
      existing = q.Int(0);
      e.session = q.Int(1);
      lastActive = q.Int(2);
      // A connection that is there already was allowed when it was made
      // (with the share's password, if any); the share's rules still hold.
      if (!netname.empty() && netname.back() == '$' && !caller.IsAdmin()) return ERROR_ACCESS_DENIED;
      if (caller.IsGuest() && (permissions & ACCESS_READ) == 0) return ERROR_ACCESS_DENIED;
    }
    return db_->status;
  };
  {
    // The block ends the read snapshot before the write transaction below begins, as SQLite
    // doesn't nest transactions on one connection.
    DomainRead read(*db_);
    if (APIRET rc = lookup()) return rc;
  }
  int64_t now = DomainNow();
  // With lastActive 100, a call at second 100 writes nothing, and one at 101 starts the idle time
  // again. Repeated calls within one second thus get by with reading.
  if (existing == 0 || now - lastActive >= IDLE_REFRESH) {
    // Only making the connection, or starting the session's idle time
    // again, writes; the write sees the domain as it is now.
    DomainTxn txn(*db_);
    if (txn.rc) return txn.rc;
    if (APIRET rc = lookup()) return rc;
    if (existing == 0) {
      int64_t conn = 0;
      if (APIRET rc = Connect(machine, netname, caller, "", true, conn)) return rc;
      // Connect hands back the connection alone, but the kept entry needs the session, whose idle
      // time UncCached refreshes.
      DomainStmt q(*db_, "SELECT session FROM connection WHERE id = ?1");
      q.Bind(1, conn);
      if (q.Step()) e.session = q.Int(0);
    } else {
      DomainStmt(*db_, "UPDATE session SET last_active = ?2 WHERE id = ?1").Bind(1, e.session).Bind(2, now).Run();
    }
    if (APIRET rc = txn.Commit()) return rc;
    lastActive = now;
  }
  e.refreshed = lastActive;
  // Read after the commit, so the writes made above are part of the stamp and don't make the new
  // entry stale at once.
  e.changes = db_->TotalChanges();
  e.host = host;
  // The rights checks of the same operation need not ask again.
  if (access_ && e.dataVersion >= 0) access_->NoteDomainChecked(e.dataVersion, e.changes);
  struct stat st{};
  // An entry is kept when its version, session and directory identity are all known. If one is
  // missing the resolved directory is still returned, and the next call does the work again.
  if (e.dataVersion >= 0 && e.session != 0 && stat(host.c_str(), &st) == 0) {
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    // The map is emptied as a whole at 64 entries. Nothing is lost by that, as a dropped entry
    // costs one more full resolution.
    if (unc_.size() >= 64) unc_.clear();
    unc_[key] = std::move(e);
  }
  // Taken from host because e may have been moved into the map just above.
  hostRoot = host;
  return NO_ERROR;
}

// ---- Sessions, connections, files ----------------------------------------------------

APIRET EmbeddedDomain::NetSessionEnum(std::string_view server, uint32_t buf, std::vector<SESSION_INFO_2>& out,
                                      uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  // The rights check and the rows below come from one state of the database, so the list can't
  // belong to a later moment than the permission.
  DomainRead snapshot(*db_);
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  DomainStmt q(*db_,
               "SELECT s.client, s.account, s.started, s.last_active, s.user_flags, s.client_type, "
               "(SELECT count(*) FROM connection c WHERE c.session = s.id), "
               "(SELECT count(*) FROM open_file f JOIN connection c ON c.id = f.connection WHERE c.session = s.id) "
               "FROM session s WHERE s.machine = ?1 ORDER BY s.id");
  q.Bind(1, machine);
  int64_t now = DomainNow();
  while (q.Step()) {
    SESSION_INFO_2 s;
    s.sesi2_cname = q.Text(0);
    s.sesi2_username = q.Text(1);
    // The clock may have been set back since the row was written. Started at 1000 and read at 990
    // gives -10, which is held at 0; cast directly it would become 4294967286 seconds.
    s.sesi2_time = static_cast<uint32_t>(std::max<int64_t>(0, now - q.Int(2)));
    s.sesi2_idle_time = static_cast<uint32_t>(std::max<int64_t>(0, now - q.Int(3)));
    s.sesi2_user_flags = static_cast<uint32_t>(q.Int(4));
    s.sesi2_cltype_name = q.Text(5);
    s.sesi2_num_conns = static_cast<uint16_t>(q.Int(6));
    s.sesi2_num_opens = static_cast<uint16_t>(q.Int(7));
    // A session row belongs to one account, so this is a constant.
    s.sesi2_num_users = 1;
    out.push_back(std::move(s));
  }
  if (db_->status) return db_->status;
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetSessionDel(std::string_view server, std::string_view client, uint32_t) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  std::string name = NetBareServer(client);
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // Every session of that client goes, with its connections and open files.
  DomainStmt(*db_, "DELETE FROM session WHERE machine = ?1 AND client = ?2").Bind(1, machine).Bind(2, name).Run();
  // No row removed and no error means that the client had no session on this server.
  if (db_->Changes() == 0) return db_->status ? db_->status : NERR_ClientNameNotFound;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetConnectionEnum(std::string_view server, std::string_view qualifier, uint32_t buf,
                                         std::vector<CONNECTION_INFO_1>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainRead snapshot(*db_);
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  // Two backslashes and at least one more character name a client, as in "\\WS1"; anything else is
  // taken as a share name.
  bool byClient = qualifier.size() > 2 && qualifier[0] == '\\' && qualifier[1] == '\\';
  std::string name = byClient ? NetBareServer(qualifier) : NetUpper(qualifier);
  // Existence is tested first so that a known client or share without connections gives an empty
  // list, while an unknown one gives an error.
  if (byClient) {
    DomainStmt e(*db_, "SELECT 1 FROM session WHERE machine = ?1 AND client = ?2");
    e.Bind(1, machine).Bind(2, name);
    if (!e.Step()) return db_->status ? db_->status : NERR_ClientNameNotFound;
  } else {
    DomainStmt e(*db_, "SELECT 1 FROM share WHERE machine = ?1 AND netname = ?2");
    e.Bind(1, machine).Bind(2, name);
    if (!e.Step()) return db_->status ? db_->status : NERR_NetNameNotFound;
  }
  std::string sql =
      "SELECT c.id, c.type, c.started, s.account, c.netname, s.client, "
      "(SELECT count(*) FROM open_file f WHERE f.connection = c.id) "
      "FROM connection c JOIN session s ON s.id = c.session WHERE c.machine = ?1 AND ";
  // The text added is one of two fixed conditions, and the name itself is bound as a parameter,
  // never put into the SQL.
  sql += byClient ? "s.client = ?2" : "c.netname = ?2";
  sql += " ORDER BY c.id";
  DomainStmt q(*db_, sql.c_str());
  q.Bind(1, machine).Bind(2, name);
  int64_t now = DomainNow();
  while (q.Step()) {
    CONNECTION_INFO_1 c;
    c.coni1_id = static_cast<uint16_t>(q.Int(0));
    c.coni1_type = static_cast<uint16_t>(q.Int(1));
    c.coni1_time = static_cast<uint32_t>(std::max<int64_t>(0, now - q.Int(2)));
    c.coni1_username = q.Text(3);
    // This field holds the other side of the question: asked about a client it names the share,
    // asked about a share it names the client.
    c.coni1_netname = byClient ? q.Text(4) : q.Text(5);
    c.coni1_num_opens = static_cast<uint16_t>(q.Int(6));
    out.push_back(std::move(c));
  }
  if (db_->status) return db_->status;
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetFileEnum2(std::string_view server, std::string_view basePath, std::string_view user, uint32_t buf,
                                    std::vector<FILE_INFO_2>& out, uint32_t& read, uint32_t& total, FRK& resume) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainRead snapshot(*db_);
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  // Both filters are raised to upper case once, and the query raises the stored path likewise. An
  // empty filter lets everything through.
  std::string base = NetUpper(basePath);
  std::string who = NetUpper(user);
  DomainStmt q(*db_,
               "SELECT f.id, upper(sh.path || '\\' || f.path), s.account FROM open_file f "
               "JOIN connection c ON c.id = f.connection JOIN session s ON s.id = c.session "
               "JOIN share sh ON sh.machine = c.machine AND sh.netname = c.netname "
               "WHERE c.machine = ?1 ORDER BY f.id");
  q.Bind(1, machine);
  while (q.Step()) {
    uint32_t id = static_cast<uint32_t>(q.Int(0));
    // A comparison by characters, not by path components: "C:\DOC" also selects files below
    // "C:\DOCS".
    if (!base.empty() && q.Text(1).compare(0, base.size(), base) != 0) continue;
    if (!who.empty() && q.Text(2) != who) continue;
    // Ids up to the resume key were handed out by an earlier call. This works because the rows
    // come in rising id order: with a key of 12 the list goes on at the next higher id, and 0
    // begins at the start.
    if (id <= resume.value) continue;
    out.push_back({id});
  }
  if (db_->status) return db_->status;
  APIRET rc = NetFitRecords(out, buf, read, total);
  // Taken after the fit, from the last record then in the list. If the list is empty the key
  // stays, so the next call begins at the same place.
  if (!out.empty()) resume.value = out.back().fi2_id;
  return rc;
}

APIRET EmbeddedDomain::NetFileGetInfo2(std::string_view server, uint32_t fileId, uint32_t buf, FILE_INFO_3& info,
                                       uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  DomainRead snapshot(*db_);   // the caller's rights and the record from one state
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  DomainStmt q(*db_,
               "SELECT f.id, f.perms, f.num_locks, sh.path, f.path, s.account FROM open_file f "
               "JOIN connection c ON c.id = f.connection JOIN session s ON s.id = c.session "
               "JOIN share sh ON sh.machine = c.machine AND sh.netname = c.netname "
               "WHERE c.machine = ?1 AND f.id = ?2");
  q.Bind(1, machine).Bind(2, int64_t{fileId});
  // The id has to belong to a connection of this server; a file open on another server is reported
  // as not found.
  if (!q.Step()) return db_->status ? db_->status : NERR_FileIdNotFound;
  FILE_INFO_3 r;
  r.fi3_id = static_cast<uint32_t>(q.Int(0));
  r.fi3_permissions = static_cast<uint16_t>(q.Int(1));
  r.fi3_num_locks = static_cast<uint16_t>(q.Int(2));
  std::string root = q.Text(3);
  // A share of a drive's root ends in a backslash already: "C:\" and "A.TXT" give "C:\A.TXT"
  // rather than a doubled separator.
  if (!root.empty() && root.back() == '\\') root.pop_back();
  r.fi3_pathname = root + "\\" + q.Text(4);
  r.fi3_username = q.Text(5);
  if (APIRET rc = NetFitRecord(r, buf, avail)) return rc;
  info = r;
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetFileClose2(std::string_view server, uint32_t fileId) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (!Caller().Can(AF_OP_SERVER)) return ERROR_ACCESS_DENIED;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // The subquery limits the deletion to files of the named server. The client that opened the file
  // doesn't matter here, unlike in OpenFileRemove, since the caller has the operator right.
  DomainStmt(*db_, "DELETE FROM open_file WHERE id = ?2 AND connection IN (SELECT id FROM connection WHERE machine = ?1)")
      .Bind(1, machine).Bind(2, int64_t{fileId}).Run();
  if (db_->Changes() == 0) return db_->status ? db_->status : NERR_FileIdNotFound;
  return txn.Commit();
}

APIRET EmbeddedDomain::OpenFileAdd(std::string_view server, std::string_view share, std::string_view path, uint16_t perms,
                                   uint32_t& fileId) {
  fileId = 0;
  std::string machine = NetBareServer(server);
  std::string netname = NetUpper(share);
  std::vector<std::string> parts;
  // A path such as "\" splits without error but names no file, hence the separate test for no
  // parts.
  if (!SplitProgramPath(path, parts) || parts.empty() || path.size() > PATHLEN) return ERROR_INVALID_NAME;
  std::string rel;
  // The path is put together again from its parts, so the rights check and the table see one
  // spelling: "\A\B\" becomes "A\B".
  for (const std::string& p : parts) rel += (rel.empty() ? "" : "\\") + p;
  // Three permission bits are known here, so values up to 7 pass and 8 is refused.
  if ((perms & ~0x7u) != 0) return ERROR_INVALID_PARAMETER;
  std::string hostRoot;
  // Resolving also checks the caller's right and makes the connection.
  if (APIRET rc = ResolveUnc(machine, netname, hostRoot)) return rc;
  // The file must be there, inside the share.
  // The share's directory is a real path: below it, a walk that meets no
  // symbolic link stays inside; any link is resolved and checked.
  std::string host;
  bool noLinks = true;
  if (APIRET rc = DosHostWalk(hostRoot, parts, host, &noLinks)) return rc;
  if (!noLinks) {
    std::string real = DosHostRealPath(host);
    if (real.empty() || !DosHostInside(real, hostRoot)) return ERROR_ACCESS_DENIED;
  }
  // The open is recorded only when the file service would allow it, by
  // the same check: a new file needs the right to create (which covers
  // reading and writing it), an existing one the right for each way.
  std::vector<uint32_t> ops;
  if ((perms & PERM_FILE_CREATE) != 0) {
    ops = {NET_FILE_CREATE};
  } else {
    if ((perms & PERM_FILE_READ) != 0) ops.push_back(NET_FILE_READ);
    if ((perms & PERM_FILE_WRITE) != 0) ops.push_back(NET_FILE_WRITE);
  }
  // The first refused way ends the call with its own code, before anything is recorded: opening
  // for both reading and writing needs both rights.
  for (uint32_t op : ops)
    if (APIRET rc = Access()->FileRightsCheck(machine, netname, rel, op)) return rc;
  VolatileCommits quick(*db_);
  // Opened after the resolution and the rights checks, because ResolveUnc may run and commit a
  // transaction of its own.
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  std::pair<int64_t, int64_t> stamp = UncStamp();   // the open file changes no resolution
  DomainCaller caller = Caller();
  int64_t conn = 0;
  {
    // A user can hold several connections to one share, made by NetUseAdd, so the order makes the
    // choice definite: the file goes to the one with the lowest id.
    DomainStmt q(*db_, "SELECT c.id FROM connection c JOIN session s ON s.id = c.session "
                       "WHERE c.machine = ?1 AND c.netname = ?2 AND s.client = ?3 AND s.account = ?4 ORDER BY c.id");
    q.Bind(1, machine).Bind(2, netname).Bind(3, computer_).Bind(4, SessionUser(caller));
    if (q.Step()) conn = q.Int(0);
  }
  // ResolveUnc saw or made a connection, but it can be removed before this transaction starts, for
  // example by NetShareDel or NetSessionDel.
  if (conn == 0) return ERROR_BAD_NET_NAME;
  if (APIRET rc = DomainStmt(*db_, "INSERT INTO open_file(connection, path, perms) VALUES(?1, ?2, ?3)")
                      .Bind(1, conn).Bind(2, rel).Bind(3, int64_t{perms}).Run())
    return rc;
  // Read before the commit, so the id counts only when the call returns NO_ERROR.
  fileId = static_cast<uint32_t>(db_->LastInsertId());
  return UncKeepCommit(txn, stamp);
}

APIRET EmbeddedDomain::OpenFileRemove(std::string_view server, uint32_t fileId) {
  VolatileCommits quick(*db_);
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  // Asked inside the transaction: its lock is taken once.
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  std::pair<int64_t, int64_t> stamp = UncStamp();   // the open file changes no resolution
  // Only the workstation that opened the file closes it this way.
  DomainStmt(*db_, "DELETE FROM open_file WHERE id = ?1 AND connection IN "
                   "(SELECT c.id FROM connection c JOIN session s ON s.id = c.session WHERE s.client = ?2)")
      .Bind(1, int64_t{fileId}).Bind(2, computer_).Run();
  // An unknown id and a file opened by another workstation give the same answer.
  if (db_->Changes() == 0) return db_->status ? db_->status : NERR_FileIdNotFound;
  return UncKeepCommit(txn, stamp);
}

// False covers more than a closed file: a server that can't be reached and a query that fails give
// the same result.
bool EmbeddedDomain::OpenFileStillOpen(std::string_view server, uint32_t fileId) {
  std::string machine;
  if (ServerMachine(server, machine) != NO_ERROR) return false;
  DomainStmt q(*db_, "SELECT 1 FROM open_file WHERE id = ?1");
  q.Bind(1, int64_t{fileId});
  return q.Step();
}

// ---- Uses ------------------------------------------------------------------------------

APIRET EmbeddedDomain::NetUseAdd(std::string_view server, const USE_INFO_1& info, uint32_t buf) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (machine != computer_) return ERROR_NOT_SUPPORTED;   // uses belong to this workstation
  if (buf < USE_INFO_1_SIZE) return NERR_BufTooSmall;
  std::string dev;
  uint16_t devType = info.ui1_asg_type;
  if (!NormaliseDevice(info.ui1_local, dev, devType)) return ERROR_INVALID_PARAMETER;
  if (info.ui1_asg_type > USE_IPC) return ERROR_INVALID_PARAMETER;
  std::string srv, share;
  if (!SplitRemote(info.ui1_remote, srv, share)) return ERROR_BAD_NETPATH;
  if (info.ui1_password.size() > SHPWLEN) return ERROR_INVALID_PASSWORD;
  // The name is rebuilt from its checked, upper-case parts, so "\\srv\docs" and "\\SRV\DOCS" are
  // one use for the duplicate test below and for NetUseDel.
  std::string remote = "\\\\" + srv + "\\" + share;
  std::string target;
  if (ServerMachine(srv, target) != NO_ERROR) return ERROR_BAD_NETPATH;
  DomainCaller caller = Caller();
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  {
    // A device can be assigned once, whatever it points to: with X: on "\\A\B", a second X: on
    // "\\A\C" is refused. Uses without a device clash only when the remote name is the same.
    DomainStmt q(*db_, "SELECT 1 FROM use WHERE workstation = ?1 AND local = ?2 AND (local <> '' OR remote = ?3)");
    q.Bind(1, computer_).Bind(2, dev).Bind(3, remote);
    if (q.Step()) return ERROR_ALREADY_ASSIGNED;
  }
  int64_t conn = 0;
  // Made inside this transaction, so if the use can't be stored the new connection isn't committed
  // either and takes no place in the share's limit.
  if (APIRET rc = Connect(target, share, caller, info.ui1_password, true, conn)) return rc;
  if (APIRET rc = DomainStmt(*db_, "INSERT INTO use(workstation, local, remote, asg_type, connection) VALUES(?1,?2,?3,?4,?5)")
                      .Bind(1, computer_).Bind(2, dev).Bind(3, remote).Bind(4, int64_t{info.ui1_asg_type}).Bind(5, conn).Run())
    return rc;
  return txn.Commit();
}

APIRET EmbeddedDomain::NetUseDel(std::string_view server, std::string_view name, uint16_t force) {
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (machine != computer_) return ERROR_NOT_SUPPORTED;
  std::string key = NetUpper(name);
  // A leading backslash selects a use without a device by its remote name; other names go through
  // NormaliseDevice, so "lpt1:" finds the stored "LPT1".
  bool remote = key.size() > 2 && key[0] == '\\';
  std::string dev;
  uint16_t t = 0;
  if (!remote && !NormaliseDevice(key, dev, t)) return NERR_UseNotFound;
  DomainTxn txn(*db_);
  if (txn.rc) return txn.rc;
  int64_t id = 0, conn = 0;
  {
    DomainStmt q(*db_, remote ? "SELECT id, connection FROM use WHERE workstation = ?1 AND local = '' AND remote = ?2"
                              : "SELECT id, connection FROM use WHERE workstation = ?1 AND local = ?2");
    q.Bind(1, computer_).Bind(2, remote ? key : dev);
    if (!q.Step()) return db_->status ? db_->status : NERR_UseNotFound;
    id = q.Int(0);
    // A use can outlive its connection, as after NetShareDel. Zero then means disconnected: the
    // open-file test and the cleanup are skipped and just the use row goes.
    conn = q.IsNull(1) ? 0 : q.Int(1);
  }
  // Open files keep the use in place unless the caller gives the highest force. In that case they
  // go with the connection.
  if (conn != 0 && force < USE_LOTS_OF_FORCE) {
    DomainStmt q(*db_, "SELECT count(*) FROM open_file WHERE connection = ?1");
    q.Bind(1, conn);
    if (q.Step() && q.Int(0) > 0) return NERR_DevInUse;
  }
  DomainStmt(*db_, "DELETE FROM use WHERE id = ?1").Bind(1, id).Run();
  if (conn != 0) {
    // The session has to be read while the connection row still exists, as that row is the link to
    // it.
    int64_t session = 0;
    DomainStmt s(*db_, "SELECT session FROM connection WHERE id = ?1");
    s.Bind(1, conn);
    if (s.Step()) session = s.Int(0);
    DomainStmt(*db_, "DELETE FROM connection WHERE id = ?1").Bind(1, conn).Run();
    // The session ends with its last connection; another use or a connection made by a network
    // path keeps it alive.
    DomainStmt(*db_, "DELETE FROM session WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM connection WHERE session = ?1)")
        .Bind(1, session).Run();
  }
  return txn.Commit();
}

namespace {
// Reads the uses of one workstation, or one of them when a name is given. The name must already be
// normalised: with a leading backslash it is compared with the remote name of uses without a
// device, otherwise with the device. Rows are appended to out.
APIRET ReadUses(DomainDb& db, const std::string& ws, const std::string& one, std::vector<USE_INFO_1>& out) {
  std::string sql =
      "SELECT u.local, u.remote, u.status, u.asg_type, "
      "(SELECT count(*) FROM open_file f WHERE f.connection = u.connection AND u.connection IS NOT NULL) "
      "FROM use u WHERE u.workstation = ?1";
  if (!one.empty()) sql += one[0] == '\\' ? " AND u.local = '' AND u.remote = ?2" : " AND u.local = ?2";
  sql += " ORDER BY u.id";
  DomainStmt q(db, sql.c_str());
  q.Bind(1, ws);
  if (!one.empty()) q.Bind(2, one);
  while (q.Step()) {
    USE_INFO_1 u;
    u.ui1_local = q.Text(0);
    u.ui1_remote = q.Text(1);
    u.ui1_status = static_cast<uint16_t>(q.Int(2));
    u.ui1_asg_type = static_cast<uint16_t>(q.Int(3));
    // The number of files open through the use's connection, which is 0 for a disconnected use.
    u.ui1_refcount = static_cast<uint16_t>(q.Int(4));
    u.ui1_usecount = 1;
    out.push_back(std::move(u));
  }
  return db.status;
}
}  // namespace

APIRET EmbeddedDomain::NetUseEnum(std::string_view server, uint32_t buf, std::vector<USE_INFO_1>& out, uint32_t& read,
                                  uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (machine != computer_) return ERROR_NOT_SUPPORTED;
  if (APIRET rc = ReadUses(*db_, computer_, "", out)) return rc;
  return NetFitRecords(out, buf, read, total);
}

APIRET EmbeddedDomain::NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_1& info,
                                     uint32_t& avail) {
  avail = 0;
  std::string machine;
  if (APIRET rc = ServerMachine(server, machine)) return rc;
  if (machine != computer_) return ERROR_NOT_SUPPORTED;
  std::string key = NetUpper(name);
  uint16_t t = 0;
  // A remote name is kept as it is; a device name is brought to its stored form, written back into
  // key.
  if (!key.empty() && key[0] != '\\' && !NormaliseDevice(name, key, t)) return NERR_UseNotFound;
  // Tested after the normalising, which accepts an empty name. ReadUses would take an empty key as
  // a request for all uses, and the first of them would be returned as if it had been asked for.
  if (key.empty()) return NERR_UseNotFound;
  std::vector<USE_INFO_1> one;
  if (APIRET rc = ReadUses(*db_, computer_, key, one)) return rc;
  if (one.empty()) return NERR_UseNotFound;
  if (APIRET rc = NetFitRecord(one[0], buf, avail)) return rc;
  info = one[0];
  return NO_ERROR;
}

APIRET EmbeddedDomain::NetUseGetInfo(std::string_view server, std::string_view name, uint32_t buf, USE_INFO_0& info,
                                     uint32_t& avail) {
  USE_INFO_1 one;
  // The same way as for shares at level 0: the level 1 record is read without a size limit, then
  // the shorter one is fitted to the caller's buffer.
  APIRET rc = NetUseGetInfo(server, name, UINT32_MAX, one, avail);
  if (rc) return rc;
  USE_INFO_0 r{one.ui1_local, one.ui1_remote};
  if ((rc = NetFitRecord(r, buf, avail))) return rc;
  info = r;
  return NO_ERROR;
}
