// Access control lists of the embedded domain: storing and reading them,
// the rights they give, and the checks of the file service.
#include "platform/embedded/domain_access.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/dos/host_paths.h"

namespace {

// Keeps access control lists in SQLite tables and decides from them whether a caller may do a file
// operation. AccessResourceName brings names into one upper-case form, and EffectiveRights climbs
// from a resource through AccessParent to the nearest list. FileRightsCheck puts caches in front:
// Warm takes a snapshot of the caller and of access_serial, which the triggers raise when lists,
// memberships, privileges or shares change, and cached paths and rights count only under the
// serial they were read at. The calls that change a list resolve the server, normalise the name
// and ask MayChangeAcl before they write.
constexpr const char* ACCESS_SCHEMA = R"(
CREATE TABLE IF NOT EXISTS access_serial(n INTEGER NOT NULL);
INSERT INTO access_serial SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM access_serial);
CREATE TABLE IF NOT EXISTS acl(
  id INTEGER PRIMARY KEY, machine TEXT NOT NULL, resource TEXT NOT NULL, audit INTEGER NOT NULL DEFAULT 0,
  UNIQUE(machine, resource));
CREATE TABLE IF NOT EXISTS ace(
  acl INTEGER NOT NULL REFERENCES acl(id) ON DELETE CASCADE, name TEXT NOT NULL, access INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ace_by_acl ON ace(acl);
CREATE TABLE IF NOT EXISTS dasd_limit(
  machine TEXT NOT NULL, path TEXT NOT NULL, limit_kb INTEGER NOT NULL, threshold INTEGER NOT NULL DEFAULT 90,
  delta INTEGER NOT NULL DEFAULT 10, force INTEGER NOT NULL DEFAULT 0, alerted INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(machine, path));
CREATE TABLE IF NOT EXISTS print_queue(
  id INTEGER PRIMARY KEY, machine TEXT NOT NULL, name TEXT NOT NULL, comment TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 5, status INTEGER NOT NULL DEFAULT 0, sink TEXT NOT NULL DEFAULT '',
  UNIQUE(machine, name));
CREATE TABLE IF NOT EXISTS print_job(
  id INTEGER PRIMARY KEY, queue INTEGER NOT NULL REFERENCES print_queue(id) ON DELETE CASCADE,
  machine TEXT NOT NULL, job_id INTEGER NOT NULL, owner TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0,
  submitted INTEGER NOT NULL, size INTEGER NOT NULL, comment TEXT NOT NULL DEFAULT '',
  document TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL, status_text TEXT NOT NULL DEFAULT '',
  data BLOB, UNIQUE(machine, job_id));
CREATE TABLE IF NOT EXISTS nb_adapter(
  machine TEXT NOT NULL, number INTEGER NOT NULL, reset_at INTEGER NOT NULL, commands INTEGER NOT NULL,
  requests INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(machine, number));
CREATE TRIGGER IF NOT EXISTS acl_changed_i AFTER INSERT ON acl BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS acl_changed_u AFTER UPDATE ON acl BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS acl_changed_d AFTER DELETE ON acl BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS ace_changed_i AFTER INSERT ON ace BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS ace_changed_d AFTER DELETE ON ace BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS member_changed_i AFTER INSERT ON membership BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS member_changed_d AFTER DELETE ON membership BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS priv_changed AFTER UPDATE OF priv ON account BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS share_changed_i AFTER INSERT ON share BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS share_changed_u AFTER UPDATE ON share BEGIN UPDATE access_serial SET n = n + 1; END;
CREATE TRIGGER IF NOT EXISTS share_changed_d AFTER DELETE ON share BEGIN UPDATE access_serial SET n = n + 1; END;
-- Entries of accounts and groups that are deleted go with them.
CREATE TRIGGER IF NOT EXISTS account_gone AFTER DELETE ON account BEGIN
  DELETE FROM ace WHERE name = OLD.name AND (access & 32768) = 0;
  UPDATE access_serial SET n = n + 1;
END;
CREATE TRIGGER IF NOT EXISTS group_gone AFTER DELETE ON grp BEGIN
  DELETE FROM ace WHERE name = OLD.name AND (access & 32768) <> 0;
  UPDATE access_serial SET n = n + 1;
END;
)";

// The parameter is unsigned so that bytes from 0x80 up do not compare below 0x20; they are let
// through.
bool BadChar(unsigned char c) { return c < 0x20 || c == 0x7F || c == '"' || c == '*' || c == '?' || c == '|' || c == '<' || c == '>'; }

// Relative name of resource below base as enumerations give it: "" for
// base, "\REST" below; false when resource is not base or below it.
bool RelativeTo(const std::string& base, const std::string& resource, std::string& rel) {
  if (base.empty()) {
    rel = resource;
    return true;
  }
  if (resource == base) {
    rel.clear();
    return true;
  }
  // The backslash behind the base is part of the test: C:\DOCS begins with C:\DOC but is not below
  // it, while C:\DOC\A gives \A.
  if (resource.size() > base.size() && resource.compare(0, base.size(), base) == 0 && resource[base.size()] == '\\') {
    rel = resource.substr(base.size());
    return true;
  }
  return false;
}

}  // namespace

// Can run at every open, since each statement keeps what exists. The tables of accounts, groups,
// memberships and shares must be there first, because SQLite makes no trigger on a missing table.
APIRET DomainAccessOnOpen(DomainDb& db) { return db.Exec(ACCESS_SCHEMA); }

bool AccessResourceName(std::string_view text, std::string& out) {
  out.clear();
  if (text.empty() || text.size() > ACCESS_RESOURCE_LEN) return false;
  std::string s;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (BadChar(u)) return false;
    s += c == '/' ? '\\' : static_cast<char>(std::toupper(u));
  }
  while (s.size() > 2 && s.back() == '\\') s.pop_back();
  // Where the backslash before the first checked component stands: 2 behind a drive letter, 0 for
  // the other trees, whose top name is then checked like any component.
  size_t start;
  if (s.size() >= 2 && s[1] == ':') {
    if (s[0] < 'A' || s[0] > 'Z') return false;
    // C:DATA, with no backslash behind the colon, is refused.
    if (s.size() > 2 && s[2] != '\\') return false;
    start = 2;
  } else if (s == "\\PRINT" || s == "\\PIPE" || s == "\\COMM" || s.rfind("\\PRINT\\", 0) == 0 ||
             s.rfind("\\PIPE\\", 0) == 0 || s.rfind("\\COMM\\", 0) == 0) {
    start = 0;
  } else {
    return false;
  }
  // Every component below the top: not empty, not "." or "..", no ":".
  size_t i = start;
  // i stands on a backslash and j on the next one or the end. In C:\A\\B the first pass takes A;
  // the second finds nothing between positions 4 and 5 and refuses the name.
  while (i < s.size()) {
    size_t j = s.find('\\', i + 1);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i + 1, j - i - 1);
    if (i + 1 <= j && (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)) return false;
    i = j;
  }
  out = s;
  return true;
}

std::string AccessParent(const std::string& resource) {
  // Goes from C:\A\B to C:\A, then C:, then ""; and from \PRINT\Q to \PRINT, then "". The empty
  // string ends the climb in EffectiveRights, so a list on a drive or on \PRINT is the last one
  // asked.
  size_t cut = resource.rfind('\\');
  if (resource.size() >= 2 && resource[1] == ':') return cut == std::string::npos || cut < 2 ? "" : resource.substr(0, cut);
  return cut == std::string::npos || cut == 0 ? "" : resource.substr(0, cut);
}

// Makes nothing: the path must lead to something that exists. host is set only when every check
// has passed.
APIRET AccessHostPath(DomainDb& db, const std::string& machine, const std::string& serverPath, std::string& host) {
  if (serverPath.size() < 2 || serverPath[1] != ':') return ERROR_INVALID_PARAMETER;
  std::string root;
  {
    DomainStmt q(db, "SELECT host_dir FROM drive_root WHERE machine = ?1 AND letter = ?2");
    q.Bind(1, machine).Bind(2, std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(serverPath[0])))));
    if (!q.Step()) return db.status ? db.status : ERROR_INVALID_DRIVE;
    root = DosHostRealPath(q.Text(0));
  }
  if (root.empty()) return ERROR_PATH_NOT_FOUND;
  std::string_view rest = std::string_view(serverPath).substr(2);
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == '\\') ++i;
    size_t j = rest.find('\\', i);
    if (j == std::string_view::npos) j = rest.size();
    // Only backslashes were left, as at the end of C:\A\, so there is no further part.
    if (j == i) break;
    std::string name(rest.substr(i, j - i));
    if (name == "." || name == "..") return ERROR_INVALID_NAME;
    parts.push_back(std::move(name));
    i = j;
  }
  std::string dir;
  if (APIRET rc = DosHostWalk(root, parts, dir)) return rc;
  std::string real = DosHostRealPath(dir);
  if (real.empty()) return ERROR_FILE_NOT_FOUND;
  // A link on the way may lead elsewhere, so the resolved path is compared with the drive's root
  // once more.
  if (!DosHostInside(real, root)) return ERROR_ACCESS_DENIED;
  host = real;
  return NO_ERROR;
}

// One DomainAccess serves all three interfaces. It is made at the first request, which is why the
// two methods below call this one before they use access_. The object stays owned by access_;
// callers get a plain pointer.
NetAccessBackend* EmbeddedDomain::Access() {
  if (!access_) access_ = std::make_shared<DomainAccess>(*this);
  return access_.get();
}
SplBackend* EmbeddedDomain::Spooler() {
  Access();
  return access_.get();
}
NetbiosBackend* EmbeddedDomain::Netbios() {
  Access();
  return access_.get();
}

DomainDb& DomainAccess::Db() { return *d_.db_; }

APIRET DomainAccess::Machine(std::string_view server, std::string& machine) { return d_.ServerMachine(server, machine); }

// -1 stands for a serial that could not be read. Warm and the caches treat a negative serial as
// not to be kept.
int64_t DomainAccess::AccessSerial() {
  DomainStmt q(Db(), "SELECT n FROM access_serial");
  return q.Step() ? q.Int(0) : -1;
}

namespace {
// How long the resolver's finding that the domain is unchanged serves the
// rights checks after it: the checks of the one file operation that
// resolved the path follow within microseconds; a check made later on its
// own asks the database itself.
constexpr int64_t CHECKED_REUSE_MS = 50;

// A steady clock, because setting the wall clock would stretch or cut the reuse time.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Takes over a finding that the database stands at this version and change count. Warm accepts it
// for CHECKED_REUSE_MS and so saves asking for the version again.
void DomainAccess::NoteDomainChecked(int64_t dataVersion, int64_t changes) {
  checkedVersion_ = dataVersion;
  checkedChanges_ = changes;
  checkedAtMs_ = SteadyMs();
}

// For a write of this connection that alters nothing the snapshot depends on; the caller must know
// that. before and after are the change counts around it. A count that did not stand at before is
// left alone, so another change still forces a new read.
void DomainAccess::KeepAcrossWrite(int64_t before, int64_t after) {
  if (warm_.changes == before) warm_.changes = after;
  if (checkedChanges_ == before) checkedChanges_ = after;
}

void DomainAccess::Warm() {
  DomainDb& db = Db();
  int64_t changes = db.TotalChanges();
  int64_t version = -1;
  // The change count must agree as well: a write through this connection voids the finding even
  // within the 50 ms.
  if (checkedVersion_ >= 0 && checkedChanges_ == changes && SteadyMs() - checkedAtMs_ < CHECKED_REUSE_MS)
    version = checkedVersion_;
  else
    version = d_.DataVersion();   // asked on its own: not taken for later checks
  // A version below 0 never passes, so a snapshot marked with -1 below is always read again.
  if (version >= 0 && version == warm_.dataVersion && changes == warm_.changes) return;
  // Changed (by this connection or another): everything is read again, in
  // one state of the domain.
  DomainRead read(db);
  // Starting from a blank state also drops the server names kept by WarmMachine.
  warm_ = WarmState{};
  warm_.dataVersion = d_.DataVersion();
  warm_.caller = d_.Caller();
  warm_.serial = AccessSerial();
  warm_.changes = db.TotalChanges();
  if (db.status != 0 || warm_.serial < 0) warm_.dataVersion = -1;   // read again next time
  // A failed read has been noted in dataVersion; left in the status, it would be taken for an
  // error of the caller's next statement.
  db.status = 0;
}

// Relies on Warm having run, since the kept answers live in its snapshot and go with it.
APIRET DomainAccess::WarmMachine(std::string_view server, std::string& machine) {
  std::string bare = NetBareServer(server);
  if (bare.empty() || bare == d_.computer_) return Machine(server, machine);   // no read for this machine
  auto it = warm_.machines.find(bare);
  if (it != warm_.machines.end()) {
    machine = bare;
    return it->second;
  }
  APIRET rc = Machine(server, machine);
  // An unknown server is remembered as well as a known one. Other errors may pass, so they are not
  // kept and the next call asks again.
  if (rc == NO_ERROR || rc == ERROR_BAD_NETPATH) warm_.machines.emplace(bare, rc);
  return rc;
}

// An empty result means that no list lies between the resource and the top; 0 means that the
// nearest list gives nothing. The nearest list decides alone: if C:\DATA has one without an entry
// that fits, C:\DATA\X gets 0 even where a list on C: would grant more.
std::optional<uint16_t> DomainAccess::EffectiveRights(const std::string& machine, const std::string& account,
                                                       uint16_t priv, const std::string& resource) {
  DomainDb& db = Db();
  for (std::string r = resource; !r.empty(); r = AccessParent(r)) {
    int64_t id = 0;
    {
      DomainStmt q(db, "SELECT id FROM acl WHERE machine = ?1 AND resource = ?2");
      q.Bind(1, machine).Bind(2, r);
      // No list at this level; continue goes on to the parent.
      if (!q.Step()) continue;
      id = q.Int(0);
    }
    // The account's own entry decides; without one, the entries of its
    // groups add up.  The special groups follow the privilege.
    const char* special = priv == USER_PRIV_ADMIN ? "ADMINS" : priv == USER_PRIV_USER ? "USERS" : "GUESTS";
    // A caller without a name is matched by an entry for GUEST, and below it can get group rights
    // only through the special group, as the membership query is skipped for it.
    std::string user = account.empty() ? "GUEST" : account;
    DomainStmt q(db, "SELECT name, access FROM ace WHERE acl = ?1 ORDER BY rowid");
    q.Bind(1, id);
    bool own = false;
    uint16_t ownRights = 0, groupRights = 0;
    // Group entries are only collected in this loop, because an own entry further down overrides
    // them and makes the membership queries needless.
    std::vector<std::pair<std::string, uint16_t>> groups;
    while (q.Step()) {
      std::string name = q.Text(0);
      uint16_t access = static_cast<uint16_t>(q.Int(1));
      if ((access & ACCESS_GROUP) == 0) {
        if (name == user) {
          own = true;
          ownRights |= access & ACCESS_RIGHTS;
        }
      } else {
        groups.emplace_back(name, access & ACCESS_RIGHTS);
      }
    }
    // An own entry without any rights returns 0 here and so shuts the account out, whatever its
    // groups are given.
    if (own) return ownRights;
    for (const auto& [g, access] : groups) {
      bool member = g == special;
      if (!member && !account.empty()) {
        DomainStmt m(db, "SELECT 1 FROM membership WHERE grp = ?1 AND account = ?2");
        m.Bind(1, g).Bind(2, account);
        member = m.Step();
      }
      if (member) groupRights |= access;
    }
    return groupRights;
  }
  return std::nullopt;
}

// Others than administrators need ACCESS_PERM from the nearest list. Where there is no list on the
// way up the answer is no, so the first list of a tree has to come from an administrator.
APIRET DomainAccess::MayChangeAcl(const std::string& machine, const std::string& resource) {
  DomainCaller c = d_.Caller();
  if (c.IsAdmin()) return NO_ERROR;
  if (c.IsGuest()) return ERROR_ACCESS_DENIED;
  std::optional<uint16_t> r = EffectiveRights(machine, c.name, c.priv, resource);
  return r && (*r & ACCESS_PERM) ? NO_ERROR : ERROR_ACCESS_DENIED;
}

APIRET DomainAccess::NetAccessGetInfo(std::string_view server, std::string_view resource, uint32_t buf,
                                      ACCESS_INFO_1& info, uint32_t& avail) {
  avail = 0;
  std::string machine, name;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!AccessResourceName(resource, name)) return ERROR_INVALID_PARAMETER;
  // Asked before the lookup, so only a caller with the right learns whether a list exists.
  if (APIRET rc = MayChangeAcl(machine, name)) return rc;
  ACCESS_INFO_1 r;
  int64_t id = 0;
  {
    DomainStmt q(Db(), "SELECT id, audit FROM acl WHERE machine = ?1 AND resource = ?2");
    q.Bind(1, machine).Bind(2, name);
    if (!q.Step()) return Db().status ? Db().status : NERR_ACFNotFound;
    id = q.Int(0);
    r.acc1_attr = static_cast<uint16_t>(q.Int(1));
  }
  r.acc1_resource_name = name;
  DomainStmt q(Db(), "SELECT name, access FROM ace WHERE acl = ?1 ORDER BY rowid");
  q.Bind(1, id);
  while (q.Step()) r.acc1_list.push_back({q.Text(0), static_cast<uint16_t>(q.Int(1))});
  if (Db().status) return Db().status;
  if (APIRET rc = NetFitRecord(r, buf, avail)) return rc;
  // info is written only here, after the record was found to fit, so a failed call leaves the
  // caller's copy as it was.
  info = std::move(r);
  return NO_ERROR;
}

// Stores a list as a whole. Every entry is checked before the transaction begins, so a bad name
// changes nothing. create demands that the resource has no list yet; without it there must be one.
// The right to change it is the caller's check.
APIRET DomainAccess::StoreAcl(const std::string& machine, const std::string& resource, const ACCESS_INFO_1& info,
                              bool create) {
  DomainDb& db = Db();
  if ((info.acc1_attr & ~ACCESS_AUDIT_MASK) != 0) return ERROR_INVALID_PARAMETER;
  if (info.acc1_list.size() > ACCESS_MAX_ENTRIES) return ERROR_INVALID_PARAMETER;
  // Each entry names an account or a group of the domain; the group bit
  // is set by what the name is, whatever the caller sent.
  std::vector<ACCESS_LIST> entries;
  for (const ACCESS_LIST& e : info.acc1_list) {
    std::string n = NetUpper(e.acl_ugname);
    if (!DomainValidName(n, UNLEN)) return ERROR_INVALID_PARAMETER;
    if ((e.acl_access & ~(ACCESS_RIGHTS | ACCESS_GROUP)) != 0) return ERROR_INVALID_PARAMETER;
    bool isGroup = false;
    {
      DomainStmt g(db, "SELECT 1 FROM grp WHERE name = ?1");
      g.Bind(1, n);
      isGroup = g.Step();
    }
    // Groups are asked first, so a name found in both tables is stored as a group. The bit sent by
    // the caller only picks which "not found" code is returned.
    if (!isGroup) {
      DomainStmt u(db, "SELECT 1 FROM account WHERE name = ?1");
      u.Bind(1, n);
      if (!u.Step()) return db.status ? db.status : ((e.acl_access & ACCESS_GROUP) ? NERR_GroupNotFound : NERR_UserNotFound);
    }
    entries.push_back({n, static_cast<uint16_t>((e.acl_access & ACCESS_RIGHTS) | (isGroup ? ACCESS_GROUP : 0))});
  }
  DomainTxn txn(db);
  if (txn.rc) return txn.rc;
  // 0 stands for no list, as SQLite hands out row ids from 1.
  int64_t id = 0;
  {
    DomainStmt q(db, "SELECT id FROM acl WHERE machine = ?1 AND resource = ?2");
    q.Bind(1, machine).Bind(2, resource);
    if (q.Step()) id = q.Int(0);
  }
  if (create && id != 0) return NERR_ResourceExists;
  if (!create && id == 0) return db.status ? db.status : NERR_ACFNotFound;
  if (id == 0) {
    if (APIRET rc = DomainStmt(db, "INSERT INTO acl(machine, resource, audit) VALUES(?1, ?2, ?3)")
                        .Bind(1, machine).Bind(2, resource).Bind(3, int64_t{info.acc1_attr}).Run())
      return rc;
    id = db.LastInsertId();
  } else {
    DomainStmt(db, "UPDATE acl SET audit = ?2 WHERE id = ?1").Bind(1, id).Bind(2, int64_t{info.acc1_attr}).Run();
    // Entries are replaced by delete and insert, never updated in place. The triggers on ace watch
    // just these two events, so an UPDATE there would leave access_serial unchanged and cached
    // rights stale.
    DomainStmt(db, "DELETE FROM ace WHERE acl = ?1").Bind(1, id).Run();
  }
  // Inserted in the order given, which the readers get back through ORDER BY rowid. Results are
  // not looked at one by one: an error stays in db.status and is caught after the loop, before the
  // commit.
  for (const ACCESS_LIST& e : entries)
    DomainStmt(db, "INSERT INTO ace(acl, name, access) VALUES(?1, ?2, ?3)").Bind(1, id).Bind(2, e.acl_ugname)
        .Bind(3, int64_t{e.acl_access}).Run();
  if (db.status) return db.status;
  return txn.Commit();
}

APIRET DomainAccess::NetAccessSetInfo(std::string_view server, std::string_view resource, const ACCESS_INFO_1& info,
                                      uint32_t buf, uint32_t parmnum) {
  std::string machine, name;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (parmnum != PARMNUM_ALL) return ERROR_INVALID_PARAMETER;
  if (!AccessResourceName(resource, name)) return ERROR_INVALID_PARAMETER;
  // The caller's buffer length must cover the fixed part and every entry; three entries need
  // ACCESS_INFO_1_SIZE + 3 * ACCESS_LIST_SIZE.
  if (buf < ACCESS_INFO_1_SIZE + ACCESS_LIST_SIZE * info.acc1_list.size()) return NERR_BufTooSmall;
  if (APIRET rc = MayChangeAcl(machine, name)) return rc;
  return StoreAcl(machine, name, info, false);
}

APIRET DomainAccess::NetAccessAdd(std::string_view server, const ACCESS_INFO_1& info, uint32_t buf) {
  std::string machine, name;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!AccessResourceName(info.acc1_resource_name, name)) return ERROR_INVALID_PARAMETER;
  if (buf < ACCESS_INFO_1_SIZE + ACCESS_LIST_SIZE * info.acc1_list.size()) return NERR_BufTooSmall;
  // A resource about to get its first list has none of its own, so for others than administrators
  // a list further up decides here.
  if (APIRET rc = MayChangeAcl(machine, name)) return rc;
  return StoreAcl(machine, name, info, true);
}

APIRET DomainAccess::NetAccessDel(std::string_view server, std::string_view resource) {
  std::string machine, name;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!AccessResourceName(resource, name)) return ERROR_INVALID_PARAMETER;
  if (APIRET rc = MayChangeAcl(machine, name)) return rc;
  DomainTxn txn(Db());
  if (txn.rc) return txn.rc;
  DomainStmt(Db(), "DELETE FROM acl WHERE machine = ?1 AND resource = ?2").Bind(1, machine).Bind(2, name).Run();
  // Counts the rows of acl deleted just now; 0 means there was no such list. The entries are left
  // to the ON DELETE CASCADE of ace.
  if (Db().Changes() == 0) return Db().status ? Db().status : NERR_ACFNotFound;
  return txn.Commit();
}

APIRET DomainAccess::NetAccessEnum(std::string_view server, std::string_view base, bool recursive, uint32_t buf,
                                   std::vector<ACCESS_INFO_1>& out, uint32_t& read, uint32_t& total) {
  out.clear();
  read = total = 0;
  std::string machine, b;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!base.empty() && !AccessResourceName(base, b)) return ERROR_INVALID_PARAMETER;
  DomainCaller c = d_.Caller();
  // An empty base means the whole server, which is open to administrators only.
  if (!c.IsAdmin() && (b.empty() || MayChangeAcl(machine, b) != NO_ERROR)) return ERROR_ACCESS_DENIED;
  // The ACLs below base come in the order of their names, with their entries.
  std::string sql = "SELECT a.id, a.resource, a.audit, e.name, e.access FROM acl a LEFT JOIN ace e ON e.acl = a.id "
                    "WHERE a.machine = ?1";
  // length(?2) + 1 takes in the backslash, so C:\DOCS is not found below C:\DOC. substr compares
  // the text as it is, where LIKE would read % and _ in a name as wildcards.
  if (!b.empty()) sql += " AND (a.resource = ?2 OR substr(a.resource, 1, length(?2) + 1) = ?2 || '\\')";
  sql += " ORDER BY a.resource, a.id, e.rowid";
  DomainStmt q(Db(), sql.c_str());
  q.Bind(1, machine);
  if (!b.empty()) q.Bind(2, b);
  int64_t last = 0;
  bool skip = false;
  while (q.Step()) {
    // A list comes as one row for each entry, side by side thanks to the ordering, so a new id
    // starts a new record. The rows that follow reuse its skip.
    if (q.Int(0) != last) {
      last = q.Int(0);
      std::string rel;
      // Without recursive only the base and its direct children stay: \B is kept, \B\C has a
      // second backslash and is left out. An empty base is not cut this way.
      skip = !RelativeTo(b, q.Text(1), rel) ||
             (!recursive && !b.empty() && !rel.empty() && rel.find('\\', 1) != std::string::npos);
      if (!skip) out.push_back({rel, static_cast<uint16_t>(q.Int(2)), {}});
    }
    // The LEFT JOIN gives a list without entries one row with a null name, so it is still
    // reported, with an empty list.
    if (!skip && !q.IsNull(3)) out.back().acc1_list.push_back({q.Text(3), static_cast<uint16_t>(q.Int(4))});
  }
  if (Db().status) return Db().status;
  return NetFitRecords(out, buf, read, total);
}

APIRET DomainAccess::NetAccessGetUserPerms(std::string_view server, std::string_view user, std::string_view resource,
                                           uint16_t& perms) {
  perms = 0;
  std::string machine, name;
  if (APIRET rc = Machine(server, machine)) return rc;
  if (!AccessResourceName(resource, name)) return ERROR_INVALID_PARAMETER;
  std::string who = NetUpper(user);
  DomainCaller c = d_.Caller();
  // Apart from administrators a caller may ask only about its own account, and a guest not at all.
  if (!c.IsAdmin() && (c.IsGuest() || c.name != who)) return ERROR_ACCESS_DENIED;
  uint16_t priv = USER_PRIV_GUEST;
  {
    // The privilege is read from the table because the account asked about need not be the caller.
    DomainStmt q(Db(), "SELECT priv FROM account WHERE name = ?1");
    q.Bind(1, who);
    if (!q.Step()) return Db().status ? Db().status : NERR_UserNotFound;
    priv = static_cast<uint16_t>(q.Int(0));
  }
  // An administrator may do everything; elsewhere the nearest ACL decides,
  // and where none lies on the way nothing is granted.
  if (priv == USER_PRIV_ADMIN) {
    perms = ACCESS_RIGHTS;
    return NO_ERROR;
  }
  // No list on the way counts as 0 here, whereas FileRightsCheck lets such a tree through.
  perms = EffectiveRights(machine, who, priv, name).value_or(0);
  return NO_ERROR;
}

// ---- The file service's checks -----------------------------------------------------

APIRET DomainAccess::ShareObject(const std::string& machine, std::string_view share, std::string_view rest,
                                 std::string& serverPath, bool warmed) {
  // Joins share path and rest into the spelling used by the lists: a share on C:\DATA and a rest
  // of /docs/a.txt give C:\DATA\DOCS\A.TXT.
  std::string key = machine + "\\" + NetUpper(share);
  if (!warmed) Warm();
  int64_t serial = warm_.serial;
  // One serial stands for the whole cache. Any change to a share raises it, so a path does not
  // outlive its row; an unreadable serial empties the cache on every call.
  if (serial < 0 || serial != shareCacheSerial_) {
    shareCache_.clear();
    shareCacheSerial_ = serial;
  }
  auto it = shareCache_.find(key);
  if (it == shareCache_.end()) {
    DomainStmt q(Db(), "SELECT path FROM share WHERE machine = ?1 AND netname = ?2 AND type = 0");
    q.Bind(1, machine).Bind(2, NetUpper(share));
    // A missing share is not kept, so the next call asks the table again.
    if (!q.Step()) return Db().status ? Db().status : ERROR_BAD_NET_NAME;
    it = shareCache_.emplace(key, NetUpper(q.Text(0))).first;
  }
  std::string path = it->second;
  while (path.size() > 2 && path.back() == '\\') path.pop_back();
  if (path.size() == 3 && path[2] == '\\') path.resize(2);
  std::string tail = NetUpper(rest);
  for (char& ch : tail)
    if (ch == '/') ch = '\\';
  while (!tail.empty() && tail.front() == '\\') tail.erase(0, 1);
  while (!tail.empty() && tail.back() == '\\') tail.pop_back();
  // An empty tail means the share's own directory. Joined regardless, the name would end in a
  // backslash and match no stored list.
  serverPath = tail.empty() ? path : path + "\\" + tail;
  return NO_ERROR;
}

// Warm has to come first: server, caller and serial are taken from its snapshot, and ShareObject
// is told so by its last argument. Rights are computed once for each caller and resource and
// reused until the serial moves.
APIRET DomainAccess::FileRightsCheck(std::string_view server, std::string_view share, std::string_view rest,
                                     uint32_t op) {
  // A warm check reads nothing: the caller, the server, the share's path
  // and the rights are all kept while the domain is unchanged.
  Warm();
  std::string machine;
  if (APIRET rc = WarmMachine(server, machine)) return rc;
  DomainCaller c = warm_.caller;
  // Decided before the share is looked up, so for an administrator a missing share is not reported
  // here.
  if (c.IsAdmin()) return NO_ERROR;
  std::string resource;
  if (APIRET rc = ShareObject(machine, share, rest, resource, true)) return rc;
  // The privilege is part of the key because it picks the special group in EffectiveRights.
  std::string key = machine + "\n" + c.name + "\n" + std::to_string(c.priv) + "\n" + resource;
  int64_t serial = warm_.serial;
  CacheEntry& e = rightsCache_[key];
  if (serial < 0 || e.serial != serial) {
    // Clearing the map leaves e dangling, so the check starts over instead of going on with it.
    // The second run finds an empty map and cannot come back here.
    if (rightsCache_.size() > 4096) {
      rightsCache_.clear();
      return FileRightsCheck(server, share, rest, op);
    }
    std::optional<uint16_t> r = EffectiveRights(machine, c.name, c.priv, resource);
    // hasAcl keeps "no list" apart from "a list that gives nothing"; both have rights of 0, but
    // the first is allowed and the second refused.
    e.serial = serial;
    e.hasAcl = r.has_value();
    e.rights = r.value_or(0);
  }
  // A tree that no ACL protects is governed by the share alone.
  if (!e.hasAcl) return NO_ERROR;
  uint16_t need = 0;
  switch (op) {
    case NET_FILE_READ:
    case NET_FILE_LIST: need = ACCESS_READ; break;
    case NET_FILE_WRITE: need = ACCESS_WRITE; break;
    case NET_FILE_CREATE: need = ACCESS_CREATE | ACCESS_WRITE; break;   // either will do
    case NET_FILE_DELETE: need = ACCESS_DELETE; break;
    default: return ERROR_INVALID_PARAMETER;
  }
  // One common bit is enough, which is what lets a create pass with either of its two rights.
  return (e.rights & need) != 0 ? NO_ERROR : ERROR_ACCESS_DENIED;
}
